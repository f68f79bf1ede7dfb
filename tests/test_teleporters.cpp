// Teleporters and spawn points: arrival at the far pad, the spawn timers,
// the hero's range, and where enemies and items may appear.
#include <cstring>
#include <vector>

#include "entities/enemydefs.h"
#include "entities/movement.h"
#include "entities/weapons.h"
#include "mission/items.h"
#include "mission/switches.h"
#include "mission/teleporters.h"
#include "mission_fixture.h"
#include "resources/mathfuncs.h"

namespace {

using missiontest::FLOOR_ROW;
using missiontest::MissionTest;
using missiontest::SPRITE_PX;

// Top edge of the floor in pixels; a hero placed at FLOOR_TOP_PX - SPRITE_PX with height SPRITE_PX
// has his bottom edge exactly on it.
const int FLOOR_TOP_PX = FLOOR_ROW * TILE_SIZE;

// Fixture for the teleporter and spawn point tests; EnemySpawns derives from it and adds enemy
// definitions and terrain.
class Teleporters : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        // Each name gets a plain sprite in the fixture's graphics, so any lookup by these names
        // during a test finds one; the pad test checks that a pad holds the one named Teleporter.
        const char* const names[] = {"Teleporter", "BobRight", "BobLeft", "BobSpin", "JPBobRight", "JPBobLeft",
                                     "Explosion", "Walker"};
        for (const char* name : names) {
            missiontest::addPlainSprite(name);
        }
        // The hero's box is one sprite square, which the placement arithmetic above and below
        // relies on.
        player.width = player.height = SPRITE_PX;
        // A fixed seed makes the random spawn intervals and hazard speeds the same on every run,
        // so the counted bounds below hold repeatably.
        seedRandom(11);
    }

    // Adds a spawn point with its interval given in seconds, then returns the newest entry by
    // taking the tail of map.spawnPoints.
    SpawnPoint* addPoint(int x, int y, int type, int subtype, int minSeconds, int maxSeconds)
    {
        map.addSpawnPoint("point", x, y, type, subtype, minSeconds, maxSeconds, true);
        return static_cast<SpawnPoint*>(map.spawnPoints.getTail());
    }
};

TEST_F(Teleporters, HeroSteppingOnAPadArrivesAtItsDestination)
{
    // Only "pad" is active; its destination is (3000, 300), and "off" sends to (100, 100) if it
    // ever fires.
    map.addTeleporter("pad", 1000, FLOOR_TOP_PX, 3000, 300, true);
    map.addTeleporter("off", 2000, FLOOR_TOP_PX, 100, 100, false);
    // Standing on the inactive pad must not start a teleport.
    player.setPosition(2020, FLOOR_TOP_PX - SPRITE_PX);
    moveEntity(&player);
    EXPECT_FALSE(player.hasFlag(ENT_TELEPORTING));

    player.setPosition(1020, FLOOR_TOP_PX - SPRITE_PX);
    moveEntity(&player);
    ASSERT_TRUE(player.hasFlag(ENT_TELEPORTING));
    // While the teleport flag is set, dx and dy are checked to hold the destination coordinates
    // rather than a speed.
    EXPECT_EQ(3000, player.dx);
    EXPECT_EQ(300, player.dy);
    // Up to 200 frames are allowed for the transfer; the loop stops as soon as the flag clears.
    for (int frame = 0; frame < 200 && player.hasFlag(ENT_TELEPORTING); frame++) {
        moveEntity(&player);
    }
    EXPECT_FALSE(player.hasFlag(ENT_TELEPORTING));
    // Arrival only has to be within one sprite size of the destination, and the horizontal speed
    // must be zero afterwards.
    EXPECT_NEAR(3000, player.x, SPRITE_PX);
    EXPECT_NEAR(300, player.y, SPRITE_PX);
    EXPECT_EQ(0, player.dx);
}

