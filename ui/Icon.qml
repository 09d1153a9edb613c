import QtQuick

// One symbol of the icon table, drawn at the given size.
Image {
    required property string name
    property int size: 16

    source: Icons.source(name)
    width: size
    height: size
    sourceSize: Qt.size(size * 2, size * 2) // qmllint disable
    fillMode: Image.PreserveAspectFit
    smooth: true
}
