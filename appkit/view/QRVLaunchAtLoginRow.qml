import QtQuick
import QtQuick.Layouts
import QRVUI
import QRVAppKit

// The launch-at-login switch with its hint, and the failure line under it after a failed change.
ColumnLayout {
    id: root

    required property QRVLaunchAtLoginSwitch loginSwitch

    spacing: Theme.spacingTight

    ToggleSwitch {
        id: toggle
        text: root.loginSwitch.label
        checked: root.loginSwitch.isOn
        Accessible.name: text
        onToggled: root.loginSwitch.toggle(checked)
        contentItem: Text {
            text: toggle.text
            color: Theme.primary
            font.family: Theme.textFamily
            font.pixelSize: 14
            verticalAlignment: Text.AlignVCenter
            leftPadding: toggle.indicator.width + toggle.spacing
        }
    }
    Text {
        Layout.fillWidth: true
        text: root.loginSwitch.hint
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        color: Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: 12
        wrapMode: Text.WordWrap
    }
    Text {
        Layout.fillWidth: true
        visible: text !== ""
        text: root.loginSwitch.failureText
        color: Theme.warning
        font.family: Theme.textFamily
        font.pixelSize: 12
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
