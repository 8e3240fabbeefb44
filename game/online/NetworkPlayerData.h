#pragma once
// The replicated record of one online player. Plain value: its texts live inside it, capped at 61
// UTF-8 bytes and cut at a whole character, so the record can be copied and sent whole.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/Text.h"

namespace tallowen {

class FixedText61 {
public:
    static constexpr size_t kCapacity = 61;
    FixedText61() = default;
    FixedText61(std::string_view utf8) { Assign(utf8); }

    // Copies whole characters while they fit; a longer text is cut, never refused.
    void Assign(std::string_view utf8) {
        size_t n = 0;
        while (n < utf8.size()) {
            size_t len = CharLength(static_cast<unsigned char>(utf8[n]));
            if (n + len > utf8.size() || n + len > kCapacity) break;
            n += len;
        }
        std::memcpy(bytes_.data(), utf8.data(), n);
        length_ = static_cast<uint8_t>(n);
    }
    std::string_view view() const { return {bytes_.data(), length_}; }
    std::string str() const { return std::string(view()); }
    size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    bool operator==(const FixedText61& o) const { return view() == o.view(); }

private:
    static size_t CharLength(unsigned char lead) {
        if (lead < 0x80) return 1;
        if ((lead >> 5) == 0x6) return 2;
        if ((lead >> 4) == 0xE) return 3;
        if ((lead >> 3) == 0x1E) return 4;
        return 1;  // a stray continuation byte: keep it alone rather than swallow what follows
    }
    std::array<char, kCapacity> bytes_{};
    uint8_t length_ = 0;
};

struct NetworkPlayerData {
    uint64_t clientId = 0;
    FixedText61 colorId;
    FixedText61 playerName;
    FixedText61 playerId;

    bool Equals(const NetworkPlayerData& o) const {
        return clientId == o.clientId && colorId == o.colorId && playerName == o.playerName &&
               playerId == o.playerId;
    }
    bool operator==(const NetworkPlayerData& o) const { return Equals(o); }
    std::string ToString() const {
        return engine::Format("NetworkPlayerData: clientId {0} colorId {1} playerName {2} playerid {3}",
                              clientId, colorId.view(), playerName.view(), playerId.view());
    }
};

}  // namespace tallowen
