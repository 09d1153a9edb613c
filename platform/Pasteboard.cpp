/*
 * Searches clipboard content linearly by exact format name, and converts plain text to and from
 * UTF-8 bytes stored under "text/plain". It also supplies the immediate form of the deadline-bound
 * read.
 */
#include "Pasteboard.h"

#include <algorithm>

namespace pelto {

namespace {

const QString plainText = QStringLiteral("text/plain");

} // namespace

PasteboardContent PasteboardContent::fromText(const QString& text) {
    PasteboardContent content;
    content.formats.emplace_back(plainText, text.toUtf8());
    return content;
}

bool PasteboardContent::hasFormat(const QString& format) const {
    return std::any_of(formats.begin(), formats.end(),
                       [&](const auto& entry) { return entry.first == format; });
}

QByteArray PasteboardContent::data(const QString& format) const {
    const auto found = std::find_if(formats.begin(), formats.end(),
                                    [&](const auto& entry) { return entry.first == format; });
    // A missing format and one with zero bytes look alike here, which is why text() asks
    // hasFormat() first and can return an empty string for empty text.
    return found == formats.end() ? QByteArray() : found->second;
}

void Pasteboard::readContent(std::chrono::milliseconds,
                             std::function<void(std::optional<PasteboardContent>)> done) const {
    // The deadline is ignored and `done` runs before this returns, always with a content, even an
    // empty one.
    done(content());
}

std::optional<QString> PasteboardContent::text() const {
    if (!hasFormat(plainText)) {
        return std::nullopt;
    }
    return QString::fromUtf8(data(plainText));
}

} // namespace pelto
