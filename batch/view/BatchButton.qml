import QtQuick
import QRVUI

// A button of the batch workspace: an optional symbol before its text, the dark theme's fill.
PushButton {
    id: control

    property string symbol: ""
    // The main action of its group, drawn in the accent colour.
    property bool prominent: false

    focusPolicy: Qt.TabFocus // qmllint disable property type
    topPadding: 6
    bottomPadding: 6
    leftPadding: text.length > 0 ? 10 : 8
    rightPadding: text.length > 0 ? 12 : 8

    contentItem: Row {
        spacing: 6
        opacity: control.enabled ? 1 : 0.4

        Icon {
            name: control.symbol
            size: 14
            visible: control.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: control.text
            visible: text.length > 0
            color: control.prominent ? "#0B1A22" : Theme.primary
            font.family: Theme.textFamily
            font.pixelSize: 13
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        implicitHeight: 30
        implicitWidth: 30
        radius: 7
        color: control.prominent ? (control.down ? Qt.darker(Theme.accent, 1.25) : Theme.accent)
                                 : (control.down ? Qt.lighter(Theme.controlFill, 1.3)
                                                 : control.hovered ? Qt.lighter(Theme.controlFill, 1.15)
                                                                   : Theme.controlFill)
        opacity: control.enabled ? 1 : 0.5
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Theme.accent : Theme.controlBorder
    }
}
