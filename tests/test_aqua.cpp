// The BioMech Communications aqua boss: its row in the boss table, its
// thinking, sweeps and volleys, the shield, feeding on Aqua Zorps, dying,
// and the hook that sends the Zorps in.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "bosses/aqua.h"
#include "bosses/boss.h"
#include "entities/enemies.h"
#include "entities/enemydefs.h"
#include "mission/objectives.h"
#include "test_entity_fixture.h"

using namespace enttest;

namespace {

// Width and height in pixels of all four boss pictures made in SetUp, so every face of the boss
// has the same box.
const int AQUA_W = 126, AQUA_H = 60;

// Builds on BossTest: makes the boss and blood pictures, defines weapons 11 and 17 and the Aqua
// Zorp enemy, puts the hero at 600,30, then enters the stage by name so that its boss is built
// from these definitions.
class AquaBoss : public BossTest {
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        for (const char* name : {"AquaBossRight", "AquaBossLeft", "AquaBossProtectRight", "AquaBossProtectLeft"}) {
            box(name, AQUA_W, AQUA_H);
        }
        box("RedBloodParticle", 4, 4);
        // Weapon 17 is the one the boss holds at rest and weapon 11 the one its aimed bursts
        // switch to; both must exist before the stage is entered.
        setWeapon(11, "Aimed Pistol", 11, 1, 100, 6, 0, 10, ENT_WEIGHTLESS);
        setWeapon(17, "Plasma Bolt", 17, 2, 120, 8, 0, 30, ENT_WEIGHTLESS);
        // The Zorps the hook spawns and the boss feeds on come from this definition; the hook test
        // checks its name, "Aqua Zorp".
        defineEnemy("\"Aqua Zorp\" ZorpRight ZorpLeft ZorpHurt \"Pistol\" 4 15 0");
        placeHero(600, 30);
        enterBossStage("BioMech Communications");
        boss = map.bosses[0];
        // The boss states act on the global self, so it must point at the boss before any of them
        // is called directly.
        self = boss;
    }

    // Runs the thinking state once with each seed until the outcome is
    // the wanted one, putting the boss back as it was before each try.
    bool actUntil(const std::function<bool()>& wanted)
    {
        // Each try starts from aquaThink and from the flags saved here, whatever state the test
        // left the boss in, so a try that set ENT_AIMS cannot leak into the next one. On success
        // the boss stays exactly as that seed left it, which lets a test carry on from that
        // outcome.
        void (*state)() = aquaThink;
        uint32_t flags = boss->flags;
        for (int seed = 1; seed < 2000; seed++) {
            boss->action = state;
            boss->flags = flags;
            boss->dx = boss->dy = 0;
            boss->actionTime = boss->thinkTime = boss->counter = 0;
            boss->currentWeapon = &weapon[17];
            // One seed per try makes the thinking state's random choice repeatable; seeds 1 to
            // 1999 are tried, and false means none of them gave the outcome.
            seedRandom(seed);
            self = boss;
            boss->action();
            if (wanted()) {
                return true;
            }
        }
        return false;
    }

    Boss* boss = nullptr;
};

// Checks the boss row: one part only, in slot 0, 45 health, asleep, a swimmer holding weapon 17,
// with aquaSpawnHook set as the stage hook.
TEST_F(AquaBoss, CommunicationsStageSetsUpTheSleepingBossAndTheZorpHook)
{
    ASSERT_NE(nullptr, boss);
    EXPECT_STREQ("BioMech Aqua Zorp", boss->name);
    EXPECT_EQ(45, boss->health);
    EXPECT_EQ(45, boss->maxHealth);
    EXPECT_EQ(1072, boss->x);
    EXPECT_EQ(740, boss->y);
    EXPECT_FALSE(boss->active);
    EXPECT_TRUE(boss->hasFlag(ENT_SWIMS));
    EXPECT_EQ(&weapon[17], boss->currentWeapon);
    EXPECT_EQ(boss, map.mainBossPart);
    EXPECT_EQ(aquaSpawnHook, map.bossHook);
    for (int slot = 1; slot < 10; slot++) {
        EXPECT_EQ(nullptr, map.bosses[slot]);
    }
}

