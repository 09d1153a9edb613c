// Parts of the Wayland backends that need no compositor: where the paste keys sit in a layout,
// which window sway's tree names as focused, and which offered clipboard types are saved.
#include "platform/wayland/DataControlPasteboard.h"
#include "platform/wayland/SeatKeymap.h"
#include "platform/wayland/SwayActiveWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pelto {
namespace {

// The keymap of a layout, compiled as fromDefaults() does from the environment.
std::optional<Keymap> layout(const char* name, const char* variant) {
    ::setenv("XKB_DEFAULT_LAYOUT", name, 1);
    ::setenv("XKB_DEFAULT_VARIANT", variant, 1);
    auto keymap = Keymap::fromDefaults();
    ::unsetenv("XKB_DEFAULT_LAYOUT");
    ::unsetenv("XKB_DEFAULT_VARIANT");
    return keymap;
}

TEST(ClipboardSnapshot, SavesMimeTypesOnly) {
    using Types = std::vector<std::string>;
    const struct {
        const char* name;
        Types offered;
        Types saved;
    } cases[] = {
        // What KWin's bridge offers for an xclip-owned text: TARGETS' read never completes.
        {"XWayland text on KWin",
         {"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "UTF8_STRING", "STRING", "TEXT",
          "text/plain;charset=utf-8", "text/plain"},
         {"text/plain;charset=utf-8", "text/plain"}},
        {"image and text in the owner's order",
         {"image/png", "text/uri-list", "text/plain"},
         {"image/png", "text/uri-list", "text/plain"}},
        {"password hint kept",
         {"text/plain", "x-kde-passwordManagerHint"},
         {"text/plain", "x-kde-passwordManagerHint"}},
        {"repeats once", {"text/plain", "text/plain"}, {"text/plain"}},
        {"half a MIME type", {"/plain", "text/", "DELETE", "INCR", "COMPOUND_TEXT"}, {}},
        {"nothing offered", {}, {}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(DataControlPasteboard::savedTypes(entry.offered), entry.saved);
    }
}

TEST(PasteKeys, FollowTheLayoutNotThePhysicalKey) {
    // XKB keycodes (evdev + 8): V is under KEY_V on QWERTY and AZERTY, under KEY_DOT on Dvorak.
    const struct {
        const char* layout;
        const char* variant;
        std::uint32_t v;
    } cases[] = {{"us", "", 55}, {"fr", "", 55}, {"us", "dvorak", 60}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::string(entry.layout) + " " + entry.variant);
        const auto keymap = layout(entry.layout, entry.variant);
        ASSERT_TRUE(keymap);
        const auto keys = PasteKeys::in(*keymap);
        ASSERT_TRUE(keys);
        EXPECT_EQ(keys->control, 37u);
        EXPECT_EQ(keys->shift, 50u);
        EXPECT_EQ(keys->v, entry.v);
        // What travels to the compositor compiles to the same keys.
        const auto again = Keymap::fromText(keymap->text());
        ASSERT_TRUE(again);
        EXPECT_EQ(PasteKeys::in(*again)->v, entry.v);
    }
}

TEST(PasteKeys, NoneInAKeymapWithoutThem) {
    EXPECT_FALSE(Keymap::fromText("not a keymap"));
    // A keymap as a typing tool uploads it: only the keys it needed.
    const auto minimal =
        Keymap::fromText("xkb_keymap {"
                         " xkb_keycodes { minimum = 8; maximum = 10; <K1> = 9; <K2> = 10; };"
                         " xkb_types { include \"complete\" };"
                         " xkb_compatibility { include \"complete\" };"
                         " xkb_symbols { key <K1> { [ a ] }; key <K2> { [ Control_L ] }; };"
                         "};");
    ASSERT_TRUE(minimal);
    EXPECT_FALSE(PasteKeys::in(*minimal));
}

TEST(SwayTree, FocusedNodeNamesTheWindow) {
    const struct {
        const char* tree;
        std::optional<WindowIdentity> expected;
    } cases[] = {
        {R"({"type":"root","focused":false,"nodes":[{"type":"output","nodes":[{"type":"workspace",
            "nodes":[{"type":"con","id":12,"focused":false,"app_id":"org.gnome.gedit"}],
            "floating_nodes":[{"type":"floating_con","id":14,"focused":true,"app_id":"foot"}]}]}]})",
         WindowIdentity{14, QStringLiteral("foot"), QStringLiteral("foot")}},
        {R"({"type":"root","nodes":[{"type":"workspace","nodes":[{"type":"con","id":9,
            "focused":true,"app_id":null,"window":6291459,
            "window_properties":{"class":"XTerm","instance":"xterm"}}]}]})",
         WindowIdentity{9, QStringLiteral("xterm"), QStringLiteral("XTerm"), 6291459}},
        {R"({"type":"root","nodes":[{"type":"workspace","id":3,"focused":true,"nodes":[]}]})",
         std::nullopt},
        {"not json", std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.tree);
        const auto found = SwayActiveWindow::focusedWindow(entry.tree);
        ASSERT_EQ(found.has_value(), entry.expected.has_value());
        if (found) {
            EXPECT_EQ(found->id, entry.expected->id);
            EXPECT_EQ(found->instanceName, entry.expected->instanceName);
            EXPECT_EQ(found->className, entry.expected->className);
            EXPECT_EQ(found->x11Window, entry.expected->x11Window);
        }
    }
}

} // namespace
} // namespace pelto
