import QtQuick
import QRVUI

// One provider of the palette: its name, its category and a fresh sample. Rows do not react to
// the pointer; the selection moves with the arrow keys only.
SelectableRow {
    id: row

    required property string displayName
    required property string category
    required property string sample
    required property string accessibleName
    required property string accessibleValue
    required property string accessibleHint
    property bool isSelected: false

    height: 38
    selected: isSelected

    Accessible.role: Accessible.ListItem
    Accessible.name: accessibleName
    Accessible.description: accessibleValue + ". " + accessibleHint
    Accessible.selectable: true
    Accessible.selected: isSelected
    // The typing stays in the search field; the selected row is announced as the focus, so a
    // screen reader speaks it when the arrows move the selection.
    Accessible.focusable: true
    Accessible.focused: isSelected

    Row {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12

        Text {
            width: 142
            anchors.verticalCenter: parent.verticalCenter
            text: row.displayName
            elide: Text.ElideRight
            color: Theme.primary
            font.family: Theme.textFamily
            font.pixelSize: 15
            font.weight: Font.Medium
        }
        Text {
            width: 86
            anchors.verticalCenter: parent.verticalCenter
            text: row.category
            elide: Text.ElideRight
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        Text {
            width: parent.width - 142 - 86 - 2 * parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: row.sample
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            color: Theme.primary
            font.family: Theme.monoFamily
            font.pixelSize: 13
        }
    }
}
