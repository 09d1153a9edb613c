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

// How the configured global shortcuts are written ("Super+Shift+M").
struct ShortcutTexts {
    QString palette = QStringLiteral("Super+Shift+M");
    QString batch = QStringLiteral("Super+Shift+B");
};

// The text as a Linux desktop shows it: every macOS fragment of the table replaced.
QString desktopText(QStringView macText, const ShortcutTexts& shortcuts = {});

} // namespace pelto
