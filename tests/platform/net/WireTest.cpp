// The byte encodings every peer must agree on, and the frame decoder's refusals: what it cannot hold
// is refused with a reason, never read past its end.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/net/Messages.h"
#include "platform/net/Wire.h"

using namespace platform::net;

namespace {

// Pins the wire forms from both sides: values are written and compared with literal bytes, then
// read back, and malformed inputs are fed to Reader and DecodeFrame, which must fail with a
// reason. Reader keeps its failure, so ok() and error() can be asked after the read, and End()
// checks that no bytes are left. The two refusal suites share one case type.
Bytes PackedBytes(uint64_t v) {
    Writer w;
    w.Packed(v);
    return w.Take();
}

struct PackedCase {
    const char* name;
    uint64_t value;
    Bytes bytes;
};
// GoogleTest finds this by argument lookup and prints the case's name instead of its raw contents.
void PrintTo(const PackedCase& c, std::ostream* os) {
    *os << c.name;
}

class PackedForm : public ::testing::TestWithParam<PackedCase> {};

TEST_P(PackedForm, WritesTheGoldenBytesAndReadsThemBack) {
    const PackedCase& c = GetParam();
    EXPECT_EQ(PackedBytes(c.value), c.bytes);
    Reader r(c.bytes);
    uint64_t back = 0;
    ASSERT_TRUE(r.Packed(back));
    EXPECT_TRUE(r.End());
    EXPECT_EQ(back, c.value);
}

// The first byte's low four bits give the total length in bytes, itself included. Up to length 8
// its high four bits hold the value's lowest four, and the rest follows low byte first: 16 is 02
// 01, length 2, low bits 0, then 16 >> 4 = 1. Length 9 leaves the high bits at zero and carries
// the whole value in eight bytes, so 2^60 ends in 0x10, not 0x01.
INSTANTIATE_TEST_SUITE_P(
    Examples, PackedForm,
    ::testing::Values(PackedCase{"zero", 0, {0x01}}, PackedCase{"one", 1, {0x11}},
                      PackedCase{"fifteen", 15, {0xF1}}, PackedCase{"sixteen", 16, {0x02, 0x01}},
                      PackedCase{"two_to_the_60th", uint64_t{1} << 60, {0x09, 0, 0, 0, 0, 0, 0, 0, 0x10}},
                      PackedCase{
                          "largest", ~uint64_t{0}, {0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackedForm, EveryWidthRoundTrips) {
    for (int bits = 0; bits < 64; ++bits) {
        // A run of bits + 1 ones: 1, 3, 7 and so on up to all 64, reached without a shift by 64,
        // which would be undefined.
        uint64_t v = (uint64_t{1} << bits) - 1 + (uint64_t{1} << bits);
        Bytes b = PackedBytes(v);
        Reader r(b);
        uint64_t back = 0;
        ASSERT_TRUE(r.Packed(back) && r.End()) << bits;
        EXPECT_EQ(back, v) << bits;
    }
}

TEST(TextEncoding, PresentEmptyAndAbsentTexts) {
    Writer w;
    w.Text(u"01acf8");
    // A presence flag, a four-byte count of UTF-16 units (6, not 12 bytes), then two bytes a unit,
    // low byte first.
    EXPECT_EQ(w.bytes(), (Bytes{0x01, 0x06, 0, 0, 0, 0x30, 0, 0x31, 0, 0x61, 0, 0x63, 0, 0x66, 0, 0x38, 0}));
    Writer empty;
    empty.Text(u"");
    EXPECT_EQ(empty.bytes(), (Bytes{0x01, 0, 0, 0, 0}));
    Writer absent;
    absent.Text(std::nullopt);
    EXPECT_EQ(absent.bytes(), (Bytes{0x00}));

    Reader r(w.bytes());
    std::optional<std::u16string> t;
    ASSERT_TRUE(r.Text(t) && r.End());
    EXPECT_EQ(t, std::u16string(u"01acf8"));
    Reader ra(absent.bytes());
    // Filled beforehand, so the check below proves that reading an absent text clears the old
    // value.
    t.emplace(1, u'x');
    ASSERT_TRUE(ra.Text(t) && ra.End());
    EXPECT_FALSE(t.has_value());
}

TEST(TextEncoding, BoolsTakeAnyNonZeroByteAsTrue) {
    Bytes b{0x00, 0x01, 0x7F};
    Reader r(b);
    bool x = true, y = false, z = false;
    ASSERT_TRUE(r.Bool(x) && r.Bool(y) && r.Bool(z) && r.End());
    EXPECT_FALSE(x);
    EXPECT_TRUE(y);
    EXPECT_TRUE(z);
}

TEST(TextEncoding, Utf16ConversionKeepsSurrogatePairsAndReplacesLoneOnes) {
    // The expected literal is split because a hex escape would otherwise take the following "a" as
    // another digit.
    EXPECT_EQ(Utf8FromUtf16(u"\U0001F600a"),
              "\xF0\x9F\x98\x80"
              "a");
    EXPECT_EQ(Utf8FromUtf16(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16FromUtf8("\xC3\xA9\xF0\x9F\x98\x80"), u"\u00E9\U0001F600");
}

struct Refusal {
    const char* name;
    Bytes bytes;
};
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

class ReaderRefuses : public ::testing::TestWithParam<Refusal> {};

// Each case must fail at its first read that cannot be satisfied, with nothing read past the end.
TEST_P(ReaderRefuses, WhatItCannotHold) {
    Reader r(GetParam().bytes);
    std::optional<std::u16string> t;
    uint64_t v = 0;
    // The first byte picks the reader: 0 and 1 are the text flags, anything else goes to Packed,
    // as does empty input. A packed case starting with 0 or 1 would therefore be read as text.
    bool read = GetParam().bytes.empty() || GetParam().bytes[0] > 1 ? r.Packed(v) : r.Text(t);
    // In the extra-byte cases the read succeeds and End() is what fails, so it must also mark the
    // reader as failed for the next check to hold.
    EXPECT_FALSE(read && r.End());
    EXPECT_FALSE(r.ok());
    EXPECT_NE(std::string(r.error()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderRefuses,
    ::testing::Values(Refusal{"empty", {}}, Refusal{"text_flag_without_count", {0x01, 0x02}},
                      Refusal{"text_count_past_the_end", {0x01, 0x05, 0, 0, 0, 0x41, 0}},
                      Refusal{"text_count_huge", {0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
                      Refusal{"text_then_extra_byte", {0x00, 0x00}},
                      Refusal{"packed_length_past_the_end", {0x03, 0x01}},
                      Refusal{"packed_nine_short", {0x09, 1, 2, 3}}, Refusal{"packed_length_ten", {0x0A}},
                      Refusal{"packed_length_fifteen", {0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                      Refusal{"packed_then_extra_byte", {0x11, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

// Kept out of the table above, where a lone 0x00 would be read as an absent text and accepted. The
// length counts its own byte, so the smallest is 1.
TEST(ReaderRefuses, PackedLengthZero) {
    Bytes b{0x00};
    Reader r(b);
    uint64_t v = 0;
    EXPECT_FALSE(r.Packed(v));
    EXPECT_STREQ(r.error(), "malformed packed number");
}

class FrameRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(FrameRefused, WithAReason) {
    DecodeResult d = DecodeFrame(GetParam().bytes);
    EXPECT_FALSE(d.ok);
    EXPECT_FALSE(d.error.empty());
}

// Most cases break one field and leave those before it valid: in the spawn case the name claims 5
// bytes and has 2, and 0x0C as an object id claims a packed length of 12, above the limit of 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameRefused,
    ::testing::Values(
        Refusal{"empty", {}}, Refusal{"unknown_type", {0x63}}, Refusal{"type_zero", {0x00}},
        Refusal{"oversized", Bytes(kMaxFrameBytes + 1, 0x03)}, Refusal{"welcome_short", {0x01, 0x01}},
        Refusal{"welcome_long", {0x01, 0x01, 0x11, 0x00}},
        Refusal{"welcome_other_protocol", {0x01, 0x02, 0x11}},
        Refusal{"spawn_name_past_the_end", {0x02, 0x11, 1, 0, 0, 0, 0x05, 'Y', 'o'}},
        Refusal{"spawn_name_too_long",
                [] {
                    // All 200 name bytes are present, so the refusal must come from the name's
                    // length and not from running out of input.
                    Bytes b{0x02, 0x11, 1, 0, 0, 0, 200};
                    b.resize(b.size() + 200, 'x');
                    return b;
                }()},
        Refusal{"call_without_id", {0x03, 0x11, 0x00, 0x01, 0x02}},
        Refusal{"call_bad_object_id", {0x03, 0x0C}}, Refusal{"list_without_count", {0x04, 0x11, 0, 0, 1}},
        Refusal{"set_without_position", {0x06, 0x11, 0, 0}}, Refusal{"connected_long", {0x07, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Frames, EachFrameRoundTripsThroughTheDecoder) {
    DecodeResult w = DecodeFrame(EncodeWelcome({kProtocolVersion, 1}));
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(std::get<WelcomeFrame>(w.frame).clientId, 1u);

    // 2^20 is the first id that needs four packed bytes: three hold 4 + 16 = 20 bits.
    DecodeResult s = DecodeFrame(EncodeSpawn({1u << 20, 0xDEADBEEF, "Opponent_1_"}));
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(std::get<SpawnFrame>(s.frame).objectId, 1u << 20);
    EXPECT_EQ(std::get<SpawnFrame>(s.frame).templateId, 0xDEADBEEF);
    EXPECT_EQ(std::get<SpawnFrame>(s.frame).name, "Opponent_1_");

    Bytes payload{0x11};
    Bytes call = EncodeCall(1, 0, 1134595264u, payload);
    // Type, packed object id, behaviour, 4-byte call id, the payload: 8 bytes around one.
    EXPECT_EQ(call, (Bytes{0x03, 0x11, 0x00, 0xC0, 0x8C, 0xA0, 0x43, 0x11}));
    DecodeResult c = DecodeFrame(call);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(std::get<CallFrame>(c.frame).callId, 1134595264u);
    EXPECT_EQ(Bytes(std::get<CallFrame>(c.frame).payload.begin(), std::get<CallFrame>(c.frame).payload.end()),
              payload);

    Writer lw;
    // BeginList writes only the header; the caller appends the element bytes to the same writer,
    // and the decoder hands them back undecoded.
    BeginList(lw, FrameType::ListSet, 1, 0, 0, 1);
    lw.U8(0xAB);
    DecodeResult l = DecodeFrame(lw.bytes());
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(std::get<ListFrame>(l.frame).type, FrameType::ListSet);
    EXPECT_EQ(std::get<ListFrame>(l.frame).indexOrCount, 1u);
    EXPECT_EQ(std::get<ListFrame>(l.frame).elements.size(), 1u);

    EXPECT_TRUE(DecodeFrame(EncodeConnected()).ok);
}

}  // namespace
