/*
 * Installs a Qt message handler that passes Qt's messages on to pelto::log(), translating severity
 * and category on the way.
 */
#include "SystemLog.h"

#include "engine/Log.h"

#include <QString>
#include <QtGlobal>

#include <cstring>

namespace pelto {

namespace {

LogLevel logLevel(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return LogLevel::debug;
    case QtInfoMsg:
        return LogLevel::info;
    case QtWarningMsg:
        return LogLevel::warning;
    // Both become errors here; for a fatal message Qt itself ends the process after the handler
    // returns.
    case QtCriticalMsg:
    case QtFatalMsg:
        return LogLevel::error;
    }
    return LogLevel::info;
}

void qtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // "pelto.platform" becomes "platform", "qt.qpa" stays as it is, and a message without a
    // category is logged under "qt".
    std::string_view category = context.category ? context.category : "qt";
    if (category.starts_with("pelto.")) {
        category.remove_prefix(std::strlen("pelto."));
    }
    log(logLevel(type), category, message.toStdString());
}

} // namespace

void routeQtMessagesToLog() {
    qInstallMessageHandler(qtMessage);
}

void installSystemLog() {
    // pelto::log()'s default sink is the system log; Qt's messages join it there.
    setLogSink({});
    routeQtMessagesToLog();
}

} // namespace pelto
