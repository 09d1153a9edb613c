import QtQuick
import QtQuick.Controls.Basic
import QRVUI

// A row of mutually exclusive segments. It shows `currentIndex` and reports the user's choice
// through `activated` only, so binding it to a view model never writes a value back by itself.
Row {
    id: picker

    property list<string> options
    property int currentIndex: 0
    property string accessibleName: ""
    // Every segment this wide; 0: each as wide as its label.
    property int segmentWidth: 0

    signal activated(int index)

    spacing: 0
    Accessible.role: Accessible.Grouping
    Accessible.name: accessibleName

    Repeater {
        model: picker.options

        delegate: AbstractButton {
            id: segment

            required property string modelData
            required property int index
            readonly property bool selected: segment.index === picker.currentIndex // qmllint disable unqualified

            width: picker.segmentWidth > 0 ? picker.segmentWidth : segment.implicitWidth // qmllint disable unqualified
            implicitWidth: label.implicitWidth + 22
            implicitHeight: 28
            focusPolicy: Qt.TabFocus // qmllint disable property type
            text: modelData
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData
            Accessible.checkable: true
            Accessible.checked: selected
            Accessible.onPressAction: picker.activated(segment.index) // qmllint disable unqualified
            Keys.onReturnPressed: picker.activated(segment.index) // qmllint disable unqualified
            Keys.onEnterPressed: picker.activated(segment.index) // qmllint disable unqualified
            onClicked: picker.activated(segment.index) // qmllint disable unqualified

            contentItem: Text { // qmllint disable deferred-property-id
                id: label
                text: segment.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: segment.selected ? Theme.primary : Theme.secondary
                font.family: Theme.textFamily
                font.pixelSize: 12
                font.weight: segment.selected ? Font.DemiBold : Font.Medium
            }
            background: Rectangle {
                radius: 6
                color: segment.selected ? Qt.lighter(Theme.controlFill, 1.45)
                                        : segment.down ? Qt.lighter(Theme.controlFill, 1.2) : Theme.controlFill
                border.width: segment.visualFocus ? 2 : 1
                border.color: segment.visualFocus ? Theme.accent : Theme.controlBorder
            }
        }
    }
}
