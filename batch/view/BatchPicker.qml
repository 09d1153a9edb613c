import QtQuick
import QtQuick.Controls.Basic
import QRVUI

// A compact drop-down of the batch workspace: the choice, elided, and a small chevron.
ComboBox {
    id: control

    font.family: Theme.textFamily
    font.pixelSize: 12
    leftPadding: 8
    rightPadding: 24

    indicator: Icon {
        name: "chevron.down"
        size: 12
        x: control.width - width - 8
        y: (control.height - height) / 2
        opacity: 0.7
    }
    contentItem: Text {
        text: control.displayText
        font: control.font
        color: Theme.primary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        // The current choice, for screen readers.
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    background: Rectangle {
        implicitWidth: 96
        implicitHeight: 30
        radius: 6
        color: control.pressed ? Qt.lighter(Theme.controlFill, 1.25) : Theme.controlFill
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Theme.accent : Theme.controlBorder
    }
}
