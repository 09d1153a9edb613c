#pragma once

#include "QRVCommandActions.h"
#include "QRVSatelliteWindowPresenter.h"

#include <functional>

namespace pelto {

class AppServices;

// The answers to the kit's About, Settings, Support and Copy Diagnostic Info commands. Holds the
// services weakly: without them (a failed start of the kit) Support and Copy Diagnostic Info do
// nothing.
class PeltoCommandActions final : public QRVCommandActions {
public:
    static constexpr const char* aboutIdentifier = "qrv.appkit.about.pelto";
    static constexpr const char* settingsIdentifier = "settings";
    static constexpr const char* supportIdentifier = "support";

    PeltoCommandActions(QRVSatelliteWindowPresenter& presenter, AppServices* services)
        : presenter_(presenter)
        , services_(services) {}

    void showAbout() override;
    void showSettings() override;
    void showSupport() override;
    void copyDiagnostics() override;

    QRVSatelliteWindowPresenter& presenter() { return presenter_; }

    // Opens Pelto's own settings (providers and data), offered on the General tab.
    std::function<void()> openDataManager;

    // Where the outcome of Copy Diagnostic Info is told (the tray's message).
    std::function<void(const QString&)> report;

private:
    QRVSatelliteWindowPresenter& presenter_;
    AppServices* services_;
};

} // namespace pelto
