import QtQuick

// One symbol of the icon table, drawn at the given size.
Image {
    required property string name
    property int size: 16

    source: Icons.source(name)
    width: size
    height: size
    sourceSize.width: size * 2
    sourceSize.height: size * 2
    fillMode: Image.PreserveAspectFit
    smooth: true
}
