#pragma once
// The replicated record of one online player. Plain value: its texts live inside it, capped at 61
// UTF-8 bytes and cut at a whole character, so the record can be copied and sent whole.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/Text.h"
#include "platform/net/NetworkList.h"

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
    // A text of 16-bit units (as the remote calls carry it), cut like Assign.
    void AssignUtf16(std::u16string_view units) { Assign(platform::net::Utf8FromUtf16(units)); }
    // Exactly these bytes, as a received record holds them; false (nothing changed) past the capacity.
    bool AssignBytes(const uint8_t* data, size_t n) {
        if (n > kCapacity) return false;
        std::memcpy(bytes_.data(), data, n);
        length_ = static_cast<uint8_t>(n);
        return true;
    }

    // The wire form: the byte count as a 32-bit signed number, then the bytes. A received count
    // below 0 or above the capacity cannot be held: the read fails and the whole frame is refused.
    void NetworkSerialize(platform::net::BufferSerializer& s) {
        if (s.IsWriter()) {
            s.writer().I32(static_cast<int32_t>(length_));
            s.writer().Raw({reinterpret_cast<const uint8_t*>(bytes_.data()), length_});
            return;
        }
        auto& r = s.reader();
        int32_t n = 0;
        if (!r.I32(n)) return;
        if (n < 0 || n > static_cast<int32_t>(kCapacity)) {
            r.Fail("text count outside 0 to 61");
            return;
        }
        std::span<const uint8_t> bytes;
        if (!r.Raw(static_cast<size_t>(n), bytes)) return;
        AssignBytes(bytes.data(), bytes.size());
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
    // The wire form, field by field: clientId as 8 bytes least significant first, then the texts.
    void NetworkSerialize(platform::net::BufferSerializer& s) {
        if (s.IsWriter())
            s.writer().U64(clientId);
        else if (!s.reader().U64(clientId))
            return;
        colorId.NetworkSerialize(s);
        playerName.NetworkSerialize(s);
        playerId.NetworkSerialize(s);
    }
    std::string ToString() const {
        return engine::Format("NetworkPlayerData: clientId {0} colorId {1} playerName {2} playerid {3}",
                              clientId, colorId.view(), playerName.view(), playerId.view());
    }
};

}  // namespace tallowen
