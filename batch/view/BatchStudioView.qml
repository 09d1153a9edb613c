import QtQuick
import QtQuick.Controls.Basic
import QRVUI
import Pelto.Batch

// The batch workspace: stage, configuration, the source / mapping / result columns and the
// actions. Self-contained, so any host (a window of its own, the main window's stack) can show
// it; everything it shows comes from the view model and every control calls one of its actions.
Pane {
    id: root

    required property BatchStudioViewModel viewModel

    padding: Theme.margin
    font.family: Theme.textFamily
    palette.window: Theme.windowBackground
    palette.windowText: Theme.primary
    palette.base: Theme.controlFill
    palette.alternateBase: Theme.paneBackground
    palette.text: Theme.primary
    palette.button: Theme.controlFill
    palette.buttonText: Theme.primary
    palette.brightText: Theme.primary
    palette.highlight: "#2F7DA6"
    palette.highlightedText: "#FFFFFF"
    palette.placeholderText: Theme.secondary
    palette.light: "#3A3E46"
    palette.midlight: "#33373F"
    palette.mid: "#4A4F59"
    palette.dark: "#5A606B"
    palette.shadow: "#000000"
    palette.toolTipBase: Theme.paneBackground
    palette.toolTipText: Theme.primary

    background: Rectangle {
        color: Theme.windowBackground
    }

    BatchStudioStageIndicator {
        id: stage
        objectName: "stageIndicator"
        width: parent.width
        viewModel: root.viewModel
    }

    BatchStudioConfigurationBar {
        id: configuration
        objectName: "configurationBar"
        anchors.top: stage.bottom
        anchors.topMargin: Theme.spacingSmall
        width: parent.width
        viewModel: root.viewModel
    }

    Item {
        id: columns
        anchors.top: configuration.bottom
        anchors.topMargin: Theme.spacing
        anchors.bottom: bottomBar.top
        anchors.bottomMargin: Theme.spacing
        width: parent.width

        readonly property int gutter: 2 * Theme.margin + 1
        readonly property real room: width - 2 * gutter

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: Theme.paneBackground
        }

        BatchSourcePane {
            id: source
            objectName: "sourcePane"
            x: Theme.margin
            y: Theme.spacing
            width: Math.round(columns.room * 0.30) - Theme.margin
            height: parent.height - 2 * Theme.spacing
            viewModel: root.viewModel
        }
        Rectangle {
            x: source.x + source.width + Theme.margin
            y: Theme.spacing
            width: 1
            height: parent.height - 2 * Theme.spacing
            color: Theme.separator
            opacity: 0.35
        }
        BatchMappingPane {
            id: mapping
            objectName: "mappingPane"
            x: source.x + source.width + columns.gutter
            y: Theme.spacing
            width: Math.round(columns.room * 0.37)
            height: parent.height - 2 * Theme.spacing
            viewModel: root.viewModel
        }
        Rectangle {
            x: mapping.x + mapping.width + Theme.margin
            y: Theme.spacing
            width: 1
            height: parent.height - 2 * Theme.spacing
            color: Theme.separator
            opacity: 0.35
        }
        BatchResultPane {
            objectName: "resultPane"
            x: mapping.x + mapping.width + columns.gutter
            y: Theme.spacing
            width: columns.width - x - Theme.margin
            height: parent.height - 2 * Theme.spacing
            viewModel: root.viewModel
        }
    }

    BatchStudioBottomBar {
        id: bottomBar
        objectName: "bottomBar"
        anchors.bottom: parent.bottom
        width: parent.width
        viewModel: root.viewModel
    }
}
