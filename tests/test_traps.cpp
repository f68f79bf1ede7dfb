// Traps and obstacles: each trap kind's cycle and whom it hurts, mines
// landing and going off, and blocks the hero pushes about.
#include <cmath>
#include <utility>
#include <vector>

#include "entities/movement.h"
#include "entities/weapons.h"
#include "mission/traps.h"
#include "mission_fixture.h"
#include "resources/mathfuncs.h"

namespace {

using missiontest::FLOOR_ROW;
using missiontest::MissionTest;
using missiontest::SPRITE_PX;

// The pixel y of the floor's top; anything standing on the floor has y equal to FLOOR_TOP_PX -
// SPRITE_PX.
const int FLOOR_TOP_PX = FLOOR_ROW * TILE_SIZE;

class Traps : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        // These are the sprite names that traps, mines, blasts, blood and crates ask for; the mine
        // toggle test checks the ActiveMine and InActiveMine names.
        const char* const names[] = {"TestTrap", "ActiveMine", "InActiveMine", "ChainLink", "Explosion",
                                     "RedBloodParticle", "BobRight", "BobLeft", "BobSpin", "Crate"};
        for (const char* name : names) {
            missiontest::addPlainSprite(name);
        }
        player.immune = 0;
        // the view looks at the floor, so traps standing on it are near
        engine.cameraY = FLOOR_TOP_PX - 240;
        // A fixed seed makes the random parts, such as flame bullet speeds and blast particles,
        // the same on every run.
        seedRandom(7);
    }

    Trap* add(int type, int damage, int speed, int startX, int startY, int endX, int endY, int onTime, int offTime,
              bool active = true)
    {
        // Every trap gets the TestTrap sprite. The trap returned is the list's tail, which relies
        // on addTrap appending the new trap.
        map.addTrap("trap", type, damage, speed, startX, startY, endX, endY, onTime, offTime,
                    graphics.getSprite("TestTrap", true), active);
        return static_cast<Trap*>(map.traps.getTail());
    }

    static Entity* addEnemy(float x, float y)
    {
        Entity* e = new Entity();
        e->setPosition(x, y);
        e->width = e->height = SPRITE_PX;
        // Health 10 lets damage be read off directly: a hit of 3 leaves 7.
        e->health = 10;
        map.addEnemy(e);
        return e;
    }

    // The hero, unhurt and unshielded, standing in the trap's box.
    static void heroInto(const Trap* trap)
    {
        // Two pixels inside the trap's corner, so the hero overlaps the trap's box.
        player.setPosition(trap->x + 2, trap->y + 2);
        player.width = player.height = SPRITE_PX;
        player.health = 10;
        player.immune = 0;
        player.dx = player.dy = 0;
    }
};

// Lengths of the runs of equal phases, in order.
struct PhaseRun {
    int phase;
    int frames;
};

TEST_F(Traps, CrusherSlamsWaitsCreepsBackAndHurtsOnlyOnTheWayOut)
{
    // Start y is 400 and end y is 560, at speed 8. The trap begins at y 560, and the loop runs
    // 5+20+5+160+7 = 197 frames, one for each frame of the expected runs below.
    Trap* trap = add(TRAP_CRUSHER, 2, 8, 1000, 400, 1000, 560, 5, 7);
    EXPECT_EQ(560, trap->y);
    std::vector<PhaseRun> runs;
    for (int frame = 0; frame < 5 + 20 + 5 + 160 + 7; frame++) {
        float before = trap->y;
        int phase = trap->phase;
        stepTrap(trap);
        // Only frames that begin and end in the same phase are checked, because a frame that
        // switches phase may move differently.
        if (phase == 0 && trap->phase == 0) {
            // Phase 0 lifts it 8 pixels a frame, so 20 frames cover the 160 pixels from 560 up to
            // 400.
            EXPECT_EQ(before - 8, trap->y);
        }
        if (phase == 2 && trap->phase == 2) {
            // Phase 2 lowers it 1 pixel a frame, so 160 frames bring it from 400 back to 560.
            EXPECT_EQ(before + 1, trap->y);
        }
        if (runs.empty() || runs.back().phase != phase) {
            runs.push_back({phase, 0});
        }
        runs.back().frames++;
    }
    const PhaseRun expected[] = {{3, 5}, {0, 20}, {1, 5}, {2, 160}, {3, 7}};
    ASSERT_EQ(5u, runs.size());
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(expected[i].phase, runs[i].phase) << "run " << i;
        EXPECT_EQ(expected[i].frames, runs[i].frames) << "run " << i;
    }
    EXPECT_EQ(0, trap->phase);
    EXPECT_EQ(560, trap->y);

    for (int phase = 0; phase < 4; phase++) {
        trap->phase = static_cast<unsigned char>(phase);
        heroInto(trap);
        EXPECT_EQ(phase == 0, trapContact(trap)) << "phase " << phase;
        // Damage 2 takes the hero from 10 to 8, and only in phase 0; the other three phases leave
        // him at 10.
        EXPECT_EQ(phase == 0 ? 8 : 10, player.health) << "phase " << phase;
    }
}

