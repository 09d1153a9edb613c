import QtQuick
import QtQuick.Layouts
import QRVUI
import QRVAppKit

// The one-time welcome window.
Rectangle {
    id: root

    required property QRVWelcomeViewModel viewModel

    color: "#1E2025"
    implicitWidth: 520
    implicitHeight: 560

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 16

        Image {
            source: "qrc:/pelto/MenubarGlyph-64.png"
            visible: status === Image.Ready
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            fillMode: Image.PreserveAspectFit
        }
        Text {
            Layout.fillWidth: true
            text: root.viewModel.title
            color: Theme.primary
            font.family: Theme.textFamily
            font.pixelSize: 22
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            Layout.fillWidth: true
            text: root.viewModel.body
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 14
            wrapMode: Text.WordWrap
            lineHeight: 1.2
        }
        Repeater {
            model: root.viewModel.highlights
            delegate: RowLayout {
                id: highlight
                required property var modelData
                Layout.fillWidth: true
                spacing: Theme.spacingRow
                Icon {
                    name: highlight.modelData.icon
                    size: 22
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: highlight.modelData.title
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        color: Theme.primary
                        font.family: Theme.textFamily
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        Layout.fillWidth: true
                        text: highlight.modelData.body
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        color: Theme.secondary
                        font.family: Theme.textFamily
                        font.pixelSize: 12
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }
        Item {
            Layout.fillHeight: true
        }
        QRVLaunchAtLoginRow {
            Layout.fillWidth: true
            loginSwitch: root.viewModel.loginSwitch
        }
        RowLayout {
            Layout.fillWidth: true
            Item {
                Layout.fillWidth: true
            }
            QRVKitButton {
                prominent: true
                text: root.viewModel.primaryActionLabel
                onClicked: root.viewModel.primaryAction()
            }
        }
    }
}
