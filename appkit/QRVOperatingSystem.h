#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The running system as diagnostics name it: the distribution's PRETTY_NAME from os-release and
// the kernel release. Never the host name or anything else that identifies the machine.
struct QRVOperatingSystem {
    // "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64". Without a readable os-release
    // (neither the given file nor /usr/lib/os-release) the distribution reads "Linux".
    static std::string describe(const std::filesystem::path& osRelease = "/etc/os-release");
    // PRETTY_NAME of an os-release text, unquoted; empty when it has none.
    static std::string prettyName(std::string_view osReleaseText);
};