TEST_F(Traps, InactiveCrusherStaysPut)
{
    // The final false is the active flag; the trap then stays at phase 0 and y 560 for all 50
    // frames.
    Trap* trap = add(TRAP_CRUSHER, 2, 8, 1000, 400, 1000, 560, 1, 1, false);
    for (int frame = 0; frame < 50; frame++) {
        stepTrap(trap);
    }
    EXPECT_EQ(0, trap->phase);
    EXPECT_EQ(560, trap->y);
}

struct ShieldCase {
    int immune;
    bool hurt;
};

TEST_F(Traps, ShieldedHeroIsSparedButEnemiesAreNot)
{
    // The immune values 1 and 120 spare the hero, while 0 and 121 do not; only these edges are
    // checked.
    const ShieldCase cases[] = {{0, true}, {1, false}, {120, false}, {121, true}};
    for (const ShieldCase& c : cases) {
        map.traps.clear();
        map.enemies.clear();
        Trap* trap = add(TRAP_HAZARD, 3, 0, 0, 0, 1000, 600, 0, 0);
        // The enemy loses 3 of its 10 health whatever the hero's shield is.
        Entity* enemy = addEnemy(trap->x + 4, trap->y);
        heroInto(trap);
        player.immune = static_cast<unsigned char>(c.immune);
        EXPECT_TRUE(trapContact(trap));
        EXPECT_EQ(7, enemy->health);
        // A hit counts as lost health or being knocked sideways, since either shows the hero was
        // struck.
        EXPECT_EQ(c.hurt, player.health < 10 || player.dx != 0) << "immune " << c.immune;
    }
}

TEST_F(Traps, MineFallsAndLandsOnTheFloor)
{
    Trap* trap = add(TRAP_MINE, 10, 0, 0, 0, 300, 500, 0, 0);
    float speed = 0;
    for (int frame = 0; frame < 10; frame++) {
        float before = trap->y;
        doTraps();
        // swingAngle going to 0 marks the landing for this check; until then each frame adds 0.5
        // to the fall speed, so y grows by 0.5, 1.0, 1.5 and so on.
        if (trap->swingAngle == 0) {
            break;
        }
        speed += 0.5f;
        EXPECT_EQ(before + speed, trap->y);
    }
    for (int frame = 0; frame < 20; frame++) {
        doTraps();
    }
    // After 30 frames in all, it rests with its bottom on the floor's top.
    EXPECT_EQ(FLOOR_TOP_PX - SPRITE_PX, trap->y);
    EXPECT_EQ(0, trap->swingAngle);
}

struct MineCase {
    const char* what;
    bool hero, enemy;
    bool removed, heroDead, exploded;
};

TEST_F(Traps, TouchedMineHurtsAndGoesOffOnlyForTheHero)
{
    const MineCase cases[] = {
        {"hero", true, false, true, true, true},
        {"enemy", false, true, true, false, false},
        {"nobody", false, false, false, false, false},
    };
    for (const MineCase& c : cases) {
        map.traps.clear();
        map.enemies.clear();
        map.particles.clear();
        // The mine starts already resting on the floor.
        Trap* trap = add(TRAP_MINE, 10, 0, 0, 0, 300, FLOOR_TOP_PX - SPRITE_PX, 0, 0);
        // The hero is moved far off unless the case puts him into the mine.
        player.setPosition(3000, 0);
        player.health = 10;
        if (c.hero) {
            heroInto(trap);
        }
        // In cases without an enemy, the enemy stands at x 2000, well away from the mine.
        Entity* enemy = addEnemy(c.enemy ? trap->x : 2000, trap->y);
        doTraps();
        EXPECT_EQ(c.removed ? 0 : 1, map.traps.size()) << c.what;
        EXPECT_EQ(c.heroDead, player.health == 0) << c.what;
        if (c.enemy) {
            EXPECT_EQ(0, enemy->health) << c.what;
        }
        // every blast throws its flash particles
        EXPECT_EQ(c.exploded, map.particles.size() >= 10 * 50) << c.what;
    }
}

TEST_F(Traps, ToggledMineShowsWhetherItIsArmed)
{
    Trap* trap = add(TRAP_MINE, 1, 0, 0, 0, 300, 300, 0, 0);
    toggleTrap(trap);
    EXPECT_FALSE(trap->active);
    EXPECT_STREQ("InActiveMine", trap->sprite->name);
    toggleTrap(trap);
    EXPECT_TRUE(trap->active);
    EXPECT_STREQ("ActiveMine", trap->sprite->name);
}

