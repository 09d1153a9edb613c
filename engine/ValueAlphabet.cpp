/*
 * Collects the bytes a family of values can contain and start with, plus its emptiness and UTF-8
 * validity. The two list factories feed values through add, ofBytes fills the sets directly, and
 * followedBy merges two finished alphabets.
 */
#include "ValueAlphabet.h"

#include "Text.h"

namespace pelto {

ValueAlphabet ValueAlphabet::of(std::initializer_list<std::string_view> values) {
    ValueAlphabet alphabet;
    for (const auto value : values) {
        alphabet.add(value);
    }
    return alphabet;
}

ValueAlphabet ValueAlphabet::of(const std::vector<std::string>& values) {
    ValueAlphabet alphabet;
    for (const auto& value : values) {
        alphabet.add(value);
    }
    return alphabet;
}

// Bytes in firstBytes enter only that set, so each must also occur in bytes for mayHold to report
// it.
ValueAlphabet ValueAlphabet::ofBytes(std::string_view bytes, std::string_view firstBytes) {
    ValueAlphabet alphabet;
    for (const unsigned char byte : bytes) {
        alphabet.bytes_.set(byte);
        alphabet.wellFormed_ = alphabet.wellFormed_ && byte < 0x80;
    }
    for (const unsigned char byte : firstBytes) {
        alphabet.firstBytes_.set(byte);
    }
    return alphabet;
}

void ValueAlphabet::add(std::string_view value) {
    if (value.empty()) {
        mayBeEmpty_ = true;
        return;
    }
    firstBytes_.set(static_cast<unsigned char>(value.front()));
    for (const unsigned char byte : value) {
        bytes_.set(byte);
    }
    wellFormed_ = wellFormed_ && isValidUTF8(value);
}

ValueAlphabet ValueAlphabet::followedBy(const ValueAlphabet& next) const {
    ValueAlphabet joined;
    joined.bytes_ = bytes_ | next.bytes_;
    // If this part may be empty, the next can come first: {"", "a"} followed by {"b"} may start
    // with a or b.
    joined.firstBytes_ = mayBeEmpty_ ? firstBytes_ | next.firstBytes_ : firstBytes_;
    joined.mayBeEmpty_ = mayBeEmpty_ && next.mayBeEmpty_;
    // Two well-formed texts end to end are one.
    joined.wellFormed_ = wellFormed_ && next.wellFormed_;
    return joined;
}

} // namespace pelto
