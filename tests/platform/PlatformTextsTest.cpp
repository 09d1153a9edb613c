#include "platform/DesktopTexts.h"
#include "platform/GlobalShortcuts.h"
#include "platform/KeystrokePoster.h"
#include "platform/SessionCapabilities.h"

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
         u"Run \"pelto doctor\" to see how this desktop lets Pelto type."},
        {u"Turn on macOS Accessibility first.",
         u"Turn on permission to type into other apps first."},
        {u"Direct injection is optional and only needs macOS Accessibility permission when you "
         u"want it.",
         u"Direct injection is optional and only needs permission to type into other apps when "
         u"you want it."},
        {u"Cmd + Shift + M opens the floating palette.",
         u"Super+Shift+M opens the floating palette."},
        {u"Open System Settings", u"Open your desktop's settings"},
        {u"Pelto lives in the menu bar.", u"Pelto lives in the system tray."},
        {u"Grant macOS Accessibility permission.", u"Grant permission to type into other apps."},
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
    };
    for (const Row& row : rows) {
        EXPECT_EQ(desktopText(row.mac).toStdU16String(), std::u16string(row.linux));
    }
}

TEST(DesktopTexts, ShortcutsAreTheConfiguredOnes) {
    // Passing shortcuts overrides the Super+Shift+M and Super+Shift+B that the table above gets
    // without this argument. Both spellings, with plus signs and with hyphens, must pick up the
    // configured text.
    const ShortcutTexts shortcuts{QStringLiteral("Ctrl+Alt+P"), QStringLiteral("Ctrl+Alt+B")};
    EXPECT_EQ(desktopText(u"Cmd+Shift+M opens it, Command-Shift-B batches", shortcuts),
              QStringLiteral("Ctrl+Alt+P opens it, Ctrl+Alt+B batches"));
}

// Each session's hints name what it needs, in Linux words, and only its own desktop's fixes.
TEST(DesktopTexts, HintsNameWhatThisSessionNeeds) {
    const auto rung = [](const char* name, bool works, const char* fix = "") {
        return CapabilityRung{QString::fromUtf8(name), works, {}, QString::fromUtf8(fix)};
    };
    const CapabilityRung copyOnly = SessionCapabilities::copyOnly();
    const CapabilityRung bindByHand{QStringLiteral("desktop shortcut"), true, {}, {}, true};
    const QString kdeFix = QStringLiteral(
        "install Pelto's desktop file (it asks KWin for fake input) and run kbuildsycoca6");
    const QString gnomeFix =
        QStringLiteral("tick \"Allow remote interaction\", then choose \"Share\" in the desktop's "
                       "remote desktop dialog, which \"Inject Selected\" in Pelto's main window "
                       "opens");
    const struct {
        const char* name;
        std::vector<CapabilityRung> typing;
        std::vector<CapabilityRung> shortcut;
        const char* palette;
        const char* allowTyping;
        const char* permission;
    } sessions[] = {
        {"X11 with XTEST",
         {rung("XTEST", true), copyOnly},
         {rung("X11 key grab", true)},
         "Super+Shift+M",
         "Run \"pelto doctor\" to see how this desktop lets Pelto type.",
         "the X server's XTEST extension"},
        {"X11 without XTEST",
         {rung("XTEST", false, "enable XTEST in the X server's configuration"), copyOnly},
         {rung("X11 key grab", true)},
         "Super+Shift+M",
         "To type directly, enable XTEST in the X server's configuration.",
         "the X server's XTEST extension"},
        {"sway before --bind",
         {rung("virtual keyboard", true), copyOnly},
         {rung("GlobalShortcuts portal", false), rung("sway binding", false, "run --bind"),
          bindByHand},
         "the key you bind to \"pelto palette\"",
         "Run \"pelto doctor\" to see how this desktop lets Pelto type.",
         "the compositor's virtual keyboard"},
        {"KDE without fake input",
         {rung("virtual keyboard", false),
          CapabilityRung{QStringLiteral("KWin fake input"), false, {}, kdeFix},
          rung("RemoteDesktop portal", false), copyOnly},
         {rung("GlobalShortcuts portal", true)},
         "Super+Shift+M",
         "To type directly, install Pelto's desktop file (it asks KWin for fake input) and run "
         "kbuildsycoca6.",
         "KWin's fake input, which Pelto's desktop file asks for"},
        {"GNOME before consent",
         {rung("virtual keyboard", false),
          CapabilityRung{QStringLiteral("RemoteDesktop portal"), false, {}, gnomeFix}, copyOnly},
         {rung("GlobalShortcuts portal", false), bindByHand},
         "the key you bind to \"pelto palette\"",
         nullptr,
         "your consent in the desktop's remote desktop dialog"},
    };
    // Every hint of the palette and the first-run page that speaks of typing or the keys.
    const char16_t* hints[] = {
        u"Copied. Enable Accessibility for direct injection.",
        u"Enable Pelto in System Settings > Privacy & Security > Accessibility.",
        u"Copy works immediately. Direct injection asks for macOS Accessibility only when you "
        u"choose to use it.",
        u"Copy-to-clipboard works immediately. Direct injection is optional and only needs macOS "
        u"Accessibility permission when you want it.",
        u"Press Cmd+Shift+M anywhere, type a provider such as email or uuid, and Return types a "
        u"value into the app you use.",
        u"Cmd + Shift + M opens the floating palette.",
    };
    for (const auto& session : sessions) {
        SCOPED_TRACE(session.name);
        SessionCapabilities report;
        report.set({SessionCapabilities::typing, session.typing});
        report.set({SessionCapabilities::shortcut, session.shortcut});
        const ShortcutTexts texts = sessionTexts(report, {});
        EXPECT_EQ(texts.palette, QString::fromUtf8(session.palette));
        EXPECT_EQ(texts.typingPermission, QString::fromUtf8(session.permission));
        if (session.allowTyping) {
            EXPECT_EQ(texts.allowTyping, QString::fromUtf8(session.allowTyping));
        } else {
            EXPECT_EQ(texts.allowTyping, QStringLiteral("To type directly, %1.").arg(gnomeFix));
        }
        const bool kde = QString::fromUtf8(session.name).startsWith(u"KDE");
        const bool gnome = QString::fromUtf8(session.name).startsWith(u"GNOME");
        for (const char16_t* hint : hints) {
            const QString shown = desktopText(hint, texts);
            SCOPED_TRACE(shown.toStdString());
            for (const char* foreign : {"Accessibility permission", "macOS", "System Settings",
                                        "Cmd", "Enable Accessibility"}) {
                EXPECT_FALSE(shown.contains(QString::fromUtf8(foreign))) << foreign;
            }
            EXPECT_EQ(shown.contains(u"kbuildsycoca"), kde && shown.contains(u"To type"));
            EXPECT_EQ(shown.contains(u"Allow remote interaction"),
                      gnome && shown.contains(u"To type"));
        }
    }
}

