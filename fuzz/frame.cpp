// The frame decoder: any bytes, refused or decoded, never read past their end.
#include <cstddef>
#include <cstdint>

#include "platform/net/Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto result = platform::net::DecodeFrame({data, size});
    if (result.ok) {
        // Whatever a decoded frame points at lies inside the input.
        if (auto* call = std::get_if<platform::net::CallFrame>(&result.frame)) {
            if (!call->payload.empty() &&
                (call->payload.data() < data || call->payload.data() + call->payload.size() > data + size))
                __builtin_trap();
        }
        if (auto* list = std::get_if<platform::net::ListFrame>(&result.frame)) {
            if (!list->elements.empty() &&
                (list->elements.data() < data || list->elements.data() + list->elements.size() > data + size))
                __builtin_trap();
        }
    }
    return 0;
}
