/*
 * Makes and converts identifiers, with FromBytes and ToByteArray as exact inverses. Both use
 * shifts, so the byte order does not depend on the machine.
 */
#include "game/framework/Guid.h"

#include <fmt/format.h>
#include <sodium.h>

namespace tallowen {

Guid Guid::NewGuid() {
    std::array<uint8_t, 16> bytes;
    // A repeated call is harmless: libsodium returns 1 when it is already initialised, and a
    // negative value means failure.
    if (sodium_init() < 0) throw std::runtime_error("no random source");
    randombytes_buf(bytes.data(), bytes.size());
    Guid g = FromBytes(bytes);
    // Replaces the top four bits, so 0xABCD becomes 0x4BCD.
    g.c = static_cast<uint16_t>((g.c & 0x0FFF) | 0x4000);   // version 4
    // Replaces the top two bits, so 0xFF becomes 0xBF.
    g.d[0] = static_cast<uint8_t>((g.d[0] & 0x3F) | 0x80);  // RFC 4122 variant
    return g;
}

Guid Guid::FromBytes(const std::array<uint8_t, 16>& x) {
    Guid g;
    // Bytes 01 02 03 04 give 0x04030201, which ToString prints as "04030201".
    g.a = static_cast<uint32_t>(x[0]) | static_cast<uint32_t>(x[1]) << 8 | static_cast<uint32_t>(x[2]) << 16 |
          static_cast<uint32_t>(x[3]) << 24;
    g.b = static_cast<uint16_t>(x[4] | x[5] << 8);
    g.c = static_cast<uint16_t>(x[6] | x[7] << 8);
    for (int i = 0; i < 8; ++i) g.d[static_cast<size_t>(i)] = x[static_cast<size_t>(8 + i)];
    return g;
}

std::array<uint8_t, 16> Guid::ToByteArray() const {
    std::array<uint8_t, 16> x{};
    for (int i = 0; i < 4; ++i) x[static_cast<size_t>(i)] = static_cast<uint8_t>(a >> (8 * i));
    x[4] = static_cast<uint8_t>(b);
    x[5] = static_cast<uint8_t>(b >> 8);
    x[6] = static_cast<uint8_t>(c);
    x[7] = static_cast<uint8_t>(c >> 8);
    for (int i = 0; i < 8; ++i) x[static_cast<size_t>(8 + i)] = d[static_cast<size_t>(i)];
    return x;
}

std::string Guid::ToString() const {
    return fmt::format("{:08x}-{:04x}-{:04x}-{:02x}{:02x}-{:02x}{:02x}{:02x}{:02x}{:02x}{:02x}", a, b, c,
                       d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
}

}  // namespace tallowen