// Guards the table against an entry that does nothing. The text runs through the whole of
// desktopText(), so a change made by another entry satisfies the check too.
TEST(DesktopTexts, EveryTableEntryChangesItsText) {
    for (const auto& replacement : desktopTextReplacements()) {
        // The length is passed along explicitly, so the conversion does not depend on a
        // terminating zero after macText.
        const QString mac =
            QString::fromUtf8(replacement.macText.data(), qsizetype(replacement.macText.size()));
        EXPECT_NE(desktopText(mac), mac) << replacement.macText;
    }
}

TEST(KeyChord, ReadsOneKeyWithModifiers) {
    struct Row {
        const char* text;
        // Empty means the text must be refused: no key at all, two chords in a sequence, or a
        // modifier name that is not known.
        std::optional<KeyChord> chord;
        const char* display;
    };
    // Reading ignores case and surrounding spaces, as " meta+shift+b " shows. Meta is shown to the
    // user as Super, so the display text differs from the text that was read.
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
        // A refused text has no chord to show or write back, so its display column is left empty
        // and is not compared.
        if (chord) {
            EXPECT_EQ(chord->displayText(), QString::fromUtf8(row.display));
            // The portable text must read back as the same chord, otherwise a shortcut would
            // change by being written and read again.
            EXPECT_EQ(KeyChord::fromPortableText(chord->portableText()), chord);
        }
    }
}

TEST(KeyChord, SignatureIsPackedBigEndian) {
    // The first character lands in the highest byte: P is 0x50, E 0x45, L 0x4C and T 0x54, giving
    // 0x50454C54.
    EXPECT_EQ(fourCharCode("PELT"), 0x50454C54u);
}

TEST(PasteChord, DisplayTexts) {
    EXPECT_EQ(displayText(PasteChord::controlV), QStringLiteral("Ctrl+V"));
    EXPECT_EQ(displayText(PasteChord::controlShiftV), QStringLiteral("Ctrl+Shift+V"));
}

} // namespace
