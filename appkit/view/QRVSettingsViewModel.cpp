/*
 * Builds the settings window's tabs once from the listed sections and tracks which is current. The
 * first tab starts as current; selectTab moves it and emits currentTabChanged, which also makes
 * views read tabs and diagnosticsText again. Copying diagnostics goes through the shared support
 * actions, and the message they return becomes the status message.
 */
#include "QRVSettingsViewModel.h"

#include "QRVDiagnosticInfoBuilder.h"

#include <QVariantMap>

QRVSettingsSectionInfo qrvSettingsSectionInfo(QRVSettingsSection section,
                                              const QString& generalLabel,
                                              const QString& generalSymbol) {
    switch (section) {
    case QRVSettingsSection::general:
        return {QStringLiteral("general"), generalLabel, generalSymbol};
    case QRVSettingsSection::updates:
        return {QStringLiteral("updates"), QStringLiteral("Updates"),
                QStringLiteral("arrow.down.circle")};
    case QRVSettingsSection::support:
        return {QStringLiteral("support"), QStringLiteral("Support"),
                QStringLiteral("lifepreserver")};
    case QRVSettingsSection::about:
        return {QStringLiteral("about"), QStringLiteral("About"), QStringLiteral("info.circle")};
    case QRVSettingsSection::diagnostics:
        return {QStringLiteral("diagnostics"), QStringLiteral("Diagnostics"),
                QStringLiteral("stethoscope")};
    }
    // Reached only with a value outside the enum, since every enumerator returns above.
    return {};
}

QRVSettingsViewModel::QRVSettingsViewModel(QList<QRVSettingsSection> sections, General general,
                                           QRVSupportActions& actions, QRVAboutViewModel* about,
                                           QRVSupportViewModel* support,
                                           QRVLaunchAtLoginSwitch* loginSwitch, Updates updates,
                                           QObject* parent)
    : QObject(parent)
    , general_(general)
    , updates_(updates)
    , actions_(actions)
    , about_(about)
    , support_(support)
    , loginSwitch_(loginSwitch) {
    // Dereferenced at once, so neither may be null; the updates view model may be.
    about_->setParent(this);
    support_->setParent(this);
    if (updates_.viewModel) {
        updates_.viewModel->setParent(this);
    }
    for (const auto section : sections) {
        if (section == QRVSettingsSection::updates && !updates_.viewModel) {
            continue; // nothing to show there
        }
        tabs_.append(qrvSettingsSectionInfo(section, general.label, general.symbol));
    }
    if (!tabs_.isEmpty()) {
        // With updates and about listed but no update view model, only about is added and becomes
        // current. With no tabs, the current tab stays empty.
        currentTab_ = tabs_.first().rawValue;
    }
}

void QRVSettingsViewModel::runGeneralAction() {
    if (general_.action) {
        general_.action();
    }
}

QVariantList QRVSettingsViewModel::tabs() const {
    QVariantList list;
    for (const auto& tab : tabs_) {
        list.append(QVariantMap{{QStringLiteral("id"), tab.rawValue},
                                {QStringLiteral("label"), tab.label},
                                {QStringLiteral("symbol"), tab.symbol},
                                {QStringLiteral("current"), tab.rawValue == currentTab_}});
    }
    return list;
}

QString QRVSettingsViewModel::diagnosticsText() const {
    // Built afresh on each read; the text is empty when no diagnostics are available.
    const auto diagnostics = actions_.context().diagnostics();
    return diagnostics ? qrvString(QRVDiagnosticInfoBuilder::copyText(*diagnostics)) : QString();
}

void QRVSettingsViewModel::selectTab(const QString& id) {
    for (const auto& tab : tabs_) {
        // Reselecting the current tab sends no signal. Once currentTab_ is set, a repeated section
        // later in the list no longer matches either, so a change is signalled once.
        if (tab.rawValue == id && id != currentTab_) {
            currentTab_ = id;
            if (id == QLatin1String("general")) {
                loginSwitch_->refresh();
            }
            emit currentTabChanged();
        }
    }
}

void QRVSettingsViewModel::copyDiagnostics() {
    statusMessage_ = actions_.copyDiagnostics();
    emit statusMessageChanged();
}
