// Enemies: definitions (duplicates, the 25-slot limit, random weapons
// chosen once), sight and firing, ledges, far and disposable enemies,
// lava, the dying body, and the weapon and enemy data files.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include "entities/enemies.h"
#include "mission/items.h"
#include "resources/mathfuncs.h"
#include "test_entity_fixture.h"

using namespace enttest;

namespace {

// Each test gets a world with a floor on row 10 and the hero placed at 5000. TearDown empties the
// map and every enemy definition, so slot counts start from zero in each test.
class Enemies : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUpWorld();
        floor(10);
        placeHero(5000, 10);
    }
    void TearDown() override
    {
        map.clear();
        clearEnemyDefinitions();
    }
};

TEST_F(Enemies, DuplicateNamesTakeANewSlotAndLookupsFindTheFirst)
{
    defineEnemy("\"Twin\" ZorpRight ZorpLeft ZorpHurt \"Pistol\" 3 10 0");
    // The same name again takes the next slot, slot 1, and is not merged. The lookup stops at the
    // first match, which has health 3.
    defineEnemy("\"Twin\" ZorpRight ZorpLeft ZorpHurt \"Pistol\" 9 10 0");
    EXPECT_STREQ("Twin", enemyDefinition[1].name);
    EXPECT_EQ(&enemyDefinition[0], findEnemyDefinition("Twin"));
    EXPECT_EQ(3, findEnemyDefinition("Twin")->health);
    EXPECT_EQ(nullptr, findEnemyDefinition("Nobody"));
    // A name with no definition makes createEnemy return null and adds nothing to the map.
    EXPECT_EQ(nullptr, createEnemy("Nobody", 10, 10, 0)) << "an unknown name creates nothing";
    EXPECT_EQ(0, map.enemies.size());
}

TEST_F(Enemies, TwentySixthDefinitionEndsTheProgram)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // This fills every definition slot, which the fixture emptied first, so the next definition
    // has nowhere to go.
    for (int i = 0; i < MAX_ENEMY_DEFINITIONS; i++) {
        defineEnemy("\"Filler\" ZorpRight ZorpLeft ZorpHurt \"Pistol\" 1 1 0");
    }
    // EXPECT_EXIT matches its pattern against standard error. The statement therefore sends
    // standard output into standard error before the definition that writes the message.
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the message goes to standard output
            defineEnemy("\"One Too Many\" ZorpRight ZorpLeft ZorpHurt \"Pistol\" 1 1 0");
        },
        ::testing::ExitedWithCode(1), "Out of enemy define space!");
}

TEST_F(Enemies, RandomWeaponIsChosenOncePerDefinition)
{
    // "randomAimed" is resolved once, when the definition is read, to slot 11, 12 or 18. Every
    // enemy created from it then shares that weapon.
    defineEnemy("\"Picker\" ZorpRight ZorpLeft ZorpHurt \"randomAimed\" 3 10 0");
    Weapon* chosen = findEnemyDefinition("Picker")->currentWeapon;
    int slot = weaponSlot(chosen);
    EXPECT_TRUE(slot == 11 || slot == 12 || slot == 18) << slot;
    for (int i = 0; i < 8; i++) {
        Entity* e = createEnemy("Picker", 100 + 30 * i, 100, ENT_DISPOSABLE);
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(chosen, e->currentWeapon);
        EXPECT_TRUE(e->hasFlag(ENT_DISPOSABLE)) << "extra flags are added";
        // Each new enemy starts with a reload of 120.
        EXPECT_EQ(120, e->reload);
    }
}

struct SightCase {
    float playerX;
    int face;
    bool wall;
    bool seen;
    int bullets;
    const char* what;
};