TEST_F(Teleporters, ActivePadsSparkleAndIdlePadsDoNot)
{
    map.addTeleporter("pad", 100, 100, 3000, 300, true);
    map.addTeleporter("off", 300, 100, 3000, 300, false);
    // One call with one active and one idle pad must leave exactly one particle.
    doTeleporters();
    EXPECT_EQ(1, map.particles.size());
    // Lists here are walked from getHead()->next, so this is the first pad added, the active one.
    const Teleporter* pad = static_cast<Teleporter*>(map.teleporters.getHead()->next);
    EXPECT_STREQ("Teleporter", pad->sprite->name);
}

// The frames at which a spawn point fired, told by the bullets it left.
static std::vector<int> firingFrames(int frames)
{
    std::vector<int> fired;
    for (int frame = 1; frame <= frames; frame++) {
        // A frame counts as a firing when the bullet count grew, so a frame adding two bullets is
        // recorded once and points that add no bullets never show up.
        int before = map.bullets.size();
        doSpawnPoints();
        if (map.bullets.size() > before) {
            fired.push_back(frame);
        }
    }
    return fired;
}

TEST_F(Teleporters, SpawnPointActsEveryTwoToFourSeconds)
{
    SpawnPoint* point = addPoint(5000, 100, SPW_HAZARD, 2, 2, 4);
    // Seconds become frames at 60 a second: 2 s gives 120 and 4 s gives 240.
    EXPECT_EQ(120, point->minInterval);
    EXPECT_EQ(240, point->maxInterval);
    // 6000 frames is 100 seconds; with at most 240 frames between firings that is at least 6000 /
    // 240 = 25 firings, the bound asserted next.
    std::vector<int> fired = firingFrames(6000);
    ASSERT_GE(fired.size(), 25u);
    // last starts at 0, so the first gap is the first firing frame itself and must also lie within
    // 120 to 240.
    int shortest = 1000, longest = 0, last = 0;
    for (int frame : fired) {
        shortest = std::min(shortest, frame - last);
        longest = std::max(longest, frame - last);
        last = frame;
    }
    EXPECT_GE(shortest, 120);
    EXPECT_LE(longest, 240);
    // The gaps must spread by more than 40 frames, so a point that always waited the same time
    // would fail.
    EXPECT_LT(shortest + 40, longest);
}

struct RangeCase {
    int dx, dy;
    bool fires;
};

TEST_F(Teleporters, HazardFiresOnlyNearTheHeroButResetsAnyway)
{
    // Each case sits on or just past the range edge: 700 px across and 500 px up or down still
    // fire, 701 and 501 do not; the negative dx shows the left side counts the same as the right.
    const RangeCase cases[] = {{700, 0, true}, {-700, 500, true}, {701, 0, false}, {0, 501, false}};
    for (const RangeCase& c : cases) {
        map.spawnPoints.clear();
        map.bullets.clear();
        player.setPosition(5000, 1000);
        // A one-second interval means exactly one chance to fire within the 60 frames below.
        SpawnPoint* point = addPoint(5000 + c.dx, 1000 + c.dy, SPW_HAZARD, 2, 1, 1);
        for (int frame = 0; frame < 60; frame++) {
            doSpawnPoints();
        }
        EXPECT_EQ(c.fires ? 1 : 0, map.bullets.size()) << c.dx << "," << c.dy;
        // The counter is back at 0 in every case, out of range included, so the timer restarts
        // whether or not a bullet was made.
        EXPECT_EQ(0, point->counter) << c.dx << "," << c.dy;
    }
}

TEST_F(Teleporters, SwitchedOffPointWaits)
{
    SpawnPoint* point = addPoint(5000, 100, SPW_HAZARD, 2, 1, 1);
    // While inactive the point neither fires nor advances its counter over 120 frames.
    point->active = 0;
    EXPECT_TRUE(firingFrames(120).empty());
    EXPECT_EQ(0, point->counter);
    point->active = 1;
    // Because the counter stayed at 0, the reactivated point fires at frames 60 and 120, one full
    // second each.
    EXPECT_EQ(std::vector<int>({60, 120}), firingFrames(120));
}

struct HazardCase {
    int subtype;
    int weaponSlot;
    float dxMin, dxMax, dyMin, dyMax;   // speed at firing, dy without the weapon's own
};

