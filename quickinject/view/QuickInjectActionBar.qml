import QtQuick
import QRVUI
import Pelto.QuickInject

// The bar under the values: the status line, then "Copy Selected" and "Inject Selected".
Rectangle {
    id: root

    required property QuickInjectionViewModel viewModel

    height: 56
    color: Theme.barBackground

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.cardBorder
    }

    Text {
        objectName: "quickStatusLine"
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.right: actions.left
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: root.viewModel.statusMessage
        elide: Text.ElideRight
        color: Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: 12
        Accessible.role: Accessible.StatusBar
        Accessible.name: text
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        MainButton {
            text: "Copy Selected"
            symbol: "doc.on.doc"
            implicitHeight: 36
            Accessible.name: "Copy selected generated value"
            onClicked: root.viewModel.copySelectedValue()
        }
        MainButton {
            text: "Inject Selected"
            symbol: "bolt.fill"
            prominent: true
            implicitHeight: 36
            Accessible.name: "Inject selected generated value"
            Accessible.description: root.viewModel.injectHint
            onClicked: root.viewModel.injectSelectedValue()
        }
    }
}
