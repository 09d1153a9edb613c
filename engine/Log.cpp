#include "Log.h"

#include <mutex>
#include <string>
#include <syslog.h>

namespace pelto {

namespace {

std::mutex sinkMutex;
LogSink currentSink;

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

void systemLog(LogLevel level, std::string_view category, std::string_view message) {
    static std::once_flag opened;
    std::call_once(opened, [] { openlog("pelto", LOG_PID, LOG_USER); });
    const std::string line = "[" + std::string(category) + "] " + std::string(message);
    syslog(syslogPriority(level), "%s", line.c_str());
}

} // namespace

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(sinkMutex);
    LogSink previous = std::move(currentSink);
    currentSink = std::move(sink);
    return previous;
}

void log(LogLevel level, std::string_view category, std::string_view message) {
    LogSink sink;
    {
        std::lock_guard lock(sinkMutex);
        sink = currentSink;
    }
    if (sink) {
        sink(level, category, message);
    } else {
        systemLog(level, category, message);
    }
}

} // namespace pelto