TEST_F(Teleporters, EachHazardFiresItsWeaponTheRightWay)
{
    game.skill = SKILL_HARD;
    // Each slot's id equals its index, so a bullet's id tells which slot fired it; all share a
    // speed of 6 across, none across dy, and no sound.
    for (int slot = 0; slot < MAX_WEAPONS; slot++) {
        weapon[slot].id = slot;
        weapon[slot].dx = 6;
        weapon[slot].dy = 0;
        weapon[slot].fireSound = -1;
    }
    player.setPosition(4800, 100);   // left of the points
    // Per subtype, the weapon slot and the speed bounds: subtype 4 fires at exactly -6, the
    // weapon's 6 pointed left toward the hero, and subtype 5 drops straight down at 2.
    const HazardCase cases[] = {
        {0, 9, -5, 5, -7, -4},
        {1, 14, -2, 2, 0, 2},
        {2, 16, -2, 2, 0, 2},
        {4, 15, -6, -6, 0, 0},
        {5, 17, 0, 0, 2, 2},
    };
    for (const HazardCase& c : cases) {
        map.spawnPoints.clear();
        map.bullets.clear();
        addPoint(5000, 100, SPW_HAZARD, c.subtype, 1, 1);
        // Twenty seconds at one firing a second gives the 20 bullets asserted below.
        for (int frame = 0; frame < 60 * 20; frame++) {
            doSpawnPoints();
        }
        ASSERT_EQ(20, map.bullets.size()) << "subtype " << c.subtype;
        for (GameObject* o = map.bullets.getHead()->next; o != nullptr; o = o->next) {
            const Entity* b = static_cast<Entity*>(o);
            EXPECT_EQ(c.weaponSlot, b->id) << "subtype " << c.subtype;
            // Every bullet records the point's x of 5000 in tx.
            EXPECT_EQ(5000, b->tx);
            EXPECT_GE(b->dx, c.dxMin) << "subtype " << c.subtype;
            EXPECT_LE(b->dx, c.dxMax) << "subtype " << c.subtype;
            EXPECT_GE(b->dy, c.dyMin) << "subtype " << c.subtype;
            EXPECT_LE(b->dy, c.dyMax) << "subtype " << c.subtype;
        }
    }
}

TEST_F(Teleporters, BlastsKnockOutRockAndFloodBelowTheWaterLine)
{
    // solid rock all round the point, the water line at row 8
    for (int x = 150; x < 170; x++) {
        for (int y = 0; y < 16; y++) {
            map.setTile(x, y, missiontest::FLOOR_TILE);
        }
    }
    // The water line is in tile rows, matching the rock block of rows 0 to 15.
    map.waterLevel = 8;
    // The hero stands on the point so it is within firing range.
    player.setPosition(160 * TILE_SIZE, 8 * TILE_SIZE);
    addPoint(160 * TILE_SIZE, 8 * TILE_SIZE, SPW_HAZARD, 3, 1, 1);
    for (int frame = 0; frame < 60 * 100; frame++) {
        doSpawnPoints();
    }
    // Cleared tiles counted by kind: [0] air above the water line, [1] water surface on row 8, [2]
    // water below it.
    int holes[3] = {0, 0, 0};
    for (int x = 150; x < 170; x++) {
        for (int y = 0; y < 16; y++) {
            int tile = map.getTile(x, y);
            // Tiles still rock are skipped; every opened tile must match its row, air only above
            // row 8, surface only on it, water only below.
            if (tile == TILE_AIR) {
                EXPECT_LT(y, 8);
                holes[0]++;
            } else if (tile == TILE_WATER_SURFACE) {
                EXPECT_EQ(8, y);
                holes[1]++;
            } else if (tile == TILE_WATER) {
                EXPECT_GT(y, 8);
                holes[2]++;
            }
        }
    }
    // Each kind must occur, so blasts reached both above and below the water line.
    EXPECT_GT(holes[0], 5);
    EXPECT_GT(holes[1], 0);
    EXPECT_GT(holes[2], 5);
}

