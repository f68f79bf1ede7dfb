// Items: what a pickup does to the hero and the record, what it says,
// the camera range, drops, carried keys and the definition file.
#include <cstring>

#include "entities/weapons.h"
#include "mission/items.h"
#include "mission/mias.h"
#include "mission/traps.h"
#include "mission_fixture.h"
#include "resources/mathfuncs.h"

namespace {

using missiontest::MissionTest;

// Fixture for item tests on top of the mission fixture, which supplies the map, player, game and
// engine state.
class Items : public MissionTest {
protected:
    // An item placed in the air in front of the hero.
    Entity* place(int kind, const char* name, const char* sprite, int value, int flags)
    {
        // This places the item at x 5000, y 0.
        addItem(kind, name, 5000, 0, sprite, 60, value, flags, false);
        // The list tail is the item just added.
        return static_cast<Entity*>(map.items.getTail());
    }
};

// One pickup case: the item's kind, name, flags and value, the hero's starting health, then the
// health, score, bonus count, found count and info text expected afterwards.
struct PickupCase {
    int kind;
    const char* name;
    int flags;
    int value;
    int startHealth;
    int health, score, bonuses, found;
    const char* message;
};

TEST_F(Items, PickupEffectsCountsAndMessages)
{
    // Each row traces one rule. A Heart worth 5 from 8 health stops at 10; a coin adds its 25 to
    // the score with no message; kind 100 and 101 items count as found; and an ENT_DIES item
    // counts as a bonus instead.
    const PickupCase cases[] = {
        {5, "Heart", 0, 5, 8, 10, 0, 0, 0, "Picked up a Heart"},        // health stops at 10
        {8, "Small Coin", 0, 25, 5, 5, 25, 0, 0, ""},                   // points say nothing
        {100, "Gold Key", 0, 1, 5, 5, 0, 0, 1, "Picked up a Gold Key"}, // a placed key is found
        {101, "Egg", 0, 1, 5, 5, 0, 0, 1, "Picked up a Egg"},           // only A, I, O, U take "an"
        {101, "Idol", 0, 1, 5, 5, 0, 0, 1, "Picked up an Idol"},
        {101, "orb", ENT_DIES, 1, 5, 5, 0, 1, 0, "Picked up an orb"},   // a drop is a bonus
    };
    for (const PickupCase& c : cases) {
        // SetUp is called again for each case so that score, counters and the item list start
        // fresh instead of adding up across rows.
        SetUp();
        player.health = c.startHealth;
        Entity* item = place(c.kind, c.name, "SmallCoin", c.value, c.flags);
        pickUpItem(item);
        EXPECT_EQ(c.health, player.health) << c.name;
        EXPECT_EQ(c.score, game.score) << c.name;
        EXPECT_EQ(c.bonuses, game.totalBonuses) << c.name;
        EXPECT_EQ(c.found, map.foundItems) << c.name;
        EXPECT_EQ(c.found, game.missionItemsCollected) << c.name;
        EXPECT_STREQ(c.message, engine.infoText) << c.name;
        // Whatever its kind, a picked-up item ends with exactly these three flags.
        EXPECT_EQ(ENT_DIES | ENT_WEIGHTLESS | ENT_NOCOLLIDE, item->flags) << c.name;
        // Only kind 100, a carried key, becomes owned by the player; other kinds keep whatever
        // owner they had.
        EXPECT_EQ(c.kind == 100, item->owner == &player) << c.name;
    }
}

TEST_F(Items, WeaponPickupArmsTheHero)
{
    // A kind below the weapon count selects that weapon slot, and the hero's current weapon points
    // into the weapon table at the same index.
    Entity* item = place(3, "Grenades", "PistolItem", 0, 0);
    pickUpItem(item);
    EXPECT_EQ(3, game.selectedWeapon);
    EXPECT_EQ(&weapon[3], player.currentWeapon);
}

TEST_F(Items, OnlyItemsNearTheCameraFallAndArePickedUp)
{
    // the hero stands on the item in both cases; only the camera differs
    player.setPosition(100, 500);
    addItem(101, "Idol", 100, 500, "SmallCoin", 60, 1, 0, false);
    Entity* item = static_cast<Entity*>(map.items.getTail());
    // The item sits 801 pixels from cameraX, which is outside the active range. It neither falls
    // (y stays 500) nor is picked up; at 799 below, it is.
    engine.cameraX = 100 - 801;
    doItems();
    EXPECT_EQ(500, item->y);
    EXPECT_EQ(0, map.foundItems);
    engine.cameraX = 100 - 799;
    doItems();
    EXPECT_EQ(1, map.foundItems);
}

TEST_F(Items, DropsStayOutOfWallsAndDie)
{
    // The definitions fill ids 0 to 14, so every dropped bonus must pick its id from this range.
    char definitions[] = "0 \"Pistol\" PistolItem 0\n1 \"Machine Gun\" PistolItem 0\n"
                         "2 \"Laser Cannon\" PistolItem 0\n3 \"Grenades\" PistolItem 0\n"
                         "4 \"Spread Gun\" PistolItem 0\n5 \"Heart\" HealthSmall 1\n"
                         "6 \"Big Heart\" HealthSmall 3\n7 \"Medical Kit\" HealthSmall 10\n"
                         "8 \"Coin\" SmallCoin 1\n9 \"Coin\" SmallCoin 1\n10 \"Coin\" SmallCoin 1\n"
                         "11 \"Coin\" SmallCoin 1\n12 \"Coin\" SmallCoin 1\n13 \"Coin\" SmallCoin 1\n"
                         "14 \"Coin\" SmallCoin 1\n@EOF@\n";
    readItemDefinitions(definitions);
    // A drop point one pixel inside the floor row counts as a wall, so nothing is dropped.
    dropBonus(5 * TILE_SIZE, missiontest::FLOOR_ROW * TILE_SIZE + 1);
    EXPECT_EQ(0, map.items.size());
    // Seeds 1 to 39 vary the random drops, and each must give one to five items that are dying,
    // have at most id 14, and have at least 240 health.
    for (int seed = 1; seed < 40; seed++) {
        seedRandom(seed);
        map.items.clear();
        dropBonus(5 * TILE_SIZE, 300);
        int count = map.items.size();
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 5);
        // The walk starts at the head's next entry, because the head is a list sentinel and not an
        // item.
        for (GameObject* o = map.items.getHead()->next; o != nullptr; o = o->next) {
            const Entity* item = static_cast<Entity*>(o);
            EXPECT_LE(item->id, 14);
            EXPECT_TRUE(item->hasFlag(ENT_DIES));
            EXPECT_GE(item->health, 240);
        }
    }
}

