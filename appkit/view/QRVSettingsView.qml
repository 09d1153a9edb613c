import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QRVUI
import QRVAppKit

// The settings window: a tab per section the product lists.
Rectangle {
    id: root

    required property QRVSettingsViewModel viewModel

    color: "#1E2025"
    implicitWidth: 560
    implicitHeight: 480

    function tabIndex(id) {
        const tabs = root.viewModel.tabs;
        for (let i = 0; i < tabs.length; ++i) {
            if (tabs[i].id === id)
                return i;
        }
        return 0;
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            Layout.bottomMargin: 8
            spacing: 4
            Repeater {
                model: root.viewModel.tabs
                delegate: AbstractButton {
                    id: tab
                    required property var modelData
                    readonly property bool current: root.viewModel.currentTab === modelData.id
                    text: modelData.label
                    checkable: false
                    Accessible.role: Accessible.PageTab
                    Accessible.name: text
                    Accessible.selected: current
                    onClicked: root.viewModel.selectTab(modelData.id)
                    padding: 8
                    contentItem: Column {
                        spacing: 4
                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: tab.modelData.symbol
                            size: 22
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tab.text
                            color: tab.current ? Theme.primary : Theme.secondary
                            font.family: Theme.textFamily
                            font.pixelSize: 12
                        }
                    }
                    background: Rectangle {
                        implicitWidth: 84
                        radius: 7
                        color: tab.current ? Theme.selectionFill : "transparent"
                    }
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: Theme.hudBorder
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root.tabIndex(root.viewModel.currentTab)
            Repeater {
                model: root.viewModel.tabs
                delegate: Loader {
                    required property var modelData
                    sourceComponent: modelData.id === "general" ? generalPage
                                   : modelData.id === "support" ? supportPage
                                   : modelData.id === "about" ? aboutPage : diagnosticsPage
                }
            }
        }
    }

    Component {
        id: generalPage
        Item {
            QRVLaunchAtLoginRow {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 28
                loginSwitch: root.viewModel.loginSwitch
            }
        }
    }
    Component {
        id: supportPage
        QRVSupportView {
            viewModel: root.viewModel.support
        }
    }
    Component {
        id: aboutPage
        QRVAboutView {
            viewModel: root.viewModel.about
        }
    }
    Component {
        id: diagnosticsPage
        ColumnLayout {
            spacing: Theme.spacingSmall
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 20
                Layout.bottomMargin: 0
                radius: 7
                color: Theme.fieldFill
                Text {
                    anchors.fill: parent
                    anchors.margins: 12
                    text: root.viewModel.diagnosticsText
                    color: Theme.primary
                    font.family: Theme.monoFamily
                    font.pixelSize: 12
                    wrapMode: Text.WrapAnywhere
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 20
                Text {
                    Layout.fillWidth: true
                    text: root.viewModel.statusMessage
                    color: Theme.secondary
                    font.family: Theme.textFamily
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                }
                QRVKitButton {
                    text: "Copy Diagnostic Info"
                    symbol: "doc.on.doc"
                    onClicked: root.viewModel.copyDiagnostics()
                }
            }
        }
    }
}
