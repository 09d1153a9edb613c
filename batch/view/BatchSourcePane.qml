import QtQuick
import QtQuick.Controls.Basic
import QRVUI
import Pelto.Batch

// The pasted source: an editor that re-parses on every edit, or the examples while it is empty.
Item {
    id: pane

    required property BatchStudioViewModel viewModel

    BatchColumnHeader {
        id: header
        width: parent.width
        title: "Source"
        symbol: "doc.text"
        trailing: "JSON / SQL / Schema"
    }

    EmptyStateView {
        objectName: "sourceEmptyState"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: pane.viewModel.isSourceEmpty
        symbol: "doc.text"
        title: "Start with a sample"
        message: "Paste JSON, SQL, or a schema fragment — or load an example."

        BatchButton {
            objectName: "emptyUseClipboardButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Use Clipboard"
            symbol: "doc.on.clipboard"
            prominent: true
            onClicked: pane.viewModel.reloadClipboard()
        }
        Row {
            spacing: 8
            anchors.horizontalCenter: parent.horizontalCenter
            Repeater {
                model: pane.viewModel.exampleNames
                delegate: BatchButton {
                    id: exampleButton
                    required property string modelData
                    required property int index
                    text: modelData
                    symbol: "wand.and.stars"
                    onClicked: pane.viewModel.loadExample(exampleButton.index) // qmllint disable unqualified
                }
            }
        }
    }

    Item {
        anchors.top: header.bottom
        anchors.topMargin: Theme.spacing
        anchors.bottom: parent.bottom
        width: parent.width
        visible: !pane.viewModel.isSourceEmpty

        Rectangle {
            id: editorFrame
            anchors.top: parent.top
            anchors.bottom: footer.top
            anchors.bottomMargin: Theme.spacing
            width: parent.width
            radius: 8
            color: Theme.fieldFill
            border.width: editor.activeFocus ? 1 : 0
            border.color: Theme.accent

            ScrollView {
                anchors.fill: parent
                anchors.margins: 2

                TextArea {
                    id: editor
                    objectName: "sourceEditor"
                    text: pane.viewModel.sourceText
                    wrapMode: TextEdit.NoWrap
                    selectByMouse: true
                    persistentSelection: true
                    color: Theme.primary
                    selectionColor: Theme.selectionFill
                    font.family: Theme.monoFamily
                    font.pixelSize: 12
                    background: null
                    Accessible.name: "Source"
                    Accessible.description: "Tab types a tab. Ctrl+Tab, or Escape and then Tab, moves on."
                    // Tab stays text (sources are indented with it); Ctrl+Tab and Ctrl+Shift+Tab,
                    // or Tab and Shift+Tab right after Escape, move the focus on.
                    property bool escaped: false
                    Keys.onPressed: event => {
                        const tab = event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab;
                        if (tab && (editor.escaped || (event.modifiers & Qt.ControlModifier))) {
                            const forward = event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier);
                            editor.nextItemInFocusChain(forward).forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
                            event.accepted = true;
                        } else if (event.key === Qt.Key_Escape) {
                            event.accepted = true;
                        }
                        if (event.key !== Qt.Key_Shift)
                            editor.escaped = event.key === Qt.Key_Escape;
                    }
                    onActiveFocusChanged: escaped = false
                    onTextChanged: if (text !== pane.viewModel.sourceText)
                        pane.viewModel.sourceText = text
                }
            }
        }

        Column {
            id: footer
            anchors.bottom: parent.bottom
            width: parent.width
            spacing: 8

            Row {
                spacing: 6
                width: parent.width
                Icon {
                    name: pane.viewModel.isSourceParsed ? "checkmark.circle.fill" : "circle.dashed"
                    size: 14
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "sourceStatus"
                    width: parent.width - 20
                    elide: Text.ElideRight
                    text: pane.viewModel.sourceStatusText
                    color: pane.viewModel.isSourceParsed ? Theme.primary : Theme.secondary
                    font.family: Theme.textFamily
                    font.pixelSize: 12
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Row {
                spacing: 8
                BatchButton {
                    objectName: "parseButton"
                    text: "Parse"
                    symbol: "play.fill"
                    onClicked: pane.viewModel.parse()
                }
                BatchButton {
                    objectName: "useClipboardButton"
                    text: "Use Clipboard"
                    symbol: "doc.on.clipboard"
                    onClicked: pane.viewModel.reloadClipboard()
                }
            }
        }
    }
}
