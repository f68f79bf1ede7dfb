// Tarvex at BioMech HQ: his place in the boss table, his states and their
// timers, splitting off copies (and what copies may not do), and his death
// taking every copy with him and completing the fight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "bosses/boss.h"
#include "bosses/tarvex.h"
#include "entities/enemies.h"
#include "mission/items.h"
#include "mission/objectives.h"
#include "test_entity_fixture.h"
#include "test_tarvex_frame.h"
#include "world/objects.h"

using namespace enttest;

namespace {

const int ARENA_FLOOR_ROW = 284;
const int TILE = 32;

class Tarvex : public BossTest {
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        size = realTarvexFrame();
        ASSERT_GT(size.w, TILE) << "he is broader than a tile";
        ASSERT_GT(size.h, TILE) << "and taller";
        for (const char* name : {"TarvexRight", "TarvexLeft", "TarvexInvsRight", "TarvexInvsLeft", "TarvexDie"}) {
            box(name, size.w, size.h);
        }
        floor(ARENA_FLOOR_ROW, 0, 30);
        placeHero(640, ARENA_FLOOR_ROW);
        enterBossStage("BioMech HQ");
    }

    static Boss* tarvex() { return map.bosses[0]; }

    // True when no solid tile lies under any part of his box.
    static bool clearOfTiles(const Boss* b)
    {
        int x = static_cast<int>(b->x), y = static_cast<int>(b->y);
        for (int c = x / TILE; c <= (x + b->width - 1) / TILE; c++) {
            for (int r = y / TILE; r <= (y + b->height - 1) / TILE; r++) {
                if (map.isSolid(c, r)) {
                    return false;
                }
            }
        }
        return true;
    }

    TarvexFrame size;

    // Runs a state once with each seed and collects the states it leads to.
    static std::set<void (*)()> outcomes(Boss* boss, void (*state)())
    {
        std::set<void (*)()> seen;
        for (int seed = 1; seed < 600; seed++) {
            boss->action = state;
            boss->setPosition(300, 9000);
            seedRandom(seed);
            act(boss);
            seen.insert(boss->action);
        }
        return seen;
    }

    static int activeCopies()
    {
        int n = 0;
        for (int slot = 1; slot <= 9; slot++) {
            n += map.bosses[slot]->active ? 1 : 0;
        }
        return n;
    }
};

TEST_F(Tarvex, HqSetsUpTarvexAwakeAndNineParkedCopies)
{
    ASSERT_NE(nullptr, tarvex());
    EXPECT_STREQ("Tarvex", tarvex()->name);
    EXPECT_EQ(45, tarvex()->health);
    EXPECT_EQ(45, tarvex()->maxHealth);
    EXPECT_EQ(448, tarvex()->x);
    EXPECT_EQ(9024, tarvex()->y);
    EXPECT_TRUE(tarvex()->active);
    EXPECT_TRUE(tarvex()->hasFlag(ENT_AIMS | ENT_BOSS));
    EXPECT_EQ(&weapon[11], tarvex()->currentWeapon);
    EXPECT_EQ(tarvexSpawnCopy, tarvex()->action);
    EXPECT_EQ(tarvex(), map.mainBossPart);
    EXPECT_EQ(nullptr, map.bossHook);
    for (int slot = 1; slot <= 9; slot++) {
        Boss* copy = map.bosses[slot];
        ASSERT_NE(nullptr, copy) << slot;
        EXPECT_STREQ("Fake", copy->name);
        EXPECT_FALSE(copy->active);
        EXPECT_EQ(9999, copy->x);
        EXPECT_EQ(tarvexCopyDie, copy->die);
        EXPECT_EQ(nullptr, copy->react);
    }

    // two frames on he splits off his first copy
    doBosses();
    doBosses();
    EXPECT_EQ(0, activeCopies());
    doBosses();
    EXPECT_EQ(1, activeCopies());
    EXPECT_EQ(tarvexSplit, tarvex()->action);
}

