/*
 * Orders names with an ICU collator chosen by locale name and shared across the process. forLocale
 * builds the collator on the first request for a name and returns the same object from then on.
 * Callers either compare two names with less or build sort keys that compare as plain bytes. If
 * ICU supplies no collator, both routes fall back to lowercased text, so they still agree.
 */
#include "NameCollation.h"

#include "Text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace pelto {

namespace {

// "de_DE.UTF-8" is cut to "de_DE" and "C.UTF-8" to "C", which takes the root order; a name without
// either mark is kept whole.
icu::Locale collationLocale(std::string_view name) {
    // POSIX names carry a charset and a modifier ("de_DE.UTF-8@euro") that ICU does not need.
    std::string id(name.substr(0, name.find_first_of(".@")));
    if (id.empty() || id == "C" || id == "POSIX" || id == "en_US_POSIX") {
        return icu::Locale::getRoot();
    }
    if (id.find('-') != std::string::npos) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale locale = icu::Locale::forLanguageTag(id, status);
        return U_SUCCESS(status) ? locale : icu::Locale::getRoot();
    }
    return icu::Locale(id.c_str());
}

} // namespace

struct NameCollation::Collator {
    std::unique_ptr<icu::Collator> icu;
};

NameCollation::NameCollation(std::string_view localeName)
    : collator_(std::make_unique<Collator>()) {
    UErrorCode status = U_ZERO_ERROR;
    collator_->icu.reset(icu::Collator::createInstance(collationLocale(localeName), status));
    if (U_FAILURE(status) || !collator_->icu) {
        // The status must be reset before the retry, because ICU functions do nothing when handed
        // a failed code.
        status = U_ZERO_ERROR;
        collator_->icu.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            collator_->icu.reset();
            return;
        }
    }
    // Secondary strength: letter case is ignored, accents still count.
    collator_->icu->setStrength(icu::Collator::SECONDARY);
}

NameCollation::~NameCollation() = default;

const NameCollation& NameCollation::forLocale(std::string_view localeName) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<NameCollation>, std::less<>> collations;
    const std::string name =
        localeName.empty() ? collationLocaleFromEnvironment() : std::string(localeName);
    // The lock covers the build too, so two threads asking for one new name cannot build it twice.
    // Entries are not erased, so returned references stay valid.
    std::lock_guard lock(mutex);
    auto found = collations.find(name);
    if (found == collations.end()) {
        found =
            collations.emplace(name, std::unique_ptr<NameCollation>(new NameCollation(name))).first;
    }
    return *found->second;
}

void NameCollation::appendSortKey(std::string_view text, std::string& keys) const {
    if (!collator_->icu) {
        keys += lowercased(text);
        return;
    }
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    const std::size_t start = keys.size();
    // Tries 64 bytes first. getSortKey returns the full length even when the buffer is too small:
    // a key of 90 bytes grows the buffer to start + 90 and is written again, while one of 20 is
    // trimmed to start + 20 at the end.
    keys.resize(start + 64);
    int32_t length =
        collator_->icu->getSortKey(unicode, reinterpret_cast<uint8_t*>(keys.data() + start), 64);
    if (length > 64) {
        keys.resize(start + static_cast<std::size_t>(length));
        length = collator_->icu->getSortKey(
            unicode, reinterpret_cast<uint8_t*>(keys.data() + start), length);
    }
    keys.resize(start + static_cast<std::size_t>(std::max(length, 0)));
}

std::string NameCollation::sortKey(std::string_view text) const {
    std::string key;
    appendSortKey(text, key);
    return key;
}

bool NameCollation::less(std::string_view a, std::string_view b) const {
    if (!collator_->icu) {
        return lowercased(a) < lowercased(b);
    }
    UErrorCode status = U_ZERO_ERROR;
    return collator_->icu->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                       icu::StringPiece(b.data(), static_cast<int32_t>(b.size())),
                                       status) == UCOL_LESS;
}

std::string collationLocaleFromEnvironment() {
    // A variable set to empty text counts as unset, and the next one is tried.
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        if (const char* value = std::getenv(name); value && *value) {
            return value;
        }
    }
    return {};
}

} // namespace pelto
