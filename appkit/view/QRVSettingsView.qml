import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QRVUI
import QRVAppKit

// The settings window: a tab per section the product lists.
Rectangle {
    id: root

    required property QRVSettingsViewModel viewModel

    // The pages below, in this order; a product shows the ones it lists as tabs.
    readonly property var pages: ["general", "updates", "support", "about", "diagnostics"]

    color: "#1E2025"
    implicitWidth: 560
    implicitHeight: 480

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.bottomMargin: 8
            implicitHeight: tabRow.implicitHeight
            Row {
                id: tabRow
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 4
                Repeater {
                    model: root.viewModel.tabs
                    // Connected here: qmllint (6.4) cannot see the file's ids inside a delegate.
                    onItemAdded: (index, item) => item.clicked.connect(() => root.viewModel.selectTab(item.modelData.id))
                    delegate: AbstractButton {
                        id: tab
                        required property var modelData
                        readonly property bool current: tab.modelData.current
                        text: tab.modelData.label
                        Accessible.role: Accessible.PageTab
                        Accessible.name: tab.text
                        Accessible.selected: tab.current
                        Accessible.onPressAction: tab.clicked()
                        Keys.onReturnPressed: tab.clicked()
                        Keys.onEnterPressed: tab.clicked()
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
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.hudBorder
        }
        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: Math.max(0, root.pages.indexOf(root.viewModel.currentTab))

            Item {
                Column {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 28
                    spacing: 24
                    QRVLaunchAtLoginRow {
                        width: parent.width
                        loginSwitch: root.viewModel.loginSwitch
                    }
                    QRVKitButton {
                        objectName: "generalAction"
                        visible: text !== ""
                        text: root.viewModel.generalActionLabel
                        symbol: "gearshape"
                        onClicked: root.viewModel.runGeneralAction()
                    }
                }
            }
            // The update client's own form, from its module; loaded only where the product has one.
            Loader {
                objectName: "updatesPage"
                Component.onCompleted: {
                    if (root.viewModel.updatesViewModel !== null)
                        setSource(root.viewModel.updatesView, {
                            "viewModel": root.viewModel.updatesViewModel
                        });
                }
            }
            QRVSupportView {
                viewModel: root.viewModel.support
            }
            QRVAboutView {
                viewModel: root.viewModel.about
            }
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
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        Accessible.ignored: text === ""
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
}
