// The player records' list decoder as a list frame feeds it: the first byte picks the whole-list,
// append or replace form, the next four the count or position, the rest the elements.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/online/NetworkPlayerData.h"
#include "platform/net/NetworkList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    platform::net::NetworkList<tallowen::NetworkPlayerData> list(8);
    uint32_t n = data[1] | (data[2] << 8) | (data[3] << 16) | (uint32_t(data[4]) << 24);
    std::span<const uint8_t> rest(data + 5, size - 5);
    std::string why;
    switch (data[0] % 3) {
        case 0:
            list.ApplyFull(n, rest, why);
            break;
        case 1:
            list.ApplyAdd(rest, why);
            break;
        default:
            list.ApplyFull(2, rest.subspan(0, rest.size() / 2), why);
            list.ApplySet(n, rest.subspan(rest.size() / 2), why);
            break;
    }
    for (const auto& r : list.Items())
        if (r.colorId.size() > 61 || r.playerName.size() > 61 || r.playerId.size() > 61) __builtin_trap();
    return 0;
}
