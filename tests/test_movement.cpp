// The movement step against a hand-built stage: landing, walls, bounces,
// tall boxes, freezing water, leaving water and teleport flights.
#include <gtest/gtest.h>

#include "entities/entity.h"
#include "entities/movement.h"
#include "graphics/graphics.h"
#include "world/map.h"

namespace {

// Tile index used as solid ground in every stage built here. Tiles are 32 pixels square, so tile
// row 3 starts at pixel row 96.
const int SOLID = 20;

class Movement : public ::testing::Test {
protected:
    // Every test starts from an empty map. The TeleportStar sprite is added only when it is
    // absent, so running SetUp again never registers it twice.
    void SetUp() override
    {
        map.clear();
        if (graphics.getSprite("TeleportStar", false) == nullptr) {
            graphics.addSprite("TeleportStar");
        }
    }
    void TearDown() override { map.clear(); }
};

// A free-standing entity (not the player) of the given size and flags.
struct Body {
    // Wraps an Entity so a test can build one with its position, size and flags in a single line.
    Entity e;
    Body(float x, float y, int w, int h, uint32_t flags)
    {
        e.setPosition(x, y);
        e.width = w;
        e.height = h;
        e.flags = flags;
    }
};

struct LandingCase {
    float y, dy;
    uint32_t flags;
    float expectedY, expectedDy;
    const char* what;
};

TEST_F(Movement, VerticalStepsAgainstTheFloor)
{
    for (int x = 0; x < 10; x++) {
        map.setTile(x, 3, SOLID);  // floor from pixel row 96
    }
    // A 20-high body resting on pixel row 96 has y 76, since 76 + 20 = 96. The bounce at dy 4
    // leaves it at 74 moving up at -2, while dy 2.9 just lands with dy 0.
    const LandingCase cases[] = {
        // bottom would reach row 100: put on top of tile row 3
        {70, 11, ENT_WEIGHTLESS, 76, 0, "landing puts the bottom at row 95"},
        {74, 4, ENT_WEIGHTLESS | ENT_BOUNCES, 76 - 2, -2, "bounce at dy 4 gives -2"},
        {75, 2.9f, ENT_WEIGHTLESS | ENT_BOUNCES, 76, 0, "dy 2.9 is too slow to bounce"},
        {10, 3, ENT_WEIGHTLESS, 13, 3, "free fall above the floor"},
    };
    for (const LandingCase& c : cases) {
        Body b(64, c.y, 20, 20, c.flags);
        b.e.dy = c.dy;
        moveEntity(&b.e);
        EXPECT_FLOAT_EQ(c.expectedY, b.e.y) << c.what;
        EXPECT_FLOAT_EQ(c.expectedDy, b.e.dy) << c.what;
    }
}

TEST_F(Movement, LandingStopsFallingAndGravityAccelerates)
{
    map.setTile(2, 3, SOLID);
    // Without ENT_WEIGHTLESS, dy gains 0.5 before the move, so the first step gives dy 0.5 and y
    // 40.5.
    Body b(64, 40, 20, 20, 0);
    moveEntity(&b.e);
    EXPECT_FLOAT_EQ(0.5f, b.e.dy);
    EXPECT_FLOAT_EQ(40.5f, b.e.y);
    int frames = 0;
    // falling clears once the body rests. The 100-frame cap stops a landing that never happens
    // from looping forever.
    while (b.e.falling && frames < 100) {
        moveEntity(&b.e);
        frames++;
    }
    EXPECT_FLOAT_EQ(76, b.e.y);
    EXPECT_EQ(11, frames) << "speeds 1, 1.5, 2 ... cover the 35.5 pixels in 10 frames, the 11th lands";
    b.e.dy = 40;
    moveEntity(&b.e);
    EXPECT_FLOAT_EQ(76, b.e.y) << "a fast fall is capped at 12 and still lands";
}

struct WallCase {
    float x, dx;
    int wallColumn;
    float expectedX;
    const char* what;
};

TEST_F(Movement, HorizontalStepsAgainstWalls)
{
    // A 20-wide body at 297 moving 5 would span 302..321, into wall column 10 at pixel 320, so it
    // stops at 300. Moving left from 322 into column 9 (pixels 288..319) stops it at 320.
    const WallCase cases[] = {
        {297, 5, 10, 300, "stops with its right edge at pixel 319"},
        {322, -5, 9, 320, "moving left stops at the wall's right side"},
        {200, 5, 10, 205, "nothing in the way"},
    };
    for (const WallCase& c : cases) {
        map.clear();
        map.setTile(c.wallColumn, 2, SOLID);
        // y 70 with height 20 spans pixels 70..89, which lies inside tile row 2 where the wall is.
        Body b(c.x, 70, 20, 20, ENT_WEIGHTLESS);
        b.e.dx = c.dx;
        moveEntity(&b.e);
        EXPECT_FLOAT_EQ(c.expectedX, b.e.x) << c.what;
    }
}

TEST_F(Movement, TallEntityOnlyFeelsItsTopAndBottomRows)
{
    map.setTile(3, 1, SOLID);  // rows 32-63 of column 3 only
    // The 80-high box spans rows 0..79. Its top row falls in tile row 0 and its bottom row in tile
    // row 2, so the solid tile in row 1 goes unseen and the move to 85 succeeds.
    Body tall(80, 0, 20, 80, ENT_WEIGHTLESS);
    tall.e.dx = 5;
    moveEntity(&tall.e);
    EXPECT_FLOAT_EQ(85, tall.e.x) << "the middle row of the box is never tested";

    // A 20-high box at 40 spans rows 40..59, inside tile row 1. Its right edge therefore stops at
    // column 3's left side, pixel 96, giving x = 96 - 20 = 76.
    Body shortBody(80, 40, 20, 20, ENT_WEIGHTLESS);
    shortBody.e.dx = 5;
    moveEntity(&shortBody.e);
    EXPECT_FLOAT_EQ(76, shortBody.e.x);
}

TEST_F(Movement, WorldEdgesAndSliding)
{
    // Moving left from 12 by 5 stops at x 10 rather than 7, and hitting the world edge zeroes dx.
    Body b(12, 70, 20, 20, ENT_WEIGHTLESS | ENT_SLIDES);
    b.e.dx = -5;
    moveEntity(&b.e);
    EXPECT_FLOAT_EQ(10, b.e.x);
    EXPECT_FLOAT_EQ(0, b.e.dx);
    // A sliding body keeps most of its speed each frame: dx 2 becomes 1.96, a factor of 0.98.
    Body slider(100, 70, 20, 20, ENT_WEIGHTLESS | ENT_SLIDES);
    slider.e.dx = 2;
    moveEntity(&slider.e);
    EXPECT_FLOAT_EQ(102, slider.e.x);
    EXPECT_FLOAT_EQ(1.96f, slider.e.dx);
}

TEST_F(Movement, LiquidsSetTheEnvironment)
{
    Body b(64, 64, 20, 20, 0);
    checkEnvironment(&b.e, TILE_SLIME);
    EXPECT_EQ(ENV_SLIME, b.e.environment);
    EXPECT_EQ(1, b.e.environmentTimer) << "the first burn comes on the next frame";

    Body swimmer(64, 64, 20, 20, 0);
    checkEnvironment(&swimmer.e, TILE_WATER);
    EXPECT_EQ(ENV_WATER, swimmer.e.environment);
    // Entering water clears falling.
    EXPECT_EQ(0, swimmer.e.falling);

    // leaving the water with any upward speed is a leap
    swimmer.e.dy = -1;
    checkEnvironment(&swimmer.e, TILE_AIR);
    EXPECT_EQ(ENV_AIR, swimmer.e.environment);
    // Leaving water with dy -1 turns it into -10.25 and sets falling again.
    EXPECT_FLOAT_EQ(-10.25f, swimmer.e.dy);
    EXPECT_EQ(1, swimmer.e.falling);

    Body fish(64, 64, 20, 20, ENT_SWIMS);
    fish.e.environment = ENV_WATER;
    fish.e.dy = -1;
    checkEnvironment(&fish.e, TILE_AIR);
    EXPECT_EQ(ENV_WATER, fish.e.environment) << "swimmers never leave the water";
}

TEST_F(Movement, IceStageWaterBurnsLikeLava)
{
    // The stage name alone makes water count as lava here.
    map.setName("Ice Cave");
    Body b(64, 64, 20, 20, 0);
    b.e.immune = 0;
    b.e.health = 10;
    b.e.environmentPeriod = 60;
    checkEnvironment(&b.e, TILE_WATER);
    EXPECT_EQ(ENV_LAVA, b.e.environment);
    // checkEnvironment only sets the environment. The damage comes from tick, which takes health
    // from 10 to 8.
    b.e.tick();
    EXPECT_EQ(8, b.e.health) << "the lava step runs on the next frame";
}

TEST_F(Movement, SwimmersAreBlockedByAir)
{
    // The fish is in water in tile row 2, with air above it in row 1. Moving up by 8 would cross
    // into the air, so it is held at 70 and dy is cleared.
    map.setTile(2, 2, TILE_WATER);
    map.setTile(2, 1, TILE_AIR);
    Body fish(64, 70, 20, 20, ENT_SWIMS);
    fish.e.dy = -8;
    moveEntity(&fish.e);
    EXPECT_FLOAT_EQ(70, fish.e.y);
    EXPECT_FLOAT_EQ(0, fish.e.dy);
}

TEST_F(Movement, TeleportFlightIgnoresTilesAndArrivesOnTouch)
{
    for (int y = 0; y < 10; y++) {
        map.setTile(8, y, SOLID);  // a wall between start and destination
    }
    map.setTile(14, 3, SOLID);     // the destination's feet are in the ground
    map.setTile(15, 3, SOLID);
    // While teleporting, dx and dy hold the destination (480, 96), not a speed. The flight passes
    // straight through the wall in column 8.
    Body b(64, 96, 20, 30, ENT_TELEPORTING);
    b.e.dx = 480;
    b.e.dy = 96;
    float lastStep = 0;
    int frames = 0;
    // The frame cap keeps a flight that never arrives from hanging the test.
    while (b.e.hasFlag(ENT_TELEPORTING) && frames < 200) {
        float before = b.e.x;
        moveEntity(&b.e);
        lastStep = b.e.x - before;
        frames++;
    }
    ASSERT_FALSE(b.e.hasFlag(ENT_TELEPORTING));
    EXPECT_FLOAT_EQ(3, lastStep) << "the last pixels are crept at 3 a frame";
    EXPECT_GE(b.e.x + b.e.width, 480) << "arrives once the boxes touch";
    EXPECT_FLOAT_EQ(0, b.e.dx);
    EXPECT_FLOAT_EQ(0, b.e.dy);
    EXPECT_FLOAT_EQ(96 - 30, b.e.y) << "set down on top of the ground it arrived in";
}

TEST_F(Movement, CarriedEntitiesDoNotMoveThemselves)
{
    Body carrier(100, 100, 20, 20, 0);
    Body carried(64, 64, 20, 20, 0);
    // An entity with an owner is left where it is, even though its own dx is 5.
    carried.e.owner = &carrier.e;
    carried.e.dx = 5;
    moveEntity(&carried.e);
    EXPECT_FLOAT_EQ(64, carried.e.x);
}

TEST_F(Movement, HurtTakesHealthAndKnocksBack)
{
    Body b(64, 64, 20, 20, ENT_EXPLODES);
    b.e.health = 10;
    b.e.dy = -2;
    // 3 damage from health 10 leaves 7. The knockback sets dx to -4 or 4, and because dy was
    // upward, dy becomes -6.
    hurt(&b.e, 3, -4, 4, 6);
    EXPECT_EQ(7, b.e.health);
    EXPECT_TRUE(b.e.dx == -4 || b.e.dx == 4);
    EXPECT_FLOAT_EQ(-6, b.e.dy) << "moving up: knocked further up";
    EXPECT_GE(map.particles.size(), 25) << "a machine sparks";
}

}
