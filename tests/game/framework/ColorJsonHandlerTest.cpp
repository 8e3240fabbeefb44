// Colours as "RRGGBB" JSON texts, through the handler and through a JSON type that uses it.
#include <gtest/gtest.h>

#include "game/framework/ColorJsonHandler.h"

namespace tallowen {
namespace {

TEST(ColorJsonHandler, WritesRoundedUppercaseRgbAndDropsAlpha) {
    struct Case {
        Color color;
        const char* text;
    };
    // Channels are clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 80, 0.0019
    // gives 0.48 and so 00, while 2 and -1 end at FF and 00.
    for (const Case& c :
         {Case{{1, 0, 0, 1}, "FF0000"}, Case{{1, 0.5f, 0, 0.2f}, "FF8000"},
          Case{{2, -1, 0.0019f, 1}, "FF0000"}, Case{{1 / 255.f, 172 / 255.f, 248 / 255.f}, "01ACF8"}}) {
        nlohmann::json j;
        ColorJsonHandler::WriteJson(j, c.color);
        EXPECT_EQ(j, c.text);
    }
}

TEST(ColorJsonHandler, ReadsHexTextsAsOpaqueColours) {
    auto c = ColorJsonHandler::ReadJson("01acf8");
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, Color(1 / 255.f, 172 / 255.f, 248 / 255.f, 1));
    // Three digits are doubled, so "f00" reads as FF0000. Eight digits carry alpha last: 80 is 128
    // of 255.
    EXPECT_EQ(*ColorJsonHandler::ReadJson("f00"), Color(1, 0, 0, 1));
    EXPECT_EQ(*ColorJsonHandler::ReadJson("FF000080"), Color(1, 0, 0, 128 / 255.f));
}

TEST(ColorJsonHandler, UnreadableValuesAreLoggedOrCleared) {
    LogCapture log;
    // A value that is not a text yields no colour and a log line. A malformed text still yields a
    // colour, the clear one, and a leading # counts as malformed.
    EXPECT_FALSE(ColorJsonHandler::ReadJson(12));
    EXPECT_TRUE(log.Contains("Failed to parse color Color : "));
    for (const char* text : {"", "12345", "zzzzzz", "#ff0000"})
        EXPECT_EQ(*ColorJsonHandler::ReadJson(text), Color::Clear()) << text;
    EXPECT_TRUE(ColorJsonHandler::CanConvert("anything"));
}

TEST(ColorJsonHandler, PlugsIntoAJsonTypeAsItsSerializer) {
    // Blue 0.15686275 times 255 is 40, written as 28.
    ColorJson j = {{"bg", Color(0.5f, 0.8f, 0.15686275f, 1)}, {"n", 3}};
    EXPECT_EQ(j.dump(), R"({"bg":"80CC28","n":3})");
    Color back = ColorJson::parse(R"({"bg":"83cc28"})")["bg"].get<Color>();
    EXPECT_EQ(back, Color(0x83 / 255.f, 0xcc / 255.f, 0x28 / 255.f, 1));
}

}  // namespace
}  // namespace tallowen
