import QtQuick
import Pelto.Settings
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QRVUI

// "Validation": why the Accessibility settings did not open, then every message about the
// custom provider file, one line each.
SectionPanel {
    id: section

    required property DataManagerViewModel viewModel

    border.color: Theme.warning

    Label {
        text: "Validation"
        color: Theme.warning
        font.pixelSize: 15
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
    }
    Repeater {
        model: section.viewModel.validationMessages
        delegate: Label {
            required property string modelData
            Layout.fillWidth: true
            text: modelData
            color: Theme.primary
            wrapMode: Text.Wrap
            Accessible.name: modelData
        }
    }
}
