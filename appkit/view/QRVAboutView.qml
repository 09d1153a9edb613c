import QtQuick
import QtQuick.Layouts
import QRVUI
import QRVAppKit

// The About window, also the About tab of the settings window.
Rectangle {
    id: root

    required property QRVAboutViewModel viewModel

    color: "#1E2025"
    implicitWidth: 460
    implicitHeight: 560

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 380)
        spacing: 10

        Item {
            Layout.fillWidth: true
            implicitHeight: 88
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 88
                height: 88
                radius: 22
                color: root.viewModel.accentColor
                Image {
                    anchors.centerIn: parent
                    source: "qrc:/pelto/MenubarGlyph-64.png"
                    width: 56
                    height: 56
                    fillMode: Image.PreserveAspectFit
                }
            }
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.viewModel.displayName
            color: Theme.primary
            font.family: Theme.textFamily
            font.pixelSize: 26
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
            text: root.viewModel.versionText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 13
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            visible: text !== ""
            text: root.viewModel.buildText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 13
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: text !== ""
            text: root.viewModel.originNote
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 12
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Item {
            Layout.fillWidth: true
            Layout.topMargin: 12
            implicitHeight: links.implicitHeight
            Row {
                id: links
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Theme.spacingSmall
                Repeater {
                    model: root.viewModel.linkTitles
                    // Connected here: qmllint (6.4) cannot see the file's ids inside a delegate.
                    onItemAdded: (index, item) => item.clicked.connect(() => root.viewModel.openLink(index))
                    delegate: QRVKitButton {
                        id: link
                        required property string modelData
                        text: link.modelData
                    }
                }
            }
        }
        Text {
            Layout.fillWidth: true
            visible: text !== ""
            text: root.viewModel.statusMessage
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: text === ""
            color: Theme.warning
            font.family: Theme.textFamily
            font.pixelSize: 12
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            Layout.topMargin: 12
            text: root.viewModel.companyText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 11
        }
    }
}
