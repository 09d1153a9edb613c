#pragma once

#include "QRVAppDiagnostics.h"
#include "QRVSupportActions.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The About window: the product's name, version and build when known, its maker, and buttons for
// the website, privacy policy and terms that are configured.
class QRVAboutViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the product kit")
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString buildText READ buildText CONSTANT)
    Q_PROPERTY(QString companyText READ companyText CONSTANT)
    Q_PROPERTY(QString originNote READ originNote CONSTANT)
    // The brand's accent colour as "#rrggbb".
    Q_PROPERTY(QString accentColor READ accentColor CONSTANT)
    // The titles of the link buttons, in order.
    Q_PROPERTY(QStringList linkTitles READ linkTitles CONSTANT)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
public:
    QRVAboutViewModel(QRVSupportActions& actions, QRVBundleInfo bundle, QObject* parent = nullptr);

    QString displayName() const;
    QString versionText() const { return versionText_; }
    QString buildText() const { return buildText_; }
    QString companyText() const;
    QString originNote() const;
    QString accentColor() const;
    QStringList linkTitles() const;
    QString statusMessage() const { return statusMessage_; }

    Q_INVOKABLE void openLink(int index);

signals:
    void statusMessageChanged();

private:
    QRVSupportActions& actions_;
    QString versionText_;
    QString buildText_;
    QList<QPair<QString, QUrl>> links_;
    QString statusMessage_;
};
