#pragma once

#include <QString>
#include <QStringView>

#include <span>
#include <string_view>

namespace pelto {

// Pelto's user-facing texts were first written for macOS. Where a text names a macOS-only
// place, key or framework, the Linux desktop gets the equivalent of the same meaning; every such
// replacement is in one table, so the original wording stays visible next to what Linux users read.
struct DesktopTextReplacement {
    std::string_view macText;
    // "{palette}" and "{batch}" stand for the configured global shortcuts.
    std::string_view linuxText;
};

std::span<const DesktopTextReplacement> desktopTextReplacements();

class SessionCapabilities;

// How the configured global shortcuts are written ("Super+Shift+M"), and what this session needs
// before Pelto types into other applications: "{typingPermission}" and "{allowTyping}" in the
// table. The defaults name no desktop.
struct ShortcutTexts {
    QString palette = QStringLiteral("Super+Shift+M");
    QString batch = QStringLiteral("Super+Shift+B");
    // A noun phrase: "the X server's XTEST extension", "your consent in the desktop's remote
    // desktop dialog".
    QString typingPermission = QStringLiteral("permission to type into other apps");
    // A sentence saying how to get it here.
    QString allowTyping =
        QStringLiteral("Run \"pelto doctor\" to see how this desktop lets Pelto type.");
};

// The texts for this session's report: the typing ladder names what is needed and how to get it
// (the first rung above the one in use that has a fix); where only the user can bind the
// palette's key, the keys read as the commands to bind.
ShortcutTexts sessionTexts(const SessionCapabilities& report, ShortcutTexts configured);

// The text as a Linux desktop shows it: every macOS fragment of the table replaced.
QString desktopText(QStringView macText, const ShortcutTexts& shortcuts = {});

} // namespace pelto
