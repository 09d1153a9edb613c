/*
 * Checks Ed25519 signature verification against published vectors, and strict base64 decoding
 * against a table. Keys, messages and signatures are kept as hex text and turned into bytes by
 * hex(). One test confirms that the vectors verify; the next starts from one of them and alters
 * one thing at a time, so each refusal can be traced to that change.
 */
#include "updates/Ed25519Verifier.h"

#include "updates/Base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pelto {
namespace {

// Reads two digits per byte, so "af82" gives 0xaf and 0x82. An odd last digit is dropped, and
// std::stoi throws where it finds no hex digit.
std::vector<std::uint8_t> hex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// The last three fields are hex text. The long signatures are split into adjacent literals, which
// the language joins into one.
struct Vector {
    const char* name;
    const char* publicKey;
    const char* message;
    const char* signature;
};

// RFC 8032, section 7.1, tests 1 to 3.
const std::vector<Vector> rfc8032 = {
    {"TEST 1", "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b"
     "46bd25bf5f0595bbe24655141438e7a100b"},
    {"TEST 2", "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11"
     "d8c387b2eaeb4302aeeb00d291612bb0c00"},
    {"TEST 3", "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc"
     "6594a7c15e9716ed28dc027beceea1ec40a"},
};

TEST(Ed25519Verifier, Rfc8032VectorsVerify) {
    for (const auto& vector : rfc8032) {
        SCOPED_TRACE(vector.name);
        EXPECT_TRUE(Ed25519Verifier::verify(hex(vector.publicKey), hex(vector.message),
                                            hex(vector.signature)));
    }
}

TEST(Ed25519Verifier, AnyChangeFails) {
    // This vector has a two-byte message, so there is a message byte to flip below.
    const auto& vector = rfc8032[2];
    const auto key = hex(vector.publicKey);
    const auto message = hex(vector.message);
    const auto signature = hex(vector.signature);
    const auto otherKey = hex(rfc8032[1].publicKey);

    // An Ed25519 signature is two 32-byte halves; these are the first and last byte of each, so a
    // change in either half must be noticed.
    for (std::size_t index : {std::size_t(0), std::size_t(31), std::size_t(32), std::size_t(63)}) {
        auto flipped = signature;
        // XOR with a single set bit changes the byte whatever its value was.
        flipped[index] ^= 0x01;
        EXPECT_FALSE(Ed25519Verifier::verify(key, message, flipped)) << "signature byte " << index;
    }
    auto flippedMessage = message;
    flippedMessage[0] ^= 0x80;
    EXPECT_FALSE(Ed25519Verifier::verify(key, flippedMessage, signature)) << "message byte";
    auto flippedKey = key;
    flippedKey[5] ^= 0x10;
    EXPECT_FALSE(Ed25519Verifier::verify(flippedKey, message, signature)) << "key byte";
    // This key is well formed and belongs to another vector, so the refusal comes from the
    // signature equation and not from the key's shape.
    EXPECT_FALSE(Ed25519Verifier::verify(otherKey, message, signature)) << "wrong key";
    // From here on the lengths are wrong: a signature must be exactly 64 bytes and a key exactly
    // 32, and anything else must give false.
    EXPECT_FALSE(Ed25519Verifier::verify(key, message, std::span(signature).first(63)))
        << "truncated signature";
    EXPECT_FALSE(Ed25519Verifier::verify(key, message, {})) << "empty signature";
    EXPECT_FALSE(Ed25519Verifier::verify({}, message, signature)) << "empty key";
    EXPECT_FALSE(Ed25519Verifier::verify(std::span(key).first(31), message, signature))
        << "short key";
    // The first 64 bytes are still the valid signature, so a verifier that ignored the extra byte
    // would accept this.
    auto longSignature = signature;
    longSignature.push_back(0);
    EXPECT_FALSE(Ed25519Verifier::verify(key, message, longSignature)) << "long signature";
}

TEST(Ed25519Verifier, AnyOfSeveralKeys) {
    const auto& vector = rfc8032[1];
    // The matching key comes second, so verifyWithAny() must go on after the first key fails.
    const std::vector<std::vector<std::uint8_t>> keys = {hex(rfc8032[0].publicKey),
                                                         hex(vector.publicKey)};
    EXPECT_TRUE(Ed25519Verifier::verifyWithAny(keys, hex(vector.message), hex(vector.signature)));
    EXPECT_FALSE(Ed25519Verifier::verifyWithAny({hex(rfc8032[0].publicKey)}, hex(vector.message),
                                                hex(vector.signature)));
    // With no keys there is nothing that could match, so the answer is false and not true by
    // default.
    EXPECT_FALSE(Ed25519Verifier::verifyWithAny({}, hex(vector.message), hex(vector.signature)));
}

TEST(Base64, DecodesOnlyStrictBase64) {
    // std::nullopt marks text that must be refused. In "TQ==", T is 19 and Q is 16, so the bits
    // 010011 010000 give 01001101, the letter M, with four zero bits left over. Missing or
    // misplaced padding, whitespace and the URL alphabet's "-" and "_" are refused.
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"", ""},
        {"TQ==", "M"},
        {"TWE=", "Ma"},
        {"TWFu", "Man"},
        {"+/+/", "\xfb\xff\xbf"},
        {"TWF", std::nullopt},
        {"TQ=a", std::nullopt},
        {"T===", std::nullopt},
        {"TQ==TWFu", std::nullopt},
        {"TW u", std::nullopt},
        {"TWFu\n", std::nullopt},
        {"TW-_", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const auto decoded = decodeBase64(text);
        // Stops the test when the two disagree, so the dereferences below have a value to read.
        ASSERT_EQ(decoded.has_value(), expected.has_value());
        if (expected) {
            EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *expected);
        }
    }
}

} // namespace
} // namespace pelto
