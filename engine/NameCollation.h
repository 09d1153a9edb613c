#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pelto {

// Orders names the way people expect in their locale, ignoring letter case (accents
// still count). The C and POSIX locales sort by the root order: their own collation
// puts every capital before every small letter.
class NameCollation {
public:
    // The collation of `localeName` (an ICU or POSIX locale name such as "de_DE.UTF-8";
    // empty: the user's locale from LC_ALL, LC_COLLATE or LANG). Built once per name
    // and shared; safe to use from any thread.
    static const NameCollation& forLocale(std::string_view localeName = {});

    // Bytes that compare (as plain strings) in collation order.
    std::string sortKey(std::string_view text) const;
    // Appends the sort key of `text` to `keys`, so that many keys can share one buffer.
    void appendSortKey(std::string_view text, std::string& keys) const;
    bool less(std::string_view a, std::string_view b) const;

    ~NameCollation();
    NameCollation(const NameCollation&) = delete;
    NameCollation& operator=(const NameCollation&) = delete;

private:
    explicit NameCollation(std::string_view localeName);
    struct Collator;
    std::unique_ptr<Collator> collator_;
};

// The user's collation locale name: LC_ALL, else LC_COLLATE, else LANG.
std::string collationLocaleFromEnvironment();

} // namespace pelto
