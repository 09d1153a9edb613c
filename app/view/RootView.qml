import QtQuick
import QRVUI
import Pelto.App
import Pelto.Batch
import Pelto.QuickInject
import Pelto.Settings

// The main window's content: the first-run page until it was completed; then the header with
// the Workflow picker, Guide and Settings, and both workspaces stacked so that each keeps its
// state while the other shows.
Rectangle {
    id: root

    required property RootViewModel viewModel
    required property QuickInjectionViewModel quickViewModel
    required property BatchStudioViewModel batchViewModel
    required property DataManagerViewModel dataManagerViewModel

    implicitWidth: 1280
    implicitHeight: 800
    color: Theme.windowBackground

    Shortcut {
        sequences: ["Ctrl+W"]
        context: Qt.WindowShortcut // qmllint disable property type
        onActivated: root.Window.window.close()
    }

    OnboardingView {
        objectName: "onboarding"
        anchors.fill: parent
        visible: !root.viewModel.hasCompletedOnboarding
        viewModel: root.viewModel
    }

    Item {
        id: mainLayout
        objectName: "mainLayout"
        anchors.fill: parent
        visible: root.viewModel.hasCompletedOnboarding

        Rectangle {
            id: header
            width: parent.width
            height: 56
            color: Theme.barBackground

            Row {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Rectangle {
                        width: 22
                        height: 22
                        radius: 6
                        color: Theme.selectionFill
                        clip: true
                        Accessible.ignored: true
                        Image {
                            anchors.fill: parent
                            anchors.margins: 2
                            source: "qrc:/pelto/MenubarGlyph-64.png"
                            sourceSize: Qt.size(44, 44) // qmllint disable type
                            fillMode: Image.PreserveAspectFit
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Pelto"
                        color: Theme.primary
                        font.family: Theme.textFamily
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }

                // The Workflow picker: its buttons show the view model's workspace and ask it to
                // change; they keep no checked state of their own.
                Rectangle {
                    objectName: "workflowPicker"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 180
                    height: 28
                    radius: 7
                    color: Theme.fieldFill
                    Accessible.role: Accessible.PageTabList
                    Accessible.name: "Workflow"

                    Row {
                        anchors.fill: parent
                        anchors.margins: 2
                        Repeater {
                            model: ["Quick", "Batch"]
                            delegate: PushButton {
                                id: segment
                                required property string modelData
                                required property int index
                                readonly property bool isCurrent: (index === 1) === root.viewModel.showsBatch // qmllint disable unqualified
                                width: 88
                                height: 24
                                text: modelData
                                focusPolicy: Qt.TabFocus // qmllint disable property type
                                Accessible.role: Accessible.PageTab
                                Accessible.name: text
                                Accessible.checkable: true
                                Accessible.checked: isCurrent
                                onClicked: index === 1 ? root.viewModel.showBatchWorkspace() : root.viewModel.showQuickWorkspace() // qmllint disable unqualified
                                background: Rectangle {
                                    radius: 5
                                    color: segment.isCurrent ? Theme.accentFill : "transparent"
                                    border.width: segment.visualFocus ? 1 : 0
                                    border.color: Theme.accent
                                }
                                contentItem: Text {
                                    text: segment.text
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    color: Theme.primary
                                    font.family: Theme.textFamily
                                    font.pixelSize: 12
                                    font.weight: Font.Medium
                                }
                            }
                        }
                    }
                }
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                MainButton {
                    symbol: "questionmark.circle"
                    iconSize: 16
                    Accessible.name: "Guide"
                    onClicked: root.viewModel.setShowingGuide(true)
                }
                MainButton {
                    symbol: "gearshape"
                    iconSize: 16
                    Accessible.name: "Settings"
                    onClicked: root.viewModel.setShowingSettings(true)
                }
            }

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.cardBorder
            }
        }

        Item {
            id: body
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            width: parent.width

            QuickInjectionView {
                id: quickWorkspace
                objectName: "quickWorkspace"
                anchors.fill: parent
                visible: mainLayout.visible && !root.viewModel.showsBatch
                viewModel: root.quickViewModel
                onBatchRequested: root.viewModel.showBatchWorkspace()
            }

            // The batch workspace; its row count follows every batch request.
            BatchStudioView {
                objectName: "batchWorkspace"
                anchors.fill: parent
                visible: mainLayout.visible && root.viewModel.showsBatch
                viewModel: root.batchViewModel
            }
        }
    }

    Sheet {
        objectName: "settingsSheet"
        title: "Settings"
        visible: root.viewModel.isShowingSettings
        onClosed: root.viewModel.setShowingSettings(false)

        DataManagerView {
            objectName: "dataManager"
            anchors.fill: parent
            anchors.topMargin: 52 // below the close button
            viewModel: root.dataManagerViewModel
        }
    }

    Sheet {
        objectName: "guideSheet"
        title: "Guide"
        visible: root.viewModel.isShowingGuide
        onClosed: root.viewModel.setShowingGuide(false)

        HelpView {
            anchors.fill: parent
            viewModel: root.viewModel
        }
    }
}
