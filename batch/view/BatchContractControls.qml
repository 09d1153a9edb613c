import QtQml.Models
import QtQuick
import QtQuick.Controls.Basic
import QRVUI
import Pelto.Batch

// The dataset contract: saved recipes, the seed, and the selected field's rules.
Column {
    id: controls

    required property BatchStudioViewModel viewModel

    spacing: 8

    Item {
        width: parent.width
        height: 28

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 7
            Icon {
                name: "checkmark.shield"
                size: 14
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: "Dataset Contract"
                color: Theme.primary
                font.family: Theme.textFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        PushButton {
            id: recipesButton
            objectName: "recipesMenuButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: controls.viewModel.recipes.length > 0
            flat: true
            text: "Recipes"
            font.pixelSize: 12
            Accessible.name: text
            onClicked: recipesMenu.open()

            contentItem: Text {
                text: recipesButton.text + "  ▾"
                color: Theme.accent
                font.family: Theme.textFamily
                font.pixelSize: 12
                font.weight: Font.Medium
            }
            background: null

            Menu {
                id: recipesMenu
                y: recipesButton.height

                Instantiator {
                    model: controls.viewModel.recipes
                    delegate: MenuItem {
                        id: recipeItem
                        required property var modelData
                        text: recipeItem.modelData.name
                        Accessible.name: text
                        Accessible.onPressAction: recipeItem.clicked()
                        onTriggered: controls.viewModel.loadRecipe(recipeItem.modelData.id) // qmllint disable unqualified
                    }
                    onObjectAdded: (index, object) => recipesMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => recipesMenu.removeItem(object)
                }
            }
        }
    }

    Row {
        spacing: 10
        Text {
            text: "Deterministic seed"
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 12
            anchors.verticalCenter: parent.verticalCenter
        }
        TextField {
            objectName: "seedField"
            width: 120
            text: controls.viewModel.seedText
            placeholderText: "20260902"
            selectByMouse: true
            font.family: Theme.monoFamily
            font.pixelSize: 12
            Accessible.name: "Deterministic seed"
            onTextEdited: controls.viewModel.updateSeedText(text)
        }
    }

    Item {
        width: parent.width
        height: 30

        Text {
            objectName: "noRuleText"
            visible: !controls.viewModel.selectedHasRule
            anchors.verticalCenter: parent.verticalCenter
            text: "Select a field to edit its rules"
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 12
        }
        Row {
            visible: controls.viewModel.selectedHasRule
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            Text {
                text: "Selected field"
                color: Theme.secondary
                font.family: Theme.textFamily
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "selectedFieldName"
                text: controls.viewModel.selectedFieldName
                color: Theme.primary
                font.family: Theme.monoFamily
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            ToggleSwitch {
                objectName: "uniqueSwitch"
                text: "Unique"
                checked: controls.viewModel.selectedIsUnique
                font.pixelSize: 12
                palette.dark: Theme.accent
                Accessible.name: text
                onToggled: controls.viewModel.setUnique(checked, controls.viewModel.selectedFieldName)
            }
            ToggleSwitch {
                objectName: "nullableSwitch"
                text: "Nullable"
                checked: controls.viewModel.selectedIsNullable
                font.pixelSize: 12
                palette.dark: Theme.accent
                Accessible.name: text
                onToggled: controls.viewModel.setNullable(checked, controls.viewModel.selectedFieldName)
            }
            SpinBox {
                objectName: "nullPercentBox"
                visible: controls.viewModel.selectedIsNullable
                from: 0
                to: 100
                stepSize: 5
                editable: true
                value: controls.viewModel.selectedNullPercent
                font.pixelSize: 12
                textFromValue: (value, locale) => value + " % null"
                valueFromText: (text, locale) => parseInt(text)
                Accessible.name: "Share of null values, percent"
                onValueModified: controls.viewModel.setNullPercent(value, controls.viewModel.selectedFieldName)
            }
        }
    }
}
