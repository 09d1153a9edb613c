#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pelto {

// Ed25519 (RFC 8032, pure) signature checks, by OpenSSL.
namespace Ed25519Verifier {

inline constexpr std::size_t publicKeySize = 32;
inline constexpr std::size_t signatureSize = 64;

// True only when `signature` is a valid signature of `message` by `publicKey`. A key or
// signature of the wrong size, or any failure inside OpenSSL, is false.
bool verify(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> message,
            std::span<const std::uint8_t> signature);

// True when any of `publicKeys` verifies the signature.
bool verifyWithAny(const std::vector<std::vector<std::uint8_t>>& publicKeys,
                   std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature);

} // namespace Ed25519Verifier

} // namespace pelto
