import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QRVUI

// One status card: an icon, a title and a value, as a plain button.
AbstractButton {
    id: card

    required property string iconName
    required property string title
    required property string value

    implicitHeight: 72
    hoverEnabled: enabled
    Accessible.role: Accessible.Button
    Accessible.name: title + ", " + value
    Accessible.onPressAction: card.clicked()
    Keys.onReturnPressed: card.clicked()
    Keys.onEnterPressed: card.clicked()

    background: Rectangle {
        radius: 10
        color: card.hovered ? Qt.rgba(1, 1, 1, 0.08) : Theme.cardFill
        border.color: Theme.cardBorder
    }

    contentItem: RowLayout {
        spacing: 12

        Icon {
            Layout.leftMargin: 14
            name: card.iconName
            size: 26
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                text: card.title
                color: Theme.secondary
                font.pixelSize: 12
            }
            Label {
                Layout.fillWidth: true
                text: card.value
                color: Theme.primary
                font.pixelSize: 15
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
    }
}
