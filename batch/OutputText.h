#pragma once

// Helpers shared by the renderers (not part of the library's interface).

#include "RecordGenerator.h"
#include "SQLWriting.h"
#include "engine/Text.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto::output {

// Whether no byte of `text` is below `ControlLimit` or one of `Specials`, nor, unless
// `AnyHighByte`, from 0x80 up. Checks sixteen bytes at a time (SSE2 or NEON through the
// compiler's vector types), since this runs for every cell of every record.
template <bool AnyHighByte, unsigned char ControlLimit, unsigned char... Specials>
bool hasNoSpecial(std::string_view text) {
    static_assert(((Specials != 'a') && ...) && ControlLimit <= 'a', "'a' pads short texts");
    using Bytes = unsigned char __attribute__((vector_size(16)));
    using Words = std::uint64_t __attribute__((vector_size(16)));
    using Mask = signed char __attribute__((vector_size(16)));
    const auto found = [](Words words) {
        Bytes chunk;
        std::memcpy(&chunk, &words, sizeof(chunk));
        Mask bad = {}; // all ones in each lane that is not plain
        if constexpr (!AnyHighByte) {
            bad |= chunk >= 0x80;
        }
        if constexpr (ControlLimit > 0) {
            bad |= chunk < ControlLimit;
        }
        ((bad |= chunk == Specials), ...);
        Words lanes;
        std::memcpy(&lanes, &bad, sizeof(lanes));
        return (lanes[0] | lanes[1]) != 0;
    };
    const auto load = [](const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof(word));
        return word;
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // Short texts: fixed-size loads that may overlap (a byte seen twice changes nothing), since
    // a variable-length copy stalls the load that follows it.
    if (size < 16) {
        std::uint64_t head;
        std::uint64_t tail;
        if (size >= 8) {
            head = load(text.data());
            tail = load(text.data() + size - 8);
        } else if (size >= 4) {
            std::uint32_t first;
            std::uint32_t last;
            std::memcpy(&first, bytes, sizeof(first));
            std::memcpy(&last, bytes + size - 4, sizeof(last));
            head = tail = first | std::uint64_t{last} << 32;
        } else if (size > 0) {
            constexpr std::uint64_t padding = 0x6161616161616161ULL & ~0xFFFFFFULL; // 'a's
            head = tail = bytes[0] | std::uint64_t{bytes[size / 2]} << 8 |
                          std::uint64_t{bytes[size - 1]} << 16 | padding;
        } else {
            return true;
        }
        return !found(Words{head, tail});
    }
    for (std::size_t i = 0; i + 16 <= size; i += 16) {
        if (found(Words{load(text.data() + i), load(text.data() + i + 8)})) {
            return false;
        }
    }
    // The last sixteen bytes, overlapping what was read already.
    return !found(Words{load(text.data() + size - 16), load(text.data() + size - 8)});
}

// Whether every byte of `text` is ASCII and none is special: such text is written as it stands.
template <unsigned char ControlLimit, unsigned char... Specials>
bool isPlainASCII(std::string_view text) {
    return hasNoSpecial<false, ControlLimit, Specials...>(text);
}

// Like `isPlainASCII`, but letting well-formed UTF-8 through as well: what every format
// writes as it stands. Names and companies in most locales are not ASCII.
template <unsigned char ControlLimit, unsigned char... Specials>
bool isPlainText(std::string_view text) {
    return isPlainASCII<ControlLimit, Specials...>(text) ||
           (hasNoSpecial<true, ControlLimit, Specials...>(text) && isValidUTF8(text));
}

// A format's rule for text it writes as it stands (`isPlainText` with its specials), for one
// text or, from what the providers make, for every value a generator can give.
template <unsigned char ControlLimit, unsigned char... Specials> struct PlainText {
    static bool holds(std::string_view text) {
        return isPlainText<ControlLimit, Specials...>(text);
    }

    // Whether every value of a record passes `holds`, judged on the joined values: a
    // well-formed joined text whose values none starts with a continuation byte splits into
    // well-formed values (a value ending in a cut sequence and the next one's continuation
    // bytes join into a character, which each value alone is not).
    static bool holdsForEach(const RecordValues& values) {
        const std::string_view text = values.text();
        return isPlainASCII<ControlLimit, Specials...>(text) ||
               (hasNoSpecial<true, ControlLimit, Specials...>(text) && isValidUTF8(text) &&
                !values.anyStartsWith(
                    [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }));
    }

    // Whether every value of every column is known to pass `holds` and to start with none of
    // `firstBytes`: its records can then be written without a look at their values.
    static bool alwaysHolds(const RecordGenerator& generator, std::string_view firstBytes = {}) {
        for (std::size_t c = 0; c < generator.columnCount(); ++c) {
            const auto& alphabet = generator.columnAlphabet(c);
            if (!alphabet || !alphabet->isWellFormedUTF8() ||
                (alphabet->mayHold(Specials) || ...)) {
                return false;
            }
            for (unsigned char byte = 0; byte < ControlLimit; ++byte) {
                if (alphabet->mayHold(byte)) {
                    return false;
                }
            }
            for (const unsigned char byte : firstBytes) {
                if (alphabet->mayStartWith(byte)) {
                    return false;
                }
            }
        }
        return true;
    }
};