// Four outcomes of one thought are looked for: a drift whose thinkTime is 60 to 120, an aimed
// burst of 5 to 8 shots with weapon 11, and feeding for 10 to 25, as the label says, on Normal.
TEST_F(AquaBoss, ThinkingDriftsFiresBurstsSweepsAndFeeds)
{
    EXPECT_TRUE(actUntil([&] {
        return boss->action == aquaThink && boss->thinkTime >= 60 && boss->thinkTime <= 120;
    })) << "drift";
    EXPECT_TRUE(actUntil([&] {
        return boss->action != aquaThink && boss->hasFlag(ENT_AIMS) && boss->currentWeapon == &weapon[11] &&
               boss->counter >= 5 && boss->counter <= 8;
    })) << "aimed burst";
    EXPECT_TRUE(actUntil([&] { return boss->action == aquaFeed && boss->counter >= 10 && boss->counter <= 25; }))
        << "feed on Normal";

    // the aimed burst ends back in thought with the plasma bolts again
    ASSERT_TRUE(actUntil([&] { return boss->hasFlag(ENT_AIMS); }));
    // During a burst the counter holds the shots still to fire. The bullet list is emptied so that
    // only this burst is counted: one bullet for each call of the state.
    int shots = boss->counter;
    map.bullets.clear();
    for (int i = 0; i < shots; i++) {
        EXPECT_NE(aquaThink, boss->action);
        boss->action();
    }
    EXPECT_EQ(aquaThink, boss->action);
    EXPECT_FALSE(boss->hasFlag(ENT_AIMS));
    EXPECT_EQ(&weapon[17], boss->currentWeapon);
    EXPECT_EQ(shots, map.bullets.size());
}

TEST_F(AquaBoss, SweepHeadsHomeToATurnLineThenFiresAVolley)
{
    ASSERT_TRUE(actUntil([&] {
        // Counter 1 marks a sweep downwards and 0 one upwards, as the rest of this test and the
        // real-stage test use them.
        return boss->action != aquaThink && boss->action != aquaFeed && !boss->hasFlag(ENT_AIMS) &&
               boss->counter == 1;
    })) << "a sweep downwards";
    void (*sweep)() = boss->action;
    boss->counter = 1;
    // At x 1000 the boss is left of the home band (1150 to 1170 in the stage test), so the sweep
    // steers it right by 3 while it keeps sinking by 2.
    boss->x = 1000;
    boss->y = 900;
    sweep();
    EXPECT_EQ(3, boss->dx) << "back towards the home band";
    EXPECT_EQ(2, boss->dy);
    EXPECT_EQ(sweep, boss->action);

    // At x 1160 it is inside the band and at y 940 on the lower line, so the sweep stops it
    // sideways, turns it up at 3 and hands over to a volley of 8 to 16 shots.
    boss->x = 1160;
    boss->y = 940;
    sweep();
    EXPECT_EQ(0, boss->dx);
    EXPECT_EQ(-3, boss->dy) << "turns and fires on its way back up";
    EXPECT_NE(sweep, boss->action);
    EXPECT_GE(boss->counter, 8);
    EXPECT_LE(boss->counter, 16);

    // upwards it turns at the top line
    boss->action = sweep;
    boss->counter = 0;
    // Going upwards the turn line is y 490: at 491 it still rises by 2, and at 490 it turns down
    // by 3.
    boss->y = 491;
    sweep();
    EXPECT_EQ(-2, boss->dy);
    boss->y = 490;
    sweep();
    EXPECT_EQ(3, boss->dy);

    void (*volley)() = boss->action;
    // A volley of two: the first call fires and stays, the second fires and returns to thought
    // with actionTime 90. With face 1 the bolt flies left at 8.
    boss->counter = 2;
    boss->face = 1;
    volley();
    EXPECT_EQ(volley, boss->action);
    volley();
    EXPECT_EQ(aquaThink, boss->action);
    EXPECT_EQ(90, boss->actionTime);
    ASSERT_EQ(2, map.bullets.size());
    EXPECT_EQ(-8, static_cast<Entity*>(map.bullets.getHead()->next)->dx) << "straight, the way it faces";
    EXPECT_EQ(3, boss->dy) << "it keeps drifting up the pool";
}

