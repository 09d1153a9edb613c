import Pelto.Settings
import QtQuick.Layouts

// The four status cards: Accessibility (opens the settings that grant it), Built-In, Custom and
// Registry.
RowLayout {
    id: section

    required property DataManagerViewModel viewModel

    spacing: 12

    StatusCard {
        objectName: "accessibilityCard"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        iconName: section.viewModel.isAccessibilityTrusted ? "checkmark.circle.fill"
                                                          : "exclamationmark.triangle.fill"
        title: section.viewModel.accessibilityTitle
        value: section.viewModel.accessibilityValue
        onClicked: section.viewModel.openAccessibilitySettings()
    }
    StatusCard {
        objectName: "builtInCard"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        iconName: "shippingbox.fill"
        title: "Built-In"
        value: section.viewModel.builtInValue
    }
    StatusCard {
        objectName: "customCard"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        iconName: "slider.horizontal.3"
        title: "Custom"
        value: section.viewModel.customRegistryValue
    }
    StatusCard {
        objectName: "registryCard"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        iconName: "folder.fill"
        title: "Registry"
        value: section.viewModel.registryValue
    }
}
