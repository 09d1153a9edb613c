#include "platform/DesktopTexts.h"
#include "platform/GlobalShortcuts.h"
#include "platform/KeystrokePoster.h"

#include <gtest/gtest.h>

using namespace pelto;

namespace {

TEST(DesktopTexts, MacOnlyNamesBecomeTheirLinuxEquivalents) {
    struct Row {
        const char16_t* mac;
        const char16_t* linux;
    };
    const std::vector<Row> rows{
        {u"Enable Pelto in System Settings > Privacy & Security > Accessibility.",
         u"Enable Pelto in your desktop's input settings."},
        {u"Turn on macOS Accessibility first.", u"Turn on Accessibility permission first."},
        {u"Direct injection is optional and only needs macOS Accessibility permission when you "
         u"want it.",
         u"Direct injection is optional and only needs direct typing when you want it."},
        {u"Cmd + Shift + M opens the floating palette.",
         u"Super+Shift+M opens the floating palette."},
        {u"Open System Settings", u"Open your desktop's settings"},
        {u"Pelto lives in the menu bar.", u"Pelto lives in the system tray."},
        {u"Grant macOS Accessibility permission.", u"Grant Accessibility permission."},
        {u"Open System Settings.", u"Open your desktop's settings."},
        {u"Press Cmd + Shift + B", u"Press Super+Shift+B"},
        {u"Pelto lives in the menu bar, not the Dock.",
         u"Pelto lives in the system tray, not the taskbar."},
        {u"Press Return to inject, Command-C to copy", u"Press Return to inject, Ctrl+C to copy"},
        {u"Open the palette with Cmd+Shift+M", u"Open the palette with Super+Shift+M"},
        {u"⌘C Copy ⌘R Regen ⌘B Batch", u"Ctrl+C Copy Ctrl+R Regen Ctrl+B Batch"},
        {u"Unable to write generated text to the pasteboard.",
         u"Unable to write generated text to the clipboard."},
        {u"Failed to register hotkey id 1 (OSStatus: 10)",
         u"Failed to register hotkey id 1 (status: 10)"},
        {u"Unable to open Accessibility settings.", u"Unable to open Accessibility settings."},
        {u"Pelto lives in your menu bar.", u"Pelto lives in your system tray."},
        {u"Click the icon at the top of your screen any time. Pelto stays out of your Dock and "
         u"waits quietly until you need it.",
         u"Click the icon in your system tray any time. Pelto stays out of your taskbar and "
         u"waits quietly until you need it."},
        {u"Recommended — keeps the menu bar icon ready after every restart.",
         u"Recommended — keeps the system tray icon ready after every restart."},
        {u"Couldn't change login setting — open System Settings to adjust manually.",
         u"Couldn't change login setting — open your desktop's startup applications settings "
         u"to adjust manually."},
        {u"Open System Settings.", u"Open your desktop's settings."},
        {u"Docker stays Docker, the Dock does not.", u"Docker stays Docker, the taskbar does not."},
        {u"Accessibility permission is required before Pelto can inject text.",
         u"Accessibility permission is required before Pelto can inject text."},
        {u"Accessibility · Active & Enabled", u"Direct typing · Available"},
        {u"Accessibility · Required", u"Direct typing · Not allowed yet"},
        {u"Copied. Enable Accessibility for direct injection.",
         u"Copied. Allow direct typing to inject values."},
        {u"Open Accessibility", u"Allow Direct Typing"},
        {u"Accessibility is enabled", u"Direct typing is available"},
        {u"Accessibility permission needed", u"Direct typing"},
        {u"Applies to Batch, Quick Inject, HUD, previews, and composite tokens.",
         u"Applies to Batch, Quick Inject, the palette, previews, and composite tokens."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(desktopText(row.mac).toStdU16String(), std::u16string(row.linux));
    }
}

TEST(DesktopTexts, ShortcutsAreTheConfiguredOnes) {
    const ShortcutTexts shortcuts{QStringLiteral("Ctrl+Alt+P"), QStringLiteral("Ctrl+Alt+B")};
    EXPECT_EQ(desktopText(u"Cmd+Shift+M opens it, Command-Shift-B batches", shortcuts),
              QStringLiteral("Ctrl+Alt+P opens it, Ctrl+Alt+B batches"));
}

TEST(DesktopTexts, EveryTableEntryChangesItsText) {
    for (const auto& replacement : desktopTextReplacements()) {
        const QString mac =
            QString::fromUtf8(replacement.macText.data(), qsizetype(replacement.macText.size()));
        EXPECT_NE(desktopText(mac), mac) << replacement.macText;
    }
}

TEST(KeyChord, ReadsOneKeyWithModifiers) {
    struct Row {
        const char* text;
        std::optional<KeyChord> chord;
        const char* display;
    };
    const std::vector<Row> rows{
        {"Meta+Shift+M", KeyChord{Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_M},
         "Super+Shift+M"},
        {" meta+shift+b ", KeyChord{Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_B},
         "Super+Shift+B"},
        {"Ctrl+Alt+F5", KeyChord{Qt::ControlModifier | Qt::AltModifier, Qt::Key_F5}, "Ctrl+Alt+F5"},
        {"Space", KeyChord{{}, Qt::Key_Space}, "Space"},
        {"", std::nullopt, ""},
        {"Ctrl+B, Ctrl+C", std::nullopt, ""},
        {"Hyper+Q", std::nullopt, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto chord = KeyChord::fromPortableText(QString::fromUtf8(row.text));
        EXPECT_EQ(chord, row.chord);
        if (chord) {
            EXPECT_EQ(chord->displayText(), QString::fromUtf8(row.display));
            EXPECT_EQ(KeyChord::fromPortableText(chord->portableText()), chord);
        }
    }
}

TEST(KeyChord, SignatureIsPackedBigEndian) {
    EXPECT_EQ(fourCharCode("PELT"), 0x50454C54u);
}

TEST(PasteChord, DisplayTexts) {
    EXPECT_EQ(displayText(PasteChord::controlV), QStringLiteral("Ctrl+V"));
    EXPECT_EQ(displayText(PasteChord::controlShiftV), QStringLiteral("Ctrl+Shift+V"));
}

} // namespace
