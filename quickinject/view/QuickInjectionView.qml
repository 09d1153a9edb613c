import QtQuick
import QRVUI
import Pelto.QuickInject

// The quick inject workspace: the sidebar of providers, and beside it the selected provider's
// values above the action bar. Behaviour lives in the view model; this file lays out and
// forwards.
Item {
    id: root

    required property QuickInjectionViewModel viewModel

    // "Batch" and "Open Batch": the main window switches to the batch workspace.
    signal batchRequested

    function focusSearch() {
        sidebar.focusSearch();
    }

    // Coming on screen: the selection is reconciled with the registry, previews filled in, and
    // the search field takes the keyboard.
    function comeOnScreen() {
        viewModel.appear();
        sidebar.focusSearch();
    }
    onVisibleChanged: if (visible)
        comeOnScreen()
    Component.onCompleted: if (visible)
        comeOnScreen()

    QuickInjectSidebar {
        id: sidebar
        width: 320
        height: parent.height
        viewModel: root.viewModel
    }

    Rectangle {
        id: divider
        x: sidebar.width
        width: 1
        height: parent.height
        color: Theme.cardBorder
    }

    QuickInjectWorkspace {
        x: divider.x + 1
        width: parent.width - x
        anchors.top: parent.top
        anchors.bottom: actionBar.top
        viewModel: root.viewModel
        onBatchRequested: root.batchRequested()
    }

    QuickInjectActionBar {
        id: actionBar
        x: divider.x + 1
        width: parent.width - x
        anchors.bottom: parent.bottom
        viewModel: root.viewModel
    }
}
