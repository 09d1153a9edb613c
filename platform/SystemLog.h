#pragma once

namespace pelto {

// Sends every log line of the process — pelto::log() from the plain layers and Qt's messages,
// whose "pelto.<category>" logging categories become the category — to the system log with the
// identifier "pelto" (journald picks syslog up). With PELTO_LOG_STDERR set to 1, each line is also
// written to standard error, which is how the end-to-end tests and `make run` read them.
void installSystemLog();

// Routes Qt's messages to pelto::log() without touching the log sink (tests install their own
// sink to read the lines).
void routeQtMessagesToLog();

} // namespace pelto
