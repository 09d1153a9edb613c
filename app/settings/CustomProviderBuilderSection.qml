import QtQuick
import Pelto.Settings
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QRVUI

// The custom provider builder: name, category, type and Save; then the values of a static list,
// or the segments of a composite with their chips and a preview. Pickers write to the view model
// only on a user's choice.
SectionPanel {
    id: section

    required property DataManagerViewModel viewModel
    readonly property CustomProviderBuilderViewModel builder: viewModel.builder
    readonly property bool composite: builder.isComposite

    RowLayout {
        spacing: 8

        Icon {
            name: "slider.horizontal.3"
            size: 16
        }
        Label {
            text: "Custom Provider Builder"
            color: Theme.primary
            font.pixelSize: 15
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        TextField {
            objectName: "providerName"
            Layout.fillWidth: true
            placeholderText: "Provider name"
            text: section.builder.name
            selectByMouse: true
            Accessible.name: placeholderText
            onTextEdited: section.builder.name = text
        }
        ComboBox {
            objectName: "categoryPicker"
            Layout.preferredWidth: 150
            model: section.builder.categoryNames
            currentIndex: section.builder.categoryIndex
            Accessible.name: "Category"
            onActivated: index => section.builder.category = section.builder.categoryNames[index]
        }
        ComboBox {
            objectName: "typePicker"
            Layout.preferredWidth: 130
            model: section.builder.kindNames
            currentIndex: section.builder.kindIndex
            Accessible.name: "Type"
            onActivated: index => section.builder.kindIndex = index
        }
        Button {
            id: saveButton
            objectName: "saveProviderButton"
            text: "Save Provider"
            enabled: section.builder.canSave
            Accessible.name: text
            onClicked: section.viewModel.saveCustomProvider()
            contentItem: RowLayout {
                spacing: 6
                opacity: saveButton.enabled ? 1 : 0.45
                Icon {
                    name: "plus"
                    size: 14
                }
                Label {
                    text: saveButton.text
                    color: Theme.primary
                }
            }
        }
    }

    Label {
        objectName: "builderStatus"
        Layout.fillWidth: true
        visible: section.builder.hasStatus
        text: section.builder.status
        color: section.builder.statusIsSuccess ? Theme.success : Theme.warning
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // A static list's values.
    ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: 96
        visible: !section.composite

        TextArea {
            objectName: "valuesEditor"
            placeholderText: "One value per line, or comma separated"
            text: section.builder.values
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            Accessible.name: placeholderText
            background: Rectangle {
                radius: 6
                color: Qt.rgba(1, 1, 1, 0.07)
                border.color: Theme.cardBorder
            }
            onTextChanged: if (text !== section.builder.values)
                section.builder.values = text
        }
    }

    // A composite's segments.
    ColumnLayout {
        Layout.fillWidth: true
        visible: section.composite
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            TextField {
                objectName: "literalField"
                Layout.fillWidth: true
                placeholderText: "Literal text, e.g. . or @"
                text: section.builder.literal
                selectByMouse: true
                Accessible.name: placeholderText
                onTextEdited: section.builder.literal = text
                onAccepted: section.builder.addLiteral()
            }
            Button {
                objectName: "addTextButton"
                text: "Add Text"
                Accessible.name: text
                onClicked: section.builder.addLiteral()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            TextField {
                objectName: "providerSearchField"
                Layout.fillWidth: true
                placeholderText: "Search provider tokens"
                text: section.builder.providerSearch
                selectByMouse: true
                Accessible.name: placeholderText
                onTextEdited: section.builder.providerSearch = text
            }
            ComboBox {
                id: providerPicker
                objectName: "providerPicker"
                Layout.preferredWidth: 240
                model: [{ "id": "", "displayName": "Select provider" }].concat(
                           section.builder.pickerProviders)
                textRole: "displayName"
                currentIndex: section.builder.pickerIndex
                Accessible.name: "Provider"
                onActivated: index => section.builder.choosePickerEntry(index)
            }
            Button {
                objectName: "addTokenButton"
                text: "Add Token"
                Accessible.name: text
                onClicked: section.builder.addProviderToken()
            }
        }

        Flow {
            objectName: "segmentChips"
            Layout.fillWidth: true
            spacing: 6
            visible: section.builder.segments.length > 0

            Repeater {
                model: section.builder.segments
                delegate: Rectangle {
                    id: chip

                    required property var modelData
                    required property int index

                    width: chipRow.implicitWidth + 16
                    height: 28
                    radius: 14
                    color: Theme.selectionFill
                    border.color: Theme.chipOutline

                    RowLayout {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 4

                        Label {
                            text: chip.modelData.label
                            color: Theme.primary
                            font.family: Theme.monoFamily
                            font.pixelSize: 12
                        }
                        AbstractButton {
                            implicitWidth: 16
                            implicitHeight: 16
                            Accessible.role: Accessible.Button
                            Accessible.name: "Remove " + chip.modelData.label
                            onClicked: section.builder.removeSegment(chip.index)
                            contentItem: Icon {
                                name: "xmark.circle.fill"
                                size: 14
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Label {
                text: "Preview: "
                color: Theme.secondary
            }
            Label {
                objectName: "previewText"
                Layout.fillWidth: true
                text: section.builder.preview
                color: Theme.accent
                font.family: Theme.monoFamily
                font.pixelSize: 12
                elide: Text.ElideMiddle
                Accessible.name: "Preview: " + text
            }
            Button {
                objectName: "clearSegmentsButton"
                text: "Clear"
                Accessible.name: text
                onClicked: section.builder.clearSegments()
            }
        }
    }
}
