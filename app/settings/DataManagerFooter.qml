import QtQuick
import Pelto.Settings
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QRVUI

// How many providers are loaded, and the way to the settings that grant direct typing.
Item {
    id: footer

    required property DataManagerViewModel viewModel

    implicitHeight: 48

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24

        Label {
            objectName: "footerText"
            Layout.fillWidth: true
            text: footer.viewModel.footerText
            color: Theme.secondary
        }
        PushButton {
            objectName: "openAccessibilityButton"
            text: "Open Accessibility"
            Accessible.name: text
            onClicked: footer.viewModel.openAccessibilitySettings()
        }
    }
}
