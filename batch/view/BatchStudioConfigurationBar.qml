import QtQuick
import QtQuick.Controls.Basic
import QRVUI
import Pelto.Batch

// The table of a source that declares several, records (typed or stepped), the output
// format and the mapping quality summary.
Item {
    id: bar

    required property BatchStudioViewModel viewModel

    implicitHeight: 44

    Row {
        id: controls
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        // A source of several tables or types: which one is read.
        BatchPicker {
            objectName: "tablePicker"
            visible: bar.viewModel.tableNames.length > 1
            width: 160
            anchors.verticalCenter: parent.verticalCenter
            model: bar.viewModel.tableChoices
            currentIndex: bar.viewModel.selectedTableChoice
            Accessible.name: "Table"
            Accessible.description: currentText
            onActivated: index => bar.viewModel.chooseTable(index)
        }
        Text {
            text: "Records"
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
        TextField {
            id: records
            objectName: "recordsField"
            width: 72
            anchors.verticalCenter: parent.verticalCenter
            text: bar.viewModel.rowCount
            placeholderText: "10"
            inputMethodHints: Qt.ImhFormattedNumbersOnly // qmllint disable property type
            selectByMouse: true
            font.family: Theme.monoFamily
            font.pixelSize: 12
            Accessible.name: "Records"
            onEditingFinished: bar.viewModel.applyRowCountText(text)
        }
        SpinBox {
            objectName: "rowsStepper"
            anchors.verticalCenter: parent.verticalCenter
            from: 1
            to: 1000
            stepSize: 1
            value: bar.viewModel.rowCount
            editable: false
            font.pixelSize: 12
            Accessible.name: "Rows"
            onValueModified: bar.viewModel.rowCount = value
        }
        Item { width: 8; height: 1 }
        Text {
            text: "Output"
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
        SegmentedPicker {
            objectName: "formatPicker"
            anchors.verticalCenter: parent.verticalCenter
            options: bar.viewModel.outputFormatNames // qmllint disable type
            currentIndex: bar.viewModel.outputFormat
            accessibleName: "Output"
            onActivated: index => bar.viewModel.outputFormat = index
        }
        // SQL: the database the statements are written for (the source's own at first).
        BatchPicker {
            objectName: "dialectPicker"
            visible: bar.viewModel.outputFormatName === "SQL"
            width: 120
            anchors.verticalCenter: parent.verticalCenter
            model: bar.viewModel.sqlDialectNames
            currentIndex: bar.viewModel.sqlDialect
            Accessible.name: "SQL dialect"
            Accessible.description: currentText
            onActivated: index => bar.viewModel.sqlDialect = index
        }
        ToggleSwitch {
            objectName: "csvPlainSwitch"
            visible: bar.viewModel.outputFormatName === "CSV"
            anchors.verticalCenter: parent.verticalCenter
            text: "No formula guard"
            checked: bar.viewModel.csvPlain
            font.pixelSize: 12
            palette.dark: Theme.accent
            Accessible.name: text
            Accessible.description: "Write CSV values as made, for loading into a database"
            onToggled: bar.viewModel.csvPlain = checked
        }
    }
    Text {
        objectName: "qualitySummary"
        anchors.left: controls.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideLeft
        text: bar.viewModel.qualitySummary
        color: Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: 12
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
