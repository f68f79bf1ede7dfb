// The actor record: box tests and the per-frame timers.
#include <gtest/gtest.h>

#include "entities/entity.h"

namespace {

// Sets the position through setPosition but writes width and height directly, so the tests below
// control the exact box that collides and touchesSwitch measure.
void placeBox(Entity& e, float x, float y, int w, int h)
{
    e.setPosition(x, y);
    e.width = w;
    e.height = h;
}

TEST(Entities, ConstructionDefaults)
{
    Entity e;
    EXPECT_EQ(7, e.oxygen);
    EXPECT_EQ(7, e.fuel);
    EXPECT_EQ(120, e.immune);
    EXPECT_EQ(-1, e.deathSound);
    EXPECT_EQ(&e, e.owner);
    e.setName("A name far longer than the forty-nine characters a name may hold");
    EXPECT_EQ(49u, strlen(e.name));
}

TEST(Entities, BoxesCollideWhenEdgesTouch)
{
    // Box a always spans x 0 to 20 and b sits at x with the same size, so at 20 the right edge of
    // a meets the left edge of b; at 5 the boxes overlap, yet ENT_NOCOLLIDE on either side still
    // stops the hit.
    struct Case {
        float x;
        uint32_t flagsA, flagsB;
        bool expected;
        const char* what;
    } cases[] = {
        {20, 0, 0, true, "edges touching collide"},
        {21, 0, 0, false, "one pixel apart"},
        {5, ENT_NOCOLLIDE, 0, false, "no-collide on one side"},
        {5, ENT_NOCOLLIDE, ENT_NOCOLLIDE, false, "no-collide on both"},
    };
    for (const Case& c : cases) {
        Entity a, b;
        placeBox(a, 0, 0, 20, 20);
        placeBox(b, c.x, 0, 20, 20);
        a.flags = c.flagsA;
        b.flags = c.flagsB;
        EXPECT_EQ(c.expected, a.collides(&b)) << c.what;
    }
    Entity e;
    // With the switch box 64 wide and 16 high at (64, 100), x = 128 and y = 116 is its far corner
    // and still touches, while x = 129 is one pixel past the right edge.
    placeBox(e, 64 + 64, 100 + 16, 10, 10);
    EXPECT_TRUE(e.touchesSwitch(64, 100)) << "switches are 64 by 16";
    placeBox(e, 64 + 65, 100, 10, 10);
    EXPECT_FALSE(e.touchesSwitch(64, 100));
}

TEST(Entities, DrowningRunsEvery61FramesThenEvery30)
{
    Entity e;
    e.environmentPeriod = 60;
    e.environment = ENV_WATER;
    e.oxygen = 1;
    e.health = 5;
    int ticks = 0;
    // The 500-frame cap ends the loop even if oxygen never runs out.
    while (e.oxygen > 0 && ticks < 500) {
        e.tick();
        ticks++;
    }
    EXPECT_EQ(61, ticks) << "timer 0 wraps to 60 first: the step comes on frame 61";
    EXPECT_EQ(4, e.health) << "oxygen gone: one health at once";
    int before = e.health;
    for (int i = 0; i < 30; i++) {
        e.tick();
    }
    EXPECT_EQ(before - 1, e.health) << "then one every 30 frames";

    Entity breather;
    breather.environmentPeriod = 60;
    // A timer of 1 makes the first tick reach 0 and run the step at once; out of water, each step
    // adds 2 oxygen, from 3 to 5 to 7.
    breather.environmentTimer = 1;
    breather.oxygen = 3;
    breather.tick();  // timer 0: step
    EXPECT_EQ(5, breather.oxygen);
    for (int i = 0; i < 60; i++) {
        breather.tick();
    }
    EXPECT_EQ(5, breather.oxygen) << "no step for 60 frames";
    breather.tick();
    EXPECT_EQ(7, breather.oxygen) << "the next step comes 61 frames later";
}

TEST(Entities, JetpackFuelRunsOut)
{
    Entity e;
    e.flags = ENT_FLIES;
    e.fuel = 1;
    // Timer 1 makes this tick run the environment step: 1 fuel burns to 0, which drops ENT_FLIES,
    // so the next step refills.
    e.environmentTimer = 1;
    e.tick();
    EXPECT_EQ(0, e.fuel);
    EXPECT_FALSE(e.hasFlag(ENT_FLIES));
    e.environmentTimer = 1;
    e.tick();
    EXPECT_EQ(1, e.fuel) << "refills while not flying";
}

TEST(Entities, HurtSpriteHoldsUntilLanding)
{
    Entity e;
    // While falling, the countdown stays at 121 or 122; only after landing does it drop below 121.
    e.immune = 123;
    e.falling = 1;
    for (int i = 0; i < 10; i++) {
        e.tick();
        EXPECT_GE(e.immune, 121);
        EXPECT_LE(e.immune, 122);
    }
    e.falling = 0;
    e.tick();
    e.tick();
    EXPECT_LT(e.immune, 121);
}

TEST(Entities, SlimeAndLavaSpareTheImmune)
{
    struct Case {
        int environment, immune, expectedHealth;
    } cases[] = {{ENV_SLIME, 0, 9}, {ENV_SLIME, 50, 10}, {ENV_LAVA, 0, 8}, {ENV_LAVA, 50, 10}};
    for (const Case& c : cases) {
        Entity e;
        e.environment = static_cast<unsigned char>(c.environment);
        e.immune = static_cast<unsigned char>(c.immune + 1);  // tick takes one off first
        e.health = 10;
        e.environmentTimer = 1;
        e.tick();
        EXPECT_EQ(c.expectedHealth, e.health) << c.environment << " immune " << c.immune;
    }
}

}
