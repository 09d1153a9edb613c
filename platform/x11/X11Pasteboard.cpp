/*
 * Reads the clipboard of another program without blocking Qt's thread. readContent() answers at
 * once from Qt when the application owns the clipboard; otherwise it starts a worker that runs
 * x11::readClipboard() and posts the result back to the pasteboard's own thread, where the worker
 * is joined and the callback runs. On the worker, a Reader asks the owner for its list of targets
 * and then for the wanted ones, one after the other, through a single window property. No Reader
 * state is shared between threads.
 */
#include "X11Pasteboard.h"

#include <QClipboard>
#include <QLoggingCategory>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

namespace pelto {

Q_LOGGING_CATEGORY(lcX11Pasteboard, "pelto.pasteboard")

namespace x11 {

namespace {

using Clock = std::chrono::steady_clock;

// xcb hands out replies and events as malloc'ed memory that the caller must release with free(),
// not delete.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> reply(T* raw) {
    return Reply<T>(raw, &std::free);
}

// The 0 means "create the atom if it does not exist", so XCB_ATOM_NONE comes back only when the
// request itself failed.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    auto answer = reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::string atomName(xcb_connection_t* connection, xcb_atom_t atom) {
    auto answer =
        reply(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!answer) {
        return {};
    }
    // The name in the reply has no terminating zero, so its length has to be passed along.
    return std::string(xcb_get_atom_name_name(answer.get()),
                       std::size_t(xcb_get_atom_name_name_length(answer.get())));
}

// Targets that describe the transfer, and text encodings Qt derives from "text/plain" itself.
bool isSkippedTarget(const std::string& name) {
    static const char* const skipped[] = {
        "TARGETS",          "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS",  "DELETE",
        "INSERT_SELECTION", "TEXT",     "STRING",    "COMPOUND_TEXT", "text/plain;charset=utf-8",
    };
    for (const char* entry : skipped) {
        if (name == entry) {
            return true;
        }
    }
    return false;
}

// One read over a private connection: the constructor connects and prepares the window and atoms,
// read() does the transfer, the destructor disconnects. The conversions share property_, so they
// must run strictly one at a time.
class Reader {
public:
    explicit Reader(Clock::time_point deadline)
        : deadline_(deadline) {
        int screenNumber = 0;
        // xcb_connect() never returns null; a failed connection is an object in an error state
        // that still has to be passed to xcb_disconnect(). Returning early leaves ok_ false, which
        // makes read() give up.
        connection_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection_)) {
            return;
        }
        auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        // Steps to the screen the display name selects: for ":0.1" screenNumber is 1, so the
        // iterator advances once.
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
            xcb_screen_next(&screens);
        }
        const xcb_screen_t* screen = screens.data;
        window_ = xcb_generate_id(connection_);
        // Property changes tell when the next piece of a large transfer has arrived.
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // The window is never mapped; it only receives the property and the events. An input-only
        // window must have depth 0 (XCB_COPY_FROM_PARENT) and border 0, and its size may not be
        // zero, hence 1 by 1.
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK,
                          &events);
        clipboard_ = internAtom(connection_, "CLIPBOARD");
        property_ = internAtom(connection_, "PELTO_CLIPBOARD_SNAPSHOT");
        incr_ = internAtom(connection_, "INCR");
        // incr_ is not required: convert() rules out a type of XCB_ATOM_NONE before comparing with
        // it, so a missing incr_ matches nothing.
        ok_ = clipboard_ != XCB_ATOM_NONE && property_ != XCB_ATOM_NONE;
    }
    ~Reader() { xcb_disconnect(connection_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    std::optional<PasteboardContent> read() {
        if (!ok_) {
            return std::nullopt;
        }
        PasteboardContent content;
        auto owner = reply(xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr));
        if (!owner || owner->owner == XCB_WINDOW_NONE) {
            return content; // an empty clipboard
        }
        const xcb_atom_t targets = internAtom(connection_, "TARGETS");
        const auto list = convert(targets);
        if (!list) {
            return std::nullopt;
        }
        std::vector<std::pair<std::string, xcb_atom_t>> wanted;
        const auto* atoms = reinterpret_cast<const xcb_atom_t*>(list->data());
        // xcb delivers atoms as packed 32-bit values, so an answer of 12 bytes holds 3 targets. A
        // refused request gives a null array, a count of 0 and thus empty content.
        const std::size_t count = std::size_t(list->size()) / sizeof(xcb_atom_t);
        bool hasUtf8 = false;
        for (std::size_t i = 0; i < count; ++i) {
            std::string name = atomName(connection_, atoms[i]);
            hasUtf8 = hasUtf8 || name == "UTF8_STRING";
            // Besides UTF8_STRING only names with a slash pass, that is MIME types: "image/png" is
            // kept, "PIXMAP" is not. An empty name means the lookup failed.
            if (!name.empty() && !isSkippedTarget(name) &&
                (name == "UTF8_STRING" || name.find('/') != std::string::npos)) {
                wanted.emplace_back(std::move(name), atoms[i]);
            }
        }
        // Needs the finished first loop, because UTF8_STRING may stand after "text/plain" in the
        // owner's list.
        for (const auto& [name, atom] : wanted) {
            if (hasUtf8 && name == "text/plain") {
                continue; // may be Latin-1; UTF8_STRING says the same in UTF-8
            }
            const auto bytes = convert(atom);
            // One answer that misses the deadline voids the whole read, so the caller never takes
            // a partial content for the full one.
            if (!bytes) {
                return std::nullopt;
            }
            if (!bytes->isNull()) {
                const QString format = name == "UTF8_STRING" ? QStringLiteral("text/plain")
                                                             : QString::fromStdString(name);
                content.formats.emplace_back(format, *bytes);
            }
        }
        return content;
    }

private:
    // The owner's answer for one target: nothing when it did not come in time, a null array when
    // the owner refused the target (or gave up sending it in pieces).
    std::optional<QByteArray> convert(xcb_atom_t target) {
        xcb_convert_selection(connection_, window_, clipboard_, target, property_,
                              XCB_CURRENT_TIME);
        // xcb only buffers requests, and the wait that follows does not flush; without this the
        // owner would not be asked before the deadline.
        xcb_flush(connection_);
        const auto notify = waitForNotify();
        if (!notify) {
            return std::nullopt;
        }
        if (*notify == XCB_ATOM_NONE) {
            return QByteArray();
        }
        // Deleting the property also asks an owner that sends in pieces for the first one.
        auto answer = takeProperty();
        if (!answer || answer->type == XCB_ATOM_NONE) {
            return QByteArray();
        }
        if (answer->type == incr_) {
            return readPieces();
        }
        return valueOf(*answer);
    }

    // Reads the property and deletes it in the same request, which leaves it free for the next
    // conversion. The length counts four-byte units, so 0x1000000 asks for up to 64 MiB.
    Reply<xcb_get_property_reply_t> takeProperty() {
        return reply(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 1, window_, property_,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1000000),
                                   nullptr));
    }

    static QByteArray valueOf(xcb_get_property_reply_t& answer) {
        const int length = xcb_get_property_value_length(&answer);
        QByteArray bytes(static_cast<const char*>(xcb_get_property_value(&answer)), length);
        // read() drops null arrays as refused, so an empty value has to be non-null to survive.
        if (bytes.isNull()) {
            bytes = QByteArray(""); // an empty but present format
        }
        return bytes;
    }

    // A large content comes in pieces (ICCCM's INCR), each a new value of the property, until an
    // empty one. The owner answered, so it gets a budget of its own; past that the format is
    // left out (null), the rest of the content is still saved.
    QByteArray readPieces() {
        // A limit for all pieces of this format together, not for one piece.
        const auto giveUp = Clock::now() + std::chrono::seconds(2);
        QByteArray bytes("");
        for (;;) {
            const bool arrived = waitFor(giveUp, [this](const xcb_generic_event_t* event) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
                    return false;
                }
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                // Our own deletions raise events for the same property too, but with the state
                // "deleted". The event for the INCR announcement came before the selection notify,
                // so waitForNotify() has already dropped it.
                return notify->window == window_ && notify->atom == property_ &&
                       notify->state == XCB_PROPERTY_NEW_VALUE;
            });
            auto piece =
                arrived ? takeProperty() : Reply<xcb_get_property_reply_t>(nullptr, &std::free);
            if (!piece) {
                return QByteArray();
            }
            const int length = xcb_get_property_value_length(piece.get());
            if (length == 0) {
                return bytes;
            }
            // takeProperty() has deleted this piece, which tells the owner to write the next one.
            bytes.append(static_cast<const char*>(xcb_get_property_value(piece.get())), length);
        }
    }

    // The property the owner wrote (XCB_ATOM_NONE: refused), or nothing at the deadline.
    std::optional<xcb_atom_t> waitForNotify() {
        xcb_atom_t property = XCB_ATOM_NONE;
        const bool notified =
            waitFor(deadline_, [this, &property](const xcb_generic_event_t* event) {
                // The top bit marks events sent by another client, as this one is: a selection
                // notify (31) arrives as 159, and 159 & 0x7f is 31 again.
                if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) {
                    return false;
                }
                const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
                if (notify->requestor != window_) {
                    return false;
                }
                property = notify->property;
                return true;
            });
        return notified ? std::optional<xcb_atom_t>(property) : std::nullopt;
    }

    // Reads events until one matches (true) or the time is up (false); others are dropped.
    template <typename Match> bool waitFor(Clock::time_point until, Match match) {
        const int fd = xcb_get_file_descriptor(connection_);
        for (;;) {
            // Drains xcb's own queue before sleeping: events read from the socket while waiting
            // for a reply are already there, and poll() would not wake for them. It also means an
            // event that has arrived still counts when the time is up.
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const auto owned = reply(event);
                if (match(event)) {
                    return true;
                }
            }
            // A broken connection yields no more events, so waiting longer is pointless.
            if (xcb_connection_has_error(connection_)) {
                return false;
            }
            // Rounds down to whole milliseconds; with less than one left the wait ends.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            // The result does not matter: after data, a timeout or a signal the loop checks events
            // and time again.
            pollfd entry{fd, POLLIN, 0};
            ::poll(&entry, 1, int(left.count()));
        }
    }

    // Shared by all the selection requests of one read(), not restarted for each target.
    Clock::time_point deadline_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE;
    xcb_atom_t incr_ = XCB_ATOM_NONE;
    bool ok_ = false;
};

} // namespace

