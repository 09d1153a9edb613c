import QtQuick
import QtQuick.Controls.Basic

// A drop-down whose current choice a screen reader reads: the shown text is an accessible text
// of its own (Qt's default content item of a non-editable combo box exposes none), and each
// entry of its list answers the press action.
ComboBox {
    id: control

    delegate: ItemDelegate {
        id: entry
        required property int index
        width: ListView.view ? ListView.view.width : 0
        text: control.textAt(index) // qmllint disable unqualified
        highlighted: control.highlightedIndex === index // qmllint disable unqualified
        font: control.font // qmllint disable unqualified
        Accessible.name: text
        Accessible.onPressAction: entry.clicked()
    }

    contentItem: Text {
        leftPadding: control.mirrored ? 0 : 12
        rightPadding: control.mirrored ? 12 : 0
        text: control.displayText
        font: control.font
        color: control.palette.buttonText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
