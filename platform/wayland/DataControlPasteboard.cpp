#include "DataControlPasteboard.h"

#include "WaylandConnection.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

namespace pelto {

Q_LOGGING_CATEGORY(lcDataControl, "pelto.pasteboard")

namespace {

using Clock = std::chrono::steady_clock;

// What content() waits for an owner that takes its time, as Qt does on X11.
constexpr std::chrono::seconds patientRead{5};
// A reader that stops reading our data is dropped after this long.
constexpr std::chrono::seconds servingLimit{30};

const QString plainText = QStringLiteral("text/plain");

// Names other programs ask for UTF-8 text by, best first; XWayland's bridge and GTK use them.
const char* const textAliases[] = {"text/plain;charset=utf-8", "UTF8_STRING", "TEXT", "STRING"};

// Exact, case-sensitive match; "text/plain" itself is not an alias, so this is false for it.
bool isTextAlias(const std::string& type) {
    return std::find_if(std::begin(textAliases), std::end(textAliases),
                        [&](const char* alias) { return type == alias; }) != std::end(textAliases);
}

// Whether all bytes went, more wait for room in the pipe, or the reader went away.
enum class WriteResult { done, more, failed };

// Writes as much as the pipe takes now; `written` moves on.

WriteResult writeSome(int fd, const QByteArray& bytes, qsizetype& written) {
    // With 100000 bytes and room for 65536, the first write moves `written` to 65536, the second
    // meets a full pipe and the result is `more`; the next call goes on from there. Empty content
    // skips the loop and is done.
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            // Reached only when the descriptor is non-blocking, which serve() sees to; otherwise
            // write() would stall the event loop.
            return WriteResult::more;
        } else {
            // A reader that closed its end shows up here as an EPIPE error, because create() has
            // SIGPIPE ignored.
            return WriteResult::failed;
        }
    }
    return WriteResult::done;
}

} // namespace

// One offer's MIME types, collected as the compositor announces them.
struct DataControlPasteboard::Offer {
    std::vector<std::string> types;
};

// Serving one format of our content to a reader whose pipe did not take it at once: written as
// the pipe drains, from the event loop.
class DataControlPasteboard::Transfer final : public QObject {
public:
    // Takes over `fd` and closes it in the end; `written` is the offset at which serve() had to
    // stop. The transfer ends through the notifier or the timer, and both lead to finish().
    Transfer(int fd, QByteArray bytes, qsizetype written, std::function<void()> finished)
        : fd_(fd)
        , bytes_(std::move(bytes))
        , written_(written)
        , notifier_(fd, QSocketNotifier::Write)
        , finished_(std::move(finished)) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] {
            if (writeSome(fd_, bytes_, written_) != WriteResult::more) {
                finish();
            }
        });
        limit_.setSingleShot(true);
        connect(&limit_, &QTimer::timeout, this, [this] { finish(); });
        // Started once and not restarted on progress, so it bounds the whole transfer.
        limit_.start(servingLimit);
    }
    // After finish() the descriptor is -1, so this closes it only for a transfer dropped midway,
    // as when the pasteboard is destroyed.
    ~Transfer() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

private:
    // Both triggers are switched off first, so this runs once and the notifier does not watch a
    // closed descriptor number that may soon be reused. Closing the pipe is what tells the reader
    // that the data has ended.
    void finish() {
        notifier_.setEnabled(false);
        limit_.stop();
        ::close(fd_);
        fd_ = -1;
        finished_(); // removes this object later, outside its own signal
    }

    int fd_;
    QByteArray bytes_;
    qsizetype written_;
    QSocketNotifier notifier_;
    QTimer limit_;
    std::function<void()> finished_;
};

// The C callbacks libwayland calls. `data` is the pasteboard in all of them except offerType(),
// where it is the Offer being filled.
struct DataControlPasteboard::Events {
    static DataControlPasteboard* self(void* data) {
        return static_cast<DataControlPasteboard*>(data);
    }

    static void offerType(void* data, zwlr_data_control_offer_v1*, const char* type) {
        static_cast<Offer*>(data)->types.emplace_back(type);
    }
    static constexpr zwlr_data_control_offer_v1_listener offerListener{&offerType};

