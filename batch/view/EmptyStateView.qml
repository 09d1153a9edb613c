import QtQuick
import QRVUI

// A centred symbol, title and message, with room for actions beneath.
Item {
    id: root

    property string symbol: ""
    property string title: ""
    property string message: ""
    default property alias actions: actionColumn.data

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 320)
        spacing: 10

        Icon {
            name: root.symbol
            size: 34
            opacity: 0.7
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Text {
            width: parent.width
            text: root.title
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.primary
            font.family: Theme.textFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            text: root.message
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 12
        }
        Column {
            id: actionColumn
            spacing: 8
            topPadding: 6
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }
}
