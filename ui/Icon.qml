import QtQuick

// One symbol of the icon table, drawn at the given size.
Image {
    required property string name
    property int size: 16

    source: Icons.source(name)
    width: size
    height: size
    // Layouts size items by their implicit size, which an Image takes from its source.
    implicitWidth: size
    implicitHeight: size
    sourceSize.width: size * 2
    sourceSize.height: size * 2
    fillMode: Image.PreserveAspectFit
    smooth: true
}
