// Effects, particles and weather: life, the view's left and top edges,
// solid tiles, gore settings, spark colours and windless snow.
#include <gtest/gtest.h>

#include "engine/globals.h"
#include "entities/effects.h"
#include "entities/entity.h"
#include "test_graphics_fixture.h"
#include "world/map.h"

namespace {

// Each test starts with the same video, sprites, empty map and camera at 0,0. The gore setting is
// saved here and put back in TearDown, with the blood cheat cleared, so a test that changes them
// leaves nothing behind for the next.
class Effects : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfxtest::startVideo();
        // These are the sprites the effect, particle and weather code may ask for. Each is added
        // only when a non-creating lookup finds nothing, so running SetUp again does not register
        // a name twice.
        const char* sprites[] = {"RedBloodParticle", "SmallExplosion", "Smoke", "Explosion",
                                 "Bubble", "StalagPiece", "WallPiece", "TeleportStar"};
        for (const char* name : sprites) {
            if (graphics.getSprite(name, false) == nullptr) {
                graphics.addSprite(name);
            }
        }
        map.clear();
        // With the camera at the origin, world pixels are view pixels, so the edge cases below can
        // sit a few pixels from 0.
        engine.cameraX = 0;
        engine.cameraY = 0;
        savedGore = game.gore;
    }
    void TearDown() override
    {
        game.gore = savedGore;
        engine.cheatBlood = 0;
        map.clear();
    }
    int savedGore = 1;
};

Effect* firstEffect()
{
    // The list starts with a head node, so the first real effect is the one after it.
    return static_cast<Effect*>(map.effects.getHead()->next);
}

TEST_F(Effects, EffectsLeaveTheViewOnlyToTheLeftOrTop)
{
    struct Case {
        float x, y, dx, dy;
        bool alive;
        const char* what;
    } cases[] = {
        {2, 100, -5, 0, false, "off the left edge"},
        {100, 1, 0, -5, false, "off the top edge"},
        {638, 100, 5, 0, true, "off the right edge flies on"},
        {100, 478, 0, 5, true, "off the bottom edge flies on"},
        {100, 100, 0, 0, false, "into a solid tile"},
    };
    // Tile (3,3) covers pixels 96 to 127. The "into a solid tile" case starts at (100,100), and
    // 100/32 is 3, so it already sits inside the tile.
    map.setTile(3, 3, 50);
    for (const Case& c : cases) {
        map.effects.clear();
        // Each case moves for a single frame. For example, x 2 with dx -5 lands at -3, left of the
        // view, and is removed. The same step to the right or bottom leaves the effect alive.
        addEffectAt(c.x, c.y, c.dx, c.dy, EFF_FIRE | EFF_WEIGHTLESS);
        doEffects();
        EXPECT_EQ(c.alive ? 1 : 0, map.effects.size()) << c.what;
    }
}

TEST_F(Effects, EffectsFallAndLeaveATrail)
{
    addEffectAt(100, 100, 1, 0, EFF_BLOOD);
    addColouredDrop(200, 100, 0, 0, 1234);
    for (int i = 0; i < 3; i++) {
        doEffects();
    }
    // Blood moved one frame at a time: dx 1 over three frames gives x 103, and a fall of 0.5 a
    // frame gives dy 1.5.
    EXPECT_FLOAT_EQ(1.5f, firstEffect()->dy) << "gravity 0.5 a frame";
    EXPECT_FLOAT_EQ(103, firstEffect()->x);
    EXPECT_EQ(117, firstEffect()->health);
    Effect* drop = static_cast<Effect*>(firstEffect()->next);
    EXPECT_FLOAT_EQ(0, drop->dy) << "coloured drops are weightless";
    // Two effects over three frames leave six trail particles.
    EXPECT_EQ(6, map.particles.size());
    // The newest particle belongs to the coloured drop. It has no sprite, keeps the drop's colour
    // and is removed when it meets a solid tile.
    Particle* last = static_cast<Particle*>(map.particles.getTail());
    EXPECT_EQ(1234, last->colour);
    EXPECT_EQ(nullptr, last->sprite);
    EXPECT_EQ(PAR_DIES_ON_SOLID, last->flags);
}

