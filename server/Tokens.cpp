/*
 * Wraps libsodium to make random tokens and hex strings, check a token's shape and hash its text.
 */
#include "server/Tokens.h"

#include <sodium.h>

#include <vector>

namespace services {

namespace {
constexpr size_t kTokenBytes = 32;
// 256 bits at 6 bits a character is 42.7, rounded up to 43.
constexpr size_t kTokenChars = 43;  // unpadded base64url of 32 bytes
}  // namespace

bool CryptoReady() {
    // The static is set on the first call, so a failure is remembered and not retried. sodium_init
    // returns 1 when already initialised, hence >= 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string NewToken() {
    unsigned char raw[kTokenBytes];
    randombytes_buf(raw, sizeof raw);
    char out[sodium_base64_ENCODED_LEN(kTokenBytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(out, sizeof out, raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // Wiped with libsodium's call because a compiler may drop a plain memset of a dying buffer.
    sodium_memzero(raw, sizeof raw);
    return out;
}

bool LooksLikeToken(std::string_view token) {
    if (token.size() != kTokenChars) return false;
    for (char c : token)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_'))
            return false;
    return true;
}

TokenHash HashToken(std::string_view token) {
    TokenHash h{};
    crypto_generichash(h.data(), h.size(), reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    return h;
}

std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // The extra byte holds the terminator sodium_bin2hex writes; pop_back then removes it.
    std::string out(bytes * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), raw.data(), raw.size());
    out.pop_back();
    return out;
}

}  // namespace services