TEST_F(Traps, BallSwingsOnItsChainAndHangsWhenOff)
{
    // The pivot is at (1000, 300), and 100 and 150 act as horizontal and vertical reaches: x =
    // 1000 - 100 sin(a) and y = 300 + 150 cos(a).
    Trap* trap = add(TRAP_SWING, 2, 0, 1000, 300, 100, 150, 0, 0);
    bool left = false, right = false;
    for (int frame = 0; frame < 600; frame++) {
        // The angle is read before the step, because the position after stepTrap matches the angle
        // the trap held when the step began.
        float angle = trap->swingAngle * 3.14159265f / 180.0f;
        stepTrap(trap);
        EXPECT_NEAR(1000 - 100 * std::sin(angle), trap->x, 0.01f);
        EXPECT_NEAR(300 + 150 * std::cos(angle), trap->y, 0.01f);
        EXPECT_LE(std::fabs(trap->speed), 2.5f);
        // Over 600 frames the ball must pass 5 degrees on both sides.
        left = left || trap->swingAngle < -5;
        right = right || trap->swingAngle > 5;
    }
    EXPECT_TRUE(left && right);

    heroInto(trap);
    EXPECT_TRUE(trapContact(trap));
    trap->active = 0;
    // Once the trap is off, one step hangs the ball straight down at angle 0: (1000, 300 + 150).
    stepTrap(trap);
    EXPECT_EQ(1000, trap->x);
    EXPECT_EQ(450, trap->y);
}

struct BarrierCase {
    int onTime, offTime;
};

// Runs of frames in which the barrier hurt (true) or spared the hero.
static std::vector<std::pair<bool, int>> barrierRuns(Trap* trap, int frames)
{
    std::vector<std::pair<bool, int>> runs;
    for (int frame = 0; frame < frames; frame++) {
        // The hero is put back into the barrier with full health every frame, so health below 10
        // marks exactly the frames that hurt.
        player.setPosition(trap->x + 2, trap->y + 2);
        player.health = 10;
        player.immune = 0;
        doTraps();
        bool on = player.health < 10;
        if (runs.empty() || runs.back().first != on) {
            runs.push_back({on, 0});
        }
        runs.back().second++;
    }
    return runs;
}

TEST_F(Traps, BarrierHurtsOnlyWhileOn)
{
    const BarrierCase cases[] = {{10, 20}, {5, 25}, {30, 1}};
    for (const BarrierCase& c : cases) {
        map.traps.clear();
        Trap* trap = add(TRAP_BARRIER, 1, 0, 0, 0, 1000, 600, c.onTime, c.offTime);
        player.width = player.height = SPRITE_PX;
        // Three whole cycles give at least one spared run, one hurt run and another spared run
        // after the first cut-short run. For {10, 20} that is 20 spared, 10 hurt and 20 spared.
        std::vector<std::pair<bool, int>> runs = barrierRuns(trap, 3 * (c.onTime + c.offTime));
        ASSERT_GE(runs.size(), 4u);
        // the first run is cut short by the trap's start
        EXPECT_TRUE(runs[0].first);
        EXPECT_EQ(std::make_pair(false, c.offTime), runs[1]) << c.onTime << "/" << c.offTime;
        EXPECT_EQ(std::make_pair(true, c.onTime), runs[2]) << c.onTime << "/" << c.offTime;
        EXPECT_EQ(std::make_pair(false, c.offTime), runs[3]) << c.onTime << "/" << c.offTime;
    }
}

TEST_F(Traps, BarrierWithoutOffTimeStaysOn)
{
    // With an off time of 0 the barrier hurts in all 100 frames, giving a single run.
    add(TRAP_BARRIER, 1, 0, 0, 0, 1000, 600, 10, 0);
    player.width = player.height = SPRITE_PX;
    std::vector<std::pair<bool, int>> runs = barrierRuns(static_cast<Trap*>(map.traps.getTail()), 100);
    ASSERT_EQ(1u, runs.size());
    EXPECT_TRUE(runs[0].first);
}

TEST_F(Traps, FlameJetFiresFromItsNozzleWhileOn)
{
    // Weapon slot 7 is set up with health 30, fireSound -1 and weightless flight before the jet
    // fires it.
    Weapon& flame = weapon[7];
    flame.health = 30;
    flame.fireSound = -1;
    flame.flags = ENT_WEIGHTLESS;
    add(TRAP_FLAMEJET, 1, 0, 1, 0, 300, 300, 4, 6);
    int fired = 0, frames = 0;
    for (; frames < 4 + 4 + 6 + 4; frames++) {
        // Counts the bullets added in each frame across 18 frames, made of on and off times 4 and
        // 6.
        int before = map.bullets.size();
        doTraps();
        fired += map.bullets.size() - before;
    }
    // off, on, off, on
    EXPECT_EQ(8, fired);
    // Starts after the head, since the list's head is not a bullet; each bullet belongs to
    // worldShooter and aims at tx 308.
    for (GameObject* o = map.bullets.getHead()->next; o != nullptr; o = o->next) {
        Entity* b = static_cast<Entity*>(o);
        EXPECT_EQ(&worldShooter, b->owner);
        EXPECT_EQ(308, b->tx);
        EXPECT_GE(b->dx, 1.0f);
        EXPECT_LE(b->dx, 5.0f);
    }
}

