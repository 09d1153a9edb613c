/*
 * Turns the bytes of an update feed into release records and picks the one to offer. parseAppcast
 * walks the XML once, handing each item element to readItem, which either returns a complete
 * record or drops it. Errors in the document or its expiry date instead reject the whole feed.
 * newestAppcastItem then works on the resulting list alone, filtering it by kind, architecture and
 * channel before comparing Debian versions. Signatures and hashes are checked here for form only,
 * not against a downloaded file.
 */
#include "AppcastFeed.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace pelto {

namespace {

bool isLowerHex(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Expects the reader on an item's start tag and leaves it on the matching end tag, so the caller's
// loop can go on with the next sibling. That holds for rejected items too, since validity is
// judged only after all children are consumed.
std::optional<AppcastItem> readItem(QXmlStreamReader& xml) {
    AppcastItem item;
    bool hasEnclosure = false;
    bool valid = true;
    while (xml.readNextStartElement()) {
        const bool ours = xml.namespaceUri() == QLatin1String(appcastNamespace);
        const auto name = xml.name();
        if (!ours && xml.namespaceUri().isEmpty() && name == QLatin1String("enclosure")) {
            const auto attributes = xml.attributes();
            hasEnclosure = true;
            item.url = attributes.value("url").toString();
            bool numeric = false;
            item.length = attributes.value("length").toLongLong(&numeric);
            // A missing or non-numeric length fails the conversion, and zero or a negative number
            // is refused as well. The flag is only ever lowered, so a later good enclosure cannot
            // rescue the item.
            valid = valid && numeric && item.length > 0;
            item.sha256 = attributes.value(appcastNamespace, "sha256").toString().toStdString();
            item.signature = QByteArray::fromBase64Encoding(
                                 attributes.value(appcastNamespace, "signature").toLatin1(),
                                 QByteArray::AbortOnBase64DecodingErrors)
                                 .decoded;
            xml.skipCurrentElement();
        } else if (!ours && xml.namespaceUri().isEmpty() && name == QLatin1String("title")) {
            // readElementText raises a reader error if it meets a child element, so markup inside
            // a text field fails the entire feed, not just this item.
            item.title = xml.readElementText().trimmed().toStdString();
        } else if (ours && name == QLatin1String("version")) {
            item.version = xml.readElementText().trimmed().toStdString();
        } else if (ours && name == QLatin1String("shortVersion")) {
            item.shortVersion = xml.readElementText().trimmed().toStdString();
        } else if (ours && name == QLatin1String("channel")) {
            item.channel = xml.readElementText().trimmed().toStdString();
        } else if (ours && name == QLatin1String("kind")) {
            item.kind = xml.readElementText().trimmed().toStdString();
        } else if (ours && name == QLatin1String("architecture")) {
            item.architecture = xml.readElementText().trimmed().toStdString();
        } else {
            // Moves past the unknown element with everything in it; otherwise its children would
            // be read as fields of the item.
            xml.skipCurrentElement();
        }
    }
    // Title, shortVersion and channel may be absent. The sizes are those of a SHA-256 in hex (64
    // digits) and a decoded Ed25519 signature (64 bytes), so missing attributes fail here as empty
    // values.
    valid = valid && hasEnclosure && !item.version.empty() && !item.kind.empty() &&
            !item.architecture.empty() && !item.url.isEmpty() && item.sha256.size() == 64 &&
            isLowerHex(item.sha256) && item.signature.size() == 64;
    if (!valid) {
        return std::nullopt;
    }
    if (item.shortVersion.empty()) {
        item.shortVersion = item.version;
    }
    return item;
}

} // namespace

Expected<std::vector<AppcastItem>, std::string> parseAppcast(const QByteArray& bytes,
                                                             const QDateTime& now) {
    const std::string invalid = "the update feed is not a valid RSS feed";
    QXmlStreamReader xml(bytes);
    // A feed never needs a document type; refusing it keeps entity tricks out.
    if (bytes.contains("<!DOCTYPE") || bytes.contains("<!ENTITY")) {
        return unexpected(invalid);
    }
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("rss") ||
        xml.attributes().value("version") != QLatin1String("2.0")) {
        return unexpected(invalid);
    }
    std::vector<AppcastItem> items;
    bool hasChannel = false;
    QDateTime expires;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("channel")) {
            xml.skipCurrentElement();
            continue;
        }
        hasChannel = true;
        // Items and expiry accumulate across channel elements, and a later expiry replaces an
        // earlier one.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("item") && xml.namespaceUri().isEmpty()) {
                if (auto item = readItem(xml)) {
                    items.push_back(std::move(*item));
                }
            } else if (xml.name() == QLatin1String("expires") &&
                       xml.namespaceUri() == QLatin1String(appcastNamespace)) {
                expires = QDateTime::fromString(xml.readElementText().trimmed(), Qt::ISODate);
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    // The loops end the same way on malformed XML as on a normal end tag, so the error must be
    // tested before the collected items are used.
    if (xml.hasError() || !hasChannel) {
        return unexpected(invalid);
    }
    // Covers both an absent date and one that does not parse.
    if (!expires.isValid()) {
        return unexpected(std::string("the update feed carries no expiry date"));
    }
    // The moment of expiry itself already counts as expired.
    if (expires <= now) {
        return unexpected("the update feed expired on " +
                          expires.toUTC().toString(Qt::ISODate).toStdString() +
                          ": the server may be sending an old copy");
    }
    return items;
}

std::optional<AppcastItem> newestAppcastItem(const std::vector<AppcastItem>& items,
                                             const AppcastQuery& query) {
    std::optional<AppcastItem> newest;
    std::optional<DebianVersion> newestVersion;
    for (const auto& item : items) {
        if (item.kind != query.kind ||
            (item.architecture != query.architecture && item.architecture != "all")) {
            continue;
        }
        // An item without a channel passes for every query; a named channel must be listed in
        // allowedChannels.
        if (!item.channel.empty() && !query.allowedChannels.contains(item.channel)) {
            continue;
        }
        const auto version = DebianVersion::parse(item.version);
        if (!version) {
            continue;
        }
        // The strict comparison keeps the earlier item when versions are equal. With 0.9 followed
        // by 0.10, the second wins because digit runs compare as numbers.
        if (!newestVersion || *newestVersion < *version) {
            newest = item;
            newestVersion = version;
        }
    }
    return newest;
}

} // namespace pelto
