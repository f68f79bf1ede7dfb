// Fonts chosen by the width of the digit 8, text alignment, the medal
// banner and word-wrapped chat text.
#include <gtest/gtest.h>

#include "test_graphics_fixture.h"

using namespace gfxtest;

namespace {
// Fixture opening video and fonts, setting white on black at size slot 0 and clearing the screen
// before each test.
class TextTest : public testing::Test {
protected:
    void SetUp() override
    {
        startVideo();
        loadFonts();
        graphics.setFontColour(255, 255, 255, 0, 0, 0);
        graphics.setFontSize(0);
        SDL_FillRect(graphics.screen, nullptr, graphics.black);
    }
};
}

TEST_F(TextTest, FontsMatchTheirDigitWidth)
{
    // Digit widths per font slot; slot 5 is the smallest at 6 px.
    const int sizes[MAX_FONTS] = {10, 12, 14, 16, 18, 6};
    for (int slot = 0; slot < MAX_FONTS; slot++) {
        ASSERT_NE(graphics.fonts[slot], nullptr);
        int minx, maxx, miny, maxy, advance;
        // maxx is the right edge of the digit 8's ink in pixels, compared against the slot's
        // width.
        TTF_GlyphMetrics(graphics.fonts[slot], '8', &minx, &maxx, &miny, &maxy, &advance);
        // the largest point size that does not pass the width
        EXPECT_LE(maxx, sizes[slot]) << slot;
        EXPECT_GE(maxx, sizes[slot] - 1) << slot;
    }
}

TEST_F(TextTest, FontSizeIsClamped)
{
    // Pairs of requested and resulting slot: above 5 gives 5, below 0 gives 0, anything in range
    // is kept.
    const int cases[][2] = {{7, 5}, {-1, 0}, {3, 3}, {5, 5}, {0, 0}, {100, 5}};
    for (const auto& c : cases) {
        graphics.setFontSize(c[0]);
        EXPECT_EQ(graphics.fontSize, c[1]) << c[0];
    }
}

TEST_F(TextTest, Alignment)
{
    // The rendered size is measured first so the position drawString leaves in graphics.rect can
    // be checked.
    SDL_Surface* text = graphics.getString("Press Escape", true);
    int w = text->w;
    int h = text->h;
    SDL_FreeSurface(text);

    graphics.drawString("Press Escape", 320, 450, ALIGN_CENTRE, graphics.screen);
    // Centred text puts its top left at half the size back: a width of 100 would give x = 270.
    EXPECT_EQ(graphics.rect.x, 320 - w / 2);
    EXPECT_EQ(graphics.rect.y, 450 - h / 2);
    graphics.drawString("Press Escape", 600, 20, ALIGN_RIGHT, graphics.screen);
    // Right alignment puts the right edge at 600 and keeps y at 20 as given.
    EXPECT_EQ(graphics.rect.x + w, 600);
    EXPECT_EQ(graphics.rect.y, 20);
    graphics.drawString("Press Escape", 30, 40, ALIGN_LEFT, graphics.screen);
    EXPECT_EQ(graphics.rect.x, 30);
    // black is see-through: text drawn over white leaves white around it
    graphics.drawRect(0, 100, 640, 50, graphics.white, graphics.screen);
    graphics.drawString("Press Escape", 30, 110, ALIGN_LEFT, graphics.screen);
    // Some non-white ink must appear in the band, while the pixel at the text's top left corner
    // stays white.
    EXPECT_TRUE(inkBox(graphics.screen, graphics.white, 0, 100, 640, 150).empty() == false);
    EXPECT_EQ(pixelAt(graphics.screen, 30, 110), graphics.white);
}

TEST_F(TextTest, EmptyAndBadTextStillRender)
{
    // An empty string still yields a surface with a positive height.
    SDL_Surface* empty = graphics.getString("", false);
    ASSERT_NE(empty, nullptr);
    EXPECT_GT(empty->h, 0);
    SDL_FreeSurface(empty);
}

