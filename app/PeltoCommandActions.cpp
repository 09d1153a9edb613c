/*
 * Answers four app commands by building a fresh view model over the app's services and handing it
 * to the window presenter together with an identifier, a title, two sizes and a view address.
 * Copying diagnostics opens no window and passes its outcome text to a callback instead. Each
 * command returns at once while the services pointer is null.
 */
#include "PeltoCommandActions.h"

#include "AppIdentity.h"
#include "AppServices.h"
#include "QRVAboutViewModel.h"
#include "QRVSettingsViewModel.h"
#include "QRVSupportViewModel.h"
#include "updates/view/QRVUpdateSettingsViewModel.h"

#include <QtQml/qqmlextensionplugin.h>

// The update client's settings form is a static QML module of its own.
Q_IMPORT_QML_PLUGIN(QRVUpdateKitPlugin)

namespace pelto {

namespace {

QUrl kitView(const char* file) {
    return QUrl(QStringLiteral("qrc:/qt/qml/QRVAppKit/") + QLatin1String(file));
}

} // namespace

void PeltoCommandActions::showAbout() {
    if (!services_) {
        return;
    }
    presenter_.present({QString::fromLatin1(aboutIdentifier), QStringLiteral("About Pelto"),
                        QSize(460, 560), QSize(320, 280), kitView("QRVAboutView.qml"),
                        new QRVAboutViewModel(services_->support(), appBundleInfo()), true});
}

void PeltoCommandActions::showSettings() {
    if (!services_) {
        return;
    }
    // Without an update manager this stays default-constructed, and the settings view model gets
    // neither an update form nor its address.
    QRVSettingsViewModel::Updates updates;
    if (QRVUpdateManager* manager = services_->updates()) {
        updates = {new QRVUpdateSettingsViewModel(*manager),
                   QUrl(QStringLiteral("qrc:/qt/qml/QRVUpdateKit/QRVUpdateSettingsView.qml"))};
    }
    // The About and Support view models made here are separate from those of showAbout() and
    // showSupport(), but work on the same support object.
    auto* viewModel = new QRVSettingsViewModel(
        {QRVSettingsSection::general, QRVSettingsSection::updates, QRVSettingsSection::support,
         QRVSettingsSection::about, QRVSettingsSection::diagnostics},
        {QStringLiteral("General"), QStringLiteral("gearshape"),
         QStringLiteral("Providers and Data…"), openDataManager},
        services_->support(), new QRVAboutViewModel(services_->support(), appBundleInfo()),
        new QRVSupportViewModel(services_->support()), &services_->loginSwitch(), updates);
    presenter_.present({QString::fromLatin1(settingsIdentifier), QStringLiteral("Pelto Settings"),
                        QSize(560, 480), QSize(480, 360), kitView("QRVSettingsView.qml"), viewModel,
                        false});
}

void PeltoCommandActions::showSupport() {
    if (!services_) {
        return;
    }
    presenter_.present({QString::fromLatin1(supportIdentifier), QStringLiteral("Support"),
                        QSize(540, 480), QSize(540, 480), kitView("QRVSupportView.qml"),
                        new QRVSupportViewModel(services_->support()), false});
}

void PeltoCommandActions::copyDiagnostics() {
    if (!services_) {
        return;
    }
    const QString outcome = services_->support().copyDiagnostics();
    // Calling an empty std::function throws, so the callback is tested first; an empty outcome is
    // not reported.
    if (report && !outcome.isEmpty()) {
        report(outcome);
    }
}

} // namespace pelto
