import QtQuick
import Pelto.Settings
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QRVUI

// Where the custom provider file lives (or why that is unknown), with a copy button.
SectionPanel {
    id: section

    required property DataManagerViewModel viewModel

    Label {
        text: "Local Storage Path"
        color: Theme.primary
        font.pixelSize: 15
        font.weight: Font.DemiBold
        Accessible.role: Accessible.Heading
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        Icon {
            name: "folder"
            size: 16
        }
        Label {
            objectName: "storagePath"
            Layout.fillWidth: true
            text: section.viewModel.pathAvailable ? section.viewModel.customMocksPath
                                                  : section.viewModel.pathError
            color: section.viewModel.pathAvailable ? Theme.primary : Theme.warning
            font.family: section.viewModel.pathAvailable ? Theme.monoFamily : Theme.textFamily
            font.pixelSize: 12
            elide: Text.ElideMiddle
            Accessible.name: text
        }
        PushButton {
            objectName: "copyPathButton"
            implicitWidth: 36
            Accessible.name: "Copy path"
            onClicked: section.viewModel.copyPath()
            contentItem: Item {
                implicitWidth: 16
                implicitHeight: 16
                Icon {
                    anchors.centerIn: parent
                    name: "doc.on.doc"
                    size: 16
                }
            }
        }
    }
}
