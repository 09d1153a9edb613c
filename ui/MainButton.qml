import QtQuick

// A bordered button of the main window: an optional symbol before the text, or the symbol
// alone (then the accessible name must be given). Its accessible name is its text.
PushButton {
    id: control

    property string symbol: ""
    property bool prominent: false
    property int iconSize: 14

    implicitHeight: 30
    leftPadding: text.length > 0 ? 12 : 8
    rightPadding: text.length > 0 ? 12 : 8
    focusPolicy: Qt.TabFocus // qmllint disable property type

    contentItem: Row {
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.symbol.length > 0
            name: control.symbol.length > 0 ? control.symbol : "bolt.fill"
            size: control.iconSize
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.text.length > 0
            text: control.text
            color: control.enabled ? Theme.primary : Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 13
            font.weight: Font.Medium
        }
    }

    background: Rectangle {
        radius: 7
        antialiasing: true
        color: control.prominent ? (control.down ? Qt.darker(Theme.accentFill, 1.2) : Theme.accentFill)
                                 : (control.down ? Theme.selectionFill : control.hovered ? Theme.hoverFill : Theme.cardFill)
        border.width: 1
        border.color: control.visualFocus ? Theme.accent : Theme.cardBorder
    }
}
