// The stage state writer: its line formats with kinds written back as the
// define names of the game's own define file, the skill letter, what is
// left out, and a revisit that finds the stage as it was left.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "campaign/gamedata.h"
#include "engine/globals.h"
#include "entities/enemydefs.h"
#include "entities/entity.h"
#include "entities/weapons.h"
#include "mission/items.h"
#include "test_graphics_fixture.h"
#include "world/map.h"
#include "world/stageloader.h"
#include "world/stagestate.h"

namespace {

std::vector<unsigned char> sourceFile(const char* relative)
{
    std::ifstream in(std::string(QUARROW_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    return std::vector<unsigned char>(s.begin(), s.end());
}

// Walks the record's line list starting after its head node, so the head holds no text; each later
// node is read as a LineText, and the strings come back in list order.
std::vector<std::string> lines(StageState* state)
{
    std::vector<std::string> out;
    for (GameObject* o = state->stateLines.getHead()->next; o != nullptr; o = o->next) {
        out.push_back(static_cast<LineText*>(o)->text);
    }
    return out;
}

// Looks the sprite up first and adds it only when it is absent, so repeated calls with one name
// share a single sprite instead of adding duplicates.
Sprite* namedSprite(const char* name)
{
    Sprite* sprite = graphics.getSprite(name, false);
    return (sprite != nullptr) ? sprite : graphics.addSprite(name);
}

// Builds a heap entity with only its name, position and first sprite set; the name is truncated to
// fit the name buffer, and the map list it is added to takes it.
Entity* entity(const char* name, float x, float y, const char* spriteName)
{
    Entity* e = new Entity();
    snprintf(e->name, sizeof(e->name), "%s", name);
    e->x = x;
    e->y = y;
    e->sprite[0] = namedSprite(spriteName);
    return e;
}

class StageStateWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Video starts before any sprite is made, since the helpers below create sprites through
        // graphics.
        gfxtest::startVideo();
        // the game's real define file, so a prefix that picks the wrong name shows
        gfxtest::useArchive({{"data/defines.h", sourceFile("content/data/defines.h")}});
        // Defines left over from an earlier test would mix into the loaded list, so it is emptied
        // first.
        engine.defineList.clear();
        ASSERT_TRUE(engine.loadDefines());
        // Tests change the global skill; TearDown puts this value back.
        savedSkill = game.skill;
        map.clear();
        // This name keys createStageState and findStageState, and it matches the STAGENAME line of
        // the revisit test, so that load finds the record saved here.
        map.setName("Test Quarry");
        map.totalMIAs = 1;  // one MIA still out, so the stage is not done
    }
    void TearDown() override
    {
        // Every shared global these tests touch is reset, so the next test starts with no map
        // objects, no stage records and no defines.
        game.skill = savedSkill;
        map.clear();
        map.persistentStages.clear();
        gameData.clear();
        engine.defineList.clear();
    }

    int savedSkill = SKILL_NORMAL;
};

TEST_F(StageStateWriter, EveryObjectKindIsWrittenInLoaderOrderWithDefineNames)
{
    game.skill = SKILL_NORMAL;
    // The fractions are dropped on writing: 320.7, 96.2 comes out as START 320 96, and the enemy's
    // 400.9 below as 400.
    game.setRespawnPoint(320.7f, 96.2f);
    map.addEnemy(entity("Pistol Zorp", 400.9f, 128, "ZorpRight"));
    Entity* key = entity("Gold Key", 500, 160, "GoldKey");
    key->id = 100;
    map.addItem(key);
    Entity* drop = entity("Small Coin", 510, 160, "SmallCoin");
    // An item flagged ENT_DIES is left out, which is why no Small Coin line is expected.
    drop->flags = ENT_DIES;
    map.addItem(drop);
    map.addObstacle(entity("Crate", 600, 192, "Crate"));
    // The numeric kind is written back as its define name, so 1 becomes SWT_TOGGLE; the closing
    // false comes out as INACTIVE.
    map.addSwitch("Lever", "door1", "@none@", "The gate opens", 1, 64, 96, false);
    // Kind 3 is written as GOLD_DOOR and kind 8 as GOLD_SLIDE, so the writer must choose the name
    // with the door prefix from the real define list.
    map.addDoor("door1", 3, 10, 20, 10, 84, true);
    map.addDoor("hatch", 8, 30, 40, 90, 40, false);
    map.addTrain("lift1", 100, 200, 100, 400, 60, true, true);
    map.addTrap("zap", 4, 2, 0, 1, 2, 3, 4, 30, 45, namedSprite("Barrier"), true);
    map.addTeleporter("tp", 1, 2, 3, 4, false);
    map.addLineDef("Hello there", "Message", "@none@", 0, 0, 32, 32, true);
    // With activated set, this line is written INACTIVE even though it was added with true.
    static_cast<LineDef*>(map.lineDefs.getHead()->next)->activated = 1;
    // The fifth argument is written as a define name chosen by the kind: 1 under SPW_HAZARD comes
    // out as HAZARD_ROCKFALL.
    map.addSpawnPoint("rocks", 100, 100, SPW_HAZARD, 1, 2, 5, true);
    map.addSpawnPoint("zorps", 200, 100, SPW_ENEMY, 0, 3, 9, false);
    // A spawnable enemy is written by its quoted name only, without position or sprite.
    map.addSpawnableEnemy(entity("Grenade Zorp", 0, 0, "ZorpLeft"));
    map.waterLevel = 240.6f;

    // The record is keyed by the stage name; writeStageStateLines then fills its stateLines in the
    // order shown below.
    StageState* state = map.createStageState(map.name);
    writeStageStateLines(state);
    const std::vector<std::string> expected = {
        "M START 320 96\n",
        "M ENEMY \"Pistol Zorp\" 400 128\n",
        "M ITEM 100 \"Gold Key\" 500 160 GoldKey\n",
        "M OBSTACLE \"Crate\" 600 192 Crate\n",
        "M SWITCH \"Lever\" door1 \"@none@\" \"The gate opens\" SWT_TOGGLE 64 96 INACTIVE\n",
        "M DOOR door1 GOLD_DOOR 10 20 10 84 ACTIVE\n",
        "M DOOR hatch GOLD_SLIDE 30 40 90 40 INACTIVE\n",
        "M TRAIN lift1 100 200 100 400 60 TR_AT_START ACTIVE\n",
        "M TRAP zap TRAP_TYPE_BARRIER 2 0 1 2 3 4 30 45 Barrier ACTIVE\n",
        "M TELEPORTER tp 1 2 3 4 INACTIVE\n",
        "M LINEDEF \"Hello there\" Message \"@none@\" 0 0 32 32 INACTIVE\n",
        "M SPAWNPOINT rocks 100 100 SPW_HAZARD HAZARD_ROCKFALL 2 5 ACTIVE\n",
        "M SPAWNPOINT zorps 200 100 SPW_ENEMY SPW_HAZARD 3 9 INACTIVE\n",
        "M SPAWNABLE_ENEMY \"Grenade Zorp\"\n",
        "M WATERLEVEL 240\n",
    };
    EXPECT_EQ(expected, lines(state));
    // The record's line count must match the number of strings in the list.
    EXPECT_EQ(static_cast<int>(expected.size()), state->lines);
    // The test frees this entity itself and empties the slot, so the map.clear in TearDown meets
    // no freed pointer.
    delete map.spawnableEnemy[0];
    map.spawnableEnemy[0] = nullptr;
}

TEST_F(StageStateWriter, SkillLetterNoWaterAndTheFinishedStage)
{
    const struct {
        int skill;
        char letter;
    } cases[] = {{SKILL_EASY, 'E'}, {SKILL_NORMAL, 'M'}, {SKILL_HARD, 'H'}, {SKILL_EXTREME, 'H'}};
    for (const auto& c : cases) {
        game.skill = c.skill;
        // Emptying the record first means only the lines written in this round are counted.
        map.createStageState(map.name)->clearLines();
        saveStageState();
        std::vector<std::string> written = lines(map.findStageState(map.name));
        // With no objects and no water level, only the START line is written.
        ASSERT_EQ(1u, written.size()) << "only START: no water level was set";
        EXPECT_EQ(c.letter, written[0][0]) << "skill " << c.skill;
    }
    // saveStageState frees the define list once it has written, so a later save needs the defines
    // loaded again, as the next step does.
    EXPECT_EQ(0u, engine.defineList.size()) << "the define list is freed again";

    map.foundMIAs = map.totalMIAs;  // every MIA out and no objectives left
    ASSERT_TRUE(engine.loadDefines());
    saveStageState();
    // The record stays in place but holds no lines.
    EXPECT_EQ(0, map.findStageState(map.name)->lines) << "a finished stage keeps an empty record";
}

// A stage left with an enemy dead, a key taken, a switch thrown and the
// water lower comes back that way; lines of another skill do not apply.
TEST_F(StageStateWriter, ARevisitedStageIsAsItWasLeft)
{
    // The loader looks these sprites up by name, so they exist before readStage runs.
    const char* sprites[] = {"Item", "ScaredMIA", "AquaMIA", "GoldKey", "SilverKey"};
    for (const char* name : sprites) {
        namedSprite(name);
    }
    std::string text;
    // The tile grid of MAP_HEIGHT rows of MAP_WIDTH zeros comes before the object lines in the
    // text readStage reads.
    for (int y = 0; y < MAP_HEIGHT; y++) {
        for (int x = 0; x < MAP_WIDTH; x++) {
            text += "0 ";
        }
        text += "\n";
    }
    // The leading letters list the skills a line is read on, in the same letters the writer puts
    // in front of its lines.
    text += "EMHX STAGENAME \"Test Quarry\"\n"
            "EMHX MIA \"Pvt. Pip\" 300 100 MIA_NORMAL\n"
            "EMHX OBJECTIVE \"Find the Gold Key\" \"Gold Key\" 1 ACTIVE\n"
            "EMHX PREVIOUSLY_VISITED\n"
            "EMHX START 64 64\n"
            "EMHX ITEM 100 \"Gold Key\" 200 64 GoldKey\n"
            "EMHX ITEM 100 \"Silver Key\" 300 64 SilverKey\n"
            "EMHX SWITCH \"Lever\" door1 \"@none@\" \"Open\" SWT_TOGGLE 64 96 ACTIVE\n"
            "EMHX DOOR door1 GOLD_DOOR 10 20 10 84 ACTIVE\n"
            "EMHX WATERLEVEL 200\n"
            "@EOF@\n";
    // the resource loader holds the define list while a stage loads
    auto load = [&text] {
        // The defines are reloaded before every load, since saveStageState frees them in between;
        // the text is copied into a writable, nul-terminated buffer because readStage takes a
        // plain char pointer.
        engine.defineList.clear();
        ASSERT_TRUE(engine.loadDefines());
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        readStage(buffer.data());
    };
    game.skill = SKILL_NORMAL;
    load();
    ASSERT_EQ(2, map.items.size());
    ASSERT_EQ(1, map.switches.size());

    // the player takes the gold key, throws the lever and the water sinks
    GameObject* first = map.items.getHead()->next;
    // Removing the head's successor takes the Gold Key, the first item read.
    map.items.remove(map.items.getHead(), first);
    static_cast<Switch*>(map.switches.getHead()->next)->on = 0;
    // The stored water level returns as requiredWaterLevel (230 here), not as waterLevel.
    map.waterLevel = 230;
    game.setRespawnPoint(150, 64);
    saveStageState();
    // The objective is recorded in gameData for this stage before it is entered again.
    gameData.set("Test Quarry", "Find the Gold Key", 1, 1);

    load();
    ASSERT_EQ(1, map.items.size()) << "the taken key stays taken";
    EXPECT_STREQ("Silver Key", static_cast<Entity*>(map.items.getHead()->next)->name);
    EXPECT_EQ(0, static_cast<Switch*>(map.switches.getHead()->next)->on) << "the lever stays thrown";
    // The door line lands in map.trains, since doors are kept in the trains list.
    EXPECT_EQ(1, map.trains.size());
    EXPECT_EQ(230, map.requiredWaterLevel) << "the water comes back where it was left";
    EXPECT_FLOAT_EQ(150, player.x) << "the hero starts where he was last put back";

    game.skill = SKILL_HARD;
    load();
    // The stored record keeps the stage's own item lines out here too, and its M lines are not
    // read on Hard, so no item is left.
    EXPECT_EQ(0, map.items.size()) << "lines written on Normal do not apply on Hard";
}

// Every stage of the archive, left untouched and entered again, comes back
// with every object: no stored line is too long to keep or unreadable.
class CompiledStageStates : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfxtest::startVideo();
        // The archive built alongside the tests holds every stage, the defines and the sprite
        // list.
        engine.pak.setPakFile(QUARROW_BUILD_DIR "/quarrow.pak");
        engine.defineList.clear();
        ASSERT_TRUE(engine.loadDefines());
        ASSERT_TRUE(engine.loadData("data/mainSprites"));
        // The sprite list is read as nul-terminated text; the first word of each line names a
        // sprite, and blank lines and the @EOF@ end marker are skipped.
        std::istringstream text(reinterpret_cast<const char*>(engine.dataBuffer));
        for (std::string line; std::getline(text, line);) {
            std::string name = line.substr(0, line.find(' '));
            if (!name.empty() && name != "@EOF@") {
                namedSprite(name.c_str());
            }
        }
        // Weapons, enemies and items are defined up front, because the stage lines refer to them
        // by name.
        loadWeapons();
        loadEnemyDefinitions();
        loadItemDefinitions();
        savedSkill = game.skill;
    }
    void TearDown() override
    {
        game.skill = savedSkill;
        map.clear();
        map.persistentStages.clear();
        gameData.clear();
        clearEnemyDefinitions();
        engine.defineList.clear();
    }

    // Items flagged ENT_DIES are not counted, because the writer leaves them out and they could
    // not come back; the water level is compared as a value alongside the counts.
    static std::vector<int> objectCounts()
    {
        int keptItems = 0;
        for (GameObject* o = map.items.getHead()->next; o != nullptr; o = o->next) {
            keptItems += static_cast<Entity*>(o)->hasFlag(ENT_DIES) ? 0 : 1;
        }
        return {map.enemies.size(), keptItems, map.obstacles.size(), map.switches.size(),
                map.trains.size(), map.traps.size(), map.teleporters.size(), map.lineDefs.size(),
                map.spawnPoints.size(), map.spawnableEnemyCount, map.requiredWaterLevel};
    }

    static void readFromArchive(const char* stage)
    {
        // The defines are loaded again for each read, because saveStageState frees them after
        // writing.
        engine.defineList.clear();
        ASSERT_TRUE(engine.loadDefines());
        ASSERT_TRUE(engine.loadData(stage));
        std::string text(reinterpret_cast<const char*>(engine.dataBuffer));
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        readStage(buffer.data());
    }

    int savedSkill = SKILL_NORMAL;
};

