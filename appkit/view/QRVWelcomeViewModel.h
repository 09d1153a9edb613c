#pragma once

#include "QRVFirstRunOnboarding.h"
#include "QRVKitContext.h"
#include "QRVLaunchAtLoginSwitch.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The welcome window's content: title, body and button for the product's kind, its highlights
// and the launch-at-login switch.
class QRVWelcomeViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by QRVFirstRunGuard")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString body READ body CONSTANT)
    Q_PROPERTY(QString primaryActionLabel READ primaryActionLabel CONSTANT)
    // [{icon, title, body}]
    Q_PROPERTY(QVariantList highlights READ highlights CONSTANT)
    Q_PROPERTY(QRVLaunchAtLoginSwitch* loginSwitch READ loginSwitch CONSTANT)
public:
    QRVWelcomeViewModel(const QRVKitContext& context, QRVFirstRunOnboarding onboarding,
                        QRVLaunchAtLoginSwitch* loginSwitch, QObject* parent = nullptr);

    QString title() const { return title_; }
    QString body() const { return body_; }
    QString primaryActionLabel() const { return primaryActionLabel_; }
    QVariantList highlights() const;
    QRVLaunchAtLoginSwitch* loginSwitch() const { return loginSwitch_; }

    // Runs the product's primary action, then reports that the welcome is done.
    Q_INVOKABLE void primaryAction();

signals:
    void finished();

private:
    QRVFirstRunOnboarding onboarding_;
    QRVLaunchAtLoginSwitch* loginSwitch_;
    QString title_;
    QString body_;
    QString primaryActionLabel_;
};
