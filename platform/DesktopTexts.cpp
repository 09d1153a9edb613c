#include "DesktopTexts.h"

#include "SessionCapabilities.h"

#include <array>

namespace pelto {

namespace {

// Longer fragments first, so that a fragment inside a longer one is not replaced on its own.
constexpr std::array replacements{
    // What the session needs, said for the session at hand (sessionTexts).
    DesktopTextReplacement{"Enable Pelto in System Settings > Privacy & Security > Accessibility.",
                           "{allowTyping}"},
    DesktopTextReplacement{"Enable Accessibility for direct injection.", "{allowTyping}"},
    DesktopTextReplacement{"System Settings > Privacy & Security > Accessibility",
                           "your desktop's input settings"},
    // The login item lives in the desktop's list of startup applications.
    DesktopTextReplacement{"open System Settings to adjust manually",
                           "open your desktop's startup applications settings to adjust manually"},
    // "macOS Accessibility permission" must not become "Accessibility permission permission".
    DesktopTextReplacement{"macOS Accessibility permission", "{typingPermission}"},
    DesktopTextReplacement{"macOS Accessibility", "{typingPermission}"},
    DesktopTextReplacement{"System Settings", "your desktop's settings"},
    // A tray may sit on any edge of the screen, not at its top as the menu bar does.
    DesktopTextReplacement{"the icon at the top of your screen", "the icon in your system tray"},
    DesktopTextReplacement{"menu bar", "system tray"},
    // Whole phrases, so that names such as "Docker" stay as they are.
    DesktopTextReplacement{"your Dock", "your taskbar"},
    DesktopTextReplacement{"the Dock", "the taskbar"},
    DesktopTextReplacement{"Cmd + Shift + M", "{palette}"},
    DesktopTextReplacement{"Cmd + Shift + B", "{batch}"},
    DesktopTextReplacement{"Command-Shift-M", "{palette}"},
    DesktopTextReplacement{"Command-Shift-B", "{batch}"},
    DesktopTextReplacement{"Cmd+Shift+M", "{palette}"},
    DesktopTextReplacement{"Cmd+Shift+B", "{batch}"},
    DesktopTextReplacement{"Command-Return", "Ctrl+Return"},
    DesktopTextReplacement{"Command-C", "Ctrl+C"},
    DesktopTextReplacement{"Command-R", "Ctrl+R"},
    DesktopTextReplacement{"Command-B", "Ctrl+B"},
    DesktopTextReplacement{"Command-V", "Ctrl+V"},
    DesktopTextReplacement{"Cmd+Q", "Ctrl+Q"},
    DesktopTextReplacement{"⌘⏎", "Ctrl+⏎"},
    DesktopTextReplacement{"⌘C", "Ctrl+C"},
    DesktopTextReplacement{"⌘R", "Ctrl+R"},
    DesktopTextReplacement{"⌘B", "Ctrl+B"},
    // The clipboard is what Linux calls it; "pasteboard" is the macOS framework's name.
    DesktopTextReplacement{"pasteboard", "clipboard"},
    // Hot-key failures carry the window system's error code, not a macOS status.
    DesktopTextReplacement{"OSStatus", "status"},
};

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

std::span<const DesktopTextReplacement> desktopTextReplacements() {
    return replacements;
}

QString desktopText(QStringView macText, const ShortcutTexts& shortcuts) {
    QString text = macText.toString();
    for (const auto& replacement : replacements) {
        QString replacementText = fromView(replacement.linuxText);
        replacementText.replace(QStringLiteral("{palette}"), shortcuts.palette);
        replacementText.replace(QStringLiteral("{batch}"), shortcuts.batch);
        replacementText.replace(QStringLiteral("{typingPermission}"), shortcuts.typingPermission);
        replacementText.replace(QStringLiteral("{allowTyping}"), shortcuts.allowTyping);
        text.replace(fromView(replacement.macText), replacementText);
    }
    return text;
}

ShortcutTexts sessionTexts(const SessionCapabilities& report, ShortcutTexts configured) {
    // Each way of typing as the user meets it.
    static const std::pair<QString, QString> permissions[] = {
        {QStringLiteral("XTEST"), QStringLiteral("the X server's XTEST extension")},
        {QStringLiteral("virtual keyboard"), QStringLiteral("the compositor's virtual keyboard")},
        {QStringLiteral("KWin fake input"),
         QStringLiteral("KWin's fake input, which Pelto's desktop file asks for")},
        {QStringLiteral("RemoteDesktop portal"),
         QStringLiteral("your consent in the desktop's remote desktop dialog")},
    };
    if (const Capability* typing = report.find(SessionCapabilities::typing)) {
        const CapabilityRung* inUse = typing->inUse();
        const CapabilityRung* needed = nullptr;
        for (const CapabilityRung& rung : typing->rungs) {
            if (&rung == inUse) {
                break;
            }
            if (!rung.works && !rung.fix.isEmpty()) {
                needed = &rung;
                break;
            }
        }
        const CapabilityRung* named = needed ? needed : inUse;
        for (const auto& [rungName, phrase] : permissions) {
            if (named && !named->lastResort && named->name == rungName) {
                configured.typingPermission = phrase;
            }
        }
        if (needed) {
            configured.allowTyping = QStringLiteral("To type directly, %1.").arg(needed->fix);
        } else if (!inUse || inUse->lastResort) {
            configured.allowTyping = QStringLiteral("This desktop lets no application type into "
                                                    "others; paste the value with Ctrl+V.");
        }
    }
    const Capability* shortcut = report.find(SessionCapabilities::shortcut);
    const CapabilityRung* key = shortcut ? shortcut->inUse() : nullptr;
    if (report.pendingProbes() == 0 && key && key->lastResort) {
        configured.palette = QStringLiteral("the key you bind to \"pelto palette\"");
        configured.batch = QStringLiteral("the key you bind to \"pelto open batch\"");
    }
    return configured;
}

} // namespace pelto
