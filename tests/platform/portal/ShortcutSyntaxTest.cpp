/*
 * Checks how one key chord is spelled for the desktop portal, for sway and for GNOME, and that a
 * key without a known name gives no text in any of them.
 */
#include "platform/portal/ShortcutSyntax.h"

#include <gtest/gtest.h>

using namespace pelto;

namespace {

TEST(ShortcutSyntax, EachDesktopWritesTheChordItsOwnWay) {
    struct Row {
        const char* chord;
        const char* portal;
        const char* sway;
        const char* gnome;
    };
    // Modifiers come out in a fixed order, Ctrl, Alt, Shift, Meta, whatever the order of the
    // input: "Meta+Shift+M" becomes "SHIFT+LOGO+m". Letters turn lower case, and keys such as "/"
    // and PgDown take the names "slash" and "Next".
    const std::vector<Row> rows{
        {"Meta+Shift+M", "SHIFT+LOGO+m", "Shift+Mod4+m", "<Shift><Super>m"},
        {"Ctrl+Alt+B", "CTRL+ALT+b", "Ctrl+Mod1+b", "<Control><Alt>b"},
        {"Meta+Shift+B", "SHIFT+LOGO+b", "Shift+Mod4+b", "<Shift><Super>b"},
        {"Ctrl+Shift+Alt+Meta+F12", "CTRL+ALT+SHIFT+LOGO+F12", "Ctrl+Mod1+Shift+Mod4+F12",
         "<Control><Alt><Shift><Super>F12"},
        {"Meta+Space", "LOGO+space", "Mod4+space", "<Super>space"},
        {"Alt+1", "ALT+1", "Mod1+1", "<Alt>1"},
        {"Ctrl+PgDown", "CTRL+Next", "Ctrl+Next", "<Control>Next"},
        {"Meta+/", "LOGO+slash", "Mod4+slash", "<Super>slash"},
        {"F5", "F5", "F5", "F5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chord);
        const auto chord = KeyChord::fromPortableText(QString::fromLatin1(row.chord));
        ASSERT_TRUE(chord);
        EXPECT_EQ(portalTrigger(*chord), QString::fromLatin1(row.portal));
        EXPECT_EQ(swayKeyCombination(*chord), QString::fromLatin1(row.sway));
        EXPECT_EQ(gnomeAccelerator(*chord), QString::fromLatin1(row.gnome));
    }
}

TEST(ShortcutSyntax, KeysNoDesktopNamesGiveNothing) {
    // The result is empty as a whole; the modifier alone is not written.
    const KeyChord chord{Qt::MetaModifier, Qt::Key_VolumeUp};
    EXPECT_FALSE(portalTrigger(chord));
    EXPECT_FALSE(swayKeyCombination(chord));
    EXPECT_FALSE(gnomeAccelerator(chord));
}

} // namespace
