import QtQuick
import QtQuick.Controls.Basic
import QRVUI
import Pelto.Batch

// The status line and the actions on the output.
Item {
    id: bar

    required property BatchStudioViewModel viewModel

    implicitHeight: 46

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.separator
        opacity: 0.35
    }

    Text {
        objectName: "statusLine"
        anchors.left: parent.left
        anchors.right: buttons.left
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        text: bar.viewModel.statusMessage
        color: Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: 12
        font.weight: Font.Medium
        Accessible.role: Accessible.StatusBar
        Accessible.name: text
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        BatchButton {
            objectName: "copyButton"
            text: "Copy"
            symbol: "doc.on.doc"
            enabled: bar.viewModel.hasOutput
            onClicked: bar.viewModel.copy()
        }
        BatchButton {
            objectName: "injectButton"
            text: "Inject"
            symbol: "bolt.fill"
            enabled: bar.viewModel.hasOutput
            onClicked: bar.viewModel.inject()
        }
        BatchButton {
            objectName: "exportButton"
            text: "Export " + bar.viewModel.outputFormatName
            symbol: "square.and.arrow.down"
            enabled: bar.viewModel.hasOutput
            onClicked: bar.viewModel.chooseExportLocation()
        }
        BatchButton {
            objectName: "generateButton"
            text: "Generate"
            symbol: "play.fill"
            prominent: true
            onClicked: bar.viewModel.generate()
        }
        BatchButton {
            objectName: "saveRecipeButton"
            text: "Save Recipe"
            symbol: "bookmark"
            onClicked: bar.viewModel.saveRecipe()
        }
    }
}
