/*
 * Checks Ed25519 signatures through OpenSSL's one-shot EVP interface and answers every failure
 * with plain false. verify does the work for one key, and verifyWithAny tries a list of keys
 * through it.
 */
#include "Ed25519Verifier.h"

#include <memory>
#include <openssl/evp.h>

namespace pelto::Ed25519Verifier {

bool verify(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> message,
            std::span<const std::uint8_t> signature) {
    // Sizes are checked first, so OpenSSL is only handed buffers of the length it expects.
    if (publicKey.size() != publicKeySize || signature.size() != signatureSize) {
        return false;
    }
    // The smart pointers free the key and the context on each return path.
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()),
        EVP_PKEY_free);
    if (!key) {
        return false;
    }
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          EVP_MD_CTX_free);
    // Ed25519 hashes internally: no digest is named, and the message goes in whole.
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // OpenSSL wants a non-null pointer even for the empty message.
    static const std::uint8_t empty = 0;
    const std::uint8_t* data = message.empty() ? &empty : message.data();
    // Only 1 means a valid signature; OpenSSL also reports errors with other values, so the result
    // must not be used as a truth value.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), data,
                            message.size()) == 1;
}

bool verifyWithAny(const std::vector<std::vector<std::uint8_t>>& publicKeys,
                   std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature) {
    // One matching key is enough, and an empty list verifies nothing.
    for (const auto& key : publicKeys) {
        if (verify(key, message, signature)) {
            return true;
        }
    }
    return false;
}

} // namespace pelto::Ed25519Verifier