TEST_F(Teleporters, TriggerFlipsAPointWhateverItsState)
{
    SpawnPoint* point = addPoint(5000, 100, SPW_HAZARD, 2, 1, 1);
    // The trigger flips the point whatever the state value: from active it goes off, on, off, on
    // for states 0, 1, 1, 0.
    const int states[] = {0, 1, 1, 0};
    bool active = true;
    for (int state : states) {
        activateTrigger("point", "Rocks!", state);
        active = !active;
        EXPECT_EQ(active, point->active != 0) << "state " << state;
        map.bullets.clear();
        // An active point with a one-second interval fires twice in 120 frames; an inactive one
        // not at all.
        EXPECT_EQ(active ? 2u : 0u, firingFrames(120).size()) << "state " << state;
    }
}

TEST_F(Teleporters, RockFallShakesTheViewNearby)
{
    player.setPosition(5000, 1000);
    map.setClipping(0, 12000, 0, 9000);
    // The rockfall point is 600 px to the right, inside the 700 px firing range found above.
    addPoint(5600, 1000, SPW_HAZARD, 1, 100, 100);
    bool shaken = false;
    for (int frame = 0; frame < 20; frame++) {
        // The camera is reset onto the hero before each frame; an unshaken camera sits at 5000 -
        // 320 and 1000 - 240, half of 640 by 480 from the hero, and any other position counts as a
        // shake.
        engine.setPlayerPosition(5000, 1000, 0, 12000, 0, 9000);
        doSpawnPoints();
        shaken = shaken || engine.cameraX != 5000 - 320 || engine.cameraY != 1000 - 240;
    }
    EXPECT_TRUE(shaken);
}

class EnemySpawns : public Teleporters {
protected:
    void SetUp() override
    {
        Teleporters::SetUp();
        // Definitions are cleared first so only these three exist, in slots 0 to 2, differing only
        // in their movement flags.
        clearEnemyDefinitions();
        define(0, "Walker", 0);
        define(1, "Swimmer", ENT_SWIMS);
        define(2, "Flyer", ENT_FLIES);
        // a pond: water from row 15 down to the floor at columns 50-59
        for (int x = 50; x < 60; x++) {
            // Water fills rows 15 to FLOOR_ROW - 1 in columns 50 to 59, resting on the floor.
            for (int y = 15; y < FLOOR_ROW; y++) {
                map.setTile(x, y, TILE_WATER);
            }
        }
        // a pit at columns 70-79: no floor at all
        for (int x = 70; x < 80; x++) {
            // Removing the floor row leaves columns 70 to 79 with no ground below at any height.
            map.setTile(x, FLOOR_ROW, TILE_AIR);
        }
    }

    static void define(int slot, const char* name, uint32_t flags)
    {
        Entity& definition = enemyDefinition[slot];
        definition.setName(name);
        definition.flags = flags;
        // All three share the Walker sprite added by the base SetUp.
        Sprite* sprite = graphics.getSprite("Walker", true);
        definition.setSprites(sprite, sprite, sprite);
        definition.health = 3;
    }
};

struct SpawnCase {
    const char* what;
    const char* enemy;
    int column, row;
    bool allowed;
};

TEST_F(EnemySpawns, EnemiesNeedGroundWaterOrWingsAndNoDoor)
{
    // The door starts and ends at tile (30, 10), given in pixels.
    map.addDoor("door", DOOR_NORMAL, 30 * TILE_SIZE, 10 * TILE_SIZE, 30 * TILE_SIZE, 10 * TILE_SIZE, true);
    // A walker needs floor no more than 30 rows below and not over water or the pit; a swimmer
    // needs water; a flyer needs neither; the door blocks tiles beyond its own corner, (31, 11)
    // included, but not column 33; an unknown name is refused.
    const SpawnCase cases[] = {
        {"walker, floor below", "Walker", 10, 5, true},
        {"walker, floor 30 rows below", "Walker", 10, FLOOR_ROW - 30, true},
        {"walker, floor 31 rows below", "Walker", 10, FLOOR_ROW - 31, false},
        {"walker over the pit", "Walker", 75, 10, false},
        {"walker over the pond", "Walker", 55, 5, false},
        {"walker in the pond", "Walker", 55, 17, false},
        {"swimmer in the pond", "Swimmer", 55, 17, true},
        {"swimmer on land", "Swimmer", 10, 5, false},
        {"flyer over the pit", "Flyer", 75, 10, true},
        {"walker in the door", "Walker", 30, 10, false},
        {"walker beside the door", "Walker", 33, 10, true},
        {"flyer in the door", "Flyer", 31, 11, false},
        {"unknown enemy", "Nobody", 10, 5, false},
    };
    for (const SpawnCase& c : cases) {
        EXPECT_EQ(c.allowed, canSpawnEnemyAt(c.enemy, c.column, c.row)) << c.what;
    }
    // With spawns suspended even a flyer in open air, which needs no ground, is refused.
    map.spawnsSuspended = true;
    EXPECT_FALSE(canSpawnEnemyAt("Flyer", 10, 5));
}

