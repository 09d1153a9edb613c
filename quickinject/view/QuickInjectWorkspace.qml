import QtQuick
import QtQuick.Controls.Basic
import QRVUI
import Pelto.QuickInject

// The detail area: the selected provider with its Favorite, Regenerate and Batch buttons, its
// eight generated values, and a few details.
Item {
    id: root

    required property QuickInjectionViewModel viewModel

    signal batchRequested

    Flickable {
        anchors.fill: parent
        contentHeight: content.height + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            Accessible.name: "Provider details"
        }

        Column {
            id: content
            x: 24
            y: 20
            width: parent.width - 48
            spacing: 18

            Item {
                width: parent.width
                height: Math.max(titles.height, buttons.height)

                Column {
                    id: titles
                    anchors.left: parent.left
                    anchors.right: buttons.left
                    anchors.rightMargin: 12
                    spacing: 4
                    Text {
                        objectName: "selectedTitle"
                        width: parent.width
                        elide: Text.ElideRight
                        text: root.viewModel.selectedTitle
                        color: Theme.primary
                        font.family: Theme.textFamily
                        font.pixelSize: 18
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        text: root.viewModel.selectedProviderSummary
                        color: Theme.secondary
                        font.family: Theme.textFamily
                        font.pixelSize: 12
                    }
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    MainButton {
                        text: "Favorite"
                        symbol: root.viewModel.isSelectedFavorite ? "star.fill" : "star"
                        Accessible.description: root.viewModel.isSelectedFavorite ? "Marked as favourite" : ""
                        onClicked: root.viewModel.toggleFavorite()
                    }
                    MainButton {
                        text: "Regenerate"
                        symbol: "arrow.clockwise"
                        onClicked: root.viewModel.regenerateValues()
                    }
                    MainButton {
                        text: "Batch"
                        symbol: "square.stack.3d.up"
                        onClicked: root.batchRequested()
                    }
                }
            }

            // The values are one stop of the Tab chain: the arrows move the selection, the selected
            // row holds the focus (a screen reader announces it), Return injects it and Ctrl+C
            // copies it, as the buttons under them do.
            FocusScope {
                id: valueScope
                objectName: "generatedValues"
                width: parent.width
                height: valueColumn.height
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: "Generated Values"
                Accessible.description: "Return injects the selected value, Ctrl+C copies it."
                Keys.onUpPressed: root.viewModel.moveValueSelection(-1)
                Keys.onDownPressed: root.viewModel.moveValueSelection(1)
                Keys.onReturnPressed: root.viewModel.injectSelectedValue()
                Keys.onEnterPressed: root.viewModel.injectSelectedValue()
                Keys.onPressed: event => {
                    if (event.matches(StandardKey.Copy)) {
                        root.viewModel.copySelectedValue();
                        event.accepted = true;
                    }
                }
                onActiveFocusChanged: if (activeFocus) {
                    const row = valueRepeater.itemAt(root.viewModel.selectedValueIndex);
                    if (row)
                        row.forceActiveFocus();
                }

                Column {
                    id: valueColumn
                    width: parent.width
                    spacing: 6

                    Text {
                        text: "Generated Values"
                        color: Theme.primary
                        font.family: Theme.textFamily
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Repeater {
                        id: valueRepeater
                        model: root.viewModel.generatedValues
                        delegate: ItemDelegate {
                            id: valueRow
                            required property string modelData
                            required property int index
                            readonly property bool isSelected: index === root.viewModel.selectedValueIndex // qmllint disable unqualified

                            width: parent.width
                            height: 44
                            focusPolicy: Qt.NoFocus // qmllint disable property type
                            Accessible.name: modelData
                            Accessible.selectable: true
                            Accessible.selected: isSelected
                            Accessible.onPressAction: valueRow.clicked()
                            onClicked: root.viewModel.selectValue(index) // qmllint disable unqualified
                            onIsSelectedChanged: if (isSelected && valueScope.activeFocus) // qmllint disable unqualified
                                forceActiveFocus()
                            Component.onCompleted: if (isSelected && valueScope.activeFocus) // qmllint disable unqualified
                                forceActiveFocus()

                            background: Rectangle {
                                radius: 8
                                color: valueRow.isSelected ? Theme.selectionFill : valueRow.hovered ? Theme.hoverFill : Theme.cardFill
                                border.width: valueRow.activeFocus ? 2 : 1
                                border.color: valueRow.isSelected ? Theme.accent : Theme.cardBorder
                            }
                            contentItem: Row {
                                spacing: 14
                                Text {
                                    width: 22
                                    anchors.verticalCenter: parent.verticalCenter
                                    horizontalAlignment: Text.AlignRight
                                    text: String(valueRow.index + 1)
                                    color: Theme.secondary
                                    font.family: Theme.monoFamily
                                    font.pixelSize: 12
                                }
                                Text {
                                    width: valueRow.width - 70
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: valueRow.modelData
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: Theme.primary
                                    font.family: Theme.monoFamily
                                    font.pixelSize: 13
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: details.height + 28
                radius: 10
                color: Theme.cardFill
                border.width: 1
                border.color: Theme.cardBorder

                Column {
                    id: details
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 8

                    Repeater {
                        model: [
                            {
                                "label": "Category",
                                "value": root.viewModel.categoryText
                            },
                            {
                                "label": "Source",
                                "value": root.viewModel.sourceText
                            },
                            {
                                "label": "Records",
                                "value": String(root.viewModel.generatedValues.length)
                            }
                        ]
                        delegate: Row {
                            required property var modelData
                            spacing: 12
                            Text {
                                width: 90
                                text: parent.modelData.label
                                color: Theme.secondary
                                font.family: Theme.textFamily
                                font.pixelSize: 12
                            }
                            Text {
                                text: parent.modelData.value
                                color: Theme.primary
                                font.family: Theme.textFamily
                                font.pixelSize: 12
                                font.weight: Font.Medium
                            }
                        }
                    }
                    Item {
                        width: parent.width
                        height: Math.max(batchHint.implicitHeight, openBatch.height) + 6
                        Text {
                            id: batchHint
                            anchors.left: parent.left
                            anchors.right: openBatch.left
                            anchors.rightMargin: 12
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 6
                            wrapMode: Text.WordWrap
                            text: "Use Batch when the clipboard contains JSON, SQL, or TypeScript-like source."
                            color: Theme.secondary
                            font.family: Theme.textFamily
                            font.pixelSize: 12
                        }
                        MainButton {
                            id: openBatch
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            text: "Open Batch"
                            symbol: "square.stack.3d.up"
                            onClicked: root.batchRequested()
                        }
                    }
                }
            }
        }
    }
}
