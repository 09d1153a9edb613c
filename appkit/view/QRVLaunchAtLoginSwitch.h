#pragma once

#include "QRVLaunchAtLoginToggle.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The launch-at-login switch of the welcome window and the General settings: shows the real
// state of the login item, and after a failed change shows that state again with a line saying
// where to change it by hand.
class QRVLaunchAtLoginSwitch final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the product kit")
    Q_PROPERTY(bool isOn READ isOn NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
public:
    static constexpr const char* failureMessage =
        "Couldn't change login setting — open System Settings to adjust manually.";
    static constexpr const char* recommendationHint =
        "Recommended — keeps the menu bar icon ready after every restart.";

    // platformText gives the texts the wording of the running desktop.
    QRVLaunchAtLoginSwitch(QRVLaunchAtLoginToggle& toggle,
                           std::function<QString(const QString&)> platformText,
                           QObject* parent = nullptr);

    bool isOn() const { return isOn_; }
    QString failureText() const { return failureText_; }
    QString label() const { return QStringLiteral("Launch at login"); }
    QString hint() const { return hint_; }

    // The user flipped the switch.
    Q_INVOKABLE void toggle(bool on);
    // Reads the login item's state again (it may have been changed elsewhere).
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    QRVLaunchAtLoginToggle& toggle_;
    std::function<QString(const QString&)> platformText_;
    QString hint_;
    bool isOn_ = false;
    QString failureText_;
};
