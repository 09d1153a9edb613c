import QtQuick

// A borderless text button that never takes the keyboard focus.
Text {
    id: button

    signal clicked

    color: Theme.secondary
    font.family: Theme.textFamily
    font.pixelSize: 13
    font.weight: Font.Medium
    opacity: area.pressed ? 0.6 : 1

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: button.clicked()

    MouseArea {
        id: area
        anchors.fill: parent
        anchors.margins: -4
        cursorShape: Qt.PointingHandCursor // qmllint disable
        onClicked: button.clicked()
    }
}
