import QtQuick
import QtQuick.Layouts

// One symbol of the icon table, drawn at the given size.
Image {
    required property string name
    property int size: 16

    source: Icons.source(name)
    width: size
    height: size
    // In a layout, which would size it by its source's implicit size.
    Layout.preferredWidth: size
    Layout.preferredHeight: size
    sourceSize: Qt.size(size * 2, size * 2) // qmllint disable type
    fillMode: Image.PreserveAspectFit
    smooth: true
}
