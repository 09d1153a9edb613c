import QtQuick
import QtQuick.Controls.Basic
import QRVUI
import Pelto.App

// The first-run page: what Pelto does, and where to start. The choice completes the first run.
Rectangle {
    id: root

    required property RootViewModel viewModel

    color: Theme.windowBackground

    // The permission card shows the state as it is now; the window re-reads it when it becomes
    // active.
    Component.onCompleted: viewModel.refreshPermission()

    Rectangle {
        id: topBar
        width: parent.width
        height: 48
        color: Theme.barBackground
        Row {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "bolt.fill"
                size: 16
            }
            Text {
                text: "Pelto \u2014 First Run"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Theme.primary
                font.family: Theme.textFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.cardBorder
        }
    }

    Flickable {
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: Math.max(leftColumn.height, rightColumn.height) + 64
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: leftColumn
            x: 40
            y: 40
            width: 420
            spacing: 18

            Text {
                text: "Pelto"
                color: Theme.primary
                font.family: Theme.textFamily
                font.pixelSize: 40
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Generate realistic records from a command palette, clipboard template, or schema without leaving your local workflow."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Theme.primary
                font.family: Theme.textFamily
                font.pixelSize: 16
                lineHeight: 1.2
            }
            Repeater {
                model: [root.viewModel.text("Copy works immediately. Direct injection asks for macOS Accessibility only when you choose to use it."), "Offline by design. Every value is made on your machine: no cloud sync, no remote generation. The only network request is the update check, which sends nothing about you and can be switched off in Settings › Updates."]
                delegate: Rectangle {
                    required property string modelData
                    width: leftColumn.width // qmllint disable unqualified
                    height: note.height + 24
                    radius: 10
                    color: Theme.cardFill
                    border.width: 1
                    border.color: Theme.cardBorder
                    Text {
                        id: note
                        x: 14
                        y: 12
                        width: parent.width - 28
                        wrapMode: Text.WordWrap
                        text: parent.modelData
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        color: Theme.secondary
                        font.family: Theme.textFamily
                        font.pixelSize: 13
                    }
                }
            }
        }

        Column {
            id: rightColumn
            x: leftColumn.x + leftColumn.width + 40
            y: 40
            width: parent.width - x - 40
            spacing: 14

            Text {
                text: "Start with a value, not a setup checklist"
                color: Theme.primary
                font.family: Theme.textFamily
                font.pixelSize: 20
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: root.viewModel.text("Copy-to-clipboard works immediately. Direct injection is optional and only needs macOS Accessibility permission when you want it.")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Theme.secondary
                font.family: Theme.textFamily
                font.pixelSize: 13
            }

            Rectangle {
                width: parent.width
                height: primaryColumn.height + 36
                radius: 12
                color: Theme.selectionFill
                border.width: 1
                border.color: Theme.accent
                Column {
                    id: primaryColumn
                    x: 18
                    y: 18
                    width: parent.width - 36
                    spacing: 8
                    Row {
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "bolt.fill"
                            size: 18
                        }
                        Text {
                            text: "Open Quick Inject"
                            color: Theme.primary
                            font.family: Theme.textFamily
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                        }
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: "Search email, uuid, status, or role, then copy or inject one realistic value."
                        color: Theme.secondary
                        font.family: Theme.textFamily
                        font.pixelSize: 13
                    }
                    MainButton {
                        objectName: "openQuickInjectButton"
                        text: "Open Quick Inject"
                        symbol: "arrow.right"
                        prominent: true
                        onClicked: root.viewModel.continueToQuick()
                    }
                }
            }

            Row {
                id: secondary
                width: parent.width
                spacing: 14
                Repeater {
                    model: [
                        {
                            "symbol": "tablecells",
                            "title": "Open Batch",
                            "text": "Paste a template and export rows."
                        },
                        {
                            "symbol": "slider.horizontal.3",
                            "title": "Import Providers",
                            "text": "Add local custom provider data."
                        }
                    ]
                    delegate: PushButton {
                        id: card
                        required property var modelData
                        required property int index
                        width: (secondary.width - secondary.spacing) / 2 // qmllint disable unqualified
                        padding: 14
                        focusPolicy: Qt.TabFocus // qmllint disable property type
                        Accessible.name: modelData.title
                        Accessible.description: modelData.text
                        onClicked: index === 0 ? root.viewModel.continueToBatch() : root.viewModel.continueToProviders() // qmllint disable unqualified
                        background: Rectangle {
                            radius: 12
                            color: card.down ? Theme.selectionFill : card.hovered ? Theme.hoverFill : Theme.cardFill
                            border.width: 1
                            border.color: card.visualFocus ? Theme.accent : Theme.cardBorder
                        }
                        contentItem: Column {
                            spacing: 6
                            Row {
                                spacing: 8
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: card.modelData.symbol
                                    size: 16
                                }
                                Text {
                                    text: card.modelData.title
                                    color: Theme.primary
                                    font.family: Theme.textFamily
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                }
                            }
                            Text {
                                width: card.availableWidth
                                wrapMode: Text.WordWrap
                                text: card.modelData.text
                                color: Theme.secondary
                                font.family: Theme.textFamily
                                font.pixelSize: 12
                            }
                        }
                    }
                }
            }

            Text {
                text: "You can open Batch or import providers after the first value."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Theme.secondary
                font.family: Theme.textFamily
                font.pixelSize: 12
            }

            Rectangle {
                objectName: "permissionCard"
                width: parent.width
                height: permission.height + 32
                radius: 12
                color: Theme.cardFill
                border.width: 1
                border.color: Theme.cardBorder
                Column {
                    id: permission
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8
                    Row {
                        spacing: 8
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: root.viewModel.isTrusted ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                            size: 16
                        }
                        Text {
                            objectName: "permissionTitle"
                            text: root.viewModel.isTrusted ? "Accessibility is enabled" : "Accessibility permission"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            color: Theme.primary
                            font.family: Theme.textFamily
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: "Required only for direct injection. Clipboard copy works without it."
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        color: Theme.secondary
                        font.family: Theme.textFamily
                        font.pixelSize: 12
                    }
                    MainButton {
                        visible: !root.viewModel.isTrusted
                        text: "Open Settings"
                        symbol: "gearshape"
                        onClicked: root.viewModel.openAccessibilitySettings()
                    }
                    Text {
                        visible: root.viewModel.permissionError.length > 0
                        text: root.viewModel.permissionError
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        Accessible.ignored: text === ""
                        color: Theme.warning
                        font.family: Theme.textFamily
                        font.pixelSize: 12
                    }
                }
            }
        }
    }
}
