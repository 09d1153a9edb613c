#pragma once

#include <QString>

#include <cstdio>

// One line on standard output, flushed at once: the end-to-end scripts wait for these lines.
inline void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