    static void dataOffer(void* data, zwlr_data_control_device_v1*,
                          zwlr_data_control_offer_v1* offer) {
        auto entry = std::make_unique<Offer>();
        // The listener has to be in place before the next event, since the offer's types follow at
        // once. The Offer keeps its address when the unique_ptr moves into the map, so the pointer
        // given here holds until the entry is erased.
        zwlr_data_control_offer_v1_add_listener(offer, &offerListener, entry.get());
        self(data)->offers_[offer] = std::move(entry);
    }
    static void selection(void* data, zwlr_data_control_device_v1*,
                          zwlr_data_control_offer_v1* offer) {
        self(data)->selectionChanged(offer);
    }
    static void finished(void* data, zwlr_data_control_device_v1* device) {
        qCWarning(lcDataControl) << "The compositor ended clipboard control";
        zwlr_data_control_device_v1_destroy(device);
        // A null device makes setContent() and replaceWith() return false, makes create() fail if
        // it happens there, and keeps the destructor from destroying the device twice.
        self(data)->device_ = nullptr;
    }
    // The primary selection is not ours to track; its offers are only released.
    static void primarySelection(void* data, zwlr_data_control_device_v1*,
                                 zwlr_data_control_offer_v1* offer) {
        auto* pasteboard = self(data);
        // The comparison keeps an offer that is announced again from being destroyed while it is
        // still current.
        if (pasteboard->primarySelection_ && pasteboard->primarySelection_ != offer) {
            pasteboard->offers_.erase(pasteboard->primarySelection_);
            zwlr_data_control_offer_v1_destroy(pasteboard->primarySelection_);
        }
        pasteboard->primarySelection_ = offer;
    }
    static constexpr zwlr_data_control_device_v1_listener deviceListener{
        &dataOffer, &selection, &finished, &primarySelection};

    static void send(void* data, zwlr_data_control_source_v1* source, const char* type, int fd) {
        self(data)->serve(source, type, fd);
    }
    static void cancelled(void* data, zwlr_data_control_source_v1* source) {
        self(data)->sourceCancelled(source);
    }
    static constexpr zwlr_data_control_source_v1_listener sourceListener{&send, &cancelled};
};

Expected<std::unique_ptr<DataControlPasteboard>, std::string>
DataControlPasteboard::create(std::shared_ptr<WaylandConnection> connection) {
    // Version 2 of the protocol brought the primary-selection event that deviceListener handles.
    auto* manager = static_cast<zwlr_data_control_manager_v1*>(
        connection->bind(&zwlr_data_control_manager_v1_interface, 2));
    if (!manager) {
        return unexpected(std::string(
            "The compositor offers no clipboard control (zwlr_data_control_manager_v1); sway, "
            "other wlroots compositors and KWin do, GNOME does not."));
    }
    // No pasteboard owns the manager yet, so it is destroyed by hand here; on later failures the
    // destructor does it.
    if (!connection->seat()) {
        zwlr_data_control_manager_v1_destroy(manager);
        return unexpected(std::string("The compositor has no seat with a clipboard."));
    }
    // A reader that closes its pipe early must not end this process.
    std::signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<DataControlPasteboard> pasteboard(
        new DataControlPasteboard(std::move(connection), manager));
    // The compositor tells the current selection at once; that is no change.
    pasteboard->replacing_ = true;
    // Dispatches the first offers and selection before the answer, so content() works right after
    // create() and the change count still starts at 0.
    const bool answered = pasteboard->connection_->roundtrip();
    pasteboard->replacing_ = false;
    if (!answered || !pasteboard->device_) {
        return unexpected(std::string("The compositor refused Pelto clipboard control."));
    }
    return pasteboard;
}

DataControlPasteboard::DataControlPasteboard(std::shared_ptr<WaylandConnection> connection,
                                             zwlr_data_control_manager_v1* manager)
    : connection_(std::move(connection))
    , manager_(manager) {
    // The listener is attached before any event can be dispatched, so the initial selection is not
    // missed.
    device_ = zwlr_data_control_manager_v1_get_data_device(manager_, connection_->seat());
    zwlr_data_control_device_v1_add_listener(device_, &Events::deviceListener, this);
}

