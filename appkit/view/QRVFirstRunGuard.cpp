/*
 * Shows the welcome window until a per-product flag in the settings says it was completed. Both
 * ways out, the view model's finished signal and the window being hidden, lead to complete, which
 * stores the flag and closes the window. The handlers capture this guard, so it must outlive the
 * window.
 */
#include "QRVFirstRunGuard.h"

#include "QRVWelcomeViewModel.h"

QString QRVFirstRunGuard::completionKey(const QString& slug) {
    return QStringLiteral("qrvworks.") + slug + QStringLiteral(".firstRunCompleted");
}

QString QRVFirstRunGuard::windowIdentifier(const QString& slug) {
    return QStringLiteral("qrvworks.") + slug + QStringLiteral(".first-run");
}

bool QRVFirstRunGuard::shouldShow(const QString& slug) const {
    return !defaults_.value(completionKey(slug)).toBool();
}

void QRVFirstRunGuard::present(const QRVKitContext& context, QRVFirstRunOnboarding onboarding,
                               QRVLaunchAtLoginSwitch* loginSwitch) {
    const QString slug = qrvString(context.identity.productSlug());
    if (!shouldShow(slug)) {
        return;
    }
    const QString identifier = windowIdentifier(slug);
    auto* viewModel = new QRVWelcomeViewModel(context, std::move(onboarding), loginSwitch);
    QObject::connect(viewModel, &QRVWelcomeViewModel::finished, viewModel,
                     [this, slug] { complete(slug); });
    QQuickView* window = presenter_.present(
        {identifier, viewModel->title(), QSize(520, 560), QSize(440, 460),
         QUrl(QStringLiteral("qrc:/qt/qml/QRVAppKit/QRVWelcomeView.qml")), viewModel, false});
    if (window) {
        qCInfo(lcAppKit) << "First-run welcome shown";
        // Closing the window is a dismissal too.
        QObject::connect(window, &QWindow::visibleChanged, window, [this, slug](bool visible) {
            if (!visible) {
                complete(slug);
            }
        });
    }
}

void QRVFirstRunGuard::complete(const QString& slug) {
    // Read before the flag is set, so the completion is logged once: closing the window below
    // hides it, which calls complete a second time.
    const bool completing = shouldShow(slug);
    defaults_.setValue(completionKey(slug), true);
    defaults_.sync();
    // Logged once the key is on disk: whoever follows the log may read the file right away.
    if (completing) {
        qCInfo(lcAppKit) << "First-run welcome completed";
    }
    // After a close by the user the presenter has already dropped the window, so this finds
    // nothing to close.
    presenter_.close(windowIdentifier(slug));
}
