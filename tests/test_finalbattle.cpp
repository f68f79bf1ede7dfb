// The final battle: Tarvex's place in the boss table, the first phase
// (hits heal him, splits, copies, the crystal), the shield phase (the
// crystal sends the hero after him, orbs wear him down, the hook brings
// back black droids only then) and his death, which wins the game.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bosses/boss.h"
#include "bosses/finalbattle.h"
#include "entities/enemies.h"
#include "mission/items.h"
#include "mission/objectives.h"
#include "test_entity_fixture.h"
#include "test_tarvex_frame.h"
#include "world/objects.h"

using namespace enttest;

namespace {

const int UPPER_FLOOR_ROW = 27;

class FinalBattle : public BossTest {
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        TarvexFrame size = realTarvexFrame();
        for (const char* name : {"TarvexRight", "TarvexLeft", "TarvexDie", "TarvexPain", "TarvexShieldRight",
                                 "TarvexShieldLeft"}) {
            box(name, size.w, size.h);
        }
        const char* others[] = {"TarvexMiniRight", "TarvexMiniLeft", "DroidOrb",      "BlackDroidRight",
                                "BlackDroidLeft",  "BlackDroidDie",  "RealityCrystal", "RedKeyCard"};
        for (const char* name : others) {
            box(name, 20, 20);
        }
        std::string items;
        for (int kind = 0; kind < 10; kind++) {
            items += std::to_string(kind) + " \"Item " + std::to_string(kind) + "\" Shot 1\n";
        }
        readItemDefinitions(&items[0]);
        floor(UPPER_FLOOR_ROW, 0, 64);
        floor(62, 0, 64);
        placeHero(1280, UPPER_FLOOR_ROW);
        map.addObjective("Get the Reality Crystal", "Reality Crystal", 1, true);
        enterBossStage("Final Battle");
    }

    static Boss* tarvex() { return map.bosses[0]; }

    // Puts an orb with its middle this far from the middle of him.
    static void orbOffMiddle(Boss* orb, float dx, float dy)
    {
        orb->setPosition(tarvex()->x + tarvex()->width / 2 - orb->width / 2 + dx,
                         tarvex()->y + tarvex()->height / 2 - orb->height / 2 + dy);
    }

