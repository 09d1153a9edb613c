import QtQuick
import QtQuick.Controls.Basic
import QRVUI

// A compact drop-down of the batch workspace: the choice, elided, and a small chevron. Its list
// is as wide as its longest choice, in the dark theme's colours.
ComboBox {
    id: control

    FontMetrics {
        id: metrics
        font: control.font
    }
    readonly property real widestChoice: {
        let widest = 0;
        for (let i = 0; i < control.count; ++i)
            widest = Math.max(widest, metrics.advanceWidth(control.textAt(i)));
        return widest;
    }

    font.family: Theme.textFamily
    font.pixelSize: 12
    leftPadding: 8
    rightPadding: 24

    indicator: Icon {
        name: "chevron.down"
        size: 12
        x: control.width - width - 8
        y: (control.height - height) / 2
        opacity: 0.7
    }
    contentItem: Text {
        text: control.displayText
        font: control.font
        color: Theme.primary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        // The current choice, for screen readers.
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    delegate: ItemDelegate {
        id: choice
        required property int index
        width: ListView.view ? ListView.view.width : 0
        text: control.textAt(index) // qmllint disable unqualified
        highlighted: control.highlightedIndex === index // qmllint disable unqualified
        font: control.font // qmllint disable unqualified
        Accessible.name: text
        Accessible.onPressAction: choice.clicked()
        contentItem: Text {
            text: choice.text
            font: choice.font
            color: choice.highlighted ? "#0B1A22" : Theme.primary
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            // qmllint disable unqualified
            color: choice.highlighted ? Theme.accent
                                      : choice.index === control.currentIndex ? Theme.selectionFill : "transparent"
            // qmllint enable unqualified
            radius: 4
        }
    }
    popup: Popup {
        y: control.height
        width: Math.max(control.width, control.widestChoice + 32)
        height: Math.min(contentItem.implicitHeight + 8, 320)
        padding: 4
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            ScrollBar.vertical: ScrollBar {
                Accessible.name: control.Accessible.name
            }
        }
        background: Rectangle {
            radius: 6
            color: Theme.barBackground
            border.color: Theme.controlBorder
        }
    }
    background: Rectangle {
        implicitWidth: 96
        implicitHeight: 30
        radius: 6
        color: control.pressed ? Qt.lighter(Theme.controlFill, 1.25) : Theme.controlFill
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Theme.accent : Theme.controlBorder
    }
}
