#pragma once
// Byte-level encoding shared by every message of the networked-object layer: numbers least
// significant byte first, the packed form of 64-bit ids, bools and UTF-16 texts. Writer appends;
// Reader never reads past the end of what it was given: the first read that cannot be satisfied
// fails, records why, and every later read fails too, so a decoder checks ok() once at the end.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::net {

using Bytes = std::vector<uint8_t>;

class Writer {
public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v);
    void Bool(bool v) { U8(v ? 1 : 0); }
    // 1 to 9 bytes; the first byte's low four bits hold the byte count.
    void Packed(uint64_t v);
    // A present flag, then (when present) the count of 16-bit units and the units.
    void Text(const std::optional<std::u16string>& text);
    void Raw(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

    const Bytes& bytes() const { return bytes_; }
    Bytes Take() { return std::move(bytes_); }
    size_t size() const { return bytes_.size(); }

private:
    Bytes bytes_;
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool U8(uint8_t& v);
    bool U16(uint16_t& v);
    bool U32(uint32_t& v);
    bool I32(int32_t& v);
    bool U64(uint64_t& v);
    bool Bool(bool& v);  // any non-zero byte is true
    bool Packed(uint64_t& v);
    // Refuses a text of more than maxUnits units before copying anything.
    bool Text(std::optional<std::u16string>& text, uint32_t maxUnits = 4096);
    // The next n bytes, in place.
    bool Raw(size_t n, std::span<const uint8_t>& out);
    std::span<const uint8_t> Rest();  // everything left, consumed

    // Fails unless every byte was read: a message longer than its fields is refused too.
    bool End();
    // Marks the read as failed for a reason found by the caller (a count past a capacity, an
    // unknown id); the first reason is kept.
    bool Fail(const char* why);

    bool ok() const { return error_ == nullptr; }
    const char* error() const { return error_ ? error_ : ""; }
    size_t remaining() const { return ok() ? bytes_.size() - pos_ : 0; }
    size_t position() const { return pos_; }

private:
    bool Need(size_t n);
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    const char* error_ = nullptr;
};

// Text conversions between the calls' UTF-16 and the records' UTF-8. Unpaired surrogates become
// U+FFFD, so whatever a peer sends converts to valid UTF-8.
std::string Utf8FromUtf16(std::u16string_view text);
std::u16string Utf16FromUtf8(std::string_view text);

}  // namespace platform::net
