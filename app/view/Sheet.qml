import QtQuick
import QtQuick.Controls.Basic
import QRVUI

// A modal sheet over its parent (the whole main window), 1080 × 720 (smaller when the window is), closed by Escape
// or its close button. The content goes inside.
Popup {
    id: sheet

    property string title: ""
    default property alias content: body.data

    anchors.centerIn: parent
    width: Math.min(1080, parent ? parent.width - 40 : 1080)
    height: Math.min(720, parent ? parent.height - 40 : 720)
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        radius: 12
        color: Theme.barBackground
        border.width: 1
        border.color: Theme.cardBorder
    }

    // The keyboard goes back where it was when the sheet opened (the search field, a button),
    // not to nowhere.
    property Item returnFocus: null
    onAboutToShow: returnFocus = parent ? parent.Window.activeFocusItem : null
    onClosed: {
        const item = returnFocus;
        returnFocus = null;
        if (item)
            item.forceActiveFocus();
    }

    contentItem: Item { // qmllint disable deferred-property-id
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.title

        MainButton {
            id: closeButton
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            z: 1
            text: "Close"
            onClicked: sheet.close()
        }
        Item {
            id: body
            anchors.fill: parent
        }
    }
}
