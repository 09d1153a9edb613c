import QtQuick
import Pelto.Settings
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QRVUI

// The custom provider builder: name, category, type and Save; then the values of a static list,
// or the segments of a composite with their chips and a preview. Pickers write to the view model
// only on a user's choice.
SectionPanel {
    id: builderSection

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
            text: builderSection.builder.name
            selectByMouse: true
            Accessible.name: placeholderText
            onTextEdited: builderSection.builder.name = text
        }
        Picker {
            objectName: "categoryPicker"
            Layout.preferredWidth: 150
            model: builderSection.builder.categoryNames
            currentIndex: builderSection.builder.categoryIndex
            Accessible.name: "Category"
            onActivated: index => builderSection.builder.category = builderSection.builder.categoryNames[index]
        }
        Picker {
            objectName: "typePicker"
            Layout.preferredWidth: 130
            model: builderSection.builder.kindNames
            currentIndex: builderSection.builder.kindIndex
            Accessible.name: "Type"
            onActivated: index => builderSection.builder.kindIndex = index
        }
        PushButton {
            id: saveButton
            objectName: "saveProviderButton"
            text: "Save Provider"
            enabled: builderSection.builder.canSave
            Accessible.name: text
            onClicked: builderSection.viewModel.saveCustomProvider()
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
        visible: builderSection.builder.hasStatus
        text: builderSection.builder.status
        color: builderSection.builder.statusIsSuccess ? Theme.success : Theme.warning
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // A static list's values.
    ScrollView {
        id: valuesView
        Layout.fillWidth: true
        Layout.preferredHeight: 96
        visible: !builderSection.composite
        Accessible.name: "Values"
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        ScrollBar.vertical: ScrollViewBar {
            view: valuesView
            Accessible.name: "Values"
        }

        TextArea {
            objectName: "valuesEditor"
            placeholderText: "One value per line, or comma separated"
            text: builderSection.builder.values
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            Accessible.name: placeholderText
            // Values are lines: Tab moves on instead of typing a tab, so the keyboard never
            // stays inside the editor.
            Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            background: Rectangle {
                radius: 6
                color: Qt.rgba(1, 1, 1, 0.07)
                border.color: Theme.cardBorder
            }
            onTextChanged: if (text !== builderSection.builder.values)
                builderSection.builder.values = text
        }
    }

    // A composite's segments.
    ColumnLayout {
        Layout.fillWidth: true
        visible: builderSection.composite
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            TextField {
                objectName: "literalField"
                Layout.fillWidth: true
                placeholderText: "Literal text, e.g. . or @"
                text: builderSection.builder.literal
                selectByMouse: true
                Accessible.name: placeholderText
                onTextEdited: builderSection.builder.literal = text
                onAccepted: builderSection.builder.addLiteral()
            }
            PushButton {
                objectName: "addTextButton"
                text: "Add Text"
                Accessible.name: text
                onClicked: builderSection.builder.addLiteral()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            TextField {
                objectName: "providerSearchField"
                Layout.fillWidth: true
                placeholderText: "Search provider tokens"
                text: builderSection.builder.providerSearch
                selectByMouse: true
                Accessible.name: placeholderText
                onTextEdited: builderSection.builder.providerSearch = text
            }
            Picker {
                id: providerPicker
                objectName: "providerPicker"
                Layout.preferredWidth: 240
                model: builderSection.builder.pickerNames
                currentIndex: builderSection.builder.pickerIndex
                Accessible.name: "Provider"
                onActivated: index => builderSection.builder.choosePickerEntry(index)
            }
            PushButton {
                objectName: "addTokenButton"
                text: "Add Token"
                Accessible.name: text
                onClicked: builderSection.builder.addProviderToken()
            }
        }

        Flow {
            objectName: "segmentChips"
            Layout.fillWidth: true
            spacing: 6
            visible: builderSection.builder.segments.length > 0

            Repeater {
                model: builderSection.builder.segments
                // Every change of the segments replaces the whole list, so the index each chip
                // was created with stays its position.
                onItemAdded: (index, item) => (item as SegmentChip).removeClicked.connect(
                                 () => builderSection.builder.removeSegment(index))
                delegate: SegmentChip {
                    required property var modelData
                    label: modelData.label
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
                text: builderSection.builder.preview
                color: Theme.accent
                font.family: Theme.monoFamily
                font.pixelSize: 12
                elide: Text.ElideMiddle
                Accessible.name: "Preview: " + text
            }
            PushButton {
                objectName: "clearSegmentsButton"
                text: "Clear"
                Accessible.name: text
                onClicked: builderSection.builder.clearSegments()
            }
        }
    }
}
