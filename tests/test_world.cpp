// The tile map: tile classes, tileset-dependent tiles, name flags,
// limits, rising water, stored stage states and the object records.
#include <gtest/gtest.h>

#include "entities/entity.h"
#include "entities/movement.h"
#include "world/map.h"

namespace {

class World : public ::testing::Test {
protected:
    // map is global, so it is cleared both before and after each test.
    void SetUp() override { map.clear(); }
    void TearDown() override { map.clear(); }
};

TEST_F(World, TileClasses)
{
    struct Case {
        int tile;
        bool solid, breakable, crumbling, liquid;
    } cases[] = {
        {0, false, false, false, false},   {1, false, false, false, true},    {3, false, false, false, true},
        {4, true, true, false, false},     {8, true, true, false, false},     {9, true, false, false, false},
        {114, true, false, false, false},  {115, true, false, true, false},   {119, true, false, true, false},
        {120, false, false, false, false}, {199, false, false, false, false}, {200, false, false, false, true},
        {214, false, false, false, true},  {215, false, false, false, false}, {255, false, false, false, false},
    };
    for (const Case& c : cases) {
        map.setTile(5, 7, c.tile);
        EXPECT_EQ(c.solid, map.isSolid(5, 7)) << c.tile;
        EXPECT_EQ(c.breakable, map.isBreakable(5, 7)) << c.tile;
        EXPECT_EQ(c.crumbling, map.isCrumbling(5, 7)) << c.tile;
        EXPECT_EQ(c.liquid, map.isLiquid(5, 7)) << c.tile;
    }
    map.setTile(399, 299, 77);
    // Index is x * 300 + y, so cell (399, 299) is at 119999.
    EXPECT_EQ(77, map.data[399 * 300 + 299]) << "stored column by column";
}

// A crate shot away against the backdrop wall leaves the wall painted
// behind it, not a hole to the sky, and is plain air to everything else.
TEST_F(World, BrokenCratesLeaveTheWallBehindThem)
{
    struct Case {
        const char* where;
        int left, right, above, below;
        int wall;
    } cases[] = {
        {"in the open", 0, 0, 0, 10, 0},
        {"against the wall", 0, 121, 0, 10, 121},
        {"against a wall that counts as air", 127, 0, 0, 10, 127},
        {"under a decoration on the wall", 0, 0, 152, 10, 120},
        {"over a flower in the open", 0, 0, 0, 131, 0},
        {"between rock and a crate", 10, 4, 10, 10, 0},
    };
    for (const Case& c : cases) {
        map.clear();
        map.setTile(4, 7, c.left);
        map.setTile(6, 7, c.right);
        map.setTile(5, 6, c.above);
        map.setTile(5, 8, c.below);
        map.setTile(5, 7, 4);
        map.breakCrate(5, 7);
        EXPECT_EQ(0, map.getTile(5, 7)) << c.where;
        EXPECT_FALSE(map.isSolid(5, 7)) << c.where;
        EXPECT_EQ(c.wall, map.getBackdrop(5, 7)) << c.where;
    }

    // a row of crates shot through from the cave's side: each crate takes
    // the wall its broken neighbour shows
    map.clear();
    // The wall 120 sits left of three crates. Breaking them from left to right lets each take the
    // backdrop its broken neighbour just received, so the last one also shows 120.
    map.setTile(10, 7, 120);
    for (int x = 11; x <= 13; x++) {
        map.setTile(x, 7, 4);
    }
    map.breakCrate(11, 7);
    map.breakCrate(12, 7);
    map.breakCrate(13, 7);
    EXPECT_EQ(120, map.getBackdrop(13, 7));
    map.clear();
    EXPECT_EQ(0, map.getBackdrop(13, 7)) << "a new stage starts with no walls painted in";
}

TEST_F(World, TilesetDependentTilesSetTheEnvironment)
{
    // tileset 0 none, 1 caves, 2 grasslands; "nothing" leaves the
    // environment as it was
    struct Case {
        // Tileset index into the tilesets array, the tile touched, the environment before, and the
        // one expected after. For example, tile 247 gives water in caves but air in grasslands.
        int tileset, tile, from, expected;
    } cases[] = {
        {0, 244, ENV_WATER, ENV_WATER}, {1, 244, ENV_WATER, ENV_AIR},   {2, 244, ENV_WATER, ENV_WATER},
        {0, 246, ENV_AIR, ENV_AIR},     {1, 246, ENV_AIR, ENV_WATER},   {2, 246, ENV_AIR, ENV_AIR},
        {0, 247, ENV_WATER, ENV_WATER}, {1, 247, ENV_AIR, ENV_WATER},   {2, 247, ENV_WATER, ENV_AIR},
        {0, 127, ENV_WATER, ENV_AIR},   {0, 243, ENV_WATER, ENV_AIR},   {0, 130, ENV_WATER, ENV_WATER},
        {0, 2, ENV_AIR, ENV_SLIME},     {0, 3, ENV_AIR, ENV_LAVA},      {0, 200, ENV_AIR, ENV_AIR},
    };
    const char* tilesets[] = {"gfx/tomb", "gfx/caves", "gfx/grasslands"};
    for (const Case& c : cases) {
        map.clear();
        map.setTilesetFlags(tilesets[c.tileset]);
        // A fresh entity for each case, so only the from value sets its starting environment.
        Entity e;
        e.environment = static_cast<unsigned char>(c.from);
        checkEnvironment(&e, c.tile);
        EXPECT_EQ(c.expected, e.environment) << tilesets[c.tileset] << " tile " << c.tile;
    }
}

TEST_F(World, NameAndTilesetFlags)
{
    struct Case {
        const char* name;
        bool boss, ice, arctic;
    } cases[] = {
        {"Grasslands", false, false, false},  {"Ice Cave", false, true, false},
        {"Arctic Wastes", false, true, true}, {"BioMech HQ", true, false, false},
        {"Tarvex", true, false, false},       {"Tarvex 2", false, false, false},
        {"Final Battle", true, false, false},
    };
    for (const Case& c : cases) {
        map.clear();
        map.setName(c.name);
        EXPECT_EQ(c.boss, map.bossStage) << c.name;
        EXPECT_EQ(c.ice, map.isIce) << c.name;
        EXPECT_EQ(c.arctic, map.isArctic) << c.name;
    }
    // This path contains both tileset words. Only the caves flag may be set.
    map.setTilesetFlags("gfx/cavesgrasslands");
    EXPECT_TRUE(map.isCavesTileset);
    EXPECT_FALSE(map.isGrasslandsTileset) << "caves wins";
}

TEST_F(World, ClippingChangesOnlyTheGivenLimits)
{
    // An argument of -1 keeps the current limit. The left, up and down values seen here are
    // therefore the ones clear() sets.
    map.setClipping(-1, 5000, -1, -1);
    EXPECT_EQ(0, map.limitLeft);
    EXPECT_EQ(5000, map.limitRight);
    EXPECT_EQ(0, map.limitUp);
    EXPECT_EQ(8640, map.limitDown);
    map.clear();
    // clear() restores the right limit to 11520.
    EXPECT_EQ(11520, map.limitRight);
}

TEST_F(World, WaterRisesOneRowEveryTenFrames)
{
    // From 281 to 222 is 59 rows. At ten frames a row that is 590 frames, and the lower bound
    // allows for the level's fraction.
    map.waterLevel = 281;
    map.requiredWaterLevel = 222;
    // Three probe cells on row 270, which the rising water passes.
    map.setTile(3, 270, 130);  // background: floods
    map.setTile(4, 270, 50);   // solid: stays
    map.setTile(5, 269, 230);  // foreground above: the row under it floods
    player.setPosition(5000, 100);
    int frames = 0;
    while (static_cast<int>(map.waterLevel) != 222 && frames < 1000) {
        map.raiseWater();
        frames++;
    }
    // one row every ten frames, stopping as soon as the integer part of
    // the level reaches the row
    EXPECT_GE(frames, 580);
    EXPECT_LE(frames, 590);
    EXPECT_EQ(TILE_WATER, map.getTile(3, 270));
    EXPECT_EQ(50, map.getTile(4, 270));
    EXPECT_EQ(TILE_WATER, map.getTile(5, 270));
    EXPECT_EQ(TILE_WATER, map.getTile(0, 223));
    EXPECT_EQ(TILE_WATER_SURFACE, map.getTile(0, 222));
    EXPECT_EQ(TILE_AIR, map.getTile(0, 221));
    map.raiseWater();
    EXPECT_EQ(222, static_cast<int>(map.waterLevel)) << "stops at the required row";
}

TEST_F(World, StageStatesSurviveClearButNotTheMap)
{
    // Asking again for the same name returns the state already created, not a second one.
    StageState* state = map.createStageState("Grasslands");
    state->addLine("M START 10 20\n");
    EXPECT_EQ(state, map.createStageState("Grasslands"));
    map.clear();
    ASSERT_NE(nullptr, map.findStageState("Grasslands"));
    // The state and its one line survive map.clear().
    EXPECT_EQ(1, map.findStageState("Grasslands")->lines);
    map.forgetStageState("Grasslands");
    EXPECT_EQ(nullptr, map.findStageState("Grasslands"));
    ASSERT_NE(nullptr, map.findStageState("@none@"));
    EXPECT_EQ(0, map.findStageState("@none@")->stateLines.size());
    // map.clear() keeps persistentStages, so this test empties it itself.
    map.persistentStages.clear();
}

TEST_F(World, SpawnableEnemiesFillTenSlots)
{
    // Eleven definitions are offered, but only the first ten are kept. Index 9 holds "Zorp 9", and
    // "Zorp 10" is dropped.
    Entity definitions[11];
    for (int i = 0; i < 11; i++) {
        snprintf(definitions[i].name, sizeof(definitions[i].name), "Zorp %d", i);
        map.addSpawnableEnemy(&definitions[i]);
    }
    EXPECT_EQ(10, map.spawnableEnemyCount);
    EXPECT_STREQ("Zorp 9", map.getSpawnableEnemyName(9));
    map.clear();
    EXPECT_EQ(nullptr, map.getSpawnableEnemyName(0));
    // With no spawnable enemies, asking for a random one ends the program with exit code 1.
    EXPECT_EXIT(map.getRandomSpawnableEnemy(), ::testing::ExitedWithCode(1), "");
}

TEST_F(World, LiftsAndDoorsTakeTheirShapes)
{
    // A lift, a gold door that runs vertically and a sliding hatch that runs horizontally. The
    // checks read them back in the order added, starting after the list head.
    map.addTrain("lift", 100, 200, 100, 400, 60, false, true);
    map.addDoor("door", DOOR_GOLD, 300, 0, 300, 64, false);
    map.addDoor("hatch", DOOR_SLIDE, 0, 0, 128, 0, true);
    Train* lift = static_cast<Train*>(map.trains.getHead()->next);
    Train* door = static_cast<Train*>(lift->next);
    Train* hatch = static_cast<Train*>(door->next);
    // The lift is 64 by 16 and starts at its end, y 400. The vertical door is 16 by 64, and the
    // horizontal hatch is 64 by 16.
    EXPECT_EQ(64, lift->width);
    EXPECT_EQ(16, lift->height);
    EXPECT_FLOAT_EQ(400, lift->y) << "a lift not starting at its start sits at its end";
    EXPECT_FLOAT_EQ(1, lift->dy) << "and heads back the other way";
    EXPECT_EQ(16, door->width);
    EXPECT_EQ(64, door->height);
    EXPECT_FLOAT_EQ(64, door->y) << "doors start closed, at their end";
    EXPECT_EQ(64, hatch->width);
    EXPECT_EQ(16, hatch->height);
    EXPECT_FLOAT_EQ(-1, hatch->dx);
}

}
