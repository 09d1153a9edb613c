#pragma once

#include <functional>
#include <string_view>

namespace pelto {

enum class LogLevel { debug, info, warning, error };

// Where log lines go. The default writes to the system log (identifier "pelto",
// the category in each line); the app and tests may install their own sink.
using LogSink = std::function<void(LogLevel, std::string_view category, std::string_view message)>;

// Replaces the process-wide sink and returns the previous one. An empty sink restores the default.
LogSink setLogSink(LogSink sink);

void log(LogLevel level, std::string_view category, std::string_view message);

} // namespace pelto
