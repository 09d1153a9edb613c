/*
 * Parses Debian version texts and orders them by dpkg's algorithm. parse splits the text at the
 * first colon and the last hyphen and checks the characters of each piece, so compare only ever
 * sees pieces that passed. compare goes from epoch to upstream to revision, and the first
 * difference decides. Both text pieces go through compareParts, which gets its character ranking
 * from order.
 */
#include "DebianVersion.h"

#include <algorithm>

namespace pelto {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// dpkg's weight of one character outside a digit run; the end of the text weighs 0.
int order(char c) {
    // A digit weighs the same as the end, so a text that has reached its number ranks like one
    // that has run out.
    if (isDigit(c) || c == '\0') {
        return 0;
    }
    if (isAlpha(c)) {
        return c;
    }
    if (c == '~') {
        return -1;
    }
    // The offset puts the other characters behind the letters: "+" weighs 43 + 256 = 299, while
    // "z" weighs 122.
    return static_cast<unsigned char>(c) + 256;
}

// dpkg's verrevcmp: alternating non-digit and digit runs.
int compareParts(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    const auto at = [](std::string_view text, std::size_t index) {
        return index < text.size() ? text[index] : '\0';
    };
    while (i < a.size() || j < b.size()) {
        // Runs while either side still has a non-digit, so a shorter run is weighed against 0.
        // "1.0~rc1" against "1.0" compares -1 with 0 and comes out older.
        while ((i < a.size() && !isDigit(a[i])) || (j < b.size() && !isDigit(b[j]))) {
            const int ac = order(at(a, i));
            const int bc = order(at(b, j));
            if (ac != bc) {
                return ac - bc;
            }
            ++i;
            ++j;
        }
        // Leading zeros carry no value, so "1.01" equals "1.1" and a missing revision equals "0".
        while (at(a, i) == '0') {
            ++i;
        }
        while (at(b, j) == '0') {
            ++j;
        }
        // The first differing digit decides only when both runs have the same length. For "10"
        // against "9" it is -8, but the left run still has a digit left, so the left side is
        // newer.
        int firstDifference = 0;
        while (isDigit(at(a, i)) && isDigit(at(b, j))) {
            if (firstDifference == 0) {
                firstDifference = at(a, i) - at(b, j);
            }
            ++i;
            ++j;
        }
        if (isDigit(at(a, i))) {
            return 1;
        }
        if (isDigit(at(b, j))) {
            return -1;
        }
        if (firstDifference != 0) {
            return firstDifference;
        }
    }
    return 0;
}

bool allowed(std::string_view text, std::string_view extra) {
    return std::all_of(text.begin(), text.end(), [extra](char c) {
        return isDigit(c) || isAlpha(c) || extra.find(c) != std::string_view::npos;
    });
}

} // namespace

std::optional<DebianVersion> DebianVersion::parse(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    DebianVersion version;
    version.text_ = std::string(text);
    std::string_view rest = text;
    if (const auto colon = rest.find(':'); colon != std::string_view::npos) {
        const auto epoch = rest.substr(0, colon);
        // At most nine digits keep the epoch within a 32-bit unsigned and std::stoul from
        // throwing.
        if (epoch.empty() || epoch.size() > 9 ||
            !std::all_of(epoch.begin(), epoch.end(), isDigit)) {
            return std::nullopt;
        }
        version.epoch_ = static_cast<unsigned>(std::stoul(std::string(epoch)));
        rest = rest.substr(colon + 1);
    }
    // The last hyphen splits, so "1:2.0-3-1" has epoch 1, upstream "2.0-3" and revision "1".
    if (const auto hyphen = rest.rfind('-'); hyphen != std::string_view::npos) {
        version.revision_ = std::string(rest.substr(hyphen + 1));
        rest = rest.substr(0, hyphen);
        if (version.revision_.empty() || !allowed(version.revision_, ".+~")) {
            return std::nullopt;
        }
    }
    if (rest.empty() || !isDigit(rest.front()) || !allowed(rest, ".+~-:")) {
        return std::nullopt;
    }
    version.upstream_ = std::string(rest);
    return version;
}

int DebianVersion::compare(const DebianVersion& other) const {
    if (epoch_ != other.epoch_) {
        return epoch_ < other.epoch_ ? -1 : 1;
    }
    if (const int upstream = compareParts(upstream_, other.upstream_); upstream != 0) {
        return upstream;
    }
    return compareParts(revision_, other.revision_);
}

} // namespace pelto
