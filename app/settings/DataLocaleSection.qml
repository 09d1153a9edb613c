import QtQuick
import Pelto.Settings
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QRVUI

// The generation locale. The picker writes the setting only when the user picks an entry; a
// stored value that is none of the three shows as no selection and stays stored.
SectionPanel {
    id: section

    required property DataManagerViewModel viewModel

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                text: "Data Locale"
                color: Theme.primary
                font.pixelSize: 15
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
            }
            Label {
                Layout.fillWidth: true
                text: "Applies to Batch, Quick Inject, HUD, previews, and composite tokens."
                color: Theme.secondary
                wrapMode: Text.Wrap
            }
        }
        Picker {
            objectName: "localePicker"
            Layout.preferredWidth: 190
            model: section.viewModel.localeNames
            currentIndex: section.viewModel.localeIndex
            displayText: currentIndex < 0 ? "" : currentText
            Accessible.name: "Locale"
            onActivated: index => section.viewModel.chooseLocale(index)
        }
    }
}
