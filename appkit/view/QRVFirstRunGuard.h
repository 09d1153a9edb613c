#pragma once

#include "QRVFirstRunOnboarding.h"
#include "QRVKitContext.h"
#include "QRVLaunchAtLoginSwitch.h"
#include "QRVSatelliteWindowPresenter.h"

#include <QSettings>

// The one-time welcome window. Once the user dismissed it (its button or closing the window),
// "qrvworks.<slug>.firstRunCompleted" is true in the settings and it never shows again for that
// product and user.
class QRVFirstRunGuard {
public:
    QRVFirstRunGuard(QSettings& defaults, QRVSatelliteWindowPresenter& presenter)
        : defaults_(defaults)
        , presenter_(presenter) {}

    static QString completionKey(const QString& slug);
    static QString windowIdentifier(const QString& slug);

    bool shouldShow(const QString& slug) const;
    // Opens the welcome window unless the welcome was completed; the switch is shared (not
    // owned). Viewed URL: the kit's welcome view.
    void present(const QRVKitContext& context, QRVFirstRunOnboarding onboarding,
                 QRVLaunchAtLoginSwitch* loginSwitch);
    // Marks the welcome completed and closes its window.
    void complete(const QString& slug);

private:
    QSettings& defaults_;
    QRVSatelliteWindowPresenter& presenter_;
};