// Tarvex met as a stage enemy changes his ways on a timer counted in
// mission frames (a quarter to one and a half seconds), never in the
// machine's milliseconds, so replays see him change at the same frames.
TEST_F(Enemies, TarvexOnAStageCountsFrames)
{
    // The zorp's feet rest on the row 10 floor (pixel 320), with health 5.
    Entity* e = zorp(220, 10 * 32 - ZORP_H, 5);
    e->flags |= ENT_SPECIAL;
    map.bossHookTimer = 0;
    // The first think draws a pause of 15 to 90 frames into the stage hook timer. Each later think
    // takes exactly one frame off it.
    enemyThink(e);
    int pause = map.bossHookTimer;
    EXPECT_GE(pause, 15);
    EXPECT_LE(pause, 90);
    for (int frame = 1; frame <= 10; frame++) {
        enemyThink(e);
        EXPECT_EQ(pause - frame, map.bossHookTimer);
    }
    EXPECT_TRUE(map.spawnsSuspended);
}

TEST_F(Enemies, SightAndFiring)
{
    // The enemy stands at x 220 and the hero at 500. A wall at tile column 10 (pixels 320 to 351)
    // lies between them. At 220 + 481 the hero is one pixel past a 480-pixel reach.
    const SightCase cases[] = {
        {500, 0, false, true, 1, "in front, nothing between"},
        {500, 0, true, false, 0, "a wall between"},
        {500, 1, false, true, 0, "facing away: never fires"},
        {220 + 481, 0, false, true, 0, "481 pixels away: out of reach"},
    };
    for (const SightCase& c : cases) {
        map.enemies.clear();
        map.bullets.clear();
        // The wall tiles are set on every case because tiles outlive map.enemies.clear(). They are
        // cleared again after the loop.
        map.setTile(10, 8, c.wall ? SOLID : TILE_AIR);
        map.setTile(10, 9, c.wall ? SOLID : TILE_AIR);
        placeHero(c.playerX, 10);
        Entity* e = zorp(220, 10 * 32 - ZORP_H, 5);
        e->face = static_cast<unsigned char>(c.face);
        e->flags |= ENT_RAPIDFIRE | ENT_NOJUMP;
        // A reload of 0 lets the enemy fire on this very call when the case allows it.
        e->reload = 0;
        EXPECT_EQ(c.seen, canSeePlayer(e)) << c.what;
        enemyAttack(e);
        EXPECT_EQ(c.bullets, map.bullets.size()) << c.what;
    }
    map.setTile(10, 8, TILE_AIR);
    map.setTile(10, 9, TILE_AIR);
}

TEST_F(Enemies, WalkerStopsAtTheLedge)
{
    map.clear();
    floor(10, 5, 10);  // a platform from pixel 160 to 351
    Entity* e = zorp(300, 10 * 32 - ZORP_H, 5);
    // The target lies well past the platform's right end, so the walker keeps pressing toward the
    // edge for the whole run.
    e->tx = 700;
    e->dx = 1;
    float lowest = e->x, highest = e->x;
    for (int frame = 0; frame < 1500; frame++) {
        doEnemies();
        lowest = std::min(lowest, e->x);
        highest = std::max(highest, e->x);
    }
    // it looks at the tile under its front edge before each step, so it
    // may lean a pixel or two over the edge, never more
    EXPECT_FLOAT_EQ(10 * 32 - ZORP_H, e->y) << "still on the platform";
    // Four pixels of slack on each side allow for the lean the comment above describes.
    EXPECT_GE(lowest, 160 - 4);
    EXPECT_LE(highest + ZORP_W, 352 + 4);
    EXPECT_GT(highest + ZORP_W, 340) << "it did walk to the right edge";
}

struct FarCase {
    int x;
    uint32_t flags;
    bool removed;
};

TEST_F(Enemies, FarEnemiesRestAndDisposableOnesGo)
{
    // The 1921 cases differ only by the disposable flag. This shows that distance alone rests an
    // enemy, and that removal needs both the flag and a distance between 1900 and 1921.
    const FarCase cases[] = {{801, 0, false}, {1921, 0, false}, {1921, ENT_DISPOSABLE, true},
                             {1900, ENT_DISPOSABLE, false}};
    for (const FarCase& c : cases) {
        map.enemies.clear();
        Entity* e = zorp(static_cast<float>(c.x), 100, 5);
        e->flags |= c.flags;
        doEnemies();
        ASSERT_EQ(c.removed ? 0 : 1, map.enemies.size()) << c.x;
        if (!c.removed) {
            // There is no floor at y 100, so an unchanged y shows the far enemy was not moved that
            // frame.
            EXPECT_FLOAT_EQ(100, e->y) << "it neither falls nor thinks";
            EXPECT_EQ(5, e->health);
        }
    }
}

