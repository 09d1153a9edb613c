import QtQuick
import QtQuick.Controls.Basic
import QRVUI
import Pelto.Batch

// The fields found in the source with their kind, provider and match; the contract and a row
// for adding fields by hand beneath.
Item {
    id: pane

    required property BatchStudioViewModel viewModel

    BatchColumnHeader {
        id: header
        width: parent.width
        title: "Field Mapping"
        symbol: "point.topleft.down.curvedto.point.bottomright.up"
        trailing: pane.viewModel.mappingCountText
    }

    EmptyStateView {
        objectName: "mappingEmptyState"
        anchors.top: header.bottom
        anchors.bottom: lower.top
        width: parent.width
        visible: pane.viewModel.mappingCount === 0
        symbol: "doc.text.magnifyingglass"
        title: pane.viewModel.sourceText.trim().length === 0 ? "Waiting for source" : "No fields detected"
        message: pane.viewModel.sourceText.trim().length === 0
                 ? "Start with a sample in the Source column."
                 : "Review the Source text or load a JSON, SQL, or TypeScript example."
    }

    Item {
        id: tableArea
        anchors.top: header.bottom
        anchors.topMargin: 6
        anchors.bottom: lower.top
        anchors.bottomMargin: Theme.spacing
        width: parent.width
        visible: pane.viewModel.mappingCount > 0

        readonly property int kindWidth: 96
        readonly property int matchWidth: 52
        readonly property int gap: 8
        readonly property int templateWidth: Math.max(90, Math.round(width * 0.3))
        readonly property int providerWidth: width - templateWidth - kindWidth - matchWidth - 3 * gap - 12

        Row {
            id: columnTitles
            x: 6
            spacing: tableArea.gap
            height: 22
            Repeater {
                model: [
                    { title: "Template", width: tableArea.templateWidth },
                    { title: "Kind", width: tableArea.kindWidth },
                    { title: "Provider", width: tableArea.providerWidth },
                    { title: "Match", width: tableArea.matchWidth }
                ]
                delegate: Text {
                    required property var modelData
                    width: modelData.width
                    text: modelData.title
                    color: Theme.secondary
                    font.family: Theme.textFamily
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    font.capitalization: Font.AllUppercase
                    font.letterSpacing: 0.4
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                }
            }
        }

        ListView {
            id: table
            objectName: "mappingTable"
            anchors.top: columnTitles.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            spacing: 2
            activeFocusOnTab: true
            boundsBehavior: Flickable.StopAtBounds
            model: pane.viewModel.mappings
            currentIndex: pane.viewModel.selectedIndex
            highlightFollowsCurrentItem: false
            Accessible.role: Accessible.Table
            Accessible.name: "Field Mapping"
            ScrollBar.vertical: ScrollBar {}

            Keys.onUpPressed: pane.viewModel.selectPrevious()
            Keys.onDownPressed: pane.viewModel.selectNext()
            // The rows come anew with every change (a provider chosen by keys, too); the picker
            // that had the keyboard takes it back in its new row.
            property int focusRow: -1
            property string focusPicker: ""
            onActiveFocusChanged: if (!activeFocus)
                focusRow = -1
            onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)

            delegate: Rectangle {
                id: row

                required property var modelData
                required property int index
                readonly property bool selected: row.index === pane.viewModel.selectedIndex // qmllint disable unqualified

                width: ListView.view.width
                height: 46
                radius: 7
                color: selected ? Theme.selectionFill : (hover.hovered ? Theme.fieldFill : "transparent")
                border.width: row.selected && table.activeFocus ? 1 : 0 // qmllint disable unqualified
                border.color: Theme.accent
                Accessible.role: Accessible.Row
                Accessible.name: modelData.fieldName
                Accessible.selected: selected

                HoverHandler { id: hover }
                TapHandler {
                    onTapped: {
                        table.forceActiveFocus(); // qmllint disable unqualified
                        pane.viewModel.selectMapping(row.modelData.id);
                    }
                }

                Row {
                    x: 6
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: tableArea.gap // qmllint disable unqualified

                    Column {
                        width: tableArea.templateWidth // qmllint disable unqualified
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: row.modelData.fieldName
                            color: Theme.primary
                            font.family: Theme.monoFamily
                            font.pixelSize: 12
                        }
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: row.modelData.subtitle
                            color: Theme.secondary
                            font.family: Theme.textFamily
                            font.pixelSize: 11
                        }
                    }
                    BatchPicker {
                        id: kindPicker
                        objectName: "kindPicker"
                        width: tableArea.kindWidth // qmllint disable unqualified
                        anchors.verticalCenter: parent.verticalCenter
                        model: pane.viewModel.kindNames // qmllint disable unqualified
                        currentIndex: row.modelData.kindIndex
                        Accessible.name: "Kind"
                        onActivated: index => pane.viewModel.setKind(index, row.modelData.id)
                        onActiveFocusChanged: if (activeFocus) {
                            table.focusRow = row.index; // qmllint disable unqualified
                            table.focusPicker = objectName; // qmllint disable unqualified
                        }
                        // Later: the list gives a new row's item the focus after creating it.
                        Component.onCompleted: if (table.activeFocus && table.focusRow === row.index && table.focusPicker === objectName) // qmllint disable unqualified
                            Qt.callLater(kindPicker.forceActiveFocus)
                    }
                    BatchPicker {
                        id: providerPicker
                        objectName: "providerPicker"
                        width: tableArea.providerWidth // qmllint disable unqualified
                        anchors.verticalCenter: parent.verticalCenter
                        model: pane.viewModel.providerNames // qmllint disable unqualified
                        currentIndex: row.modelData.providerIndex
                        Accessible.name: "Provider"
                        onActivated: index => pane.viewModel.setProvider(index, row.modelData.id)
                        onActiveFocusChanged: if (activeFocus) {
                            table.focusRow = row.index; // qmllint disable unqualified
                            table.focusPicker = objectName; // qmllint disable unqualified
                        }
                        Component.onCompleted: if (table.activeFocus && table.focusRow === row.index && table.focusPicker === objectName) // qmllint disable unqualified
                            Qt.callLater(providerPicker.forceActiveFocus)
                    }
                    Rectangle {
                        objectName: "matchBadge"
                        width: tableArea.matchWidth // qmllint disable unqualified
                        height: 20
                        radius: 10
                        anchors.verticalCenter: parent.verticalCenter
                        color: row.modelData.match === "High" ? Qt.rgba(48 / 255, 209 / 255, 88 / 255, 0.2)
                             : row.modelData.match === "Med" ? Qt.rgba(1, 159 / 255, 10 / 255, 0.2)
                             : Theme.fieldFill
                        Text {
                            anchors.centerIn: parent
                            text: row.modelData.match
                            color: row.modelData.match === "High" ? Theme.success
                                 : row.modelData.match === "Med" ? Theme.warning : Theme.secondary
                            font.family: Theme.textFamily
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                        }
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "Match " + row.modelData.match
                    }
                }
            }
        }
    }

    Column {
        id: lower
        anchors.bottom: parent.bottom
        width: parent.width
        spacing: Theme.spacing

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.separator
            opacity: 0.35
        }

        BatchContractControls {
            width: parent.width
            viewModel: pane.viewModel
        }

        Row {
            spacing: 8
            width: parent.width

            Text {
                text: "Add manual field"
                color: Theme.secondary
                font.family: Theme.textFamily
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            TextField {
                id: manualName
                objectName: "manualFieldName"
                width: Math.max(90, parent.width - 115 - 30 - 130)
                placeholderText: "field_name"
                selectByMouse: true
                font.family: Theme.monoFamily
                font.pixelSize: 12
                Accessible.name: "field_name"
                onAccepted: addButton.clicked()
            }
            BatchPicker {
                id: manualKind
                objectName: "manualFieldKind"
                width: 115
                model: pane.viewModel.kindNames
                Accessible.name: "Kind"
            }
            BatchButton {
                id: addButton
                objectName: "addFieldButton"
                symbol: "plus"
                Accessible.name: "Add field"
                onClicked: {
                    pane.viewModel.addManualField(manualName.text, manualKind.currentIndex);
                    manualName.text = "";
                    manualKind.currentIndex = 0;
                }
            }
        }
    }
}
