import QtQuick
import Pelto.Settings
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QRVUI

// Every provider that matches the query, with one fresh sample each. The list is virtualised:
// rows (and their samples) exist only while on screen.
SectionPanel {
    id: explorer

    required property DataManagerViewModel viewModel

    readonly property int categoryWidth: 120
    readonly property int sourceWidth: 90
    readonly property int recordWidth: 140

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: "Registered Providers"
            color: Theme.primary
            font.pixelSize: 15
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
        }
        AbstractButton {
            objectName: "clearFilterButton"
            implicitWidth: 22
            implicitHeight: 22
            Accessible.role: Accessible.Button
            Accessible.name: "Clear filter"
            Accessible.onPressAction: explorer.viewModel.clearQuery()
            Keys.onReturnPressed: explorer.viewModel.clearQuery()
            Keys.onEnterPressed: explorer.viewModel.clearQuery()
            onClicked: explorer.viewModel.clearQuery()
            contentItem: Icon {
                name: "line.3.horizontal.decrease.circle"
                size: 18
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 28
            text: "Name"
            color: Theme.secondary
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        Label {
            Layout.preferredWidth: explorer.categoryWidth
            text: "Category"
            color: Theme.secondary
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        Label {
            Layout.preferredWidth: explorer.sourceWidth
            text: "Source"
            color: Theme.secondary
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        Label {
            Layout.preferredWidth: explorer.recordWidth
            text: "Record"
            color: Theme.secondary
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }

    ListView {
        id: list
        objectName: "providerList"
        Layout.fillWidth: true
        Layout.preferredHeight: 300
        clip: true
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        model: explorer.viewModel.providers
        Accessible.role: Accessible.List
        Accessible.name: "Registered Providers"
        ScrollBar.vertical: ScrollBar {
            Accessible.name: "Registered Providers"
        }

        // The column widths are repeated here: a delegate cannot see the section's properties
        // in qmllint's view of Qt 6.4.
        delegate: Rectangle {
            id: row

            required property int index
            required property string displayName
            required property string category
            required property string source
            required property bool isLocked
            required property string sample

            width: ListView.view.width
            height: 30
            color: index % 2 === 0 ? "transparent" : Qt.rgba(1, 1, 1, 0.03)
            radius: 6
            Accessible.role: Accessible.ListItem
            Accessible.name: displayName + ", " + category + ", " + source + ", " + sample

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 4
                spacing: 10

                Icon {
                    Layout.preferredWidth: 18
                    name: row.isLocked ? "lock.fill" : "pencil"
                    size: 14
                }
                Label {
                    Layout.fillWidth: true
                    text: row.displayName
                    color: Theme.primary
                    elide: Text.ElideRight
                }
                Label {
                    Layout.preferredWidth: 120
                    text: row.category
                    color: Theme.secondary
                    elide: Text.ElideRight
                }
                Label {
                    Layout.preferredWidth: 90
                    text: row.source
                    color: Theme.secondary
                }
                Label {
                    Layout.preferredWidth: 140
                    text: row.sample
                    color: Theme.accent
                    elide: Text.ElideRight
                    font.family: Theme.monoFamily
                    font.pixelSize: 12
                }
            }
        }
    }
}
