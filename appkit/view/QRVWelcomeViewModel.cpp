/*
 * Turns an onboarding description into the fixed texts of a welcome screen. The constructor picks
 * one of two wordings, menu bar or ordinary, and stores the results, so the getters return the
 * same text for the object's whole life. Pressing the button runs the product's callback and then
 * signals completion.
 */
#include "QRVWelcomeViewModel.h"

#include <QVariantMap>

QRVWelcomeViewModel::QRVWelcomeViewModel(const QRVKitContext& context,
                                         QRVFirstRunOnboarding onboarding,
                                         QRVLaunchAtLoginSwitch* loginSwitch, QObject* parent)
    : QObject(parent)
    , onboarding_(std::move(onboarding))
    , loginSwitch_(loginSwitch) {
    const QString name = qrvString(context.identity.productDisplayName());
    // Read from the member, because the constructor's parameter has already been moved from by
    // now.
    const bool menubar = onboarding_.kind == QRVFirstRunOnboarding::Kind::menubar;
    title_ = context.text(menubar ? name + QStringLiteral(" lives in your menu bar.")
                                  : QStringLiteral("Welcome to ") + name + QStringLiteral("."));
    body_ = context.text(
        menubar ? QStringLiteral("Click the icon at the top of your screen any time. ") + name +
                      QStringLiteral(" stays out of your Dock and waits quietly until you need it.")
                : QStringLiteral("Take a moment to get oriented. You can return here any time "
                                 "from the Help menu."));
    // A label supplied by the product wins; an empty one falls back to the wording for its kind.
    primaryActionLabel_ =
        !onboarding_.primaryActionLabel.isEmpty()
            ? onboarding_.primaryActionLabel
            : (menubar ? QStringLiteral("Try it now") : QStringLiteral("Get started"));
}

QVariantList QRVWelcomeViewModel::highlights() const {
    QVariantList list;
    for (const auto& highlight : onboarding_.highlights) {
        list.append(QVariantMap{{QStringLiteral("icon"), highlight.icon},
                                {QStringLiteral("title"), highlight.title},
                                {QStringLiteral("body"), highlight.body}});
    }
    return list;
}

void QRVWelcomeViewModel::primaryAction() {
    if (onboarding_.onPrimaryAction) {
        onboarding_.onPrimaryAction();
    }
    // Emitted even when no callback is set, and only after a callback has returned.
    emit finished();
}
