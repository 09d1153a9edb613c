#include "SystemLog.h"

#include "engine/Log.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <syslog.h>

namespace pelto {

namespace {

int syslogPriority(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return LOG_DEBUG;
    case LogLevel::info:
        return LOG_INFO;
    case LogLevel::warning:
        return LOG_WARNING;
    case LogLevel::error:
        return LOG_ERR;
    }
    return LOG_INFO;
}

LogLevel logLevel(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return LogLevel::debug;
    case QtInfoMsg:
        return LogLevel::info;
    case QtWarningMsg:
        return LogLevel::warning;
    case QtCriticalMsg:
    case QtFatalMsg:
        return LogLevel::error;
    }
    return LogLevel::info;
}

void qtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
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
    const char* mirror = std::getenv("PELTO_LOG_STDERR");
    const bool toStderr = mirror && std::string_view(mirror) == "1";
    openlog("pelto", LOG_PID, LOG_USER);
    setLogSink([toStderr](LogLevel level, std::string_view category, std::string_view message) {
        const std::string line = "[" + std::string(category) + "] " + std::string(message);
        syslog(syslogPriority(level), "%s", line.c_str());
        if (toStderr) {
            static std::mutex stderrMutex;
            std::lock_guard lock(stderrMutex);
            std::fprintf(stderr, "pelto %s\n", line.c_str());
            std::fflush(stderr);
        }
    });
    routeQtMessagesToLog();
}

} // namespace pelto
