// Sprites: their own animation, outside frame counters, and the list.
#include <gtest/gtest.h>

#include <vector>

#include "test_graphics_fixture.h"

using namespace gfxtest;

namespace {
// The frame shown after each of `steps` animation steps.
std::vector<int> playFrames(const std::vector<int>& times, int steps)
{
    // The frames get times but no surface, so only timing is exercised; the list records the frame
    // after each step, never the starting frame.
    Sprite sprite;
    for (size_t i = 0; i < times.size(); i++) {
        sprite.setFrame(static_cast<int>(i), nullptr, times[i]);
    }
    std::vector<int> shown;
    for (int i = 0; i < steps; i++) {
        sprite.animate();
        shown.push_back(sprite.currentFrame);
    }
    return shown;
}
}

TEST(SpriteAnimation, SequencesWrapAtTheirEnd)
{
    struct Case {
        const char* name;
        std::vector<int> times;
        std::vector<int> expected;
    };
    // A zero time ends the sequence, so frame 2 of "5 5 0" never shows. In "uneven" the first step
    // takes frame 0's timer from 2 to 1, the second moves to frame 1, the third to frame 2, which
    // holds three steps before frame 0 holds two.
    const Case cases[] = {
        // frame 0 for 5 frames, frame 1 for 5, then back to 0
        {"5 5 0", {5, 5, 0}, {0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1}},
        {"all eight", {1, 1, 1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6, 7, 0, 1, 2}},
        {"uneven", {2, 1, 3}, {0, 1, 2, 2, 2, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(playFrames(c.times, static_cast<int>(c.expected.size())), c.expected) << c.name;
    }
}

TEST(SpriteAnimation, SingleFrameReloadsItsTimer)
{
    Sprite sprite;
    sprite.setFrame(0, nullptr, 60);
    // After 59 steps from a time of 60 the timer reads 1; the sixtieth step wraps to the only
    // frame and reloads 60 rather than leaving 0.
    for (int i = 0; i < 59; i++) {
        sprite.animate();
    }
    EXPECT_EQ(sprite.currentTime, 1);
    sprite.animate();
    EXPECT_EQ(sprite.currentFrame, 0);
    EXPECT_EQ(sprite.currentTime, 60);
}

TEST(SpriteAnimation, SetFrameRestartsAndRaisesMaxFrame)
{
    Sprite sprite;
    sprite.setFrame(0, nullptr, 3);
    sprite.setFrame(2, nullptr, 7);
    // One step takes frame 0's timer from 3 to 2; setFrame then restarts at frame 0 with its full
    // time, and maxFrame keeps the highest index set, 2.
    sprite.animate();
    EXPECT_EQ(sprite.currentTime, 2);
    sprite.setFrame(1, nullptr, 4);
    EXPECT_EQ(sprite.currentFrame, 0);
    EXPECT_EQ(sprite.currentTime, 3);
    EXPECT_EQ(sprite.maxFrame, 2);
}

TEST(SpriteAnimation, GetFrameForOutsideCounters)
{
    Sprite sprite;
    sprite.setFrame(0, nullptr, 4);
    sprite.setFrame(1, nullptr, 9);
    struct Case {
        int frame;
        int expectedFrame, expectedTimer;
    };
    // Indexes past the last set frame, 1, fall back to frame 0 and its time of 4; the int and
    // unsigned char versions must agree whatever timer is passed in.
    const Case cases[] = {{0, 0, 4}, {1, 1, 9}, {2, 0, 4}, {7, 0, 4}, {8, 0, 4}, {200, 0, 4}};
    for (const Case& c : cases) {
        int frame = c.frame;
        int timer = -1;
        sprite.getFrame(frame, timer);
        EXPECT_EQ(frame, c.expectedFrame) << c.frame;
        EXPECT_EQ(timer, c.expectedTimer) << c.frame;
        unsigned char smallFrame = static_cast<unsigned char>(c.frame);
        unsigned char smallTimer = 0;
        sprite.getFrame(smallFrame, smallTimer);
        EXPECT_EQ(smallFrame, c.expectedFrame) << c.frame;
        EXPECT_EQ(smallTimer, c.expectedTimer) << c.frame;
    }
}

TEST(SpriteList, LookupByNameFirstWins)
{
    startVideo();
    graphics.freeSprites();
    // A second "Door" adds another entry, hence the size of 3. Lookups return the first match, are
    // case-sensitive, and give null for a missing name when passed false.
    Sprite* first = graphics.addSprite("Door");
    graphics.addSprite("Door");
    SDL_Surface* picture = graphics.createSurface(4, 4);
    EXPECT_EQ(graphics.addSprite("Header", picture), picture);
    EXPECT_EQ(graphics.getSprite("Door", false), first);
    Sprite* header = graphics.getSprite("Header", true);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->frameTime[0], 60);
    EXPECT_EQ(graphics.getSprite("door", false), nullptr);
    EXPECT_EQ(graphics.getSprite("Missing", false), nullptr);
    EXPECT_EQ(graphics.sprites.size(), 3);

    // every sprite steps once per animateSurfaces
    header->currentTime = 5;
    graphics.animateSurfaces();
    EXPECT_EQ(header->currentTime, 4);

    graphics.freeSprites();
    EXPECT_EQ(graphics.getSpriteHead()->next, nullptr);
}

TEST(SpriteList, RequiredSpriteMissingEndsTheProgram)
{
    // The threadsafe style runs the death test in a fresh run of the test binary; the required
    // lookup must exit with code 1 and print the matching message.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    startVideo();
    EXPECT_EXIT(graphics.getSprite("NoSuchThing", true), testing::ExitedWithCode(1),
                "The requested sprite 'NoSuchThing' does not exist");
}
