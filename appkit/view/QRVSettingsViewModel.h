#pragma once

#include "QRVAboutViewModel.h"
#include "QRVLaunchAtLoginSwitch.h"
#include "QRVSettingsSection.h"
#include "QRVSupportActions.h"
#include "QRVSupportViewModel.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The settings window: one tab per section the product lists. General holds the product's own
// settings and the launch-at-login switch; Diagnostics shows the text "Copy Diagnostic Info"
// copies.
class QRVSettingsViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the product kit")
    // [{id, label, symbol, current}]
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY currentTabChanged)
    Q_PROPERTY(QString currentTab READ currentTab NOTIFY currentTabChanged)
    Q_PROPERTY(QRVAboutViewModel* about READ about CONSTANT)
    Q_PROPERTY(QRVSupportViewModel* support READ support CONSTANT)
    Q_PROPERTY(QRVLaunchAtLoginSwitch* loginSwitch READ loginSwitch CONSTANT)
    Q_PROPERTY(QString diagnosticsText READ diagnosticsText NOTIFY currentTabChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(QString generalActionLabel READ generalActionLabel CONSTANT)
    // The Updates page: the update client's view and its view model; none without the section.
    Q_PROPERTY(QObject* updatesViewModel READ updatesViewModel CONSTANT)
    Q_PROPERTY(QUrl updatesView READ updatesView CONSTANT)
public:
    struct General {
        QString label;
        QString symbol;
        // A button on the General page leading to the product's own settings; none when empty.
        QString actionLabel = {};
        std::function<void()> action = {};
    };
    // The update client's settings form, shown on the Updates tab.
    struct Updates {
        QObject* viewModel = nullptr;
        QUrl view;
    };

    // The switch is shared, not owned; the about and support view models become children.
    QRVSettingsViewModel(QList<QRVSettingsSection> sections, General general,
                         QRVSupportActions& actions, QRVAboutViewModel* about,
                         QRVSupportViewModel* support, QRVLaunchAtLoginSwitch* loginSwitch,
                         Updates updates, QObject* parent = nullptr);

    QVariantList tabs() const;
    QString currentTab() const { return currentTab_; }
    QRVAboutViewModel* about() const { return about_; }
    QRVSupportViewModel* support() const { return support_; }
    QRVLaunchAtLoginSwitch* loginSwitch() const { return loginSwitch_; }
    QString diagnosticsText() const;
    QString statusMessage() const { return statusMessage_; }
    QObject* updatesViewModel() const { return updates_.viewModel; }
    QUrl updatesView() const { return updates_.view; }
    QString generalActionLabel() const {
        return general_.action ? general_.actionLabel : QString();
    }

    // A tab's raw value; unknown values are ignored.
    Q_INVOKABLE void selectTab(const QString& id);
    Q_INVOKABLE void copyDiagnostics();
    Q_INVOKABLE void runGeneralAction();

signals:
    void currentTabChanged();
    void statusMessageChanged();

private:
    General general_;
    Updates updates_;
    QList<QRVSettingsSectionInfo> tabs_;
    QRVSupportActions& actions_;
    QRVAboutViewModel* about_;
    QRVSupportViewModel* support_;
    QRVLaunchAtLoginSwitch* loginSwitch_;
    QString currentTab_;
    QString statusMessage_;
};
