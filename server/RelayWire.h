#pragma once
// The relay's datagrams as a game builds them (their layout is in RelayModule.h).
#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace services::relay {

constexpr uint8_t kBind = 1, kBindAck = 2, kData = 3;
constexpr size_t kBindSize = 42, kAckSize = 10, kDataHeader = 2;

inline std::array<uint8_t, kBindSize> MakeBind(const uint8_t allocationId[16], uint8_t slot, uint64_t nonce,
                                               const uint8_t bindKey[32]) {
    std::array<uint8_t, kBindSize> b{};
    b[0] = kBind;
    std::memcpy(b.data() + 1, allocationId, 16);
    b[17] = slot;
    for (int i = 0; i < 8; ++i) b[18 + i] = static_cast<uint8_t>(nonce >> (8 * i));
    crypto_generichash(b.data() + 26, 16, b.data(), 26, bindKey, 32);
    return b;
}

}  // namespace services::relay
