/*
 * Redirects the log sink into a vector from construction to destruction, so a test can assert on
 * what was logged. The constructor keeps the sink it displaced and the destructor puts it back, so
 * nested captures must end in reverse order. The queries compare category and message exactly, not
 * by substring.
 */
#pragma once

#include "engine/Log.h"
#include "platform/SystemLog.h"

#include <QtGlobal>

#include <algorithm>
#include <string>
#include <vector>

// Collects every log line (pelto::log and Qt's messages) while it lives.
class LogCapture {
public:
    struct Line {
        pelto::LogLevel level;
        std::string category;
        std::string message;
    };

    LogCapture() {
        pelto::routeQtMessagesToLog();
        previous_ = pelto::setLogSink(
            [this](pelto::LogLevel level, std::string_view category, std::string_view message) {
                // The views do not own their text, so both are copied to outlive the call.
                lines_.push_back({level, std::string(category), std::string(message)});
            });
    }
    ~LogCapture() {
        pelto::setLogSink(std::move(previous_));
        qInstallMessageHandler(nullptr);
    }
    // The installed sink holds this object's address, and a copy would put the previous sink back
    // a second time.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The reference follows later lines too, but iterators into it may end with the next logged
    // line and do end with clear().
    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view category, std::string_view message) const {
        return std::any_of(lines_.begin(), lines_.end(), [&](const Line& line) {
            return line.category == category && line.message == message;
        });
    }
    std::vector<std::string> messages(std::string_view category) const {
        std::vector<std::string> found;
        for (const Line& line : lines_) {
            if (line.category == category) {
                found.push_back(line.message);
            }
        }
        return found;
    }
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    pelto::LogSink previous_;
};
