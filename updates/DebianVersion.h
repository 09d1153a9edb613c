#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelto {

// A Debian package version, [epoch:]upstream[-revision], ordered as `dpkg --compare-versions`
// orders them ("~" before anything, even the end; letters before other characters; digit runs
// as numbers). The update client compares releases by this version alone.
class DebianVersion {
public:
    // The version, or nothing when the text is not one: empty, whitespace, a non-numeric epoch,
    // an upstream part that does not start with a digit, or a character Debian does not allow.
    static std::optional<DebianVersion> parse(std::string_view text);

    unsigned epoch() const { return epoch_; }
    const std::string& upstream() const { return upstream_; }
    const std::string& revision() const { return revision_; }
    // The text it was read from.
    const std::string& text() const { return text_; }

    // Negative, zero or positive as this version is older than, equal to or newer than `other`.
    int compare(const DebianVersion& other) const;
    bool operator<(const DebianVersion& other) const { return compare(other) < 0; }
    bool operator==(const DebianVersion& other) const { return compare(other) == 0; }

private:
    unsigned epoch_ = 0;
    std::string upstream_;
    std::string revision_;
    std::string text_;
};

} // namespace pelto
