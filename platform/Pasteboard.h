#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace pelto {

// MIME type that clipboard-history tools (Klipper, GPaste, CopyQ, …) read as "do not record".
inline constexpr const char* passwordManagerHintFormat = "x-kde-passwordManagerHint";
inline constexpr const char* passwordManagerHintSecret = "secret";

// A clipboard content in every format its owner offered, in the owner's order: the format
// name (a MIME type, or an X target such as COMPOUND_TEXT) and its bytes.
struct PasteboardContent {
    std::vector<std::pair<QString, QByteArray>> formats;

    static PasteboardContent fromText(const QString& text);

    bool isEmpty() const { return formats.empty(); }
    bool hasFormat(const QString& format) const;
    // The bytes of a format; empty when the content does not have it.
    QByteArray data(const QString& format) const;
    // The "text/plain" format decoded as UTF-8, or nothing when there is none.
    std::optional<QString> text() const;

    friend bool operator==(const PasteboardContent&, const PasteboardContent&) = default;
};

// The system clipboard (on X11 the CLIPBOARD selection).
//
// changeCount() changes exactly when the content is replaced: by a write through this object or
// by anybody else. Reads never change it, and neither do the late echoes of our own writes that
// some window systems deliver. Code in this process must write through this object: a write that
// bypasses it is still noticed, but only as somebody else's.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    virtual void clear() = 0;
    // Replaces the content; false when the window system did not take it (then the clipboard
    // does not hold it).
    virtual bool setContent(const PasteboardContent& content) = 0;
    // Every format of the current content. Another program's content is fetched from it, which
    // takes as long as it needs to answer (Qt gives up after a few seconds); what could not be
    // fetched is missing.
    virtual PasteboardContent content() const = 0;
    // content(), without ever holding up the main thread for longer than `deadline`: `done` runs
    // on the main thread with the content, or with nothing when the owner did not answer in time
    // (a stopped process). It may run before this returns. The base reads content() at once.
    virtual void readContent(std::chrono::milliseconds deadline,
                             std::function<void(std::optional<PasteboardContent>)> done) const;
    // Only the plain text, which is cheaper than content() when nothing else matters.
    virtual std::optional<QString> text() const = 0;
    virtual std::uint64_t changeCount() const = 0;
    // How many times other programs have fetched the text of content written through this
    // object, so a caller can tell whether a paste took the value; nothing when this backend
    // cannot tell (the base).
    virtual std::optional<std::uint64_t> fetchCount() const { return std::nullopt; }

    bool setText(const QString& text) { return setContent(PasteboardContent::fromText(text)); }
};

} // namespace pelto
