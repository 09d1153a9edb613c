/*
 * Passes switch changes to the login item, then reads its state back, so the view follows what the
 * toggle reports rather than what was asked for. A failed change leaves a message in failureText,
 * which the next successful one clears.
 */
#include "QRVLaunchAtLoginSwitch.h"

#include "QRVKitContext.h"

// hint_ is built from platformText_, which must stay declared before it in the class, since
// members initialise in declaration order.
QRVLaunchAtLoginSwitch::QRVLaunchAtLoginSwitch(QRVLaunchAtLoginToggle& toggle,
                                               std::function<QString(const QString&)> platformText,
                                               QObject* parent)
    : QObject(parent)
    , toggle_(toggle)
    , platformText_(std::move(platformText))
    , hint_(platformText_ ? platformText_(QString::fromUtf8(recommendationHint))
                          : QString::fromUtf8(recommendationHint))
    , isOn_(toggle.isEnabled()) {}

void QRVLaunchAtLoginSwitch::toggle(bool on) {
    if (const auto error = toggle_.setEnabled(on)) {
        qCWarning(lcAppKit).noquote()
            << QStringLiteral("Launch at login could not be turned %1: %2")
                   .arg(on ? QStringLiteral("on") : QStringLiteral("off"),
                        qrvString(error->description()));
        const QString message = QString::fromUtf8(failureMessage);
        failureText_ = platformText_ ? platformText_(message) : message;
    } else {
        qCInfo(lcAppKit) << "Launch at login turned" << (on ? "on" : "off");
        failureText_.clear();
    }
    refresh();
}

void QRVLaunchAtLoginSwitch::refresh() {
    isOn_ = toggle_.isEnabled();
    emit changed();
}