std::optional<PasteboardContent> readClipboard(Clock::time_point deadline) {
    Reader reader(deadline);
    return reader.read();
}

} // namespace x11

X11Pasteboard::X11Pasteboard(QClipboard* clipboard, QObject* parent)
    : QtPasteboard(clipboard, parent) {}

// Destroying a joinable std::thread ends the program, and the workers still use this object.
// Completions not yet delivered are discarded with the object, so their callbacks are not called.
X11Pasteboard::~X11Pasteboard() {
    for (auto& [id, thread] : readers_) {
        thread.join();
    }
}

void X11Pasteboard::readContent(std::chrono::milliseconds deadline,
                                std::function<void(std::optional<PasteboardContent>)> done) const {
    // Here done runs before readContent() returns; on the other path it runs later, from the event
    // loop.
    if (clipboard()->ownsClipboard()) {
        done(content());
        return;
    }
    auto* self = const_cast<X11Pasteboard*>(this);
    const int id = nextReader_++;
    // Taken before the thread starts, so the time to start it counts against the deadline.
    const auto until = std::chrono::steady_clock::now() + deadline;
    // The completion is queued to this object's thread, so when readContent() is called on that
    // thread, even a very fast worker finds its entry in the map.
    readers_.emplace(
        id, std::thread([self, id, until, deadline, done = std::move(done)]() mutable {
            auto content = x11::readClipboard(until);
            QMetaObject::invokeMethod(
                self,
                [self, id, deadline, content = std::move(content), done = std::move(done)] {
                    if (const auto found = self->readers_.find(id); found != self->readers_.end()) {
                        // Posting this call was the worker's last step, so the join waits only for
                        // the thread to exit. It must come before erase(), which destroys the
                        // thread object.
                        found->second.join();
                        self->readers_.erase(found);
                    }
                    if (!content) {
                        qCWarning(lcX11Pasteboard).noquote()
                            << QStringLiteral("The clipboard owner did not answer within %1 ms")
                                   .arg(deadline.count());
                    }
                    done(content);
                },
                Qt::QueuedConnection);
        }));
}

} // namespace pelto
