#include "Log.h"

#include <cstdio>
#include <cstdlib>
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

// The system log (journald reads syslog) under the identifier "pelto". With
// PELTO_LOG_STDERR=1 every line is also written to standard error, which is how the
// end-to-end tests and `make run` read them.
void systemLog(LogLevel level, std::string_view category, std::string_view message) {
    static std::once_flag opened;
    static bool toStderr = false;
    std::call_once(opened, [] {
        openlog("pelto", LOG_PID, LOG_USER);
        const char* mirror = std::getenv("PELTO_LOG_STDERR");
        toStderr = mirror != nullptr && std::string_view(mirror) == "1";
    });
    const std::string line = "[" + std::string(category) + "] " + std::string(message);
    syslog(syslogPriority(level), "%s", line.c_str());
    if (toStderr) {
        static std::mutex stderrMutex;
        std::lock_guard lock(stderrMutex);
        std::fprintf(stderr, "pelto %s\n", line.c_str());
        std::fflush(stderr);
    }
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