TEST_F(Enemies, LavaKillsAndCountsForObjectives)
{
    // The lava block covers tile columns 8 to 12 on rows 8 and 9. The zorp at (300,270) starts
    // inside it, since 300/32 is 9 and 270/32 is 8.
    for (int x = 8; x <= 12; x++) {
        map.setTile(x, 8, TILE_LAVA);
        map.setTile(x, 9, TILE_LAVA);
    }
    map.addObjective("Burn a Zorp", "Test Zorp", 1, true);
    Entity* e = zorp(300, 270, 5);
    // The loop stops as soon as health is gone, allowing at most three frames.
    for (int frame = 0; frame < 3 && e->health > 0; frame++) {
        doEnemies();
    }
    EXPECT_LT(e->health, 0);
    Objective* objective = static_cast<Objective*>(map.objectives.getHead()->next);
    EXPECT_EQ(1, objective->currentValue);
}

TEST_F(Enemies, KilledFlyerFallsBurstsAndDrops)
{
    std::string items;
    for (int kind = 0; kind < 24; kind++) {
        items += std::to_string(kind) + " \"Item " + std::to_string(kind) + "\" Shot 1\n";
    }
    readItemDefinitions(&items[0]);
    // An enemy with health 0 dies on its first frame. The flier turns into a falling, bouncing
    // body whose health is set between -2 and -26.
    Entity* e = zorp(300, 100, 0);
    e->flags |= ENT_FLIES | ENT_WEIGHTLESS;
    doEnemies();
    EXPECT_FALSE(e->hasFlag(ENT_FLIES) || e->hasFlag(ENT_WEIGHTLESS));
    EXPECT_TRUE(e->hasFlag(ENT_BOUNCES) && e->hasFlag(ENT_NOENVIRONMENT));
    EXPECT_LE(e->health, -2);
    EXPECT_GE(e->health, -26);
    int frames = 1;
    // The bounds of 25 and 49 frames match a health of -26 or -2 falling by one a frame until it
    // passes -49.
    while (map.enemies.size() == 1 && frames < 100) {
        doEnemies();
        frames++;
    }
    EXPECT_EQ(0, map.enemies.size()) << "gone once the count passes -49";
    EXPECT_GE(frames, 25);
    EXPECT_LE(frames, 49);
    EXPECT_GT(map.items.size(), 0) << "a valued enemy drops loot";
    // Twenty-five blood effects show that gore was left on.
    EXPECT_EQ(25, map.effects.size()) << "gore: 25 blood effects";
}

// --- the data files -------------------------------------------------------

std::set<std::string> spriteNames()
{
    std::set<std::string> names;
    EXPECT_TRUE(engine.loadData("data/mainSprites"));
    // The loaded data buffer is read as one string, so the text ends at its first zero byte.
    std::string text(reinterpret_cast<const char*>(engine.dataBuffer));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A line with no space is taken whole as a name.
        names.insert(line.substr(0, line.find(' ')));
        // The last line may have no newline. In that case the scan stops at the end of the text.
        start = (end == std::string::npos) ? text.size() : end + 1;
    }
    return names;
}

std::set<std::string> stageEnemyNames()
{
    std::set<std::string> names;
    std::string folder = std::string(QUARROW_SOURCE_DIR) + "/content/stages/";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    // Entries that cannot be opened are skipped. Lines that start with '/' are not read for names,
    // and names longer than 63 characters are cut short.
    for (dirent* entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
        FILE* file = fopen((folder + entry->d_name).c_str(), "r");
        if (file == nullptr) {
            continue;
        }
        char line[1024], name[64];
        while (fgets(line, sizeof(line), file) != nullptr) {
            const char* keyword = strstr(line, "ENEMY \"");
            if (keyword != nullptr && line[0] != '/' && sscanf(keyword, "ENEMY \"%63[^\"]", name) == 1) {
                names.insert(name);
            }
        }
        fclose(file);
    }
    closedir(dir);
    return names;
}