TEST_F(CompiledStageStates, EveryStageComesBackWhole)
{
    const char* const stages[] = {"data/grasslands1", "data/grasslands2", "data/grasslands3", "data/caves1",
                                  "data/caves2", "data/caves3", "data/caves4", "data/icecave1",
                                  "data/icecave2", "data/arcticWastes", "data/tomb1", "data/tomb2",
                                  "data/tomb3", "data/tomb4", "data/floodedTunnel1", "data/floodedTunnel2",
                                  "data/floodedTunnel3", "data/floodedTunnel4", "data/supply", "data/comm",
                                  "data/assimilator", "data/hq", "data/spaceStation", "data/finalBattle"};
    int checked = 0;
    for (const char* stage : stages) {
        if (!engine.pak.fileExists(stage)) {
            // Stages missing from the archive are skipped; the final check keeps the test from
            // passing with none read.
            continue;  // not built yet
        }
        // Easy is written with E and Extreme with H, so both letter paths are checked for every
        // stage.
        for (int skill : {SKILL_EASY, SKILL_EXTREME}) {
            game.skill = skill;
            // Clearing the campaign data and records makes each round a first visit before its
            // save.
            gameData.clear();
            map.persistentStages.clear();
            readFromArchive(stage);
            const std::vector<int> before = objectCounts();
            saveStageState();
            gameData.set(map.name, "Reach the Exit", 0, 1);
            readFromArchive(stage);
            // After the save, the second read takes the objects from the stored record, so every
            // count must match the untouched first read.
            EXPECT_EQ(before, objectCounts()) << stage << " on skill " << skill;
        }
        checked++;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