// The over-long word gets a line of its own and runs off the right edge;
// the next word starts a new line at the margin.
TEST_F(TextTest, ChatWrapsAndKeepsOverLongWords)
{
    SDL_Surface* page = graphics.createSurface(300, 200);
    SDL_FillRect(page, nullptr, graphics.black);
    graphics.clearChatString();
    graphics.addChatString("Go");
    graphics.addChatString("Wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww");
    graphics.addChatString("on");
    // addChatString puts a space ahead of each word.
    EXPECT_STREQ(graphics.chatText, " Go Wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww on");
    graphics.drawChatString(page, 10);

    SDL_Surface* word = graphics.getString("Go ", false);
    // A chat line is taken as 1.5 times the text height; the bands below are one line each,
    // starting at y = 10.
    int line = static_cast<int>(word->h * 1.5);
    SDL_FreeSurface(word);
    Box first = inkBox(page, graphics.black, 0, 10, 300, 10 + line);
    Box second = inkBox(page, graphics.black, 0, 10 + line, 300, 10 + 2 * line);
    Box third = inkBox(page, graphics.black, 0, 10 + 2 * line, 300, 10 + 3 * line);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_FALSE(third.empty());
    // "Go" ends before x 60; the long word starts between 10 and 19 and runs to the last column,
    // 299; "on" returns to the margin; nothing is drawn below the third line.
    EXPECT_LT(first.right, 60);
    EXPECT_GE(second.left, 10);
    EXPECT_LT(second.left, 20);
    EXPECT_EQ(second.right, 299);
    EXPECT_LT(third.left, 20);
    EXPECT_LT(third.right, 60);
    EXPECT_TRUE(inkBox(page, graphics.black, 0, 10 + 3 * line, 300, 200).empty());
    SDL_FreeSurface(page);
}

TEST_F(TextTest, ChatColourChanges)
{
    SDL_Surface* page = graphics.createSurface(300, 60);
    SDL_FillRect(page, nullptr, graphics.black);
    graphics.clearChatString();
    // "<RGB>" followed by three number words sets the foreground to 0, 255, 0 before "Green" is
    // drawn.
    graphics.addChatString("<RGB>");
    graphics.addChatString("0");
    graphics.addChatString("255");
    graphics.addChatString("0");
    graphics.addChatString("Green");
    graphics.drawChatString(page, 5);
    EXPECT_EQ(graphics.fontForeground.g, 255);
    EXPECT_EQ(graphics.fontForeground.r, 0);
    Box box = inkBox(page, graphics.black, 0, 0, 300, 60);
    // The ink must begin between x 10 and 13.
    EXPECT_EQ(box.left >= 10 && box.left < 14, true);
    SDL_FreeSurface(page);
}

TEST_F(TextTest, MedalBannerIsReplacedAndExpires)
{
    // Missing medal icons become yellow 16 by 16 squares so the icon pixel check below finds
    // yellow.
    for (SDL_Surface*& icon : graphics.medalIcons) {
        if (icon == nullptr) {
            icon = graphics.createSurface(16, 16);
            SDL_FillRect(icon, nullptr, graphics.yellow);
        }
    }
    graphics.setMedalMessage(MEDAL_BRONZE, "First");
    // Bronze gives type 0, a 300-frame timer and a foreground red of 166.
    EXPECT_EQ(graphics.medalType, 0);
    EXPECT_EQ(graphics.medalMessageTimer, 300);
    EXPECT_EQ(graphics.fontForeground.r, 166);
    for (int i = 0; i < 100; i++) {
        // Each updateScreen lowers the timer by one: 300 - 100 = 200.
        graphics.updateScreen();
    }
    EXPECT_EQ(graphics.medalMessageTimer, 200);
    SDL_Surface* firstBanner = graphics.medalMessage;
    int firstWidth = firstBanner->w;

    // A new message replaces the banner: type -2 for no medal, the timer back at 300 and a wider
    // surface.
    graphics.setMedalMessage(MEDAL_NONE, "A much longer second message");
    EXPECT_EQ(graphics.medalType, -2);
    EXPECT_EQ(graphics.medalMessageTimer, 300);
    EXPECT_GT(graphics.medalMessage->w, firstWidth);

    SDL_FillRect(graphics.screen, nullptr, graphics.black);
    graphics.updateScreen();
    int t = graphics.medalMessage->w;
    // grey frame at the top right, sized for the text alone
    EXPECT_EQ(pixelAt(graphics.screen, SCREEN_WIDTH - t - 5, 5), graphics.grey);
    // The frame is a one-pixel grey line starting 5 px left of the text at row 5, with black on
    // both sides of it.
    EXPECT_EQ(pixelAt(graphics.screen, SCREEN_WIDTH - t - 6, 5), graphics.black);
    EXPECT_EQ(pixelAt(graphics.screen, SCREEN_WIDTH - t - 4, 6), graphics.black);

    // a medal adds its icon left of the text
    graphics.setMedalMessage(MEDAL_GOLD, "Gold");
    SDL_FillRect(graphics.screen, nullptr, graphics.black);
    graphics.updateScreen();
    t = graphics.medalMessage->w;
    // A medal widens the frame by 18 px for its icon, whose yellow shows at 21 px left of the
    // text.
    EXPECT_EQ(pixelAt(graphics.screen, SCREEN_WIDTH - t - 18 - 5, 5), graphics.grey);
    EXPECT_EQ(pixelAt(graphics.screen, SCREEN_WIDTH - t - 21, 7), graphics.yellow);

    // The gold message set the timer to 300; one update plus 299 more bring it to 0.
    for (int i = 0; i < 299; i++) {
        graphics.updateScreen();
    }
    EXPECT_EQ(graphics.medalMessageTimer, 0);
    SDL_FillRect(graphics.screen, nullptr, graphics.black);
    graphics.updateScreen();
    // Once expired, nothing is drawn in the top 40 rows.
    EXPECT_TRUE(inkBox(graphics.screen, graphics.black, 0, 0, SCREEN_WIDTH, 40).empty());
}

