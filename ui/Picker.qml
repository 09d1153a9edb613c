import QtQuick
import QtQuick.Controls.Basic

// A drop-down whose current choice a screen reader reads: the shown text is an accessible text
// of its own (Qt's default content item of a non-editable combo box exposes none).
ComboBox {
    id: control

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
