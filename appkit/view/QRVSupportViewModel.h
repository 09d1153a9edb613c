#pragma once

#include "QRVSupportActions.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The Support page: "Need help?" and one row per available action.
class QRVSupportViewModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the product kit")
    Q_PROPERTY(QString header READ header CONSTANT)
    // [{title, symbol}]
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
public:
    explicit QRVSupportViewModel(QRVSupportActions& actions, QObject* parent = nullptr);

    QString header() const { return QStringLiteral("Need help?"); }
    QVariantList rows() const;
    QStringList rowTitles() const;
    QString statusMessage() const { return statusMessage_; }

    // Runs the row's action; its outcome becomes the status message.
    Q_INVOKABLE void trigger(int index);

signals:
    void statusMessageChanged();

private:
    struct Row {
        QString title;
        QString symbol;
        std::function<QString()> action;
    };
    QRVSupportActions& actions_;
    QList<Row> rows_;
    QString statusMessage_;
};
