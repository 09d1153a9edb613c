import QtQuick
import QtQuick.Controls.Basic
import QRVUI
import Pelto.App

// The guide: short workflows on one scrolling page.
Flickable {
    id: root

    // Gives the texts their desktop wording.
    required property RootViewModel viewModel

    contentHeight: page.height + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: page
        x: 32
        y: 28
        width: root.width - 64
        spacing: 22

        Column {
            spacing: 6
            Text {
                text: "Guide"
                color: Theme.primary
                font.family: Theme.textFamily
                font.pixelSize: 20
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                text: "Short workflows for turning schemas and clipboard text into usable records"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Theme.secondary
                font.family: Theme.textFamily
                font.pixelSize: 13
            }
            Row {
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "lock.shield"
                    size: 14
                }
                Text {
                    text: "Offline by design"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    color: Theme.success
                    font.family: Theme.textFamily
                    font.pixelSize: 12
                    font.weight: Font.Medium
                }
            }
        }

        Text {
            text: "Quick Start"
            color: Theme.primary
            font.family: Theme.textFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Row {
            id: steps
            width: parent.width
            spacing: 14
            Repeater {
                model: [
                    {
                        "title": "Inject one value",
                        "text": root.viewModel.text("Press Cmd+Shift+M, search a provider like email or uuid, then press Enter.")
                    },
                    {
                        "title": "Generate a batch",
                        "text": "Open Batch, paste JSON or SQL, review mappings, then copy JSON, CSV, SQL, or TypeScript."
                    },
                    {
                        "title": "Customize",
                        "text": "Open Data, add a static-list provider, then use it in Quick Inject or Batch mappings."
                    }
                ]
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    required property int index
                    width: (steps.width - 2 * steps.spacing) / 3 // qmllint disable unqualified
                    height: Math.max(132, cardText.y + cardText.height + 16)
                    radius: 10
                    color: Theme.cardFill
                    border.width: 1
                    border.color: Theme.cardBorder

                    Rectangle {
                        id: badge
                        x: 16
                        y: 16
                        width: 28
                        height: 28
                        radius: 7
                        color: Theme.selectionFill
                        Text {
                            anchors.centerIn: parent
                            text: String(card.index + 1)
                            color: Theme.primary
                            font.family: Theme.monoFamily
                            font.pixelSize: 13
                            font.bold: true
                        }
                    }
                    Text {
                        id: cardTitle
                        x: 16
                        anchors.top: badge.bottom
                        anchors.topMargin: 10
                        text: card.modelData.title
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        color: Theme.primary
                        font.family: Theme.textFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    Text {
                        id: cardText
                        x: 16
                        width: parent.width - 32
                        anchors.top: cardTitle.bottom
                        anchors.topMargin: 6
                        wrapMode: Text.WordWrap
                        text: card.modelData.text
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        color: Theme.secondary
                        font.family: Theme.textFamily
                        font.pixelSize: 12
                    }
                }
            }
        }

        Text {
            text: "Recipes"
            color: Theme.primary
            font.family: Theme.textFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Column {
            width: parent.width
            spacing: 10
            Repeater {
                model: [
                    {
                        "symbol": "bolt.fill",
                        "title": "Fill a form field",
                        "path": root.viewModel.text("Cmd+Shift+M -> email -> Enter"),
                        "text": "Generates one value and injects it into the focused app when Accessibility is enabled."
                    },
                    {
                        "symbol": "curlybraces",
                        "title": "Turn pasted JSON into records",
                        "path": "Batch -> Use Clipboard -> JSON",
                        "text": "Detects fields, maps providers, and produces pretty JSON or CSV rows."
                    },
                    {
                        "symbol": "terminal",
                        "title": "Create TypeScript test data",
                        "path": "Batch -> TypeScript",
                        "text": "Exports a type, create function, create-many helper, and record array."
                    },
                    {
                        "symbol": "slider.horizontal.3",
                        "title": "Add domain-specific values",
                        "path": "Data -> Custom Provider Builder",
                        "text": "Saves a local static-list provider to custom_mocks.json."
                    },
                    {
                        "symbol": "return",
                        "title": "Work by keyboard",
                        "path": "Tab, arrows, Return",
                        "text": "Tab moves between controls, the arrows move within lists, Return or Space presses the focused button, and Escape or Ctrl+W closes a window. In the batch source, Tab types a tab: Ctrl+Tab, or Escape and then Tab, moves on."
                    }
                ]
                delegate: Rectangle {
                    id: recipe
                    required property var modelData
                    width: parent.width
                    height: recipeText.height + 28
                    radius: 10
                    color: Theme.cardFill
                    border.width: 1
                    border.color: Theme.cardBorder

                    Icon {
                        x: 16
                        y: 16
                        width: 24
                        name: recipe.modelData.symbol
                        size: 17
                    }
                    Column {
                        id: recipeText
                        x: 52
                        y: 14
                        width: parent.width - 68
                        spacing: 3
                        Text {
                            text: recipe.modelData.title
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            color: Theme.primary
                            font.family: Theme.textFamily
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                        Text {
                            text: recipe.modelData.path
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            color: Theme.accent
                            font.family: Theme.monoFamily
                            font.pixelSize: 12
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: recipe.modelData.text
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            color: Theme.secondary
                            font.family: Theme.textFamily
                            font.pixelSize: 12
                        }
                    }
                }
            }
        }
    }
}
