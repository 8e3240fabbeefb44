// The replicated player record: its fixed texts, equality, text form and wire form. The 26-byte
// record is the golden example both phones must produce.
#include <gtest/gtest.h>

#include <ostream>

#include "game/online/NetworkPlayerData.h"

namespace tallowen {
namespace {

using platform::net::BufferSerializer;
using platform::net::Bytes;
using platform::net::Reader;
using platform::net::Writer;

// Turns records into bytes and back, and checks the layout, the refusal of malformed bytes and the
// cutting of long texts. One NetworkSerialize serves both directions: it writes when the
// serializer wraps a Writer and reads when it wraps a Reader. A record is an 8-byte id followed by
// three texts, each a 4-byte count and that many bytes. Whether a read worked is told by the
// reader's End() afterwards.
Bytes WireOf(NetworkPlayerData d) {
    Writer w;
    BufferSerializer s(w);
    d.NetworkSerialize(s);
    return w.Take();
}

bool ReadBack(const Bytes& b, NetworkPlayerData& out) {
    Reader r(b);
    BufferSerializer s(r);
    out.NetworkSerialize(s);
    return r.End();
}

TEST(NetworkPlayerDataWire, TheTwentySixByteExample) {
    NetworkPlayerData d;
    d.clientId = 1;
    d.colorId.Assign("01acf8");
    // Numbers go low byte first. The sizes add up as 8 for the id, 4 + 6 for the colour and 4 for
    // each of the two empty texts: 26.
    Bytes expected{0x01, 0,    0,    0,    0,    0, 0, 0, 0x06, 0, 0, 0, 0x30,
                   0x31, 0x61, 0x63, 0x66, 0x38, 0, 0, 0, 0,    0, 0, 0, 0};
    EXPECT_EQ(WireOf(d), expected);
    NetworkPlayerData back;
    // Old text in the target must be replaced by the empty name that arrives.
    back.playerName.Assign("stale");
    ASSERT_TRUE(ReadBack(expected, back));
    EXPECT_EQ(back, d);
}

TEST(NetworkPlayerDataWire, FullRecordRoundTripsAndTheEmptyRecordEqualsAFreshOne) {
    NetworkPlayerData d;
    d.clientId = 0xFEDCBA9876543210ull;
    d.colorId.Assign("f8331f");
    d.playerName.Assign(std::string(61, 'n'));
    // Three characters but five bytes in UTF-8; the count on the wire is in bytes.
    d.playerId.Assign("\xC3\xA9t\xC3\xA9");
    Bytes b = WireOf(d);
    EXPECT_EQ(b.size(), 8u + 4 + 6 + 4 + 61 + 4 + 5);
    NetworkPlayerData back;
    ASSERT_TRUE(ReadBack(b, back));
    EXPECT_TRUE(back.Equals(d));

    NetworkPlayerData empty, fresh;
    fresh.clientId = 0;
    ASSERT_TRUE(ReadBack(WireOf(NetworkPlayerData{}), empty));
    EXPECT_EQ(empty, fresh);
    // The id and three zero counts: 8 + 3 * 4.
    EXPECT_EQ(WireOf(NetworkPlayerData{}).size(), 20u);
}

struct BadRecord {
    const char* name;
    Bytes bytes;
};
void PrintTo(const BadRecord& c, std::ostream* os) {
    *os << c.name;
}

class NetworkPlayerDataRefuses : public ::testing::TestWithParam<BadRecord> {};

TEST_P(NetworkPlayerDataRefuses, WithoutWritingPastTheText) {
    NetworkPlayerData d;
    d.colorId.Assign("keep");
    Reader r(GetParam().bytes);
    BufferSerializer s(r);
    d.NetworkSerialize(s);
    EXPECT_FALSE(r.End());
    // The text may have changed, but its size must stay within the capacity whatever count was
    // claimed.
    EXPECT_LE(d.colorId.size(), FixedText61::kCapacity);
}

// Builds an id, a claimed colour count and bytesAfter letters, so that the claim and the bytes
// present can disagree.
Bytes WithColorCount(int32_t count, size_t bytesAfter) {
    Writer w;
    w.U64(1);
    w.I32(count);
    for (size_t i = 0; i < bytesAfter; ++i) w.U8('a');
    return w.Take();
}

// The 80 and 200 bytes make sure that the negative count and the count of 62 are refused for their
// value, not for lack of data. In the last case the empty colour is valid, but the two texts after
// it are absent.
INSTANTIATE_TEST_SUITE_P(Cases, NetworkPlayerDataRefuses,
                         ::testing::Values(BadRecord{"short_id", {1, 0, 0}},
                                           BadRecord{"count_past_the_end", WithColorCount(6, 3)},
                                           BadRecord{"negative_count", WithColorCount(-1, 80)},
                                           BadRecord{"count_above_61", WithColorCount(62, 200)},
                                           BadRecord{"missing_later_texts", WithColorCount(0, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FixedText, CutsAtTheLastWholeCharacterThatFits) {
    std::string twoByte;
    for (int i = 0; i < 31; ++i) twoByte += "\xC3\xA9";  // 62 bytes
    FixedText61 cut(twoByte);
    // Byte 61 would be the first half of a two-byte character, so the cut falls at 60.
    EXPECT_EQ(cut.size(), 60u);
    EXPECT_EQ(cut.str(), twoByte.substr(0, 60));
    EXPECT_EQ(FixedText61(std::string(62, 'a')).str(), std::string(61, 'a'));
    EXPECT_EQ(FixedText61(std::string(61, 'a')).size(), 61u);

    FixedText61 fromUnits;
    // The last character is a surrogate pair that needs four bytes; 64 is over 61, so it is
    // dropped whole.
    fromUnits.AssignUtf16(std::u16string(30, u'\u00E9') + u"\U0001F600");  // 60 bytes, then 4 more
    EXPECT_EQ(fromUnits.size(), 60u);
}

TEST(NetworkPlayerDataText, EqualityAndTextForm) {
    NetworkPlayerData a, b;
    a.clientId = b.clientId = 1;
    a.colorId.Assign("01acf8");
    b.colorId.Assign("01acf8");
    a.playerId.Assign("x");
    EXPECT_FALSE(a.Equals(b));
    b.playerId.Assign("y");
    // The second Assign must leave nothing of the first behind that would make equal texts compare
    // unequal.
    b.playerId.Assign("x");
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.ToString(), "NetworkPlayerData: clientId 1 colorId 01acf8 playerName  playerid x");
}

}  // namespace
}  // namespace tallowen
