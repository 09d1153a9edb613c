import QtQuick
import QtQuick.Layouts
import QRVUI
import QRVAppKit

// The Support page: one row per available action and the outcome of the last one.
Rectangle {
    id: root

    required property QRVSupportViewModel viewModel

    color: "#1E2025"
    implicitWidth: 540
    implicitHeight: 480

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: Theme.spacingSmall

        Text {
            text: root.viewModel.header
            color: Theme.primary
            font.family: Theme.textFamily
            font.pixelSize: 22
            font.weight: Font.DemiBold
            Layout.bottomMargin: 8
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Repeater {
            model: root.viewModel.rows
            delegate: QRVKitButton {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                text: modelData.title
                symbol: modelData.symbol
                onClicked: root.viewModel.trigger(index)
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 6
            visible: text !== ""
            text: root.viewModel.statusMessage
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 12
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StatusBar
            Accessible.name: text
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