// Appends text, writing each ill-formed UTF-8 sequence as U+FFFD so that every
// output format stays well-formed whatever a value holds. ASCII bytes for which
// `special` holds go through `escape`; runs of other bytes are copied in bulk.
template <class Special, class Escape>
void appendUTF8(std::string& out, std::string_view text, Special special, Escape escape) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    int32_t runStart = 0;
    const auto flush = [&](int32_t end) {
        out.append(text.data() + runStart, static_cast<std::size_t>(end - runStart));
    };
    while (i < length) {
        const uint8_t byte = bytes[i];
        if (byte < 0x80) {
            if (special(static_cast<char>(byte))) {
                flush(i);
                escape(out, static_cast<char>(byte));
                runStart = i + 1;
            }
            ++i;
            continue;
        }
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            flush(start);
            out.append("\xEF\xBF\xBD");
            runStart = i;
        }
    }
    flush(length);
}

inline void appendUTF8(std::string& out, std::string_view text) {
    appendUTF8(
        out, text, [](char) { return false; }, [](std::string&, char) {});
}

// Copies `size` bytes (to and from apart) with fixed-size moves that may overlap: most pieces
// and values are short, and a call to memcpy for each costs more than the copy.
// The first and the last `Chunk` bytes, which meet or overlap; a constant size, so that the
// compiler makes each a single move.
template <std::size_t Chunk> void copyEnds(char* to, const char* from, std::size_t size) {
    std::memcpy(to, from, Chunk);
    std::memcpy(to + size - Chunk, from + size - Chunk, Chunk);
}

inline void copyBytes(char* to, const char* from, std::size_t size) {
    if (size > 48) {
        std::memcpy(to, from, size);
    } else if (size > 16) {
        copyEnds<16>(to, from, size);
        if (size > 32) {
            std::memcpy(to + 16, from + 16, 16);
        }
    } else if (size >= 8) {
        copyEnds<8>(to, from, size);
    } else if (size >= 4) {
        copyEnds<4>(to, from, size);
    } else if (size > 0) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

// A record's text as fixed pieces around its values: `lead`, piece 0, value 0, piece 1, ...,
// value n - 1, piece n. For records whose values need no escaping: one resize, then a copy per
// piece and per value.
class RecordTemplate {
public:
    explicit RecordTemplate(std::vector<std::string> pieces) {
        // Each piece in a slot of its own, padded, so that short ones go out as one move of a
        // whole slot, whatever their length; the bytes past a piece are overwritten next.
        padded_.resize(pieces.size() * slot + slot);
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            piecesSize_ += pieces[p].size();
            if (pieces[p].size() <= slot) {
                pieces[p].copy(padded_.data() + p * slot, pieces[p].size());
            }
        }
        pieces_ = std::move(pieces);
    }

    // `values`: one per gap between the pieces.
    void append(std::string& out, std::string_view lead, const RecordValues& values) const {
        const std::size_t start = out.size();
        const std::size_t size = lead.size() + piecesSize_ + values.text().size();
        // Room for the last piece's whole slot.
        out.resize(start + size + slot);
        char* at = out.data() + start;
        const auto copyPiece = [&at, this](std::size_t p) {
            const std::string& piece = pieces_[p];
            if (piece.size() <= slot) {
                std::memcpy(at, padded_.data() + p * slot, slot);
            } else {
                std::memcpy(at, piece.data(), piece.size());
            }
            at += piece.size();
        };
        copyBytes(at, lead.data(), lead.size());
        at += lead.size();
        copyPiece(0);
        for (std::size_t c = 0; c < values.size(); ++c) {
            const std::string_view value = values[c];
            copyBytes(at, value.data(), value.size());
            at += value.size();
            copyPiece(c + 1);
        }
        out.resize(start + size);
    }

private:
    static constexpr std::size_t slot = 32;
    std::vector<std::string> pieces_;
    std::string padded_;
    std::size_t piecesSize_ = 0;
};

// One output format cut into the parts a writer puts together: the text before the
// records, each record with the separator in front of it, and the text after them.
// `appendRecord` may be called from several threads at once.
struct RecordLayout {
    std::string head;
    std::function<void(std::string& out, std::int64_t index, const RecordValues& values)>
        appendRecord;
    std::string tail;
};

RecordLayout jsonLayout(const RecordGenerator& generator, std::int64_t count);
RecordLayout jsonLinesLayout(const RecordGenerator& generator);
// `formulaGuard`: an apostrophe in front of text cells that start a formula (= + - @).
RecordLayout csvLayout(const RecordGenerator& generator, bool header, bool formulaGuard,
                       std::int64_t count);
RecordLayout sqlLayout(const std::optional<std::string>& tableName,
                       const RecordGenerator& generator, std::int64_t count,
                       const SQLWriteOptions& options);
// `typeName` names the record type (and with it the factories and the collection); the
// factory's values are those of the record `firstRecord`.
RecordLayout typeScriptLayout(const std::string& typeName, const RecordGenerator& generator,
                              std::int64_t count, std::int64_t firstRecord);

void appendJSONString(std::string& out, std::string_view text);
void appendCSVCell(std::string& out, std::string_view text, bool guard = true);
void appendQuoted(std::string& out, std::string_view text, char quote);

} // namespace pelto::output