TEST(EntityContent, WeaponsAndEnemiesOfTheArchive)
{
    gfxtest::startVideo();
    engine.pak.setPakFile((std::string(QUARROW_BUILD_DIR) + "/quarrow.pak").c_str());
    engine.defineList.clear();
    ASSERT_TRUE(engine.loadDefines());
    // Every sprite named in mainSprites is registered before the weapons load, so each weapon's
    // sprite lookup can find its frame.
    std::set<std::string> sprites = spriteNames();
    for (const std::string& name : sprites) {
        if (!name.empty() && graphics.getSprite(name.c_str(), false) == nullptr) {
            graphics.addSprite(name.c_str());
        }
    }
    loadWeapons();
    const char* heroWeapons[] = {"Pistol", "Machine Gun", "Laser Cannon", "Grenades", "Spread Gun"};
    // Every weapon slot must have a name and a first sprite, and the first five slots hold the
    // hero's weapons in this order.
    for (int slot = 0; slot < MAX_WEAPONS; slot++) {
        EXPECT_STRNE("", weapon[slot].name) << "slot " << slot << " is empty";
        EXPECT_NE(nullptr, weapon[slot].sprite[0]) << slot;
        if (slot < 5) {
            EXPECT_STREQ(heroWeapons[slot], weapon[slot].name);
        }
    }
    EXPECT_EQ(WEAPON_KIND_LASER, weapon[2].id);
    EXPECT_TRUE(weapon[3].flags & ENT_BOUNCES && weapon[3].flags & ENT_EXPLODES);
    for (const char* name : {"Aimed Pistol", "Mortor Shells", "Machine Gun", "Alien Laser Cannon"}) {
        EXPECT_STREQ(name, getWeaponByName(name)->name);
    }
    // weapons fired with ENT_AIMS are true only when both multipliers agree
    for (Weapon* aimed : {&weapon[11], &weapon[12], getWeaponByName("Aimed Pistol")}) {
        EXPECT_EQ(aimed->dx, aimed->dy) << aimed->name;
    }
    EXPECT_TRUE(weapon[14].id == WEAPON_KIND_STONE || weapon[15].id == WEAPON_KIND_STONE);

    loadEnemyDefinitions();
    int defined = 0;
    for (const Entity& definition : enemyDefinition) {
        defined += (definition.name[0] != '\0') ? 1 : 0;
    }
    // Of the 25 slots, at least one must stay free.
    EXPECT_LE(defined, 24) << "stages need a free slot for their own";
    std::set<std::string> needed = stageEnemyNames();
    // The stage files' names are joined by enemies that code creates by name.
    for (const char* name : {"Aqua Zorp", "Red Zorp", "Red Zorp 1", "Red Zorp 2", "Eye Droid V4.0", "Tarvex",
                             "Pistol Zorp", "Grenade Zorp", "Laser Zorp", "Machine Gun Zorp"}) {
        needed.insert(name);
    }
    for (const std::string& name : needed) {
        EXPECT_NE(nullptr, findEnemyDefinition(name.c_str())) << name;
    }
    EXPECT_TRUE(findEnemyDefinition("Tarvex")->hasFlag(ENT_SPECIAL));
    Entity* aqua = findEnemyDefinition("Aqua Zorp");
    int aquaSlot = weaponSlot(aqua->currentWeapon);
    EXPECT_TRUE(aqua->hasFlag(ENT_SWIMS));
    // Only slots 0 or 11 are accepted for the swimming enemy's weapon.
    EXPECT_TRUE(aquaSlot == 0 || aquaSlot == 11) << "it must fire under water";
    clearEnemyDefinitions();
}

}  // namespace