    static bool clearOfTiles(const Boss* b)
    {
        int x = static_cast<int>(b->x), y = static_cast<int>(b->y);
        for (int c = x / 32; c <= (x + b->width - 1) / 32; c++) {
            for (int r = y / 32; r <= (y + b->height - 1) / 32; r++) {
                if (map.isSolid(c, r)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Splits Tarvex by hits until the copies are out.
    static void split()
    {
        for (int seed = 1; tarvex()->action != finalSplit && seed < 500; seed++) {
            seedRandom(seed);
            act(tarvex(), finalPhaseOneReact);
        }
        ASSERT_EQ(finalSplit, tarvex()->action);
        act(tarvex(), finalSplit);
    }

    // The drop waits for an empty cell near the hero.
    static void dropCrystal()
    {
        for (int seed = 1; tarvex()->action == finalDropCrystal && seed < 100; seed++) {
            seedRandom(seed);
            act(tarvex(), finalDropCrystal);
        }
        ASSERT_EQ(finalPainJump, tarvex()->action);
    }

    static void killCopies()
    {
        for (int slot = 1; slot <= 9; slot++) {
            Boss* copy = map.bosses[slot];
            copy->health = 0;
            act(copy, finalMiniDie);
        }
    }

    // Through the crystal drop, the jump, the retreat and the pick-up.
    static void reachOrbPhase()
    {
        split();
        killCopies();
        dropCrystal();
        act(tarvex(), tarvex()->action);  // pain jump
        act(tarvex(), tarvex()->action);  // retreat
        static_cast<Objective*>(map.objectives.getHead()->next)->completed = 1;
        act(tarvex(), finalWaitForCrystal);
        act(tarvex(), finalOrbPhase);
    }
};

TEST_F(FinalBattle, TableSetsUpTarvexAwakeAndAlone)
{
    ASSERT_NE(nullptr, tarvex());
    EXPECT_STREQ("Tarvex", tarvex()->name);
    EXPECT_EQ(45, tarvex()->health);
    EXPECT_EQ(45, tarvex()->maxHealth);
    EXPECT_EQ(480, tarvex()->x);
    EXPECT_EQ(576, tarvex()->y);
    EXPECT_TRUE(tarvex()->active);
    EXPECT_TRUE(tarvex()->hasFlag(ENT_AIMS));
    EXPECT_EQ(&weapon[11], tarvex()->currentWeapon);
    EXPECT_EQ(finalThink, tarvex()->action);
    EXPECT_EQ(finalPhaseOneReact, tarvex()->react);
    EXPECT_EQ(finalDie, tarvex()->die);
    EXPECT_EQ(tarvex(), map.mainBossPart);
    EXPECT_EQ(finalBattleHook, map.bossHook);
    for (int slot = 1; slot < MAX_BOSSES; slot++) {
        EXPECT_EQ(nullptr, map.bosses[slot]) << slot;
    }
}

// Hits only heal him; the copies that live through a regroup come back
// with the health they had, the dead ones stay down; the last one's death
// makes him drop the crystal near the hero.
TEST_F(FinalBattle, PhaseOneSplitsRegroupsAndDropsTheCrystal)
{
    tarvex()->health = 3;
    split();
    EXPECT_EQ(45, tarvex()->health);
    EXPECT_EQ(9999, tarvex()->x);
    EXPECT_EQ(finalRegroup, tarvex()->action);
    EXPECT_EQ(nullptr, map.mainBossPart);
    for (int slot = 1; slot <= 9; slot++) {
        Boss* copy = map.bosses[slot];
        ASSERT_NE(nullptr, copy);
        EXPECT_STREQ("MiniTarvex", copy->name);
        EXPECT_EQ(10, copy->health);
        EXPECT_TRUE(copy->active);
        EXPECT_TRUE(copy->hasFlag(ENT_AIMS | ENT_FLIES | ENT_FIRETRAIL));
    }
    map.bosses[1]->health = 7;
    map.bosses[2]->health = 0;
    act(map.bosses[2], finalMiniDie);
    EXPECT_EQ(-1, map.bosses[2]->health);
    EXPECT_EQ(finalRegroup, tarvex()->action) << "copies are still alive";

    act(tarvex(), finalRegroup);
    EXPECT_EQ(finalReappear, tarvex()->action);
    EXPECT_EQ(tarvex(), map.mainBossPart);
    for (int slot = 1; slot <= 9; slot++) {
        EXPECT_FALSE(map.bosses[slot]->active) << slot;
    }
    split();
    EXPECT_EQ(7, map.bosses[1]->health);
    EXPECT_TRUE(map.bosses[1]->active);
    EXPECT_FALSE(map.bosses[2]->active);

    killCopies();
    EXPECT_EQ(finalDropCrystal, tarvex()->action);
    dropCrystal();
    EXPECT_EQ(30, tarvex()->health);
    EXPECT_EQ(finalPhaseTwoReact, tarvex()->react);
    Entity* crystal = static_cast<Entity*>(map.items.getTail());
    ASSERT_NE(nullptr, crystal);
    EXPECT_STREQ("Reality Crystal", crystal->name);
    EXPECT_LE(std::abs(tarvex()->x / 32 - player.x / 32), 3);
}

// The crystal sends the hero to the lower hall; each orb that reaches
// Tarvex costs skill x 3, and the fifth brings his shield down on any skill.
TEST_F(FinalBattle, OrbsBreakTheShieldOnTheFifthHitOnEverySkill)
{
    for (int skill : {SKILL_NORMAL, SKILL_HARD, SKILL_EXTREME}) {
        SCOPED_TRACE(skill);
        map.clear();
        map.setName("Final Battle");
        map.addObjective("Get the Reality Crystal", "Reality Crystal", 1, true);
        floor(UPPER_FLOOR_ROW, 0, 64);
        placeHero(1280, UPPER_FLOOR_ROW);
        game.skill = skill;
        loadBosses("Final Battle");
        reachOrbPhase();
        EXPECT_EQ(1000, player.dx);
        EXPECT_EQ(1408, player.dy);
        EXPECT_TRUE(player.hasFlag(ENT_TELEPORTING));
        EXPECT_TRUE(tarvex()->hasFlag(ENT_IMMUNE));
        for (int slot = 6; slot <= 9; slot++) {
            ASSERT_NE(nullptr, map.bosses[slot]);
            EXPECT_STREQ("BlackDrod", map.bosses[slot]->name);
            EXPECT_EQ(-90, map.bosses[slot]->health);
        }
        for (int slot = 1; slot <= 5; slot++) {
            Boss* orb = map.bosses[slot];
            ASSERT_STREQ("OrbBomb", orb->name);
            EXPECT_FALSE(orb->active);
            orbOffMiddle(orb, 3, 3);
            act(orb, finalOrbSeek);
            wakeBossSlot(slot);
            EXPECT_FALSE(orb->active) << "a spent orb is not woken again by its spawn point";
            EXPECT_EQ(skill * 30 - slot * skill * 3, tarvex()->health);
            EXPECT_EQ(finalHurtJump, tarvex()->action);
            act(tarvex(), finalHurtJump);
            act(tarvex(), finalShieldCheck);
            EXPECT_EQ(slot == 5, !tarvex()->hasFlag(ENT_IMMUNE)) << "orb " << slot;
        }
        EXPECT_EQ(finalPhaseThreeReact, tarvex()->react);
        map.clear();
    }
}

TEST_F(FinalBattle, HookRevivesBlackDroidsOnlyWhileTheShieldHolds)
{
    reachOrbPhase();
    struct Case {
        int health;
        bool revives;
    };
    for (Case c : {Case{45, false}, Case{31, false}, Case{30, true}, Case{16, true}, Case{15, false}}) {
        SCOPED_TRACE(c.health);
        for (int slot = 6; slot <= 9; slot++) {
            map.bosses[slot]->health = -90;
            map.bosses[slot]->active = false;
        }
        tarvex()->health = c.health;
        bool revived = false;
        for (int seed = 1; seed < 50 && !revived; seed++) {
            seedRandom(seed);
            map.bossHookTimer = 0;
            finalBattleHook();
            revived = map.bosses[6]->active;
        }
        EXPECT_EQ(c.revives, revived);
        if (revived) {
            EXPECT_EQ(3, map.bosses[6]->health);
            EXPECT_GE(map.bosses[6]->x, 23 * 32);
            EXPECT_GE(map.bosses[6]->y, 42 * 32);
            EXPECT_FALSE(map.bosses[7]->active) << "one droid at a time";
        }
    }
}

// An orb goes off on touching him and heads for his middle; one that
// swings across him between its looks still goes off.
TEST_F(FinalBattle, OrbsFlyIntoHim)
{
    reachOrbPhase();
    tarvex()->setPosition(1200, 1600);
    Boss* orb = map.bosses[1];
    const float w = static_cast<float>(orb->width);
    struct Case {
        float x, y;  // where the orb is
        bool blows;
        const char* what;
    } cases[] = {
        {1200 - w - 1, 1600, false, "a pixel short of his left side"},
        {1200 + 40 + 20, 1600, false, "off to the right, level with his head"},
        {1200 - w + 2, 1600 + 30, true, "just touching his left side"},
        {1200 + 20 - w / 2 + 14, 1600 + 26 - w / 2, true, "14 pixels right of his middle"},
        {1200 + 20 - w / 2, 1600 - w + 1, true, "on his horns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tarvex()->setPosition(1200, 1600);
        tarvex()->width = 40;
        tarvex()->height = 52;
        orb->active = true;
        orb->health = 999999;
        orb->setPosition(c.x, c.y);
        act(orb, finalOrbSeek);
        EXPECT_EQ(c.blows, !orb->active);
        if (!c.blows) {
            // heading for his middle
            float midX = 1200 + 20 - orb->width / 2.0f, midY = 1600 + 26 - orb->height / 2.0f;
            EXPECT_EQ(midX > c.x, orb->dx > 0);
            EXPECT_EQ(midY > c.y, orb->dy > 0);
        }
    }
}

// Once he has fled below, he turns up near the hero in the lower hall,
// standing on its floor.
TEST_F(FinalBattle, BelowHeTurnsUpInTheLowerHall)
{
    reachOrbPhase();
    placeHero(1000, 62);
    int turnedUp = 0;
    for (int seed = 1; seed < 200; seed++) {
        tarvex()->setPosition(-9999, -9999);
        seedRandom(seed);
        act(tarvex(), finalReappear);
        if (tarvex()->x < 0) {
            continue;
        }
        turnedUp++;
        EXPECT_GE(tarvex()->x + tarvex()->width / 2, 23 * 32) << seed;
        // within ten rows of the hero (row 60), not pinned to the hall's top row
        EXPECT_GE(tarvex()->y + tarvex()->height, 51 * 32) << seed;
        EXPECT_LE(tarvex()->y + tarvex()->height, 62 * 32) << seed;
        EXPECT_EQ(finalThink, tarvex()->action);
    }
    EXPECT_GT(turnedUp, 100) << "an open hall has room for him nearly everywhere";
}

// The real station: his start is open and, whenever he turns up in a long
// first phase, his whole box is clear of the hall's walls and floors.
TEST_F(FinalBattle, RealStationGivesHimRoom)
{
    ASSERT_NO_FATAL_FAILURE(loadRealStageTiles("finalBattle"));
    EXPECT_TRUE(clearOfTiles(tarvex())) << "his start";
    placeHero(1280, UPPER_FLOOR_ROW);
    int turnedUp = 0;
    for (int frame = 0; frame < 4000; frame++) {
        bool wasGone = tarvex()->y < 0;
        doBosses();
        player.health = 10;
        if (wasGone && tarvex()->y >= 0) {
            turnedUp++;
            ASSERT_TRUE(clearOfTiles(tarvex())) << "frame " << frame << " at " << tarvex()->x << "," << tarvex()->y;
        }
    }
    EXPECT_GT(turnedUp, 0);
}

// His death wins the game, gives the hero 10 health once, and his throes
// go on without him ever leaving his slot.
TEST_F(FinalBattle, DeathCompletesTheGame)
{
    tarvex()->health = 0;
    player.health = 3;
    for (int frame = 0; frame < 300; frame++) {
        act(tarvex(), finalDie);
        if (frame == 0) {
            EXPECT_EQ(MISSION_GAMECOMPLETE, game.missionStatus);
            EXPECT_EQ(10, player.health);
        }
        player.health = 4;
    }
    EXPECT_EQ(4, player.health) << "the hero's health is set once";
    EXPECT_GE(tarvex()->health, -99);
    EXPECT_LE(tarvex()->health, -41);
    EXPECT_EQ(MISSION_GAMECOMPLETE, game.missionStatus);
}

}
