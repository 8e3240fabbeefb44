#pragma once
// The frames of the networked-object layer (Wire.md beside this file is their description for a
// second implementation). One frame is one ENet packet on channel 0, reliable and ordered. Decoding
// checks the frame's own fields only; the elements of a list frame and the payload of a call are
// handed on as bytes for the receiving variable or call to read with its own checks.
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "platform/net/Wire.h"

namespace platform::net {

constexpr uint8_t kProtocolVersion = 1;
// Nothing the game sends comes near this; ENet refuses bigger packets before they reach a decoder.
constexpr size_t kMaxFrameBytes = 2048;
constexpr size_t kMaxObjectNameBytes = 96;

enum class FrameType : uint8_t {
    Welcome = 1,    // host -> joining peer: the peer's client id
    Spawn = 2,      // host -> peers: make an object from a registered template
    Call = 3,       // peer -> host: a server call; host -> peers: a client call
    ListFull = 4,   // host -> joining peer: the whole of one replicated list
    ListAdd = 5,    // host -> peers: one element appended
    ListSet = 6,    // host -> peers: one element replaced
    Connected = 7,  // host -> joining peer: everything that was live has been sent
};

struct WelcomeFrame {
    uint8_t version = kProtocolVersion;
    uint64_t clientId = 0;
};
struct SpawnFrame {
    uint64_t objectId = 0;
    uint32_t templateId = 0;
    std::string name;
};
struct CallFrame {
    uint64_t objectId = 0;
    uint8_t behaviour = 0;
    uint32_t callId = 0;
    std::span<const uint8_t> payload;
};
struct ListFrame {
    FrameType type = FrameType::ListFull;
    uint64_t objectId = 0;
    uint8_t behaviour = 0;
    uint8_t variable = 0;
    uint32_t indexOrCount = 0;  // ListFull: element count; ListSet: position; ListAdd: unused
    std::span<const uint8_t> elements;
};
struct ConnectedFrame {};

using Frame = std::variant<WelcomeFrame, SpawnFrame, CallFrame, ListFrame, ConnectedFrame>;

struct DecodeResult {
    bool ok = false;
    Frame frame;
    std::string error;  // why the frame was refused
};

// Refuses empty, oversized, unknown, short and over-long frames; spans point into `bytes`.
DecodeResult DecodeFrame(std::span<const uint8_t> bytes);

Bytes EncodeWelcome(const WelcomeFrame& f);
Bytes EncodeSpawn(const SpawnFrame& f);
Bytes EncodeCall(uint64_t objectId, uint8_t behaviour, uint32_t callId, std::span<const uint8_t> payload);
// The list frames' headers; the caller appends the elements.
void BeginList(Writer& w, FrameType type, uint64_t objectId, uint8_t behaviour, uint8_t variable,
               uint32_t indexOrCount);
Bytes EncodeConnected();

}  // namespace platform::net
