import QtQuick
import Pelto.Settings
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QRVUI

// The data manager: toolbar, a scrolling column of sections (status cards, locale, provider
// explorer, custom provider builder, storage path, validation) and the footer. Self-contained,
// so any window or sheet can host it. Behaviour lives in the view model.
Pane {
    id: root

    required property DataManagerViewModel viewModel

    implicitWidth: 1080
    implicitHeight: 720
    padding: 0
    font.family: Theme.textFamily
    font.pixelSize: 13
    Accessible.name: "Provider Registry"

    // The dark theme for every control inside.
    palette.window: Theme.windowBackground
    palette.base: Qt.rgba(1, 1, 1, 0.07)
    palette.alternateBase: Qt.rgba(1, 1, 1, 0.04)
    palette.text: Theme.primary
    palette.windowText: Theme.primary
    palette.button: Qt.rgba(1, 1, 1, 0.1)
    palette.buttonText: Theme.primary
    palette.brightText: Theme.primary
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.windowBackground
    palette.light: Qt.rgba(1, 1, 1, 0.16)
    palette.midlight: Qt.rgba(1, 1, 1, 0.12)
    palette.mid: Qt.rgba(1, 1, 1, 0.24)
    palette.dark: Qt.rgba(1, 1, 1, 0.34)
    palette.shadow: "black"
    palette.placeholderText: Theme.secondary
    palette.toolTipBase: Theme.windowBackground
    palette.toolTipText: Theme.primary

    background: Rectangle {
        color: Theme.windowBackground
    }

    // Tab moves through the sections; the column scrolls so that the focused control is in view.
    function reveal(item) {
        let inside = item;
        while (inside && inside !== sections)
            inside = inside.parent;
        const bar = scroller.ScrollBar.vertical;
        const height = sections.height + 8;
        if (!inside || !bar || height <= 0)
            return;
        const top = item.mapToItem(sections, 0, 0).y;
        const shownTop = bar.position * height;
        const shownHeight = bar.size * height;
        let to = shownTop;
        if (top < shownTop)
            to = top - 12;
        else if (top + item.height > shownTop + shownHeight)
            to = top + item.height + 12 - shownHeight;
        bar.position = Math.max(0, Math.min(1 - bar.size, to / height));
    }
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem;
            if (item)
                root.reveal(item);
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        DataManagerToolbar {
            Layout.fillWidth: true
            viewModel: root.viewModel
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.cardBorder
        }

        ScrollView {
            id: scroller
            objectName: "scroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true
            Accessible.role: Accessible.Pane
            Accessible.name: "Providers and Data"
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            ScrollBar.vertical: ScrollViewBar {
                view: scroller
                Accessible.name: "Providers and Data"
            }

            ColumnLayout {
                id: sections
                width: scroller.availableWidth - 48
                x: 24
                spacing: 20

                Item {
                    implicitHeight: 4
                }
                DataManagerStatusSection {
                    Layout.fillWidth: true
                    viewModel: root.viewModel
                }
                DataLocaleSection {
                    Layout.fillWidth: true
                    viewModel: root.viewModel
                }
                ProviderExplorerSection {
                    Layout.fillWidth: true
                    viewModel: root.viewModel
                }
                CustomProviderBuilderSection {
                    Layout.fillWidth: true
                    viewModel: root.viewModel
                }
                StorageInfoSection {
                    Layout.fillWidth: true
                    viewModel: root.viewModel
                }
                DataManagerErrorsSection {
                    Layout.fillWidth: true
                    viewModel: root.viewModel
                    visible: root.viewModel.validationMessages.length > 0
                }
                Item {
                    implicitHeight: 4
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.cardBorder
        }

        DataManagerFooter {
            Layout.fillWidth: true
            viewModel: root.viewModel
        }
    }
}
