import QtQuick
import QRVUI

// A push button in the kit's dark windows; `prominent` fills it with the accent colour.
PushButton {
    id: control

    property bool prominent: false
    property color accent: Theme.accent
    property string symbol: ""

    font.family: Theme.textFamily
    font.pixelSize: 13
    padding: 8
    leftPadding: 14
    rightPadding: 14

    contentItem: Row {
        spacing: Theme.spacingSmall
        Icon {
            visible: control.symbol !== ""
            name: control.symbol !== "" ? control.symbol : "doc.on.doc"
            size: 16
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: control.text
            font: control.font
            color: control.prominent ? "#10161A" : Theme.primary
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        implicitHeight: 32
        radius: 7
        color: control.prominent ? control.accent : Theme.fieldFill
        border.color: control.activeFocus ? control.accent : Theme.hudBorder
        opacity: control.down ? 0.7 : 1
    }
}
