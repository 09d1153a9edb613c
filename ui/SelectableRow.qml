import QtQuick

// A list row whose background shows whether it is selected. The content goes inside.
Rectangle {
    property bool selected: false

    radius: 8
    antialiasing: true
    color: selected ? Theme.selectionFill : "transparent"
}
