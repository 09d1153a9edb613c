/*
 * Turns key chords into passive grabs on the root window, calls the handler with a chord's id when
 * it is pressed, and moves the grabs when the keyboard mapping changes. Registration goes from Qt
 * key to keysym to key code, then grabs that code under several lock states. The native event
 * filter matches incoming key events against the same list of grabs, using the modifier masks read
 * at the latest grab. Chords can be registered before a handler is installed, but presses are
 * noticed only while the filter is in place.
 */
#include "X11GlobalShortcuts.h"

#include "X11Session.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace pelto {

// Used for the outcome of regrabbing after a layout change, where no caller is waiting for a
// status.
Q_LOGGING_CATEGORY(lcShortcuts, "pelto.hotkey")

namespace {

// Letters map to the lower-case keysym, because Shift belongs to the modifiers and not to the key.
// Qt and X number these ranges in the same order, so an offset is enough: Key_C is Key_A + 2 and
// gives XK_a + 2, which is XK_c. A key that is not covered gives nothing, and registration then
// answers keyNotOnKeyboard.
std::optional<xcb_keysym_t> keysymFor(Qt::Key key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return XK_a + (key - Qt::Key_A);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return XK_0 + (key - Qt::Key_0);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
        return XK_F1 + (key - Qt::Key_F1);
    }
    switch (key) {
    case Qt::Key_Space:
        return XK_space;
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Insert:
        return XK_Insert;
    case Qt::Key_Period:
        return XK_period;
    case Qt::Key_Comma:
        return XK_comma;
    case Qt::Key_Slash:
        return XK_slash;
    case Qt::Key_Semicolon:
        return XK_semicolon;
    default:
        return std::nullopt;
    }
}

// Replies and key code lists from xcb are malloc'd, so they are released with free().
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

// Which of Mod1…Mod5 the Num Lock, Super and Alt keys are on in the current modifier map.
struct ModifierMasks {
    // Zero means that Num Lock is on no modifier, and then no variants are grabbed for it. The
    // other two start at the usual Mod4 and Mod1, which stay in force when the map cannot be read
    // or does not list the key.
    std::uint16_t numLock = 0;
    std::uint16_t super = XCB_MOD_MASK_4;
    std::uint16_t alt = XCB_MOD_MASK_1;
};

ModifierMasks readModifierMasks(xcb_connection_t* connection, xcb_key_symbols_t* symbols) {
    ModifierMasks masks;
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, FreeDeleter> reply(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!reply) {
        return masks;
    }
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    // Super or Alt can be listed under more than one modifier. These flags make the lowest one
    // count.
    bool superFound = false;
    bool altFound = false;
    for (int modifier = 3; modifier < 8; ++modifier) { // Mod1 … Mod5
        const auto mask = std::uint16_t(1u << modifier);
        for (int i = 0; i < perModifier; ++i) {
            // The map is a flat table of eight rows: Shift, Lock, Control, then Mod1 to Mod5. With
            // 4 codes per row, Mod2 is row 4, starts at index 16 and has the mask 1 << 4 = 0x10.
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            // Unused slots in a row hold 0, which is no key code.
            if (code == 0) {
                continue;
            }
            const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols, code, 0);
            if (sym == XK_Num_Lock) {
                masks.numLock = mask;
            } else if ((sym == XK_Super_L || sym == XK_Super_R) && !superFound) {
                masks.super = mask;
                superFound = true;
            } else if ((sym == XK_Alt_L || sym == XK_Alt_R) && !altFound) {
                masks.alt = mask;
                altFound = true;
            }
        }
    }
    return masks;
}

} // namespace

class X11GlobalShortcuts::Impl final : public QAbstractNativeEventFilter {
public:
    // One registered chord. The keysym and chordModifiers keep what was asked for, while keycode,
    // modifiers and variants are what the current mapping makes of it and are rewritten by
    // grabKey().
    struct Grab {
        HotKeyID id;
        xcb_keycode_t keycode = 0;
        std::uint16_t modifiers = 0;
        std::vector<std::uint16_t> variants; // every modifier set actually grabbed
        // Set once a press has been reported. While it is set, further presses of the chord count
        // as auto-repeat.
        bool held = false;
        xcb_keysym_t keysym = 0;
        Qt::KeyboardModifiers chordModifiers;
    };

