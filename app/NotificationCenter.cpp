/*
 * Emits each request as a signal, and reads the live connections to tell whether anyone listens.
 */
#include "NotificationCenter.h"

#include <QMetaMethod>

namespace pelto {

void NotificationCenter::post(const QString& name, const QVariant& value) {
    emit posted(name, value);
}

bool NotificationCenter::hasReceivers() const {
    return isSignalConnected(QMetaMethod::fromSignal(&NotificationCenter::posted));
}

} // namespace pelto