// Transfers go first, closing their pipes while the rest of the object still stands, and the
// manager goes after the objects made from it. The final flush is needed because destroy requests
// only wait in the client's buffer, and the shared connection may live on without sending them.
DataControlPasteboard::~DataControlPasteboard() {
    transfers_.clear();
    for (auto& [offer, entry] : offers_) {
        zwlr_data_control_offer_v1_destroy(offer);
    }
    // The clipboard empties when we go: on Wayland nobody else holds our data.
    for (auto& [source, content] : sources_) {
        zwlr_data_control_source_v1_destroy(source);
    }
    if (device_) {
        zwlr_data_control_device_v1_destroy(device_);
    }
    zwlr_data_control_manager_v1_destroy(manager_);
    connection_->flush();
}

void DataControlPasteboard::clear() {
    replaceWith(nullptr);
}

// Returns false when the compositor has ended control or the connection fails during the
// roundtrip.
bool DataControlPasteboard::setContent(const PasteboardContent& content) {
    if (!device_) {
        return false;
    }
    auto* source = zwlr_data_control_manager_v1_create_data_source(manager_);
    zwlr_data_control_source_v1_add_listener(source, &Events::sourceListener, this);
    // Types must all be offered before the source is set as the selection; the protocol treats a
    // later offer as an error.
    for (const auto& [format, bytes] : content.formats) {
        zwlr_data_control_source_v1_offer(source, format.toUtf8().constData());
    }
    // Content with "text/plain" and "UTF8_STRING" announces those two, then the three remaining
    // aliases; the check avoids announcing a name twice. serve() answers the added names with the
    // plain text.
    if (content.hasFormat(plainText)) {
        for (const char* alias : textAliases) {
            if (!content.hasFormat(QString::fromLatin1(alias))) {
                zwlr_data_control_source_v1_offer(source, alias);
            }
        }
    }
    // Stored before the roundtrip in replaceWith(), which may already dispatch a request for this
    // source's data. Earlier sources stay in the map until their own cancelled event.
    sources_[source] = content;
    return replaceWith(source);
}

// A null source empties the clipboard. On success the change count has gone up by one, or by two
// if another program took over in the meantime.
bool DataControlPasteboard::replaceWith(zwlr_data_control_source_v1* source) {
    if (!device_) {
        return false;
    }
    // The compositor echoes our selection back before it answers the roundtrip; that echo is
    // this replacement, counted once below.
    replacing_ = true;
    zwlr_data_control_device_v1_set_selection(device_, source);
    // Set before the roundtrip, so that a cancelled event arriving within it can reset the
    // pointer.
    ownSource_ = source;
    const bool answered = connection_->roundtrip();
    replacing_ = false;
    // Without ownership, reads no longer answer from memory; the source's entry stays until it is
    // cancelled or the destructor runs.
    if (!answered || !device_) {
        ownSource_ = nullptr;
        return false;
    }
    ++changeCount_;
    // Only sourceCancelled() can have changed the pointer here. Starting from 4, the count is then
    // 6: one for our content and one for its successor.
    if (source && ownSource_ != source) {
        ++changeCount_; // somebody else replaced it within the roundtrip
    }
    return true;
}

// `offer` is null when the clipboard is empty. The map entry and the Wayland object of the old
// offer are released together, so no listener is left with a dangling Offer.
void DataControlPasteboard::selectionChanged(zwlr_data_control_offer_v1* offer) {
    if (selection_ && selection_ != offer) {
        offers_.erase(selection_);
        zwlr_data_control_offer_v1_destroy(selection_);
    }
    selection_ = offer;
    if (!replacing_) {
        ++changeCount_;
    }
}

void DataControlPasteboard::sourceCancelled(zwlr_data_control_source_v1* source) {
    sources_.erase(source);
    zwlr_data_control_source_v1_destroy(source);
    // When we replace our own content, the old source is cancelled while ownSource_ already names
    // the new one, which must stay.
    if (ownSource_ == source) {
        ownSource_ = nullptr;
    }
}

