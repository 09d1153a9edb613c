import QtQuick

// The blurred-looking background of floating panels: the material colour in a rounded
// rectangle with a hairline edge.
Rectangle {
    property real cornerRadius: 18

    radius: cornerRadius
    color: Theme.hudMaterial
    border.width: 1
    border.color: Theme.hudBorder
    antialiasing: true
}
