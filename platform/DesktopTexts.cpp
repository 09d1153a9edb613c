#include "DesktopTexts.h"

#include <array>

namespace pelto {

namespace {

// Longer fragments first, so that a fragment inside a longer one is not replaced on its own.
constexpr std::array replacements{
    // On Linux the permission to type into other applications is direct typing; what grants it
    // depends on the session (XTEST on X11, the desktop's consent on Wayland).
    DesktopTextReplacement{"Accessibility · Active & Enabled", "Direct typing · Available"},
    DesktopTextReplacement{"Accessibility · Required", "Direct typing · Not allowed yet"},
    DesktopTextReplacement{"Enable Accessibility for direct injection",
                           "Allow direct typing to inject values"},
    DesktopTextReplacement{"Open Accessibility", "Allow Direct Typing"},
    DesktopTextReplacement{"Accessibility is enabled", "Direct typing is available"},
    DesktopTextReplacement{"Accessibility permission needed", "Direct typing"},
    DesktopTextReplacement{"only needs macOS Accessibility permission when you want it",
                           "only needs direct typing when you want it"},
    // The floating palette is the "HUD" of the code.
    DesktopTextReplacement{"Quick Inject, HUD,", "Quick Inject, the palette,"},
    DesktopTextReplacement{"System Settings > Privacy & Security > Accessibility",
                           "your desktop's input settings"},
    // The login item lives in the desktop's list of startup applications.
    DesktopTextReplacement{"open System Settings to adjust manually",
                           "open your desktop's startup applications settings to adjust manually"},
    // "macOS Accessibility permission" must not become "Accessibility permission permission".
    DesktopTextReplacement{"macOS Accessibility permission", "Accessibility permission"},
    DesktopTextReplacement{"macOS Accessibility", "Accessibility permission"},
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
        text.replace(fromView(replacement.macText), replacementText);
    }
    return text;
}

} // namespace pelto
