#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace pelto {

// The app-wide channel for requests between parts that do not know each other (the coordinator
// asking the main window to show a workspace). Names are plain texts.
class NotificationCenter final : public QObject {
    Q_OBJECT
public:
    // Show the quick inject workspace; no value.
    static inline const QString openQuick = QStringLiteral("PeltoOpenQuick");
    // Show the batch workspace; value: the requested row count (int).
    static inline const QString openBatch = QStringLiteral("PeltoOpenBatch");

    using QObject::QObject;

    // Delivers to every receiver connected to posted(), synchronously, in connection order.
    void post(const QString& name, const QVariant& value = {});
    // Whether anything receives posted notifications at all.
    bool hasReceivers() const;

signals:
    void posted(const QString& name, const QVariant& value);
};

} // namespace pelto
