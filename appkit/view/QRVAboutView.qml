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

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 88
            height: 88
            radius: 22
            color: root.viewModel.accent
            Image {
                anchors.centerIn: parent
                source: "qrc:/pelto/MenubarGlyph-64.png"
                width: 56
                height: 56
                fillMode: Image.PreserveAspectFit
            }
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: root.viewModel.displayName
            color: Theme.primary
            font.family: Theme.textFamily
            font.pixelSize: 26
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            visible: text !== ""
            text: root.viewModel.versionText
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 13
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            visible: text !== ""
            text: root.viewModel.buildText
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 13
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: text !== ""
            text: root.viewModel.originNote
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 12
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Flow {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            spacing: Theme.spacingSmall
            Repeater {
                model: root.viewModel.linkTitles
                delegate: QRVKitButton {
                    required property string modelData
                    required property int index
                    text: modelData
                    onClicked: root.viewModel.openLink(index)
                }
            }
        }
        Text {
            Layout.fillWidth: true
            visible: text !== ""
            text: root.viewModel.statusMessage
            color: Theme.warning
            font.family: Theme.textFamily
            font.pixelSize: 12
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            text: root.viewModel.companyText
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 11
        }
    }
}