TEST_F(EnemySpawns, EnemyPointMakesDisposableEnemiesOnlyWhereAllowed)
{
    // Only the walker in slot 0 can be spawned.
    map.addSpawnableEnemy(&enemyDefinition[0]);
    // The hero hovers over the pit at column 75; the walkers made around him must still keep off
    // it.
    player.setPosition(75 * TILE_SIZE, 10 * TILE_SIZE);
    addPoint(0, 0, SPW_ENEMY, 0, 1, 1);
    for (int frame = 0; frame < 3000; frame++) {
        doSpawnPoints();
    }
    ASSERT_GT(map.enemies.size(), 5);
    for (GameObject* o = map.enemies.getHead()->next; o != nullptr; o = o->next) {
        Entity* e = static_cast<Entity*>(o);
        // Pixel x to tile column through TILE_SHIFT.
        int column = static_cast<int>(e->x) >> TILE_SHIFT;
        EXPECT_TRUE(column < 70 || column >= 80) << "spawned over the pit at column " << column;
        EXPECT_TRUE(e->hasFlag(ENT_DISPOSABLE));
    }
    // Once the mission is complete the point must add no enemies over the next 600 frames.
    game.setMissionStatus(MISSION_COMPLETE);
    int before = map.enemies.size();
    for (int frame = 0; frame < 600; frame++) {
        doSpawnPoints();
    }
    EXPECT_EQ(before, map.enemies.size());
}

TEST_F(Teleporters, ItemSpawnsNearTheMapCornerStayInside)
{
    // Eight definitions in the text form readItemDefinitions reads, ended by the @EOF@ line.
    char definitions[] = "0 \"Pistol\" PistolItem 0\n1 \"Machine Gun\" PistolItem 0\n"
                         "2 \"Laser Cannon\" PistolItem 0\n3 \"Grenades\" PistolItem 0\n"
                         "4 \"Spread Gun\" PistolItem 0\n5 \"Heart\" HealthSmall 1\n"
                         "6 \"Big Heart\" HealthSmall 3\n7 \"Medical Kit\" HealthSmall 10\n@EOF@\n";
    readItemDefinitions(definitions);
    // Hero and point both sit on the map's top-left corner, where most nearby tiles lie outside
    // the map.
    player.setPosition(0, 0);
    addPoint(0, 0, SPW_ITEM, 0, 1, 1);
    int drops = 0;
    for (int turn = 0; turn < 100; turn++) {
        // Items are cleared each turn, so each turn counts only its own drop.
        map.items.clear();
        for (int frame = 0; frame < 60; frame++) {
            doSpawnPoints();
        }
        for (GameObject* o = map.items.getHead()->next; o != nullptr; o = o->next) {
            const Entity* item = static_cast<Entity*>(o);
            EXPECT_GE(item->tx, 0);
            EXPECT_GE(item->ty, 0);
        }
        drops += (map.items.size() > 0) ? 1 : 0;
    }
    // a quarter of the tiles around the corner are inside the map
    EXPECT_GT(drops, 10);
    // Drops are bounded on both sides: out of 100 turns more than 10 and fewer than 50.
    EXPECT_LT(drops, 50);
}

}  // namespace
