import QtQuick
import QRVUI
import Pelto.QuickInject

// The floating palette's content: header, search field, up to eight providers with samples, and
// the key hints or the status line. Behaviour lives in the view model; this file only binds and
// routes keys.
Item {
    id: root

    // The HUDViewModel, handed over by the window.
    required property HUDViewModel viewModel
    // False where no compositing manager runs: the corners outside a rounded panel would be black.
    property bool roundCorners: true

    width: 560
    height: 390

    function focusSearch() {
        search.forceActiveFocus();
    }

    VisualEffectView {
        anchors.fill: parent
        cornerRadius: root.roundCorners ? 18 : 0
    }

    // The panel moves when its background or header is dragged. It moves itself, following the
    // pointer in screen coordinates: window managers differ in honouring a request to move it.
    MouseArea {
        id: mover

        property point pressedAt
        property point windowAt

        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        cursorShape: pressed ? Qt.ClosedHandCursor : Qt.ArrowCursor
        onPressed: mouse => {
            pressedAt = mapToGlobal(mouse.x, mouse.y);
            windowAt = Qt.point(root.Window.window.x, root.Window.window.y);
        }
        onPositionChanged: mouse => {
            const now = mapToGlobal(mouse.x, mouse.y);
            root.Window.window.x = windowAt.x + now.x - pressedAt.x;
            root.Window.window.y = windowAt.y + now.y - pressedAt.y;
        }
        // Turning the wheel moves the selection, as the arrow keys do.
        onWheel: wheel => {
            if (wheel.angleDelta.y > 0)
                root.viewModel.moveSelectionUp();
            else if (wheel.angleDelta.y < 0)
                root.viewModel.moveSelectionDown();
        }
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.margins: Theme.margin

        Item {
            id: header
            width: parent.width
            height: Math.max(title.implicitHeight, batchButton.implicitHeight)

            Text {
                id: title
                anchors.verticalCenter: parent.verticalCenter
                text: "Pelto"
                color: Theme.primary
                font.family: Theme.textFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            PlainButton {
                id: batchButton
                objectName: "batchButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Batch"
                onClicked: root.viewModel.openBatchWorkspace()
            }
        }

        Rectangle {
            id: field
            anchors.top: header.bottom
            anchors.topMargin: Theme.spacing
            width: parent.width
            height: 44
            radius: 9
            antialiasing: true
            color: Theme.fieldFill

            TextInput {
                id: search
                objectName: "searchField"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                focus: true
                selectByMouse: true
                text: root.viewModel.query
                color: Theme.primary
                selectionColor: Theme.selectionFill
                font.family: Theme.textFamily
                font.pixelSize: 19
                font.weight: Font.Medium
                Accessible.role: Accessible.EditableText
                Accessible.name: placeholder.text

                onTextEdited: root.viewModel.editQuery(text)

                Keys.onPressed: event => {
                    const control = (event.modifiers & Qt.ControlModifier) !== 0;
                    switch (event.key) {
                    case Qt.Key_Return:
                    case Qt.Key_Enter:
                        if (control)
                            root.viewModel.openQuickWorkspace();
                        else
                            root.viewModel.submit();
                        break;
                    case Qt.Key_Up:
                        root.viewModel.moveSelectionUp();
                        break;
                    case Qt.Key_Down:
                        root.viewModel.moveSelectionDown();
                        break;
                    case Qt.Key_Escape:
                        root.viewModel.close();
                        break;
                    case Qt.Key_C:
                        if (!control)
                            return;
                        root.viewModel.copySelected();
                        break;
                    case Qt.Key_R:
                        if (!control)
                            return;
                        root.viewModel.regeneratePreviews();
                        break;
                    case Qt.Key_B:
                        if (!control)
                            return;
                        root.viewModel.openBatchWorkspace();
                        break;
                    default:
                        return;
                    }
                    event.accepted = true;
                }
            }

            Text {
                id: placeholder
                anchors.fill: search
                verticalAlignment: Text.AlignVCenter
                visible: search.text.length === 0 && search.preeditText.length === 0
                text: root.viewModel.searchPlaceholder
                color: Theme.secondary
                elide: Text.ElideRight
                font: search.font
            }
        }

        // Eight rows do not fit above the footer: the list shows as many whole rows as there is
        // room for and keeps the selected row in sight.
        ListView {
            id: results
            objectName: "results"

            readonly property real room: divider.y - Theme.spacing - y
            readonly property real pitch: 38 + spacing

            anchors.top: field.bottom
            anchors.topMargin: Theme.spacing
            height: Math.max(0, Math.floor((room + spacing) / pitch) * pitch - spacing)
            width: parent.width
            // Return asks for the batch workspace then: the rows would promise something else.
            visible: root.viewModel.batchRequestText === ""
            clip: true
            interactive: false
            spacing: Theme.spacingTight
            model: root.viewModel.rows
            currentIndex: root.viewModel.selectedIndex
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)
            onCountChanged: positionViewAtIndex(currentIndex, ListView.Contain)

            delegate: HUDResultRow {
                required property var modelData
                required property int index

                width: ListView.view.width
                displayName: modelData.displayName
                category: modelData.category
                sample: modelData.sample
                isSelected: ListView.isCurrentItem
                accessibleName: modelData.accessibleName
                // The delegate reads the view model the list was built from.
                // qmllint disable unqualified
                accessibleValue: root.viewModel.rowAccessibleValue(modelData.sample, isSelected)
                accessibleHint: root.viewModel.rowAccessibilityHint
                // qmllint enable unqualified
            }
        }

        // "batch 25": what Return will do, where the rows would be.
        Row {
            objectName: "batchRequest"
            anchors.top: field.bottom
            anchors.topMargin: Theme.spacing + 8
            x: 4
            spacing: 10
            visible: !results.visible
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "square.stack.3d.up"
                size: 18
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.viewModel.batchRequestText
                color: Theme.primary
                font.family: Theme.textFamily
                font.pixelSize: 14
                font.weight: Font.Medium
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        // Shows that more rows lie below (or above) the visible ones, and where the list stands.
        Rectangle {
            objectName: "scrollIndicator"
            anchors.right: results.right
            y: results.y + results.visibleArea.yPosition * results.height
            width: 3
            height: results.visibleArea.heightRatio * results.height
            radius: 1.5
            color: Theme.secondary
            opacity: 0.6
            visible: results.visible && results.contentHeight > results.height + 1
        }

        Rectangle {
            id: divider
            anchors.bottom: footer.top
            anchors.bottomMargin: Theme.spacing
            width: parent.width
            height: 1
            color: Theme.separator
            opacity: 0.45
        }

        Item {
            id: footer
            objectName: "footer"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 23

            Text {
                id: status
                objectName: "statusLine"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (helpButton.visible ? helpButton.width + 8 : 0)
                visible: root.viewModel.hasStatusMessage
                // Announced when it changes, like a live region.
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
                text: root.viewModel.statusMessage
                color: Theme.warning
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.textFamily
                font.pixelSize: 12
                font.weight: Font.Medium
            }

            PlainButton {
                id: helpButton
                objectName: "directTypingHelpButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: root.viewModel.offersDirectTypingHelp
                text: "How to allow typing"
                onClicked: root.viewModel.openDirectTypingHelp()
            }

            Row {
                anchors.verticalCenter: parent.verticalCenter
                visible: !root.viewModel.hasStatusMessage
                spacing: 8

                Repeater {
                    model: root.viewModel.shortcutChips
                    delegate: ShortcutChip {
                        required property var modelData
                        keys: modelData.keys
                        label: modelData.label
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.accessibleName
                    }
                }
            }
        }
    }
}
