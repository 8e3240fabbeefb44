#pragma once
// Random secrets and their stored form. A token is 256 random bits from libsodium, sent as 43
// characters of unpadded base64url; only its BLAKE2b-256 hash is ever stored, so a copy of the
// database signs nobody in.
#include <array>
#include <string>
#include <string_view>

namespace services {

using TokenHash = std::array<unsigned char, 32>;

// Initialises libsodium once; false when the system has no usable randomness.
bool CryptoReady();
std::string NewToken();
// True when the text has the shape of a token (length and alphabet): anything else is refused
// before it reaches the store.
bool LooksLikeToken(std::string_view token);
TokenHash HashToken(std::string_view token);
// `bytes` random bytes as lower-case hex.
std::string RandomHex(size_t bytes);

}  // namespace services
