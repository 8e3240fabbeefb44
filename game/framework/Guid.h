#pragma once
// A 128-bit identifier with the usual field layout (4, 2 and 2 bytes, then 8). Its 16-byte form keeps
// the three first fields little-endian and the last 8 bytes as they stand, so short ids made here
// match those made by any other program that uses that form.
#include <array>
#include <cstdint>
#include <string>

namespace tallowen {

struct Guid {
    uint32_t a = 0;
    uint16_t b = 0, c = 0;
    std::array<uint8_t, 8> d{};

    static Guid NewGuid();  // random, version 4
    static Guid FromBytes(const std::array<uint8_t, 16>& bytes);
    std::array<uint8_t, 16> ToByteArray() const;
    std::string ToString() const;  // "00000000-0000-0000-0000-000000000000"
    bool operator==(const Guid&) const = default;
};

}  // namespace tallowen