TEST_F(Effects, BloodFollowsTheGoreSettings)
{
    Entity e;
    e.setPosition(100, 100);
    // The box spans x 100 to 119, which is the range the drops are checked against below.
    e.width = e.height = 20;
    struct Case {
        int gore, cheat, count, expected;
    } cases[] = {{0, 0, 5, 0}, {1, 0, 2, 2}, {1, 1, 1, 3}};
    for (const Case& c : cases) {
        map.effects.clear();
        game.gore = c.gore;
        engine.cheatBlood = c.cheat;
        addBlood(&e, 1, -2, c.count);
        EXPECT_EQ(c.expected, map.effects.size()) << "gore " << c.gore << " cheat " << c.cheat;
    }
    // Only the effects of the last case are still in the list here.
    for (GameObject* o = map.effects.getHead()->next; o != nullptr; o = o->next) {
        Effect* drop = static_cast<Effect*>(o);
        EXPECT_GE(drop->x, 100);
        EXPECT_LT(drop->x, 120) << "drops start inside the box";
        EXPECT_EQ(EFF_BLOOD, drop->flags);
    }
}

TEST_F(Effects, SparksKeepAFixedColour)
{
    addSparks(50, 50, 40, 4321);
    EXPECT_EQ(40, map.particles.size());
    for (GameObject* o = map.particles.getHead()->next; o != nullptr; o = o->next) {
        Particle* spark = static_cast<Particle*>(o);
        EXPECT_EQ(4321, spark->colour);
        EXPECT_LE(spark->dx, 1.0f);
        EXPECT_GE(spark->health, 5);
        EXPECT_LE(spark->health, 30);
    }
}

TEST_F(Effects, ParticlesFallFadeAndStopOnSolidTiles)
{
    map.setTile(2, 2, 50);
    // This particle has health 3 and loses one a frame (3 becomes 2 below), so it is gone after
    // three calls. The second particle falls from y 60 at dy 2 into tile (2,2), which starts at
    // row 64.
    map.addParticle(10, 10, 0, 0, 3, 0, nullptr, 0);                                 // fades
    map.addParticle(70, 60, 0, 2, 100, 0, nullptr, PAR_DIES_ON_SOLID);             // falls into the tile
    map.addParticle(100, 10, 0, 0, 100, 0, graphics.getSprite("Smoke", true), PAR_WEIGHTLESS);
    doParticles();
    Particle* first = static_cast<Particle*>(map.particles.getHead()->next);
    // Unweighted particles gain 0.1 of fall per frame.
    EXPECT_FLOAT_EQ(0.1f, first->dy);
    EXPECT_EQ(2, first->health);
    doParticles();
    doParticles();
    EXPECT_EQ(1, map.particles.size()) << "the faded one and the one in the tile are gone";
    Particle* smoke = static_cast<Particle*>(map.particles.getHead()->next);
    EXPECT_FLOAT_EQ(0, smoke->dy) << "weightless";
}

TEST_F(Effects, WindlessSnowFallsStraight)
{
    map.isArctic = true;
    // The wind timer drops by one per call, so 100 becomes 99. Wind power 0 should leave every
    // flake with no sideways speed.
    map.windChangeTime = 100;
    map.windPower = 0;
    player.setPosition(1000, 500);
    doWeather();
    EXPECT_EQ(99, map.windChangeTime);
    // One call adds fifty flakes, all at the same x, falling, with health 120.
    EXPECT_EQ(50, map.particles.size());
    float column = static_cast<Particle*>(map.particles.getHead()->next)->x;
    for (GameObject* o = map.particles.getHead()->next; o != nullptr; o = o->next) {
        Particle* flake = static_cast<Particle*>(o);
        EXPECT_FLOAT_EQ(0, flake->dx);
        EXPECT_GT(flake->dy, 0);
        EXPECT_FLOAT_EQ(column, flake->x) << "one column per frame";
        EXPECT_EQ(120, flake->health);
    }
    // When the timer runs out, a new one between 60 and 600 frames is drawn along with a wind
    // power between -3 and 3.
    map.windChangeTime = 1;
    doWeather();
    EXPECT_GE(map.windChangeTime, 60);
    EXPECT_LE(map.windChangeTime, 600);
    EXPECT_GE(map.windPower, -3);
    EXPECT_LE(map.windPower, 3);
    map.isArctic = false;
    map.particles.clear();
    doWeather();
    EXPECT_EQ(0, map.particles.size()) << "only arctic stages have weather";
}

}
