import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QRVUI
import QRVUpdateKit

// The Updates tab of the settings window: what is installed, when it was last checked, the
// client's status, and the actions the status allows. Every text comes from the view model.
Rectangle {
    id: root

    required property QRVUpdateSettingsViewModel viewModel

    implicitWidth: Math.max(380, form.implicitWidth + 2 * Theme.margin)
    implicitHeight: form.implicitHeight + 2 * Theme.margin
    color: Theme.hudMaterial

    component RowLabel: Label {
        color: Theme.secondary
        font.family: Theme.textFamily
        font.pixelSize: 13
        Layout.preferredWidth: 150
        Accessible.name: text
    }

    component RowValue: Label {
        property string label
        color: Theme.primary
        font.family: Theme.textFamily
        font.pixelSize: 13
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Accessible.name: label + ": " + text
    }

    ColumnLayout {
        id: form
        anchors.fill: parent
        anchors.margins: Theme.margin
        spacing: Theme.spacingRow

        RowLayout {
            Layout.fillWidth: true
            Label {
                text: root.viewModel.title
                color: Theme.primary
                font.family: Theme.textFamily
                font.pixelSize: 17
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
                Layout.fillWidth: true
            }
            // The badge: the state in one or two words.
            Label {
                text: root.viewModel.badgeText
                color: Theme.secondary
                font.family: Theme.textFamily
                font.pixelSize: 12
                Accessible.name: text
            }
        }

        GridLayout {
            columns: 2
            columnSpacing: Theme.spacingRow
            rowSpacing: Theme.spacingSmall
            Layout.fillWidth: true

            RowLabel { text: "Product" }
            RowValue { label: "Product"; text: root.viewModel.productName }
            RowLabel { text: "Version" }
            RowValue { label: "Version"; text: root.viewModel.versionText }
            RowLabel { text: "Build" }
            RowValue { label: "Build"; text: root.viewModel.buildText }
            RowLabel { text: "Last checked" }
            RowValue { label: "Last checked"; text: root.viewModel.lastCheckedText }
            RowLabel { text: "Status" }
            RowValue { label: "Status"; text: root.viewModel.statusText }

            // The one row the user can change: scheduled checks, the client's only network use.
            RowLabel { text: "Automatic checks" }
            ToggleSwitch {
                id: automaticChecks
                checked: root.viewModel.automaticChecks
                text: root.viewModel.automaticChecksText
                padding: 0
                Accessible.name: "Automatic checks"
                onToggled: root.viewModel.setAutomaticChecks(automaticChecks.checked)
                contentItem: Label {
                    leftPadding: automaticChecks.indicator.width + automaticChecks.spacing
                    text: automaticChecks.text
                    color: Theme.primary
                    font.family: Theme.textFamily
                    font.pixelSize: 13
                    verticalAlignment: Text.AlignVCenter
                }
            }

            RowLabel { text: "Automatic downloads" }
            RowValue { label: "Automatic downloads"; text: root.viewModel.automaticDownloadsText }
        }

        Label {
            visible: text.length > 0
            text: root.viewModel.installHint
            color: Theme.secondary
            font.family: Theme.textFamily
            font.pixelSize: 12
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.name: text
        }

        ProgressBar {
            visible: root.viewModel.progress >= 0
            value: Math.max(0, root.viewModel.progress)
            Layout.fillWidth: true
            Accessible.name: root.viewModel.statusText
        }

        RowLayout {
            spacing: Theme.spacingSmall
            PushButton {
                text: root.viewModel.checkForUpdatesText
                enabled: root.viewModel.canCheckForUpdates
                Accessible.name: text
                onClicked: root.viewModel.checkForUpdates()
            }
            PushButton {
                text: "Download"
                visible: root.viewModel.canDownload
                Accessible.name: text
                onClicked: root.viewModel.downloadUpdate()
            }
            PushButton {
                text: "Install"
                visible: root.viewModel.canInstall
                Accessible.name: text
                onClicked: root.viewModel.installUpdate()
            }
        }
    }
}
