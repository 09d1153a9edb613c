#pragma once

#include "SupportedLocale.h"

#include <bitset>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// What every value of a provider is made of, known before any is made: the bytes that can
// occur, the bytes a value can start with, and whether every value is well-formed UTF-8. A
// writer that has to escape none of them can write the values without looking at them.
class ValueAlphabet {
public:
    // Of these values and no others.
    static ValueAlphabet of(std::initializer_list<std::string_view> values);
    static ValueAlphabet of(const std::vector<std::string>& values);
    // Of values (not empty, ASCII) made of `bytes` only, starting with one of `firstBytes`.
    static ValueAlphabet ofBytes(std::string_view bytes, std::string_view firstBytes);

    // Of a value of this one followed by a value of `next`.
    ValueAlphabet followedBy(const ValueAlphabet& next) const;

    bool mayHold(unsigned char byte) const { return bytes_[byte]; }
    bool mayStartWith(unsigned char byte) const { return firstBytes_[byte]; }
    bool isWellFormedUTF8() const { return wellFormed_; }
    bool mayBeEmpty() const { return mayBeEmpty_; }

private:
    void add(std::string_view value);

    std::bitset<256> bytes_;
    std::bitset<256> firstBytes_;
    bool mayBeEmpty_ = false;
    bool wellFormed_ = true;
};

// A provider's alphabet in the given locale, worked out when a batch asks (some need data
// that only a batch reads); an empty function: unknown.
using AlphabetOf = std::function<ValueAlphabet(SupportedLocale)>;

inline AlphabetOf inEveryLocale(ValueAlphabet alphabet) {
    return [alphabet](SupportedLocale) { return alphabet; };
}

} // namespace pelto