TEST_F(Items, CarriedKeysAreUsedUpOrLaidAtTheRespawnPoint)
{
    Entity* gold = place(100, "Gold Key", "GoldKey", 1, 0);
    Entity* disk = place(100, "Data Disk", "DataDisk", 1, 0);
    pickUpItem(gold);
    pickUpItem(disk);
    // No Silver Key was picked up, so removing it fails and nothing changes.
    EXPECT_FALSE(removeCarriedItem("Silver Key"));
    EXPECT_TRUE(removeCarriedItem("Gold Key"));
    // A used key is marked by owning itself, and the next doItems removes it.
    EXPECT_EQ(gold, gold->owner);
    doItems();
    EXPECT_EQ(1, map.items.size());  // the used key is gone, the carried disk stays

    game.setRespawnPoint(320, 200);
    // After dropCarriedItems the disk owns itself and lies at the respawn point, shifted between 0
    // and 6 pixels to the right. It has 240 health and these three flags, so it bounces and passes
    // through things.
    dropCarriedItems();
    EXPECT_EQ(disk, disk->owner);
    EXPECT_GE(disk->x, 320);
    EXPECT_LE(disk->x, 326);
    EXPECT_EQ(200, disk->y);
    EXPECT_EQ(240, disk->health);
    EXPECT_EQ(ENT_NOENVIRONMENT | ENT_NOCOLLIDE | ENT_BOUNCES, disk->flags);
}

TEST_F(Items, HiddenItemsShowOnExtremeOnly)
{
    // On Hard a kind-102 hidden item keeps id 102; on Extreme it is placed as an ordinary kind-101
    // item.
    game.skill = SKILL_HARD;
    EXPECT_EQ(102, place(102, "Idol", "SmallCoin", 1, 0)->id);
    game.skill = SKILL_EXTREME;
    EXPECT_EQ(101, place(102, "Idol", "SmallCoin", 1, 0)->id);
}

TEST_F(Items, DefinitionFileFillsTheTable)
{
    char text[] = "5 \"Heart\" HealthSmall 3\n"
                  "24 \"Too Far\" HealthSmall 1\n"
                  "23 \"Data Disk\" DataDisk 0\n"
                  "@EOF@\n"
                  "6 \"After The End\" HealthSmall 9\n";
    // Reading stops at @EOF@, so the line for 6 after it never overwrites the table.
    readItemDefinitions(text);
    EXPECT_STREQ("Heart", itemDefinition[5].name);
    EXPECT_EQ(3, itemDefinition[5].value);
    // The sprite is looked up by name when the file is read, so the entry holds the same pointer
    // that getSprite returns.
    EXPECT_EQ(graphics.getSprite("HealthSmall", false), itemDefinition[5].sprite[0]);
    EXPECT_STREQ("Data Disk", itemDefinition[23].name);
    EXPECT_STRNE("After The End", itemDefinition[6].name);
}

}  // namespace

namespace {

// A sprite named in a stage but holding no pictures shows nothing: items,
// MIAs and obstacles using it are skipped when drawn instead of ending the
// program.
TEST_F(Items, ThingsWithAnEmptySpriteDrawNothing)
{
    // The sprite exists but has no frames, so image[0] stays null.
    graphics.addSprite("NoPictures");
    addItem(ITEM_POINTS, "Coin", 40, 40, "NoPictures", 500, 10, 0, false);
    addObstacle("Crate", 80, 40, "NoPictures");
    Sprite* empty = graphics.getSprite("NoPictures", true);
    Sprite* scared = graphics.getSprite("ScaredMIA", true);
    // ScaredMIA's first frame is hidden for the loop and put back at 626, because the sprite is
    // shared with tests that run later.
    SDL_Surface* kept = scared->image[0];
    scared->image[0] = nullptr;
    addMIA("Pvt. Blank", 120, 40, MIA_ON_LAND);
    // Three frames of updates and drawing must pass over the frameless sprites without a crash.
    for (int frame = 0; frame < 3; frame++) {
        doItems();
        doObstacles();
        doMias();
    }
    scared->image[0] = kept;
    EXPECT_EQ(nullptr, empty->image[0]);
    EXPECT_EQ(1, map.items.size()) << "the item is still there, only unseen";
}

}  // namespace
