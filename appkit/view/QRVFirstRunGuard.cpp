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
    if (shouldShow(slug)) {
        qCInfo(lcAppKit) << "First-run welcome completed";
    }
    defaults_.setValue(completionKey(slug), true);
    defaults_.sync();
    presenter_.close(windowIdentifier(slug));
}
