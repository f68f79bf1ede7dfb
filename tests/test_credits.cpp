// The credits roll: where each line starts, where the device rises, how
// far a second of scrolling takes them and when the roll comes to rest.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "screens/credits.h"

namespace {

const char CREDITS[] =
    "9\n"
    "0 4 Quarrow : Ironmire\n"
    "40 2 Episode I\n"
    "0 3 Same place\n"
    "100 4 Programming\r\n"
    "40 3 The Quarrow : Ironmire developers\n"
    "200 3\n"
    "60 3 a\n"
    "60 3 b\n"
    "60 3 The End\n";

TEST(CreditsParse, LinesStackBelowTheScreenByTheirGaps)
{
    CreditsRoll roll;
    ASSERT_TRUE(parseCredits(CREDITS, roll));
    ASSERT_EQ(roll.count, 9);
    struct Expected {
        double y;
        int font;
        const char* text;
    };
    const Expected expected[] = {
        {520, 4, "Quarrow : Ironmire"}, {560, 2, "Episode I"}, {560, 3, "Same place"},
        {660, 4, "Programming"},        {700, 3, "The Quarrow : Ironmire developers"},
        {900, 3, ""},                   {960, 3, "a"},         {1020, 3, "b"},
        {1080, 3, "The End"},
    };
    for (int i = 0; i < 9; i++) {
        EXPECT_DOUBLE_EQ(roll.lines[i].y, expected[i].y) << i;
        EXPECT_EQ(roll.lines[i].font, expected[i].font) << i;
        EXPECT_STREQ(roll.lines[i].text, expected[i].text) << i;
    }
    // the device rises 50 pixels above the line seven from the end
    EXPECT_DOUBLE_EQ(roll.deviceY, 560 - 50);
}

TEST(CreditsParse, ShortOrBrokenFiles)
{
    CreditsRoll shortRoll;
    ASSERT_TRUE(parseCredits("2\n10 1 One\n20 1 Two\n", shortRoll));
    // with fewer than seven lines the device leads the roll
    EXPECT_DOUBLE_EQ(shortRoll.deviceY, 530 - 50);

    const char* broken[] = {"", "many\n", "3\n0 1 One\n0 1 Two\n", "2\n0 1 One\nnot a line\n"};
    for (const char* text : broken) {
        CreditsRoll roll;
        EXPECT_FALSE(parseCredits(text, roll)) << text;
        EXPECT_FALSE(creditsRolling(roll)) << text;
    }
}

TEST(CreditsRoll, ScrollsAQuarterPixelAHundredthAndRestsAt350)
{
    CreditsRoll roll;
    ASSERT_TRUE(parseCredits(CREDITS, roll));
    // one second of frames, whatever their length
    scrollCredits(roll, 60.0f);
    scrollCredits(roll, 40.0f);
    EXPECT_DOUBLE_EQ(roll.lines[0].y, 520 - 25);
    EXPECT_DOUBLE_EQ(roll.deviceY, 510 - 25);
    EXPECT_DOUBLE_EQ(roll.lines[8].y, 1080 - 25);

    // the last line rests at 350, long before it leaves the screen
    int seconds = 0;
    while (creditsRolling(roll)) {
        scrollCredits(roll, 100.0f);
        seconds++;
    }
    EXPECT_EQ(seconds, (1055 - 350) / 25 + 1);
    EXPECT_LE(roll.lines[8].y, 350);
    EXPECT_GT(roll.lines[8].y, 350 - 25);
}

// Our credits file: the count matches, every line is in a real font and
// fits, and the device rises through a blank line clear of the text.
TEST(CreditsContent, OurCreditsRollWithRoomForTheDevice)
{
    std::ifstream in(std::string(QUARROW_SOURCE_DIR) + "/content/data/credits", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    CreditsRoll roll;
    ASSERT_TRUE(parseCredits(text.str().c_str(), roll));
    ASSERT_GE(roll.count, 8);
    int blank = roll.count - 7;
    EXPECT_STREQ(roll.lines[blank].text, "");
    const double deviceHalfPx = 56;
    const double rowPx = 12;
    EXPECT_LT(roll.lines[blank - 1].y + rowPx, roll.deviceY - deviceHalfPx);
    EXPECT_GT(roll.lines[blank + 1].y - rowPx, roll.deviceY + deviceHalfPx);
    for (int i = 0; i < roll.count; i++) {
        EXPECT_GE(roll.lines[i].font, 1) << i;
        EXPECT_LE(roll.lines[i].font, 4) << i;
    }
}

}