// Texts are kept between frames; whatever was drawn before, a text must
// come out as a fresh rendering in the current font and colours would.
TEST_F(TextTest, KeptTextsMatchAFreshRendering)
{
    struct Draw {
        const char* text;
        int slot;
        Uint8 r, g, b;
        int reopenSlot0At;  // digit width to open font slot 0 at first, 0: leave it
    };
    const Draw draws[] = {
        {"Time Remaining: 04:59", 0, 255, 255, 255, 0},
        {"Time Remaining: 04:59", 0, 255, 255, 0, 0},  // same text, other colour
        {"Time Remaining: 04:59", 3, 255, 255, 255, 0},  // other size
        {"Time Remaining: 04:58", 0, 255, 255, 255, 0},
        {"Time Remaining: 04:59", 0, 255, 255, 255, 0},   // back to the first
        {"Time Remaining: 04:59", 0, 255, 255, 255, 16},  // the slot's font closed, a bigger one opened
        {"Time Remaining: 04:59", 0, 255, 255, 255, 10},
        {"", 1, 255, 0, 0, 0},
    };
    // A copy in the screen's format receives the expected image.
    SDL_Surface* expected = SDL_ConvertSurface(graphics.screen, graphics.screen->format, SDL_SWSURFACE);
    for (const Draw& d : draws) {
        if (d.reopenSlot0At != 0) {
            // Slot 0 is reopened at the given digit width before drawing.
            graphics.loadFont(0, "data/vera.ttf", d.reopenSlot0At);
        }
        graphics.setFontSize(d.slot);
        graphics.setFontColour(d.r, d.g, d.b, 0, 0, 0);
        // twice, so the second drawing comes from what was kept
        for (int pass = 0; pass < 2; pass++) {
            // Both surfaces get the same dark grey; the screen gets drawString's text and the copy
            // a fresh getString blitted at the same centre.
            SDL_FillRect(graphics.screen, nullptr, graphics.darkGrey);
            SDL_FillRect(expected, nullptr, graphics.darkGrey);
            graphics.drawString(d.text, 320, 240, ALIGN_CENTRE, graphics.screen);
            SDL_Surface* fresh = graphics.getString(d.text, true);
            SDL_Rect at = {static_cast<Sint16>(320 - fresh->w / 2), static_cast<Sint16>(240 - fresh->h / 2), 0, 0};
            SDL_BlitSurface(fresh, nullptr, expected, &at);
            SDL_FreeSurface(fresh);
            // Rows are compared byte by byte; SCREEN_WIDTH * 2 bytes a row treats the screen as
            // two bytes per pixel.
            for (int y = 0; y < SCREEN_HEIGHT; y++) {
                ASSERT_EQ(0, memcmp(static_cast<Uint8*>(graphics.screen->pixels) + y * graphics.screen->pitch,
                                    static_cast<Uint8*>(expected->pixels) + y * expected->pitch, SCREEN_WIDTH * 2))
                    << "'" << d.text << "' size " << d.slot << " pass " << pass << " row " << y;
            }
        }
    }
    SDL_FreeSurface(expected);
}
