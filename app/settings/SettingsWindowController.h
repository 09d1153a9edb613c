#pragma once

#include "DataManagerViewModel.h"
#include "engine/LocalCustomMockStore.h"

#include <QObject>

#include <memory>

class QQuickView;

namespace pelto {

// A window of its own for the data manager (with the custom provider builder), opened from the
// tray menu. Created on first use and kept: closing only hides it, so an unsaved builder form
// survives until the app quits.
class SettingsWindowController final : public QObject {
    Q_OBJECT
public:
    // The QML view that fills the window.
    static constexpr const char* viewUrl = "qrc:/qt/qml/Pelto/Settings/DataManagerView.qml";

    SettingsWindowController(RegistryManager& registry,
                             AccessibilityPermissionService& permissionService,
                             Pasteboard& pasteboard, SettingsStore& settings,
                             QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // Shows the window (reading the custom file's location again) and raises it.
    void show();
    bool isVisible() const;

    DataManagerViewModel& viewModel() { return viewModel_; }
    QQuickView& window() { return *window_; }

private:
    LocalCustomMockStore store_;
    DataManagerViewModel viewModel_;
    std::unique_ptr<QQuickView> window_;
};

} // namespace pelto
