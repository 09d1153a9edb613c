import QtQuick
import QRVUI
import QRVAppKit

// The Support page: one row per available action and the outcome of the last one.
Rectangle {
    id: root

    required property QRVSupportViewModel viewModel

    color: "#1E2025"
    implicitWidth: 540
    implicitHeight: 480

    Column {
        anchors.fill: parent
        anchors.margins: 28
        spacing: Theme.spacingSmall

        Text {
            text: root.viewModel.header
            color: Theme.primary
            font.family: Theme.textFamily
            font.pixelSize: 22
            font.weight: Font.DemiBold
            bottomPadding: 8
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Repeater {
            model: root.viewModel.rows
            // Clicks are connected here rather than in the delegate: qmllint (6.4) cannot see the
            // file's ids from inside a Repeater's delegate.
            onItemAdded: (index, item) => item.clicked.connect(() => root.viewModel.trigger(index))
            delegate: QRVKitButton {
                id: row
                required property var modelData
                width: parent ? parent.width : 0
                text: row.modelData.title
                symbol: row.modelData.symbol
            }
        }
        Text {
            width: parent.width
            topPadding: 6
            visible: text !== ""
            text: root.viewModel.statusMessage
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 12
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StatusBar
            Accessible.name: text
        }
    }
}
