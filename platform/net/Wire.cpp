/*
 * Turns numbers, ids and texts into bytes and back, and converts between UTF-16 and UTF-8. The
 * wider numbers are built from U8 by shifting, so the byte order does not depend on the machine.
 * When reading, indexed access to bytes_ comes after a successful Need, and pos_ never passes the
 * end of the input. Fields carry no tags or names, so a decoder must read them in the order they
 * were written.
 */
#include "platform/net/Wire.h"

namespace platform::net {

void Writer::U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}

void Writer::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

void Writer::U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

void Writer::Packed(uint64_t v) {
    // The byte count shares the first byte with the value, which leaves room for 60 bits. A larger
    // value goes out as the marker 9 and eight full bytes.
    if ((v >> 60) != 0) {
        U8(9);
        U64(v);
        return;
    }
    uint64_t w = v << 4;
    // Zero still takes one byte, 0x01. The loop stops at 8 because a shift by 64 would be
    // undefined. For 300, w is 0x12C0, n becomes 2 and the bytes are C2 12.
    int n = 1;
    while (n < 8 && (w >> (8 * n)) != 0) ++n;
    w |= static_cast<uint64_t>(n);
    for (int i = 0; i < n; ++i) U8(static_cast<uint8_t>(w >> (8 * i)));
}

void Writer::Text(const std::optional<std::u16string>& text) {
    Bool(text.has_value());
    if (!text) return;
    U32(static_cast<uint32_t>(text->size()));
    for (char16_t c : *text) U16(static_cast<uint16_t>(c));
}

bool Reader::Fail(const char* why) {
    if (!error_) error_ = why;
    return false;
}

bool Reader::Need(size_t n) {
    if (!ok()) return false;
    // Subtracting cannot wrap, since pos_ is at most the size; pos_ + n could wrap for a huge n.
    if (bytes_.size() - pos_ < n) return Fail("message ends early");
    return true;
}

bool Reader::U8(uint8_t& v) {
    if (!Need(1)) return false;
    v = bytes_[pos_++];
    return true;
}

bool Reader::U16(uint16_t& v) {
    if (!Need(2)) return false;
    v = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
}

bool Reader::U32(uint32_t& v) {
    if (!Need(4)) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return true;
}

bool Reader::I32(int32_t& v) {
    uint32_t u = 0;
    if (!U32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
}

bool Reader::U64(uint64_t& v) {
    if (!Need(8)) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 8;
    return true;
}

bool Reader::Bool(bool& v) {
    uint8_t b = 0;
    if (!U8(b)) return false;
    v = b != 0;
    return true;
}

bool Reader::Packed(uint64_t& v) {
    if (!Need(1)) return false;
    unsigned n = bytes_[pos_] & 0x0F;
    if (n == 9) {
        // Asks for the marker and its eight bytes together, so a short message fails with pos_
        // still on the marker.
        if (!Need(9)) return false;
        ++pos_;
        return U64(v);
    }
    // 0 and 10 to 15 name no length: such a value is refused rather than guessed at.
    if (n == 0 || n > 9) return Fail("malformed packed number");
    if (!Need(n)) return false;
    uint64_t w = 0;
    for (unsigned i = 0; i < n; ++i) w |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += n;
    // Drops the count: C2 12 gives w = 0x12C2, and the shift leaves 0x12C, which is 300.
    v = w >> 4;
    return true;
}

bool Reader::Text(std::optional<std::u16string>& text, uint32_t maxUnits) {
    bool present = false;
    if (!Bool(present)) return false;
    if (!present) {
        text.reset();
        return true;
    }
    uint32_t n = 0;
    if (!U32(n)) return false;
    if (n > maxUnits) return Fail("text longer than allowed");
    // The count is widened before doubling, and the bytes are known to be there before a string of
    // that size is allocated.
    if (!Need(size_t{n} * 2)) return false;
    std::u16string out(n, u'\0');
    for (uint32_t i = 0; i < n; ++i) {
        out[i] = static_cast<char16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
    }
    // Assigned only after the whole text was read, so a failed read leaves the caller's value as
    // it was.
    text = std::move(out);
    return true;
}

bool Reader::Raw(size_t n, std::span<const uint8_t>& out) {
    if (!Need(n)) return false;
    // A view into the reader's input, not a copy: it is valid only while those bytes live.
    out = bytes_.subspan(pos_, n);
    pos_ += n;
    return true;
}

std::span<const uint8_t> Reader::Rest() {
    // Empty after a failure as well as at the end of the input; ok() tells the two apart.
    if (!ok()) return {};
    auto out = bytes_.subspan(pos_);
    pos_ = bytes_.size();
    return out;
}

bool Reader::End() {
    if (!ok()) return false;
    if (pos_ != bytes_.size()) return Fail("message longer than its fields");
    return true;
}

namespace {
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
}  // namespace

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        char32_t c = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b >> 5) == 0x6) {
            len = 2;
        } else if ((b >> 4) == 0xE) {
            len = 3;
        } else if ((b >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            if (i + len > text.size()) {
                // The sequence is cut off by the end of the text: c stays U+FFFD and only the lead
                // byte is consumed.
                len = 1;
            } else {
                // Keeps the lead byte's payload bits: the mask is 0x1F for two bytes, 0x0F for
                // three and 0x07 for four.
                c = b & (0xFF >> (len + 1));
                for (size_t k = 1; k < len; ++k) {
                    unsigned char cont = static_cast<unsigned char>(text[i + k]);
                    if ((cont >> 6) != 0x2) {
                        c = 0xFFFD;
                        // Resumes at the byte that broke the sequence, so E2 41 42 becomes U+FFFD,
                        // 'A', 'B'.
                        len = k;
                        break;
                    }
                    c = (c << 6) | (cont & 0x3F);
                }
            }
        }
        i += len;
        // Beyond 16 bits a surrogate pair is needed. Four bytes can also spell values above
        // 0x10FFFF, which no pair can hold; those become U+FFFD below.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c);
        }
    }
    return out;
}

}  // namespace platform::net
