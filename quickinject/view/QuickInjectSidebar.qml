import QtQuick
import QtQuick.Controls.Basic
import QRVUI
import Pelto.QuickInject

// The quick inject sidebar: title, search field, the listed providers grouped by category with
// one preview each, and two hints at the bottom.
Rectangle {
    id: root

    required property QuickInjectionViewModel viewModel

    function focusSearch() {
        search.forceActiveFocus();
    }

    color: Theme.barBackground

    Column {
        id: header
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 4

        Text {
            text: "Quick Inject"
            color: Theme.primary
            font.family: Theme.textFamily
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            text: "Generate one realistic value from the provider registry."
            wrapMode: Text.WordWrap
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 12
        }
    }

    Rectangle {
        id: searchBox
        anchors.top: header.bottom
        anchors.topMargin: 12
        x: 16
        width: parent.width - 32
        height: 34
        radius: 8
        color: Theme.fieldFill
        border.width: 1
        border.color: search.activeFocus ? Theme.accent : Theme.cardBorder

        Icon {
            id: glass
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            name: "magnifyingglass"
            size: 14
        }
        TextField {
            id: search
            objectName: "quickSearchField"
            anchors.left: glass.right
            anchors.leftMargin: 6
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: "Search..."
            placeholderTextColor: Theme.secondary
            text: root.viewModel.query
            color: Theme.primary
            selectionColor: Theme.selectionFill
            font.family: Theme.textFamily
            font.pixelSize: 13
            background: null
            Accessible.name: "Search..."
            onTextEdited: root.viewModel.query = text
            Keys.onReturnPressed: root.viewModel.selectFirstResult()
            Keys.onEnterPressed: root.viewModel.selectFirstResult()
            // As in the palette: the arrows move the selection while the query is typed.
            Keys.onUpPressed: root.viewModel.moveProviderSelection(-1)
            Keys.onDownPressed: root.viewModel.moveProviderSelection(1)
        }
    }

    // The list is one stop of the Tab chain; the arrows move the selection within it, and the
    // selected row holds the focus, so a screen reader announces it. Rows come anew with every
    // preview: the focus then rests on this scope until the new selected row takes it back.
    FocusScope {
        id: listScope
        objectName: "providerListScope"
        anchors.top: searchBox.bottom
        anchors.topMargin: 10
        anchors.bottom: footer.top
        anchors.bottomMargin: 8
        width: parent.width
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: "Providers"
        Keys.onUpPressed: root.viewModel.moveProviderSelection(-1)
        Keys.onDownPressed: root.viewModel.moveProviderSelection(1)
        onActiveFocusChanged: if (activeFocus)
            listScope.focusSelectedRow()

        // Gives the selected row the focus when the list has it.
        function focusSelectedRow() {
            for (let g = 0; g < groupRepeater.count; ++g) {
                const rows = groupRepeater.itemAt(g).rows;
                for (let r = 0; r < rows.count; ++r) {
                    const row = rows.itemAt(r);
                    if (row && row.isSelected) {
                        row.forceActiveFocus();
                        return;
                    }
                }
            }
        }
        // Scrolls the list so that the item (a row) is wholly in view.
        function reveal(item) {
            const top = item.mapToItem(groupsColumn, 0, 0).y;
            if (top < list.contentY)
                list.contentY = top;
            else if (top + item.height > list.contentY + list.height)
                list.contentY = top + item.height - list.height;
        }

        // The groups come anew whenever a preview changes; a Flickable keeps its scroll position over
        // that, where a list view would jump back to the top.
        Flickable {
            id: list
            objectName: "providerList"
            anchors.fill: parent
            clip: true
            contentHeight: groupsColumn.height
            boundsBehavior: Flickable.StopAtBounds
            // A shorter list (a new query) must not leave the view scrolled past its end.
            onContentHeightChanged: if (contentY > Math.max(0, contentHeight - height))
                contentY = Math.max(0, contentHeight - height)
            ScrollBar.vertical: ScrollBar {
                Accessible.name: "Providers"
            }

            Column {
                id: groupsColumn
                width: list.width
                spacing: 10

                Repeater {
                    id: groupRepeater
                    model: root.viewModel.groups

                    delegate: Column {
                        id: group
                        required property var modelData
                        property alias rows: rowRepeater
                        width: groupsColumn.width // qmllint disable unqualified
                        spacing: 2

                        Text {
                            x: 18
                            text: group.modelData.title
                            color: Theme.secondary
                            font.family: Theme.textFamily
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            font.letterSpacing: 0.6
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }

                        Repeater {
                            id: rowRepeater
                            model: group.modelData.providers
                            delegate: ItemDelegate {
                                id: row
                                required property var modelData
                                readonly property bool isSelected: modelData.id === root.viewModel.selectedProviderID

                                x: 8
                                width: group.width - 16 // qmllint disable unqualified
                                height: 46
                                focusPolicy: Qt.NoFocus // qmllint disable property type
                                Accessible.name: modelData.displayName
                                Accessible.description: modelData.preview
                                Accessible.selectable: true
                                Accessible.selected: isSelected
                                Accessible.onPressAction: row.clicked()
                                onClicked: root.viewModel.selectProvider(modelData.id) // qmllint disable unqualified
                                onIsSelectedChanged: if (isSelected && listScope.activeFocus) // qmllint disable unqualified
                                    forceActiveFocus()
                                Component.onCompleted: if (isSelected && listScope.activeFocus) // qmllint disable unqualified
                                    forceActiveFocus()
                                onActiveFocusChanged: if (activeFocus)
                                    listScope.reveal(row) // qmllint disable unqualified

                                background: SelectableRow {
                                    selected: row.isSelected
                                    color: row.isSelected ? Theme.selectionFill : row.hovered ? Theme.hoverFill : "transparent"
                                    border.width: row.activeFocus ? 1 : 0
                                    border.color: Theme.accent
                                }
                                contentItem: Item { // qmllint disable deferred-property-id
                                    Icon {
                                        id: symbol
                                        x: 2
                                        width: 20
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: row.modelData.symbol
                                        size: 16
                                    }
                                    Column {
                                        anchors.left: symbol.right
                                        anchors.leftMargin: 8
                                        anchors.right: check.left
                                        anchors.rightMargin: 6
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 2
                                        Row {
                                            spacing: 5
                                            width: parent.width
                                            Text {
                                                text: row.modelData.displayName
                                                elide: Text.ElideRight
                                                width: Math.min(implicitWidth, parent.width - 20)
                                                color: Theme.primary
                                                font.family: Theme.textFamily
                                                font.pixelSize: 13
                                                font.weight: Font.Medium
                                            }
                                            Icon {
                                                anchors.verticalCenter: parent.verticalCenter
                                                visible: row.modelData.isFavorite
                                                name: "star.fill"
                                                size: 11
                                            }
                                        }
                                        Text {
                                            width: parent.width
                                            text: row.modelData.preview
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            color: Theme.secondary
                                            font.family: Theme.monoFamily
                                            font.pixelSize: 10
                                        }
                                    }
                                    Icon {
                                        id: check
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: row.isSelected
                                        name: "checkmark.circle"
                                        size: 15
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Column {
        id: footer
        x: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14
        width: parent.width - 32
        spacing: 6

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.cardBorder
        }
        Repeater {
            model: [{
                    "symbol": "bolt.fill",
                    "text": root.viewModel.paletteHint
                }, {
                    "symbol": "square.stack.3d.up",
                    "text": "Use Batch for structured record data."
                }]
            delegate: Row {
                required property var modelData
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: parent.modelData.symbol
                    size: 12
                }
                Text {
                    text: parent.modelData.text
                    color: Theme.secondary
                    font.family: Theme.textFamily
                    font.pixelSize: 11
                }
            }
        }
    }
}
