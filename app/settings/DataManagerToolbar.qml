import QtQuick
import Pelto.Settings
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QRVUI

// Title, provider search and the Reload button (a spinner replaces its label while reloading).
Item {
    id: toolbar

    required property DataManagerViewModel viewModel

    implicitHeight: 68

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                text: "Provider Registry"
                color: Theme.primary
                font.pixelSize: 20
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
            }
            Label {
                Layout.fillWidth: true
                text: "Built-in datasets, local custom providers, and registry health"
                color: Theme.secondary
                elide: Text.ElideRight
            }
        }

        TextField {
            id: search
            objectName: "providerSearch"
            Layout.preferredWidth: 280
            placeholderText: "Search providers"
            text: toolbar.viewModel.query
            selectByMouse: true
            Accessible.name: placeholderText
            onTextEdited: toolbar.viewModel.query = text
        }

        PushButton {
            id: reload
            objectName: "reloadButton"
            text: "Reload"
            Layout.preferredWidth: 104
            Accessible.name: text
            onClicked: toolbar.viewModel.reload()

            contentItem: Item {
                implicitWidth: 72
                implicitHeight: 18

                RowLayout {
                    anchors.centerIn: parent
                    spacing: 6
                    visible: !toolbar.viewModel.isReloading

                    Icon {
                        name: "arrow.clockwise"
                        size: 14
                    }
                    Label {
                        text: reload.text
                        color: Theme.primary
                    }
                }
                BusyIndicator {
                    objectName: "reloadIndicator"
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    visible: toolbar.viewModel.isReloading
                    running: visible
                }
            }
        }
    }
}
