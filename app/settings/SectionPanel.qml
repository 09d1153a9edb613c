import QtQuick
import QtQuick.Layouts
import QRVUI

// A bordered panel around one section of the data manager; the content goes inside, in a column.
Rectangle {
    default property alias content: column.data
    property alias spacing: column.spacing

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: Theme.cardFill
    border.color: Theme.cardBorder

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 10
    }
}
