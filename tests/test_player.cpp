// The hero's control: one jump per press, the jetpack's fuel rule, no
// control while stunned, falling out of the stage and the time it takes to
// die.
#include <gtest/gtest.h>

#include <cstring>

#include "entities/movement.h"
#include "test_entity_fixture.h"

using namespace enttest;

namespace {

class Player : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUpWorld();
        floor(10);
        placeHero(100, 10);
    }
    void TearDown() override { map.clear(); }
};

TEST_F(Player, OneJumpPerPress)
{
    config.control[CONTROL_JUMP] = 1;
    doPlayer();
    EXPECT_FLOAT_EQ(-10.25f + 0.5f, player.dy) << "jump speed, then one frame of gravity";
    EXPECT_EQ(0, config.control[CONTROL_JUMP]) << "the press is used up";

    // still held in the air: a new press there does not jump again
    config.control[CONTROL_JUMP] = 1;
    doPlayer();
    EXPECT_FLOAT_EQ(-10.25f + 1.0f, player.dy);

    // the button is not pressed again: he lands and stays down
    for (int frame = 0; frame < 120; frame++) {
        doPlayer();
    }
    EXPECT_EQ(0, player.falling);
    EXPECT_FLOAT_EQ(10 * 32 - HERO_H, player.y);
    EXPECT_FLOAT_EQ(0, player.dy);
}

struct JetpackCase {
    bool owned;
    int fuel;
    bool inWater;
    bool flies;
    const char* message;
};

TEST_F(Player, JetpackNeedsFourFuelAndAir)
{
    const JetpackCase cases[] = {
        {false, 7, false, false, "Don't have jetpack!"},
        {true, 3, false, false, "Jetpack is recharging..."},
        {true, 4, false, true, ""},
        {true, 7, true, false, "Jetpack cannot be used underwater"},
    };
    for (const JetpackCase& c : cases) {
        placeHero(100, 10);
        game.hasJetpack = c.owned;
        player.fuel = static_cast<signed char>(c.fuel);
        engine.infoText[0] = '\0';
        if (c.inWater) {
            map.setTile(3, 9, TILE_WATER);
            map.setTile(4, 9, TILE_WATER);
            player.environment = ENV_WATER;
        }
        config.control[CONTROL_JETPACK] = 1;
        doPlayer();
        EXPECT_EQ(c.flies, player.hasFlag(ENT_FLIES)) << c.fuel << " fuel";
        EXPECT_STREQ(c.message, engine.infoText) << c.fuel << " fuel";
        EXPECT_EQ(0, config.control[CONTROL_JETPACK]) << "a held button acts once";
        map.setTile(3, 9, TILE_AIR);
        map.setTile(4, 9, TILE_AIR);
    }
}

TEST_F(Player, JetpackSwitchesItselfOffUnderWater)
{
    game.hasJetpack = 1;
    player.flags |= ENT_FLIES;
    for (int x = 0; x < 10; x++) {
        map.setTile(x, 8, TILE_WATER);
        map.setTile(x, 9, TILE_WATER);
    }
    player.y = 8 * 32;
    player.dy = 0.5f;  // moving, so the tile he is in is looked at
    doPlayer();
    EXPECT_EQ(ENV_WATER, player.environment);
    EXPECT_FALSE(player.hasFlag(ENT_FLIES));
}

TEST_F(Player, NoControlForSixtyFramesAfterAHit)
{
    hurt(&player, 1, 0, 0, 0);
    ASSERT_EQ(180, player.immune);
    player.dx = player.dy = 0;
    int stunnedFrames = 0;
    for (int frame = 0; frame < 100 && player.x == 100; frame++) {
        config.control[CONTROL_RIGHT] = 1;
        doPlayer();
        stunnedFrames += (player.x == 100) ? 1 : 0;
    }
    EXPECT_EQ(60, stunnedFrames);
    EXPECT_FLOAT_EQ(104, player.x);
}

TEST_F(Player, NoControlWhileFallingStunned)
{
    player.y = 0;
    player.immune = 125;
    player.falling = 1;
    for (int frame = 0; frame < 12; frame++) {
        config.control[CONTROL_RIGHT] = 1;
        doPlayer();
    }
    EXPECT_FLOAT_EQ(100, player.x) << "a falling hero stays stunned";
    EXPECT_GE(player.immune, 121);
}

struct FallCase {
    int health;
    int statusTimer;
    int expectHealth;
    int expectStatus;
};

