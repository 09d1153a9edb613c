/*
 * Builds the settings window once around a view model owned by the controller, and brings it
 * forward on request. The constructor loads the QML view with that view model as an initial
 * property, and show reads path and trust again before the window appears.
 */
#include "SettingsWindowController.h"

#include "ui/DesignFonts.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are static: their plugins are linked in and imported here.
Q_IMPORT_QML_PLUGIN(QRVUIPlugin)
Q_IMPORT_QML_PLUGIN(Pelto_SettingsPlugin)

namespace pelto {

Q_LOGGING_CATEGORY(lcSettings, "pelto.settings")

SettingsWindowController::SettingsWindowController(
    RegistryManager& registry, AccessibilityPermissionService& permissionService,
    Pasteboard& pasteboard, SettingsStore& settings, QObject* parent)
    : QObject(parent)
    , viewModel_(registry, permissionService, pasteboard, settings, LocalStorage(), store_) {
    registerDesignFonts();
    window_ = std::make_unique<QQuickView>();
    window_->setTitle(QStringLiteral("Pelto Settings"));
    window_->setColor(QColor(QStringLiteral("#1C1E23")));
    window_->setResizeMode(QQuickView::SizeRootObjectToView);
    window_->resize(1080, 720);
    window_->setMinimumSize(QSize(860, 560));
    // The import path and the initial properties must be in place before setSource, which loads
    // the view and creates its root object.
    window_->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    window_->setInitialProperties(
        {{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(&viewModel_)}});
    window_->setSource(QUrl(QString::fromLatin1(viewUrl)));
    // A load error is only logged, so the controller still ends up with a window.
    if (window_->status() == QQuickView::Error) {
        for (const QQmlError& error : window_->errors()) {
            qCCritical(lcSettings).noquote() << error.toString();
        }
    }
    // Whether direct typing is allowed is asked again whenever the window comes up.
    connect(window_.get(), &QWindow::activeChanged, this, [this] {
        // activeChanged also fires when the window loses focus, which needs no new reading.
        if (window_->isActive()) {
            viewModel_.refreshTrust();
        }
    });
}

// Defaulted here because the header only forward-declares QQuickView, and unique_ptr needs the
// complete type to delete it.
SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::show() {
    viewModel_.refreshPath();
    viewModel_.refreshTrust();
    window_->show();
    window_->raise();
    window_->requestActivate();
    qCInfo(lcSettings) << "Settings window shown";
}

bool SettingsWindowController::isVisible() const {
    return window_->isVisible();
}

} // namespace pelto
