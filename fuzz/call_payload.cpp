// The readers of the calls' payloads: the first byte picks a payload shape (none, a text, a packed
// client id, a bool, a side as a 32-bit number), the rest is the payload, read to its end or refused.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "game/online/NetworkPlayerData.h"
#include "platform/net/Wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    platform::net::Reader r({data + 1, size - 1});
    switch (data[0] % 5) {
        case 0:
            r.End();
            break;
        case 1: {
            std::optional<std::u16string> text;
            if (r.Text(text) && r.End() && text) {
                // What a record does with a received text: cut to whole characters in 61 bytes.
                tallowen::FixedText61 fixed;
                fixed.AssignUtf16(*text);
                if (fixed.size() > 61) __builtin_trap();
            }
            break;
        }
        case 2: {
            uint64_t id = 0;
            r.Packed(id) && r.End();
            break;
        }
        case 3: {
            bool b = false;
            r.Bool(b) && r.End();
            break;
        }
        default: {
            int32_t side = 0;
            r.I32(side) && r.End();
            break;
        }
    }
    return 0;
}