void DataControlPasteboard::serve(zwlr_data_control_source_v1* source, const char* mimeType,
                                  int fd) {
    const auto found = sources_.find(source);
    const std::string type = mimeType;
    QByteArray bytes;
    if (found != sources_.end()) {
        const PasteboardContent& content = found->second;
        const QString format = QString::fromUtf8(mimeType);
        // A paste asks for the text; history tools that honour the password hint ask for the
        // hint and stop there.
        if (format.startsWith(QLatin1String("text/")) || isTextAlias(type)) {
            ++fetchCount_;
        }
        bytes = content.hasFormat(format) || !isTextAlias(type) ? content.data(format)
                                                                : content.data(plainText);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    qsizetype written = 0;
    if (writeSome(fd, bytes, written) != WriteResult::more) {
        ::close(fd);
        return;
    }
    const int id = nextTransfer_++;
    transfers_[id] = std::make_unique<Transfer>(fd, bytes, written, [this, id] {
        QMetaObject::invokeMethod(
            this, [this, id] { transfers_.erase(id); }, Qt::QueuedConnection);
    });
}

// Requests every type first and then waits for all pipes in one poll loop, so the deadline covers
// them together. Without a selection the result is empty but complete; a broken connection, a
// failed pipe or a missed deadline makes it incomplete.
DataControlPasteboard::Read
DataControlPasteboard::readOffer(const std::vector<std::string>& types,
                                 std::chrono::milliseconds deadline) const {
    Read read;
    if (connection_->isBroken()) {
        read.complete = false;
        return read;
    }
    if (!selection_) {
        return read;
    }
    struct Pipe {
        std::string type;
        int fd = -1;
        QByteArray bytes;
        bool done = false;
    };
    std::vector<Pipe> pipes;
    for (const std::string& type : types) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            // No further types are requested, but the pipes already opened are still read.
            read.complete = false;
            break;
        }
        // libwayland duplicates the descriptor, so our write end can be closed right after. It has
        // to be: while we held it open, the read end would never report the end of data.
        zwlr_data_control_offer_v1_receive(selection_, type.c_str(), ends[1]);
        ::close(ends[1]);
        pipes.push_back({type, ends[0], QByteArray(""), false});
    }
    connection_->flush();

    // Our own sources answer on this connection, so it keeps being served while the pipes fill:
    // a read of our own content never waits for itself.
    wl_display* display = connection_->display();
    const auto until = Clock::now() + deadline;
    char buffer[65536];
    for (;;) {
        // Rebuilt each round so that polled[i] belongs to open[i]. With the second of three pipes
        // done, `open` holds the first and third, and `polled` holds those two and then the
        // display, which has no partner.
        std::vector<pollfd> polled;
        std::vector<Pipe*> open;
        for (Pipe& pipe : pipes) {
            if (!pipe.done) {
                polled.push_back({pipe.fd, POLLIN, 0});
                open.push_back(&pipe);
            }
        }
        if (open.empty()) {
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) {
            read.complete = false;
            break;
        }
        const bool reading = !connection_->isBroken();
        if (reading) {
            // prepare_read refuses while events are queued, so they are dispatched first. Handlers
            // may have queued requests, hence the flush before sleeping.
            while (wl_display_prepare_read(display) != 0) {
                wl_display_dispatch_pending(display);
            }
            connection_->flush();
            polled.push_back({wl_display_get_fd(display), POLLIN, 0});
        }
        // The remaining time was cut to whole milliseconds: 249.6 becomes 249, and the added one
        // lets poll() sleep past the deadline instead of waking just before it.
        const int ready = ::poll(polled.data(), polled.size(), int(left.count()) + 1);
        if (reading) {
            // Each successful prepare_read must be matched by a read or a cancel, also when poll()
            // timed out or failed.
            if (ready > 0 && (polled.back().revents & POLLIN) != 0) {
                wl_display_read_events(display);
            } else {
                wl_display_cancel_read(display);
            }
            // This may run selectionChanged() and release the offer being read; the pipes already
            // opened do not depend on it.
            wl_display_dispatch_pending(display);
        }
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (polled[i].revents == 0) {
                continue;
            }
            Pipe& pipe = *open[i];
            for (;;) {
                // Reads until the pipe is empty for now; the read end is non-blocking, so EAGAIN
                // ends the round and leaves the pipe open for the next.
                const ssize_t n = ::read(pipe.fd, buffer, sizeof buffer);
                if (n > 0) {
                    pipe.bytes.append(buffer, n);
                } else if (n < 0 && errno == EINTR) {
                    continue;
                } else {
                    // End of data, or an error: the owner has said all it will say.
                    pipe.done = n == 0 || errno != EAGAIN;
                    break;
                }
            }
        }
    }
    for (Pipe& pipe : pipes) {
        ::close(pipe.fd);
        // Unfinished data is discarded. If only the second of three types misses the deadline, the
        // first and third are returned and the read is marked incomplete.
        if (pipe.done) {
            read.formats.emplace_back(pipe.type, std::move(pipe.bytes));
        }
    }
    return read;
}