TEST_F(Tarvex, SplitSendsTwoApartForSixtyFramesAndAFullRosterWaits)
{
    tarvex()->flags |= ENT_FLIES;
    act(tarvex());
    Boss* copy = map.bosses[1];
    EXPECT_TRUE(copy->active);
    EXPECT_EQ(4, copy->health);
    EXPECT_EQ(tarvex()->x, copy->x);
    EXPECT_TRUE(copy->hasFlag(ENT_FLIES | ENT_BOSS));
    EXPECT_FLOAT_EQ(0.5f, std::fabs(tarvex()->dx));
    EXPECT_FLOAT_EQ(-tarvex()->dx, copy->dx);
    std::set<Weapon*> aimedOnes = {&weapon[11], &weapon[12], &weapon[18]};
    std::set<Weapon*> straightOnes = {&weapon[1], &weapon[17], &weapon[6], &weapon[18]};
    bool aimed = copy->hasFlag(ENT_AIMS) ? aimedOnes.count(copy->currentWeapon) == 1
                                         : straightOnes.count(copy->currentWeapon) == 1;
    EXPECT_TRUE(aimed) << "straight copies never carry an aimed weapon, aimed ones never a straight one";

    for (Boss* b : {tarvex(), copy}) {
        EXPECT_EQ(tarvexSplit, b->action);
        EXPECT_EQ(60, b->counter);
        for (int frame = 0; frame < 60; frame++) {
            act(b);
        }
        EXPECT_EQ(2, b->actionTime);
        EXPECT_EQ(2, b->thinkTime);
    }
    EXPECT_EQ(tarvexThink, copy->action);

    // at health 1 the end of every split is a new one
    tarvex()->health = 1;
    tarvex()->action = tarvexSplit;
    tarvex()->counter = 1;
    act(tarvex());
    EXPECT_EQ(tarvexSpawnCopy, tarvex()->action);

    for (int n = 2; n <= 9; n++) {
        tarvex()->action = tarvexSpawnCopy;
        act(tarvex());
    }
    EXPECT_EQ(9, activeCopies());
    tarvex()->action = tarvexSpawnCopy;
    act(tarvex());
    EXPECT_EQ(tarvexSpawnCopy, tarvex()->action) << "waits for a copy to fall";
}

TEST_F(Tarvex, CopiesShareHisThinkButNotHisTricks)
{
    std::set<void (*)()> own = outcomes(tarvex(), tarvexThink);
    EXPECT_EQ((std::set<void (*)()>{tarvexThink, tarvexVolley, tarvexDash, tarvexMove, tarvexFade,
                                    tarvexReappear, tarvexSpawnCopy, tarvexBurst}),
              own);

    act(tarvex());  // splits off copy 1
    Boss* copy = map.bosses[1];
    Weapon* copyWeapon = copy->currentWeapon;
    std::set<void (*)()> copies = outcomes(copy, tarvexThink);
    EXPECT_EQ((std::set<void (*)()>{tarvexThink, tarvexVolley, tarvexDash, tarvexMove}), copies);
    EXPECT_EQ(copyWeapon, copy->currentWeapon) << "a copy's weapon change is Tarvex's";

    bool changedHis = false;
    for (int seed = 1; seed < 600 && !changedHis; seed++) {
        tarvex()->currentWeapon = &weapon[3];
        copy->action = tarvexThink;
        seedRandom(seed);
        act(copy);
        changedHis = tarvex()->currentWeapon != &weapon[3];
    }
    EXPECT_TRUE(changedHis);
}

TEST_F(Tarvex, StatesSetTheirTimers)
{
    struct Case {
        void (*state)();
        int actionTime, thinkTime;
    } cases[] = {
        {tarvexVolley, 9, 2},
        {tarvexDash, 10, 10},
        {tarvexFade, 2, 2},
    };
    for (const Case& c : cases) {
        tarvex()->counter = 3;
        tarvex()->action = c.state;
        act(tarvex());
        EXPECT_EQ(c.actionTime, tarvex()->actionTime);
        EXPECT_EQ(c.thinkTime, tarvex()->thinkTime);
    }

    // a volley of three shots, then thinking again
    tarvex()->action = tarvexVolley;
    tarvex()->counter = 3;
    for (int shot = 0; shot < 3; shot++) {
        EXPECT_EQ(tarvexVolley, tarvex()->action);
        act(tarvex());
    }
    EXPECT_EQ(tarvexThink, tarvex()->action);

    // walking leaps for 45 frames towards the hero
    tarvex()->flags &= ~ENT_FLIES;
    tarvex()->setPosition(900, 9000);
    tarvex()->action = tarvexMove;
    act(tarvex());
    EXPECT_EQ(45, tarvex()->actionTime);
    EXPECT_EQ(-3, tarvex()->dx);
}

TEST_F(Tarvex, VanishingHeReappearsInsideTheArena)
{
    bool vanished = false;
    for (int seed = 1; seed < 600 && !vanished; seed++) {
        tarvex()->action = tarvexThink;
        tarvex()->setPosition(300, 9000);
        seedRandom(seed);
        act(tarvex());
        vanished = tarvex()->action == tarvexReappear;
    }
    ASSERT_TRUE(vanished);
    EXPECT_EQ(-9999, tarvex()->x);
    EXPECT_EQ(120, tarvex()->actionTime);

    // the hero far outside: the tile is clamped into columns 1-28, rows
    // 259-283, and he stands on that tile's floor line, centred on it
    player.setPosition(5000, 100);
    for (int seed = 1; seed < 50; seed++) {
        tarvex()->action = tarvexReappear;
        tarvex()->setPosition(-9999, -9999);
        seedRandom(seed);
        act(tarvex());
        EXPECT_EQ(tarvexThink, tarvex()->action);
        EXPECT_FLOAT_EQ(28 * TILE + TILE / 2, tarvex()->x + tarvex()->width / 2.0f);
        EXPECT_FLOAT_EQ(260 * TILE, tarvex()->y + tarvex()->height);
    }
}