// Feeding only eats while the boss is below full health, and it goes back to thought as soon as a
// look finds nothing to eat.
TEST_F(AquaBoss, FeedingEatsZorpsInReachOnlyWhileHurt)
{
    boss->action = aquaFeed;
    Entity* near = zorp(1100, 760, 4);
    aquaFeed();
    EXPECT_EQ(aquaThink, boss->action) << "at full health it eats nothing";
    EXPECT_EQ(4, near->health);

    // Each case is a Zorp's position, with the boss at 1072,740 and 126 by 60 in size, so the
    // table marks points on both sides of its reach. A Zorp that is eaten is left with health -1.
    struct Case {
        float x, y;
        bool eaten;
    } cases[] = {
        {1100, 760, true},  {1230, 860, true},  {912, 620, true},
        {1500, 740, false},  // too far into the pool's mouth, however close
        {1240, 740, false}, {1100, 870, false},
    };
    map.enemies.clear();
    std::vector<Entity*> zorps;
    for (const Case& c : cases) {
        zorps.push_back(zorp(c.x, c.y, 4));
    }
    boss->x = 1072;
    boss->y = 740;
    // Two short of full, with three Zorps eaten: health ends at full, so the healing is capped
    // there.
    boss->health = boss->maxHealth - 2;
    boss->action = aquaFeed;
    aquaFeed();
    for (size_t i = 0; i < zorps.size(); i++) {
        EXPECT_EQ(cases[i].eaten, zorps[i]->health == -1) << cases[i].x << "," << cases[i].y;
    }
    EXPECT_EQ(boss->maxHealth, boss->health) << "three eaten, but never above full";
    EXPECT_EQ(aquaFeed, boss->action) << "it goes on feeding while it found something";
    // A successful look keeps the boss in aquaFeed and sets the next look five frames on, and it
    // sheds blood particles.
    EXPECT_EQ(5, boss->actionTime);
    EXPECT_GT(map.particles.size(), 0);

    // the eaten are gone; with nothing else in reach it stops feeding
    map.enemies.clear();
    zorp(1500, 740, 4);
    boss->health = 10;
    aquaFeed();
    EXPECT_EQ(10, boss->health);
    EXPECT_EQ(aquaThink, boss->action);
}

TEST_F(AquaBoss, ShieldStopsDamageAndEveryHitKeepsItUp)
{
    boss->active = true;
    boss->action = aquaThink;
    boss->thinkTime = 0;
    // react is the boss's reaction to a hit; each seeded call is one more hit until a seed raises
    // the shield.
    void (*react)() = boss->react;
    // raise it: one hit in twelve
    bool raised = false;
    for (int seed = 1; seed < 200 && !raised; seed++) {
        seedRandom(seed);
        react();
        raised = boss->hasFlag(ENT_IMMUNE);
    }
    ASSERT_TRUE(raised);
    EXPECT_NE(aquaThink, boss->action);
    EXPECT_GE(boss->thinkTime, 90);
    EXPECT_LE(boss->thinkTime, 120);
    EXPECT_EQ(graphics.getSprite("AquaBossProtectRight", true), boss->sprite[0]);

    // a shielded boss takes no damage; the hit holds the shield longer
    boss->thinkTime = 3;
    Entity* shot = new Entity();
    shot->setSprites(graphics.getSprite("Shot", true), graphics.getSprite("Shot", true), nullptr);
    shot->setPosition(boss->x + 10, boss->y + 10);
    shot->damage = 5;
    shot->health = 50;
    shot->owner = &player;
    map.addBullet(shot);
    bulletHitsBosses(shot);
    EXPECT_EQ(45, boss->health);
    EXPECT_GE(boss->thinkTime, 90);

    // lowering it brings it back to thought with its own face
    boss->action();
    EXPECT_FALSE(boss->hasFlag(ENT_IMMUNE));
    EXPECT_EQ(aquaThink, boss->action);
    EXPECT_EQ(graphics.getSprite("AquaBossRight", true), boss->sprite[0]);
}

