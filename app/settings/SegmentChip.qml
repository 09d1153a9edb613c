import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QRVUI

// One segment of a composite as a chip, with a button that asks for its removal.
Rectangle {
    id: chip

    required property string label

    signal removeClicked

    implicitWidth: chipRow.implicitWidth + 16
    implicitHeight: 28
    radius: 14
    color: Theme.selectionFill
    border.color: Theme.chipOutline

    RowLayout {
        id: chipRow
        anchors.centerIn: parent
        spacing: 4

        Label {
            text: chip.label
            color: Theme.primary
            font.family: Theme.monoFamily
            font.pixelSize: 12
        }
        AbstractButton {
            implicitWidth: 16
            implicitHeight: 16
            Accessible.role: Accessible.Button
            Accessible.name: "Remove " + chip.label
            Accessible.onPressAction: chip.removeClicked()
            Keys.onReturnPressed: chip.removeClicked()
            Keys.onEnterPressed: chip.removeClicked()
            onClicked: chip.removeClicked()
            contentItem: Icon {
                name: "xmark.circle.fill"
                size: 14
            }
        }
    }
}
