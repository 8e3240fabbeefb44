/*
 * Turns the networked-object layer's frames into bytes and back. Each frame opens with one type
 * byte; DecodeFrame switches on it, reads the fields in the order the matching encoder wrote them,
 * and returns either a filled variant or the reason for refusing. Encoders and decoder must
 * therefore change together, field by field. Nothing is kept between calls; BeginList alone writes
 * into a Writer that the caller owns and goes on filling.
 */
#include "platform/net/Messages.h"

#include <fmt/format.h>

namespace platform::net {

// A refused result still holds a default WelcomeFrame, the variant's first alternative, so check
// ok before reading frame.
DecodeResult DecodeFrame(std::span<const uint8_t> bytes) {
    DecodeResult result;
    auto refuse = [&](std::string why) {
        result.ok = false;
        result.error = std::move(why);
        return result;
    };
    if (bytes.empty()) return refuse("empty frame");
    if (bytes.size() > kMaxFrameBytes)
        return refuse(fmt::format("frame of {} bytes is oversized", bytes.size()));
    Reader r(bytes);
    uint8_t type = 0;
    r.U8(type);
    switch (static_cast<FrameType>(type)) {
        case FrameType::Welcome: {
            WelcomeFrame f;
            r.U8(f.version);
            r.Packed(f.clientId);
            if (!r.End()) return refuse(std::string("welcome: ") + r.error());
            if (f.version != kProtocolVersion)
                return refuse(fmt::format("welcome: protocol {} is not ours", f.version));
            result.frame = f;
            break;
        }
        case FrameType::Spawn: {
            SpawnFrame f;
            uint8_t nameLength = 0;
            std::span<const uint8_t> name;
            r.Packed(f.objectId);
            r.U32(f.templateId);
            r.U8(nameLength);
            // There is no return here: a length of 97 marks the reader as failed, and the End
            // check below turns that into the refusal.
            if (nameLength > kMaxObjectNameBytes) r.Fail("name longer than allowed");
            r.Raw(nameLength, name);
            if (!r.End()) return refuse(std::string("spawn: ") + r.error());
            // The name is copied, so unlike a call's payload or a list's elements it outlives the
            // received buffer.
            f.name.assign(name.begin(), name.end());
            result.frame = std::move(f);
            break;
        }
        case FrameType::Call: {
            CallFrame f;
            r.Packed(f.objectId);
            r.U8(f.behaviour);
            r.U32(f.callId);
            // Rest takes whatever is left, so no byte can be surplus and ok() is enough where
            // other frames need End().
            f.payload = r.Rest();
            if (!r.ok()) return refuse(std::string("call: ") + r.error());
            result.frame = f;
            break;
        }
        case FrameType::ListFull:
        case FrameType::ListAdd:
        case FrameType::ListSet: {
            ListFrame f;
            f.type = static_cast<FrameType>(type);
            r.Packed(f.objectId);
            r.U8(f.behaviour);
            r.U8(f.variable);
            // An appended element goes at the end and needs no position; indexOrCount stays 0.
            // BeginList makes the same exception.
            if (f.type != FrameType::ListAdd) r.U32(f.indexOrCount);
            f.elements = r.Rest();
            if (!r.ok()) return refuse(std::string("list: ") + r.error());
            result.frame = f;
            break;
        }
        case FrameType::Connected:
            if (!r.End()) return refuse(std::string("connected: ") + r.error());
            result.frame = ConnectedFrame{};
            break;
        default:
            return refuse(fmt::format("unknown frame type {}", type));
    }
    result.ok = true;
    return result;
}

Bytes EncodeWelcome(const WelcomeFrame& f) {
    Writer w;
    w.U8(static_cast<uint8_t>(FrameType::Welcome));
    w.U8(f.version);
    w.Packed(f.clientId);
    return w.Take();
}

Bytes EncodeSpawn(const SpawnFrame& f) {
    Writer w;
    w.U8(static_cast<uint8_t>(FrameType::Spawn));
    w.Packed(f.objectId);
    w.U32(f.templateId);
    // Keeps the name within what DecodeFrame accepts: of a 100-byte name the first 96 bytes are
    // sent.
    size_t n = std::min(f.name.size(), kMaxObjectNameBytes);
    w.U8(static_cast<uint8_t>(n));
    w.Raw({reinterpret_cast<const uint8_t*>(f.name.data()), n});
    return w.Take();
}

Bytes EncodeCall(uint64_t objectId, uint8_t behaviour, uint32_t callId, std::span<const uint8_t> payload) {
    Writer w;
    w.U8(static_cast<uint8_t>(FrameType::Call));
    w.Packed(objectId);
    w.U8(behaviour);
    w.U32(callId);
    w.Raw(payload);
    return w.Take();
}

void BeginList(Writer& w, FrameType type, uint64_t objectId, uint8_t behaviour, uint8_t variable,
               uint32_t indexOrCount) {
    w.U8(static_cast<uint8_t>(type));
    w.Packed(objectId);
    w.U8(behaviour);
    w.U8(variable);
    if (type != FrameType::ListAdd) w.U32(indexOrCount);
}

Bytes EncodeConnected() {
    return {static_cast<uint8_t>(FrameType::Connected)};
}

}  // namespace platform::net