TEST_F(AquaBoss, DeathCompletesTheFightAndDropsTheBar)
{
    map.addObjective("Destroy BioMech Aqua Zorp", "BioMech Aqua Zorp", 1, true);
    // The hook is cleared so no Zorps spawn while the dying boss runs its states.
    map.bossHook = nullptr;
    activateMainBoss();
    boss->health = 0;
    int frame = 0;
    // Runs up to 400 frames until slot 0 empties; the burning lasts at least 50 of them before the
    // boss goes and the required objective is met.
    for (; frame < 400 && map.bosses[0] != nullptr; frame++) {
        doBosses();
    }
    EXPECT_EQ(nullptr, map.bosses[0]);
    EXPECT_GE(frame, 50) << "it burns for a while first";
    EXPECT_EQ(nullptr, map.mainBossPart);
    EXPECT_TRUE(requiredObjectivesMet());
}

TEST_F(AquaBoss, HookSendsZorpsFromTheRightFasterOnHarderSkills)
{
    struct Case {
        int skill, minFrames, maxFrames;
    } cases[] = {{1, 300, 600}, {2, 120, 360}, {3, 120, 360}};
    for (const Case& c : cases) {
        game.skill = c.skill;
        map.enemies.clear();
        map.bossHookTimer = 0;
        aquaSpawnHook();
        ASSERT_EQ(1, map.enemies.size());
        const Entity* z = static_cast<Entity*>(map.enemies.getHead()->next);
        EXPECT_STREQ("Aqua Zorp", z->name);
        EXPECT_EQ(1600, z->x);
        EXPECT_TRUE(z->y == 530 || z->y == 690 || z->y == 820 || z->y == 940);
        EXPECT_GE(map.bossHookTimer, c.minFrames) << c.skill;
        EXPECT_LE(map.bossHookTimer, c.maxFrames) << c.skill;
        EXPECT_EQ(0, map.bossHookTimer % 60);

        // While the timer runs, a call only counts it down by one and spawns nothing.
        int timer = map.bossHookTimer;
        aquaSpawnHook();
        EXPECT_EQ(1, map.enemies.size()) << "waits out its timer";
        EXPECT_EQ(timer - 1, map.bossHookTimer);
    }
    // The enemy left over from the last case is the only one; with the hero dead the hook adds
    // none, even with its timer at zero.
    player.health = 0;
    map.bossHookTimer = 0;
    aquaSpawnHook();
    EXPECT_EQ(1, map.enemies.size()) << "nothing comes while the hero is dead";
}

}  // namespace

namespace {

// The flooded core of the real stage holds the whole fight: the boss
// sweeps from its home to both turn lines without leaving the water, and
// every entry point of the Zorps is in water the boss can reach.
TEST_F(AquaBoss, TheCommunicationsCoreHoldsTheSweepsAndTheZorpsEntries)
{
    ASSERT_NO_FATAL_FAILURE(loadRealStageTiles("comm"));
    // Tiles are 32 pixels square: for y 530 the entry tile is 50,16, and 20 pixels further in it
    // is 50,17. Both must be water.
    for (int y : {530, 690, 820, 940}) {
        EXPECT_TRUE(map.isLiquid(1600 / 32, y / 32)) << y;
        EXPECT_TRUE(map.isLiquid((1600 + 20) / 32, (y + 20) / 32)) << y;
    }
    map.bossHook = nullptr;
    player.setPosition(600, 300);
    activateMainBoss();
    for (int downwards : {1, 0}) {
        ASSERT_TRUE(actUntil([&] {
            return boss->action != aquaThink && boss->action != aquaFeed && !boss->hasFlag(ENT_AIMS) &&
                   boss->counter == downwards;
        }));
        void (*sweep)() = boss->action;
        int frame = 0;
        for (; frame < 600 && boss->action == sweep; frame++) {
            doBosses();
        }
        EXPECT_LT(frame, 600) << "the sweep " << (downwards ? "down" : "up") << " reaches its turn line";
        // The tolerance of 3 is the sideways step the sweep took at x 1000, so the boss may
        // overshoot the band by at most one step.
        EXPECT_GE(boss->x, 1150 - 3);
        EXPECT_LE(boss->x, 1170 + 3);
        EXPECT_TRUE(downwards ? boss->y >= 940 : boss->y <= 490) << boss->y;
    }
}

}  // namespace