// Bigger than a tile, he is put where his whole box is clear: feet on the
// tile's floor line, centred on the tile, never sunk into the floor below,
// a wall beside or a low ceiling above; where he does not fit he stays put.
TEST_F(Tarvex, TurningUpHeFitsHisWholeBoxOnTheTile)
{
    const int col = 10, row = ARENA_FLOOR_ROW - 1;
    struct Case {
        int solidCol, solidRow;  // one extra solid tile, or -1
        bool fits;
        const char* what;
    } cases[] = {
        {-1, -1, true, "open floor"},
        {col + 1, row, false, "a wall just right of the tile"},
        {col - 1, row, false, "a wall just left of the tile"},
        {col, row - 1, false, "a ceiling over his head"},
        {col + 2, row, true, "a wall a tile away"},
        {col, row - 3, true, "a ceiling well above him"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int x = 0; x <= 30; x++) {
            for (int y = ARENA_FLOOR_ROW - 6; y < ARENA_FLOOR_ROW; y++) {
                map.setTile(x, y, 0);
            }
        }
        if (c.solidCol >= 0) {
            map.setTile(c.solidCol, c.solidRow, SOLID);
        }
        tarvex()->setPosition(-9999, -9999);
        EXPECT_EQ(c.fits, tarvexStandOnTile(tarvex(), col, row));
        if (!c.fits) {
            EXPECT_EQ(-9999, tarvex()->x) << "not moved";
            continue;
        }
        EXPECT_TRUE(clearOfTiles(tarvex()));
        EXPECT_FLOAT_EQ(ARENA_FLOOR_ROW * TILE, tarvex()->y + tarvex()->height) << "feet on the floor";
        EXPECT_FLOAT_EQ(col * TILE + TILE / 2, tarvex()->x + tarvex()->width / 2.0f);
    }
}

TEST_F(Tarvex, HisDeathTakesEveryCopyAndCompletesTheFight)
{
    std::string defined;
    for (int kind = 0; kind < 24; kind++) {
        defined += std::to_string(kind) + " \"Item " + std::to_string(kind) + "\" Shot 1\n";
    }
    readItemDefinitions(&defined[0]);
    map.addObjective("Defeat Tarvex", "Tarvex", 1, true);
    for (int n = 0; n < 3; n++) {
        tarvex()->action = tarvexSpawnCopy;
        act(tarvex());
    }
    ASSERT_EQ(3, activeCopies());
    int items = map.items.size();
    tarvex()->health = 0;
    doBosses();
    EXPECT_EQ(nullptr, map.mainBossPart);
    EXPECT_EQ(0, activeCopies()) << "the copies fall the same frame";
    EXPECT_EQ(items + 6, map.items.size()) << "two pick-ups from each copy";
    EXPECT_EQ(9999, map.bosses[1]->x);

    int frame = 0;
    for (; frame < 400 && tarvex() != nullptr; frame++) {
        doBosses();
    }
    EXPECT_EQ(nullptr, tarvex());
    EXPECT_GE(frame, 90) << "he shudders for a while first";
    EXPECT_TRUE(requiredObjectivesMet());
    EXPECT_NE(nullptr, map.bosses[1]) << "the copies stay parked";
}

// The stage is built around him: he starts on the chamber floor, turns
// up only where his whole box is clear of rock, and in a long fight he
// splits and never leaves the chamber.
TEST_F(Tarvex, RealHqHoldsTheFight)
{
    ASSERT_NO_FATAL_FAILURE(loadRealStageTiles("hq"));
    EXPECT_TRUE(clearOfTiles(tarvex())) << "his start is open";
    EXPECT_NE(0, map.getTile(448 / 32, 284)) << "the chamber floor";

    placeHero(600, 284);
    doBosses();
    for (int frame = 0; frame < 20; frame++) {
        doBosses();
        player.health = 10;
    }
    EXPECT_FLOAT_EQ(284 * TILE, tarvex()->y + tarvex()->height) << "he lands standing on the chamber floor";

    int split = 0;
    int turnedUp = 0;
    for (int frame = 0; frame < 6000; frame++) {
        bool wasGone = tarvex()->y < 0;
        doBosses();
        player.health = 10;
        split = std::max(split, activeCopies());
        const Boss* t = tarvex();
        if (t->y < 0) {
            continue;  // vanished for a while
        }
        if (wasGone) {
            turnedUp++;
            ASSERT_TRUE(clearOfTiles(t)) << "frame " << frame << ": turned up inside the rock at " << t->x << ","
                                         << t->y;
        }
        ASSERT_GE(t->x, 32) << "frame " << frame;
        ASSERT_GE(t->y + t->height, 260 * TILE) << "frame " << frame;
        // a standing body sinks half a pixel between two frames of gravity
        ASSERT_LT(t->y + t->height, 284 * TILE + 1) << "frame " << frame << ": below the chamber floor";
    }
    EXPECT_GT(split, 1) << "he fights beside his copies";
    EXPECT_GT(turnedUp, 0) << "he vanished and turned up again";
}

}  // namespace