    Impl()
        : session_(x11::session()) {
        // Without a connection symbols_ stays null, and installHandler() and registerShortcut()
        // answer noWindowSystem.
        if (session_.connection) {
            symbols_ = xcb_key_symbols_alloc(session_.connection);
            // Layout switches arrive as XKB events on Qt's connection (Qt selects them).
            std::unique_ptr<xcb_query_extension_reply_t, FreeDeleter> xkb(xcb_query_extension_reply(
                session_.connection, xcb_query_extension(session_.connection, 9, "XKEYBOARD"),
                nullptr));
            if (xkb && xkb->present) {
                // The server assigns extension event numbers at run time, so the base has to be
                // asked for. It stays 0 when there is no XKB, which the filter takes as nothing to
                // match.
                xkbEventBase_ = xkb->first_event;
            }
        }
    }

    ~Impl() override {
        for (const Grab& grab : grabs_) {
            ungrab(grab);
        }
        if (filterInstalled_ && QCoreApplication::instance()) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
        if (symbols_) {
            xcb_key_symbols_free(symbols_);
        }
        // The ungrab requests above are only buffered, so they are flushed before the object goes.
        if (session_.connection) {
            xcb_flush(session_.connection);
        }
    }

    int installHandler(Handler handler) {
        if (!session_.connection || !symbols_ || !QCoreApplication::instance()) {
            return GlobalShortcuts::noWindowSystem;
        }
        handler_ = std::move(handler);
        // The filter goes in once, and a further call only swaps the handler.
        if (!filterInstalled_) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            filterInstalled_ = true;
        }
        return 0;
    }

    // The grabs stay in place, so a later installHandler() can serve them again without new
    // registrations.
    void removeHandler() {
        if (filterInstalled_ && QCoreApplication::instance()) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
        filterInstalled_ = false;
        handler_ = nullptr;
    }

    int registerShortcut(const KeyChord& chord, HotKeyID id) {
        if (!session_.connection || !symbols_) {
            return GlobalShortcuts::noWindowSystem;
        }
        // unregisterShortcut() finds a chord by its id alone, so an id may be in the list only
        // once.
        if (find(id.id) != grabs_.end()) {
            return GlobalShortcuts::alreadyRegistered;
        }
        const auto keysym = keysymFor(chord.key);
        if (!keysym) {
            return GlobalShortcuts::keyNotOnKeyboard;
        }
        Grab grab;
        grab.id = id;
        grab.keysym = *keysym;
        grab.chordModifiers = chord.modifiers;
        // The status is 0 or an error, which may be the X error code itself. A chord enters the
        // list only when all its variants were grabbed.
        const int status = grabKey(grab);
        if (status == 0) {
            grabs_.push_back(std::move(grab));
        }
        return status;
    }

    // Grabs the chord's key where the current layout puts it; on failure nothing stays grabbed.
    int grabKey(Grab& grab) {
        // ungrab() releases exactly what is listed here, so the list must describe this attempt
        // alone. Earlier grabs have to be released before this call.
        grab.variants.clear();
        std::unique_ptr<xcb_keycode_t, FreeDeleter> codes(
            xcb_key_symbols_get_keycode(symbols_, grab.keysym));
        // The list of key codes ends with XCB_NO_SYMBOL, so finding it in first place means that
        // no key produces this symbol.
        if (!codes || codes.get()[0] == XCB_NO_SYMBOL) {
            return GlobalShortcuts::keyNotOnKeyboard;
        }
        // Must come before modifierMask(), which takes the bits for Alt and Super from masks_.
        masks_ = readModifierMasks(session_.connection, symbols_);
        grab.keycode = codes.get()[0];
        grab.modifiers = modifierMask(grab.chordModifiers);
        // The server compares modifiers exactly, lock bits included, so each lock state needs its
        // own grab. Ctrl+Alt with Alt on Mod1 is 0x0c. With Num Lock on Mod2 (0x10), the variants
        // are 0x0c, 0x0e, 0x1c and 0x1e.
        std::vector<std::uint16_t> locks{0, XCB_MOD_MASK_LOCK};
        if (masks_.numLock != 0) {
            locks.push_back(masks_.numLock);
            locks.push_back(std::uint16_t(masks_.numLock | XCB_MOD_MASK_LOCK));
        }
        // Checked requests: a chord another client holds answers BadAccess for each variant.
        std::vector<xcb_void_cookie_t> cookies;
        // All requests go out before the first answer is awaited, which saves a wait for each
        // variant. The 0 for owner_events makes the server report the keys on the root even when a
        // window of ours has the focus, and the filter relies on that.
        for (const std::uint16_t lock : locks) {
            cookies.push_back(xcb_grab_key_checked(
                session_.connection, 0, session_.root, std::uint16_t(grab.modifiers | lock),
                grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
        int status = 0;
        // The loop goes on after a failure, because variants that succeeded later must be recorded
        // too if they are to be released. The first error code is the one returned.
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            if (xcb_generic_error_t* error = xcb_request_check(session_.connection, cookies[i])) {
                status = status == 0 ? error->error_code : status;
                std::free(error);
            } else {
                grab.variants.push_back(std::uint16_t(grab.modifiers | locks[i]));
            }
        }
        if (status != 0) {
            ungrab(grab); // the variants that did succeed
            grab.variants.clear();
            xcb_flush(session_.connection);
        }
        return status;
    }

    // The keyboard mapping changed (a layout switch): the chords' keys may sit on other key codes
    // now, so every grab moves to where the new layout puts its key.
    void followKeyboardMapping() {
        // The symbol table caches the mapping, so it is rebuilt before grabKey() looks up any key
        // code in it.
        xcb_key_symbols_free(symbols_);
        symbols_ = xcb_key_symbols_alloc(session_.connection);
        for (Grab& grab : grabs_) {
            const xcb_keycode_t before = grab.keycode;
            // Must precede grabKey(), which overwrites the old key code and variants that are
            // needed for the release.
            ungrab(grab);
            // A chord that fails here stays in the list without variants, so the next mapping
            // change tries it again.
            if (const int status = grabKey(grab); status != 0) {
                qCWarning(lcShortcuts).noquote()
                    << QStringLiteral("After a keyboard layout change, shortcut id %1 could not be "
                                      "grabbed again (status %2)")
                           .arg(grab.id.id)
                           .arg(status);
            } else if (grab.keycode != before) {
                qCInfo(lcShortcuts).noquote()
                    << QStringLiteral("Keyboard layout changed: shortcut id %1 moved from key code "
                                      "%2 to %3")
                           .arg(grab.id.id)
                           .arg(before)
                           .arg(grab.keycode);
            }
        }
        xcb_flush(session_.connection);
    }

    void unregisterShortcut(HotKeyID id) {
        const auto found = find(id.id);
        // An unknown id is ignored, so it does no harm to unregister a chord whose registration
        // failed.
        if (found == grabs_.end()) {
            return;
        }
        // Released before it is erased, since the entry holds the key code and variants to
        // release.
        ungrab(*found);
        grabs_.erase(found);
        xcb_flush(session_.connection);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t type = event->response_type & 0x7f;
        // XKB's new-keyboard (0) and map (1) notifications, or the core mapping notification;
        // Qt still handles the event too.
        const bool xkbMapChange = xkbEventBase_ != 0 && type == xkbEventBase_ && event->pad0 <= 1;
        if ((xkbMapChange || type == XCB_MAPPING_NOTIFY) && !grabs_.empty()) {
            followKeyboardMapping();
            return false;
        }
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
            return false;
        }
        // Press and release events share one layout, so a single cast serves both.
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if (key->event != session_.root) {
            // A window of ours that grabbed the keyboard while a chord was down (the palette,
            // opened by that chord) gets its release; the chord is no longer held all the same,
            // or its next press would pass for a repeat. The window still gets the event.
            if (type == XCB_KEY_RELEASE) {
                for (Grab& grab : grabs_) {
                    if (grab.keycode == key->detail) {
                        grab.held = false;
                    }
                }
            }
            return false;
        }
        // Only the low byte of the state holds modifiers; mouse buttons sit above it. Ctrl+Alt
        // pressed with Caps Lock and Num Lock on arrives as 0x1e, and without 0x02 and 0x10 it is
        // 0x0c, which equals the grab's modifiers.
        const auto relevant =
            std::uint16_t(key->state & 0xff & ~XCB_MOD_MASK_LOCK & ~masks_.numLock);
        for (Grab& grab : grabs_) {
            if (grab.keycode != key->detail) {
                continue;
            }
            if (type == XCB_KEY_RELEASE) {
                grab.held = false;
                return true;
            }
            // Another chord may use the same key with other modifiers, so the search goes on.
            if (relevant != grab.modifiers) {
                continue;
            }
            // Qt asks the server for detectable auto-repeat: a held chord repeats presses
            // without releases, and only the first one counts.
            if (!grab.held) {
                // Set before the handler runs, and the loop is left right after it, so a handler
                // that registers or unregisters chords does not upset the iteration.
                grab.held = true;
                if (handler_) {
                    handler_(grab.id);
                }
            }
            // Consumes the press, repeats included, so Qt does not handle it as ordinary input.
            return true;
        }
        return false;
    }

private:
    // Gives end() for an unknown id. The iterator holds only until the list changes.
    std::vector<Grab>::iterator find(std::uint32_t id) {
        return std::find_if(grabs_.begin(), grabs_.end(),
                            [id](const Grab& grab) { return grab.id.id == id; });
    }

    // Translates Qt's modifiers with the masks read last. Qt's Meta is the Super key here: with
    // Super on Mod4, Meta+Shift gives 0x40 | 0x01 = 0x41.
    std::uint16_t modifierMask(Qt::KeyboardModifiers modifiers) const {
        std::uint16_t mask = 0;
        if (modifiers & Qt::ShiftModifier) {
            mask |= XCB_MOD_MASK_SHIFT;
        }
        if (modifiers & Qt::ControlModifier) {
            mask |= XCB_MOD_MASK_CONTROL;
        }
        if (modifiers & Qt::AltModifier) {
            mask |= masks_.alt;
        }
        if (modifiers & Qt::MetaModifier) {
            mask |= masks_.super;
        }
        return mask;
    }

    // Only queues the requests, and the callers flush. An entry without variants sends nothing.
    void ungrab(const Grab& grab) {
        for (const std::uint16_t variant : grab.variants) {
            xcb_ungrab_key(session_.connection, grab.keycode, session_.root, variant);
        }
    }

    // Fetched once at construction, so grabs and releases go through the same connection and root.
    x11::Session session_;
    xcb_key_symbols_t* symbols_ = nullptr;
    ModifierMasks masks_;
    Handler handler_;
    std::vector<Grab> grabs_;
    bool filterInstalled_ = false;
    std::uint8_t xkbEventBase_ = 0;
};

X11GlobalShortcuts::X11GlobalShortcuts()
    : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to destroy it.
X11GlobalShortcuts::~X11GlobalShortcuts() = default;

int X11GlobalShortcuts::installHandler(Handler handler) {
    return impl_->installHandler(std::move(handler));
}

void X11GlobalShortcuts::removeHandler() {
    impl_->removeHandler();
}

int X11GlobalShortcuts::registerShortcut(const KeyChord& chord, HotKeyID id) {
    return impl_->registerShortcut(chord, id);
}

void X11GlobalShortcuts::unregisterShortcut(HotKeyID id) {
    impl_->unregisterShortcut(id);
}

} // namespace pelto