std::vector<std::string>
DataControlPasteboard::savedTypes(const std::vector<std::string>& offered) {
    std::vector<std::string> saved;
    for (const std::string& type : offered) {
        // Meta targets, like the X targets that name text (UTF8_STRING, STRING), have no slash;
        // the bridges offer the text under a MIME type as well. The password hint has none
        // either, and must survive a restore so history tools keep skipping the secret.
        const auto slash = type.find('/');
        const bool mime = slash != std::string::npos && slash > 0 && slash + 1 < type.size() &&
                          type.find_first_of(" \t") == std::string::npos;
        if ((mime || type == passwordManagerHintFormat) &&
            std::find(saved.begin(), saved.end(), type) == saved.end()) {
            saved.push_back(type);
        }
    }
    return saved;
}

std::optional<PasteboardContent>
DataControlPasteboard::readAll(std::chrono::milliseconds deadline) const {
    const auto found = offers_.find(selection_);
    if (found == offers_.end()) {
        return PasteboardContent{};
    }
    // A copy: events dispatched during the read may release the offer.
    const std::vector<std::string> types = savedTypes(found->second->types);
    Read read = readOffer(types, deadline);
    if (!read.complete) {
        qCInfo(lcDataControl).noquote()
            << QStringLiteral("The clipboard owner sent %1 of %2 formats within %3 ms")
                   .arg(read.formats.size())
                   .arg(types.size())
                   .arg(deadline.count());
    }
    if (read.formats.empty() && !types.empty()) {
        return std::nullopt;
    }
    PasteboardContent content;
    QByteArray utf8Text;
    for (auto& [type, bytes] : read.formats) {
        if (utf8Text.isNull() && isTextAlias(type) && type != "TEXT" && type != "STRING") {
            utf8Text = bytes;
        }
        content.formats.emplace_back(QString::fromStdString(type), std::move(bytes));
    }
    // Owners that name their text only by a UTF-8 alias still have a "text/plain".
    if (!content.hasFormat(plainText) && !utf8Text.isNull()) {
        content.formats.emplace_back(plainText, utf8Text);
    }
    return content;
}

PasteboardContent DataControlPasteboard::content() const {
    if (ownsSelection()) {
        return sources_.at(ownSource_);
    }
    return readAll(patientRead).value_or(PasteboardContent{});
}

void DataControlPasteboard::readContent(
    std::chrono::milliseconds deadline,
    std::function<void(std::optional<PasteboardContent>)> done) const {
    if (ownsSelection()) {
        done(sources_.at(ownSource_));
        return;
    }
    auto content = readAll(deadline);
    if (!content) {
        qCWarning(lcDataControl).noquote()
            << QStringLiteral("The clipboard owner did not answer within %1 ms")
                   .arg(deadline.count());
    }
    done(std::move(content));
}

// Asks for a single type instead of the whole content. The first preferred name on offer decides:
// if its data does not arrive in time, the result is nullopt and no other name is tried.
std::optional<QString> DataControlPasteboard::text() const {
    if (ownsSelection()) {
        return sources_.at(ownSource_).text();
    }
    const auto found = offers_.find(selection_);
    if (found == offers_.end()) {
        return std::nullopt;
    }
    const auto& offered = found->second->types;
    // UTF-8 by name first; "text/plain" is UTF-8 by convention on Wayland.
    for (const char* type : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING"}) {
        if (std::find(offered.begin(), offered.end(), type) != offered.end()) {
            Read read = readOffer({type}, patientRead);
            if (read.formats.empty()) {
                return std::nullopt;
            }
            return QString::fromUtf8(read.formats.front().second);
        }
    }
    return std::nullopt;
}

} // namespace pelto