TEST_F(Player, FallingOutOfTheStage)
{
    const FallCase cases[] = {
        {3, 0, 2, MISSION_PLAYEROUT},
        {1, 0, -1, MISSION_DEAD},  // dead: the dying count starts this frame
        {3, 100, 3, MISSION_PLAYEROUT},
    };
    for (const FallCase& c : cases) {
        placeHero(100, 10);
        player.y = static_cast<float>(map.limitDown + 501);
        player.health = c.health;
        game.missionStatus = MISSION_PLAYING;
        game.statusTimer = c.statusTimer;
        doPlayer();
        EXPECT_EQ(c.expectHealth, player.health) << c.health << " health, timer " << c.statusTimer;
        EXPECT_EQ(c.expectStatus, game.missionStatus) << c.health << " health, timer " << c.statusTimer;
    }
}

TEST_F(Player, DyingTakesSixtyFramesToTheBurst)
{
    player.health = 0;
    int frames = 0;
    while (map.effects.size() == 0 && frames < 100) {
        doPlayer();
        frames++;
    }
    EXPECT_EQ(60, frames);
    EXPECT_EQ(25, map.effects.size()) << "gore: 25 blood effects";
    doPlayer();
    EXPECT_EQ(-60, player.health) << "nothing moves once the burst is done";
}

TEST_F(Player, RespawnPutsHimBackWithFullAir)
{
    game.setRespawnPoint(640, 200);
    player.oxygen = 0;
    player.fuel = 1;
    player.flags |= ENT_FLIES | ENT_TELEPORTING;
    map.windPower = 3;
    respawnPlayer();
    EXPECT_FLOAT_EQ(640, player.x);
    EXPECT_FLOAT_EQ(200, player.y);
    EXPECT_EQ(7, player.oxygen);
    EXPECT_EQ(7, player.fuel);
    EXPECT_EQ(120, player.immune);
    EXPECT_FALSE(player.hasFlag(ENT_FLIES) || player.hasFlag(ENT_TELEPORTING));
    EXPECT_EQ(0, map.windPower);
    EXPECT_EQ(50, map.particles.size()) << "teleport stars";
}

// The picture drawn at the hero's middle after one frame with the given
// keys held, on a cleared screen.
static Uint32 drawnAfterFrame(int left, int right, int jump)
{
    SDL_FillRect(graphics.screen, nullptr, 0);
    config.control[CONTROL_LEFT] = left;
    config.control[CONTROL_RIGHT] = right;
    config.control[CONTROL_JUMP] = jump;
    doPlayer();
    int x = static_cast<int>(player.x - engine.cameraX) + HERO_W / 2;
    int y = static_cast<int>(player.y - engine.cameraY) + HERO_H / 2;
    return gfxtest::pixelAt(graphics.screen, x, y);
}

TEST_F(Player, RestingShowsTheAtEasePoseFacingHisWay)
{
    Sprite* stand[2] = {box("BobStand", HERO_W, HERO_H), box("BobStandLeft", HERO_W, HERO_H)};
    Uint32 colour[2] = {SDL_MapRGB(graphics.screen->format, 200, 40, 40),
                        SDL_MapRGB(graphics.screen->format, 40, 200, 40)};
    for (int i = 0; i < 2; i++) {
        SDL_Surface* picture = SDL_DisplayFormat(stand[i]->image[0]);
        SDL_FillRect(picture, nullptr, colour[i]);
        SDL_FreeSurface(stand[i]->image[0]);
        stand[i]->image[0] = picture;
    }
    const int ANY = -2;
    struct Step {
        int left, right, jump;
        int expected;  // 0 at ease facing right, 1 facing left, -1 a walk or jump frame, ANY unchecked
        const char* what;
    } steps[] = {
        {0, 0, 0, 0, "standing on the floor"},
        {0, 1, 0, -1, "walking right"},
        {0, 0, 0, 0, "stopped again"},
        {1, 0, 0, -1, "walking left"},
        {0, 0, 0, 1, "stopped facing left"},
        // standing, he sinks half a pixel every other frame and a jump
        // waits for the next: two frames of the button, then look
        {0, 0, 1, ANY, "pressing jump"},
        {0, 0, 1, ANY, "pressing jump"},
        {0, 0, 0, -1, "in the air"},
    };
    for (const Step& s : steps) {
        Uint32 drawn = drawnAfterFrame(s.left, s.right, s.jump);
        if (s.expected == ANY) {
            continue;
        }
        if (s.expected < 0) {
            EXPECT_NE(colour[0], drawn) << s.what;
            EXPECT_NE(colour[1], drawn) << s.what;
        } else {
            EXPECT_EQ(colour[s.expected], drawn) << s.what;
        }
    }
    EXPECT_EQ(graphics.getSprite("BobRight", true), player.sprite[0]) << "his box stays the walk sprite's";
}

}  // namespace
