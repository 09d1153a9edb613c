import QtQuick
import QtQuick.Controls.Basic
import QRVUI
import Pelto.Batch

// The generated output, raw with line numbers or, for CSV, as a table; the validation card.
Item {
    id: pane

    required property BatchStudioViewModel viewModel

    BatchColumnHeader {
        id: header
        width: parent.width
        title: "Result"
        symbol: "terminal"
        trailing: pane.viewModel.outputFormatName
    }

    EmptyStateView {
        objectName: "resultEmptyState"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: !pane.viewModel.hasOutput
        symbol: "terminal"
        title: "No output yet"
        message: pane.viewModel.statusMessage.length > 0 ? pane.viewModel.statusMessage
                                                         : "Generated output appears here."
    }

    Item {
        id: resultBar
        anchors.top: header.bottom
        width: parent.width
        height: pane.viewModel.hasOutput ? 38 : 0
        visible: pane.viewModel.hasOutput

        Text {
            objectName: "outputGuarantee"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: pane.viewModel.outputGuarantee
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 12
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            visible: pane.viewModel.showsViewPicker
            objectName: "viewPickerRow"

            Text {
                text: "View"
                color: Theme.secondary
                font.family: Theme.textFamily
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            SegmentedPicker {
                objectName: "viewPicker"
                segmentWidth: 65
                options: ["Raw", "Table"]
                currentIndex: pane.viewModel.resultViewMode === "Table" ? 1 : 0
                accessibleName: "View"
                onActivated: index => pane.viewModel.resultViewMode = index === 1 ? "Table" : "Raw"
            }
        }
    }

    Rectangle {
        id: body
        anchors.top: resultBar.bottom
        anchors.bottom: validationCard.top
        anchors.bottomMargin: Theme.spacing
        width: parent.width
        visible: pane.viewModel.hasOutput
        radius: 8
        color: Theme.fieldFill
        clip: true

        // Only the lines on screen are made, so a thousand records stay quick to show.
        ListView {
            id: raw
            objectName: "rawOutput"
            anchors.fill: parent
            anchors.margins: 6
            visible: !pane.viewModel.showsTable
            model: pane.viewModel.outputLines // qmllint disable type
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.HorizontalAndVerticalFlick
            contentWidth: Math.max(width, 2400)
            reuseItems: true
            Accessible.role: Accessible.List
            Accessible.name: "Raw output"
            ScrollBar.vertical: ScrollBar {}
            ScrollBar.horizontal: ScrollBar {}

            delegate: Row {
                id: lineRow
                required property string line
                required property int number
                height: 17
                spacing: 6

                Text {
                    width: 38
                    height: parent.height
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    text: lineRow.number
                    color: Theme.secondary
                    opacity: 0.7
                    font.family: Theme.monoFamily
                    font.pixelSize: 11
                }
                TextEdit {
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: lineRow.line
                    readOnly: true
                    selectByMouse: true
                    color: Theme.primary
                    selectionColor: Theme.selectionFill
                    font.family: Theme.monoFamily
                    font.pixelSize: 12
                }
            }
        }

        Flickable {
            id: tableScroller
            objectName: "csvTable"
            anchors.fill: parent
            anchors.margins: 6
            visible: pane.viewModel.showsTable
            contentWidth: Math.max(width, tableColumns.rowWidth)
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.horizontal: ScrollBar {}

            Item {
                id: tableColumns
                readonly property int cellWidth: 150
                readonly property int rowWidth: 44 + pane.viewModel.tableHeader.length * cellWidth
                width: tableScroller.contentWidth
                height: tableScroller.height

                Row {
                    id: tableHeaderRow
                    height: 24
                    Text {
                        width: 44
                        height: parent.height
                        text: "#"
                        color: Theme.secondary
                        verticalAlignment: Text.AlignVCenter
                        font.family: Theme.monoFamily
                        font.pixelSize: 11
                    }
                    Repeater {
                        model: pane.viewModel.tableHeader
                        delegate: Text {
                            required property string modelData
                            width: tableColumns.cellWidth // qmllint disable unqualified
                            height: 24
                            leftPadding: 6
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                            text: modelData
                            color: Theme.primary
                            font.family: Theme.monoFamily
                            font.pixelSize: 12
                            font.weight: Font.Bold
                        }
                    }
                }
                ListView {
                    objectName: "csvRows"
                    anchors.top: tableHeaderRow.bottom
                    anchors.bottom: parent.bottom
                    width: parent.width
                    clip: true
                    model: tableScroller.visible ? pane.viewModel.tableRows : []
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}

                    delegate: Rectangle {
                        id: tableRow
                        required property var modelData
                        required property int index
                        width: ListView.view.width
                        height: 22
                        color: index % 2 === 0 ? "transparent" : Qt.rgba(1, 1, 1, 0.03)

                        Row {
                            anchors.fill: parent
                            Text {
                                width: 44
                                height: parent.height
                                verticalAlignment: Text.AlignVCenter
                                text: tableRow.index + 1
                                color: Theme.secondary
                                font.family: Theme.monoFamily
                                font.pixelSize: 11
                            }
                            Repeater {
                                model: tableRow.modelData
                                delegate: Text {
                                    required property string modelData
                                    width: tableColumns.cellWidth // qmllint disable unqualified
                                    height: 22
                                    leftPadding: 6
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    verticalAlignment: Text.AlignVCenter
                                    text: modelData
                                    color: Theme.primary
                                    font.family: Theme.monoFamily
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: validationCard
        objectName: "validationCard"
        anchors.bottom: parent.bottom
        width: parent.width
        height: pane.viewModel.hasOutput ? (pane.viewModel.contractNotes.length > 0 ? 84 : 64) : 0
        visible: pane.viewModel.hasOutput
        radius: 8
        color: Theme.fieldFill
        border.width: 1
        border.color: pane.viewModel.validationPassed ? Qt.rgba(48 / 255, 209 / 255, 88 / 255, 0.45)
                                                      : Qt.rgba(1, 159 / 255, 10 / 255, 0.5)

        Column {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 6

            Row {
                spacing: 7
                Icon {
                    name: pane.viewModel.validationSymbol
                    size: 15
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "validationTitle"
                    text: pane.viewModel.validationTitle
                    color: Theme.primary
                    font.family: Theme.textFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Row {
                spacing: 22
                Repeater {
                    model: [
                        { label: "Required", value: pane.viewModel.requiredText },
                        { label: "Unique", value: pane.viewModel.uniqueText },
                        { label: "Types", value: pane.viewModel.typesText }
                    ]
                    delegate: Row {
                        id: validationRow
                        required property var modelData
                        spacing: 6
                        Text {
                            text: validationRow.modelData.label
                            color: Theme.secondary
                            font.family: Theme.textFamily
                            font.pixelSize: 12
                        }
                        Text {
                            text: validationRow.modelData.value
                            color: Theme.primary
                            font.family: Theme.monoFamily
                            font.pixelSize: 12
                        }
                    }
                }
            }
            Text {
                objectName: "contractNote"
                visible: pane.viewModel.contractNotes.length > 0
                width: parent.width
                elide: Text.ElideRight
                text: pane.viewModel.contractNotesText
                color: Theme.secondary
                font.family: Theme.textFamily
                font.pixelSize: 12
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