class Obstacles : public Traps {
protected:
    Entity* block = nullptr;

    void placeBlock(bool ice)
    {
        map.isIce = ice;
        // The crate starts on the floor just right of the hero, who stands at x 1000.
        addObstacle("Crate", 1017, FLOOR_TOP_PX - SPRITE_PX, "Crate");
        block = static_cast<Entity*>(map.obstacles.getTail());
        player.setPosition(1000, FLOOR_TOP_PX - SPRITE_PX);
        player.width = player.height = SPRITE_PX;
        player.dx = player.dy = 0;
    }

    // The hero walks right for some frames, then stands.
    void walk(int pushFrames, int restFrames)
    {
        for (int frame = 0; frame < pushFrames + restFrames; frame++) {
            // Each frame the hero walks 2 pixels a frame for the push frames and then stands; the
            // hero moves before the obstacles so a push acts in the same frame.
            player.dx = (frame < pushFrames) ? 2 : 0;
            moveEntity(&player);
            doObstacles();
        }
    }
};

TEST_F(Obstacles, HeroPushesABlockThatStopsAtOnce)
{
    placeBlock(false);
    walk(20, 10);
    // After 10 idle frames on normal ground the block has stopped dead, with dx 0.
    EXPECT_GT(block->x, 1030);
    EXPECT_EQ(0, block->dx);
    EXPECT_EQ(FLOOR_TOP_PX - SPRITE_PX, block->y);
    float stopped = block->x;
    walk(0, 10);
    EXPECT_EQ(stopped, block->x);
    // The hero ends up touching or behind the block, never inside it.
    EXPECT_LE(player.x + player.width, block->x);
}

TEST_F(Obstacles, BlockOnIceKeepsSliding)
{
    placeBlock(true);
    walk(10, 0);
    float pushed = block->x;
    walk(0, 30);
    // On ice the block keeps more than 10 pixels of glide over 30 idle frames and still has dx
    // above 0.
    EXPECT_GT(block->x, pushed + 10);
    EXPECT_GT(block->dx, 0);
}

TEST_F(Obstacles, HeroInTheAirIsBlockedWithoutPushingAndLandsOnTop)
{
    placeBlock(false);
    // The hero is 4 pixels above standing height, so he is airborne; checkObstacles stops him
    // without giving the block any speed.
    player.setPosition(1000, FLOOR_TOP_PX - SPRITE_PX - 4);
    player.dx = 2;
    player.dy = 0;
    EXPECT_TRUE(checkObstacles(&player, 0));
    EXPECT_EQ(0, block->dx);

    // Dropped from three sprite heights above the floor over the block; after 40 frames his feet
    // must rest on the block's top, within about a pixel.
    player.setPosition(1018, FLOOR_TOP_PX - 3 * SPRITE_PX);
    player.dx = 0;
    for (int frame = 0; frame < 40; frame++) {
        moveEntity(&player);
    }
    EXPECT_LE(player.y + player.height, block->y + 1);
    EXPECT_GT(player.y + player.height, block->y - 2);
}

TEST_F(Obstacles, HeroPushingABlockCanStillJump)
{
    placeBlock(false);
    walk(5, 0);
    // After 5 frames of pushing, the hero's right edge is exactly one pixel short of the block.
    ASSERT_EQ(player.x + player.width, block->x - 1);
    player.setPosition(block->x - player.width, player.y);
    player.dx = 0;
    player.dy = -10;
    moveEntity(&player);
    EXPECT_LT(player.y, FLOOR_TOP_PX - SPRITE_PX - 5);
}

TEST_F(Obstacles, FallToTheFloor)
{
    // The crate starts mid-air at (500, 100), falls onto the floor, and keeps tx and ty at its
    // starting point.
    addObstacle("Crate", 500, 100, "Crate");
    for (int frame = 0; frame < 120; frame++) {
        doObstacles();
    }
    Entity* crate = static_cast<Entity*>(map.obstacles.getTail());
    EXPECT_EQ(FLOOR_TOP_PX - SPRITE_PX, crate->y);
    EXPECT_EQ(500, crate->tx);
    EXPECT_EQ(100, crate->ty);
}

}  // namespace
