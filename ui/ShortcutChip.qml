import QtQuick

// A key hint: the keys in a small outlined capsule, then what they do.
Row {
    id: chip

    required property string keys
    required property string label

    spacing: 6

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: (returnKey.visible ? returnKey.width : keysText.implicitWidth) + 16
        height: keysText.implicitHeight + 10
        radius: 4
        color: "transparent"
        border.width: 0.5
        border.color: Theme.chipOutline
        antialiasing: true

        // Fonts draw "⏎" anywhere from tiny to huge, so the Return key is an icon.
        Icon {
            id: returnKey
            anchors.centerIn: parent
            visible: chip.keys === "⏎"
            name: "return"
            size: 12
        }
        Text {
            id: keysText
            anchors.centerIn: parent
            visible: !returnKey.visible
            text: chip.keys
            color: Theme.chipKeys
            font.family: Theme.monoFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: chip.label
        color: Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: 11
        font.weight: Font.Medium
    }
}
