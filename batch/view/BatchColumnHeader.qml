import QtQuick
import QRVUI

// The title row at the top of each column: symbol, title and a trailing note.
Item {
    id: header

    property string title: ""
    property string symbol: ""
    property string trailing: ""

    implicitHeight: 34

    Row {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Icon {
            name: header.symbol
            size: 15
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: header.title
            color: Theme.primary
            font.family: Theme.textFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
    Text {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: header.trailing
        color: Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: 11
        font.weight: Font.Medium
        font.letterSpacing: 0.4
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.separator
        opacity: 0.35
    }
}
