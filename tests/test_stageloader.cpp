// The stage file grammar: skill words, comments, the end marker, unknown
// keywords, counting, easy-skill water, bounded fields and revisits.
#include <gtest/gtest.h>

#include <string>

#include "campaign/gamedata.h"
#include "engine/globals.h"
#include "entities/entity.h"
#include "test_graphics_fixture.h"
#include "world/map.h"
#include "world/stageloader.h"

namespace {

// Each name used by the stage lines below gets its value here. SetUp serves this text from an
// in-memory archive as data/defines.h, so SWT_TOGGLE and ACTIVE become the 1s checked on the
// lever.
const char DEFINES[] =
    "// stage test defines\n"
    "#define ACTIVE 1\n#define INACTIVE 0\n#define TR_AT_START 1\n#define SWT_TOGGLE 1\n"
    "#define DOOR_GOLD 3\n#define MIA_SCARED 0\n#define SPW_ENEMY 1\n#define SPW_NONE 0\n";

class StageLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfxtest::startVideo();
        gfxtest::useArchive({{"data/defines.h", std::vector<unsigned char>(DEFINES, DEFINES + strlen(DEFINES))}});
        engine.defineList.clear();
        ASSERT_TRUE(engine.loadDefines());
        // The loader needs only these sprite names; getSprite with false returns null instead of
        // ending the program, so each name is added once even if an earlier test added it.
        const char* sprites[] = {"Item", "ScaredMIA", "AquaMIA", "ZorpRight", "ZorpLeft", "ZorpDead"};
        for (const char* name : sprites) {
            if (graphics.getSprite(name, false) == nullptr) {
                graphics.addSprite(name);
            }
        }
        // The skill is restored in TearDown, which also clears the map, stored stage states, game
        // data and defines, so no test sees another's stage.
        savedSkill = game.skill;
        game.skill = SKILL_NORMAL;
    }
    void TearDown() override
    {
        game.skill = savedSkill;
        map.clear();
        map.persistentStages.clear();
        gameData.clear();
        engine.defineList.clear();
    }

    // 300 rows of empty tiles, one solid tile at (3, 3), then the lines.
    void load(const std::string& lines)
    {
        // Keyword lines begin at file line MAP_HEIGHT + 1, which the out-of-range test relies on;
        // the zero byte is appended because readStage takes a bare character pointer.
        std::string text;
        for (int y = 0; y < MAP_HEIGHT; y++) {
            for (int x = 0; x < MAP_WIDTH; x++) {
                text += (x == 3 && y == 3) ? "5 " : "0 ";
            }
            text += "\n";
        }
        text += lines;
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        readStage(buffer.data());
    }

    int savedSkill = SKILL_NORMAL;
};

TEST_F(StageLoader, SkillWordsChooseTheLines)
{
    struct Case {
        const char* word;
        bool easy, normal, hard, extreme, training;
    } cases[] = {
        {"EMHX", true, true, true, true, true},      {"EM", true, true, false, false, true},
        {"H", false, false, true, true, true},       {"X", false, false, false, true, true},
        {"//EMHX", false, false, false, false, false}, {"M", false, true, false, false, true},
    };
    // E selects Easy, M Normal, H both Hard and Extreme, and X Extreme only; Training reads every
    // line that is not commented out, and a leading // selects no skill.
    for (const Case& c : cases) {
        EXPECT_EQ(c.easy, lineApplies(c.word, SKILL_EASY)) << c.word;
        EXPECT_EQ(c.normal, lineApplies(c.word, SKILL_NORMAL)) << c.word;
        EXPECT_EQ(c.hard, lineApplies(c.word, SKILL_HARD)) << c.word;
        EXPECT_EQ(c.extreme, lineApplies(c.word, SKILL_EXTREME)) << c.word;
        EXPECT_EQ(c.training, lineApplies(c.word, SKILL_TRAINING)) << c.word;
    }
}

// A stage started by its file is named before it loads, so it opens with
// its own scene.
TEST_F(StageLoader, StageNameIsFoundWithoutLoading)
{
    const char text[] =
        "0 0 4 4\n"
        "// EMHX STAGENAME \"Comment\"\n"
        "H STAGENAME \"Hard Caves\"\n"
        "EM STAGENAME \"Rockfall Caves\"\n"
        "EMHX START 64 64\n";
    struct Case {
        int skill;
        bool found;
        const char* name;
    } cases[] = {
        {SKILL_NORMAL, true, "Rockfall Caves"},
        {SKILL_HARD, true, "Hard Caves"},
        {SKILL_EXTREME, true, "Hard Caves"},
    };
    // The first STAGENAME whose skill word applies wins, so Hard and Extreme both take the H line
    // placed before the EM line, and the commented line never matches.
    for (const Case& c : cases) {
        char name[50] = "unchanged";
        EXPECT_EQ(c.found, findStageName(text, c.skill, name, sizeof(name))) << c.skill;
        EXPECT_STREQ(c.name, name) << c.skill;
    }
    char name[50] = "unchanged";
    // Without a STAGENAME the call returns false and leaves the buffer as it was.
    EXPECT_FALSE(findStageName("0 0\nEMHX START 64 64\n@EOF@\n", SKILL_NORMAL, name, sizeof(name)));
    EXPECT_STREQ("unchanged", name);
    // The name is cut to its buffer: five bytes hold "Rock" and the terminator.
    char shortName[5];
    EXPECT_TRUE(findStageName(text, SKILL_NORMAL, shortName, sizeof(shortName)));
    EXPECT_STREQ("Rock", shortName);
}

TEST_F(StageLoader, KeywordLinesBuildTheStage)
{
    load("EMHX STAGENAME \"Test Meadow\"\n"
         "EMHX TIMELIMIT 3 30\n"
         "//EMHX TIMELIMIT 9 9\n"
         "E TIMELIMIT 1 1\n"
         "\n"
         "EMHX ITEM 5 \"Small Heart\" 100 64 Item\n"
         "EMHX ITEM 100 \"Gold Key\" 200 64 Item\n"
         "EMHX ITEM 101 \"Cherry\" 300 64 Item\n"
         "EMHX MIA \"Corporal Pip\" 300 100 MIA_SCARED\n"
         "EMHX REQUIREDMIAS 1\n"
         "EMHX SWITCH \"Lever\" door1 \"@none@\" \"The door opens\" SWT_TOGGLE 64 96 ACTIVE\n"
         "EMHX DOOR door1 DOOR_GOLD 10 20 10 84 INACTIVE\n"
         "EMHX TRAIN lift1 100 200 100 400 60 TR_AT_START ACTIVE\n"
         "EMHX LINEDEF \"Hello there\" Message \"@none@\" 0 0 32 32 ACTIVE\n"
         "EMHX OBJECTIVE \"Find the Gold Key\" \"Gold Key\" 1 ACTIVE\n"
         "EMHX SPAWNPOINT sp1 100 100 SPW_ENEMY SPW_NONE 2 5 ACTIVE\n"
         "EMHX TELEPORTER tp 1 2 3 4 INACTIVE\n"
         "EMHX START 64 70\n"
         "EMHX CLIPPING -1 5000 -1 -1\n"
         "@EOF@\n"
         "EMHX TIMELIMIT 7 7\n");
    EXPECT_STREQ("Test Meadow", map.name);
    EXPECT_STREQ("Test Meadow", game.stageName);
    EXPECT_EQ(3, map.remainingMinutes) << "comments, other skills and lines after @EOF@ are skipped";
    EXPECT_EQ(30, map.remainingSeconds);
    EXPECT_EQ(5, map.getTile(3, 3));
    EXPECT_EQ(2, map.totalItems) << "only item numbers of 100 and above count";
    EXPECT_EQ(3, map.items.size());
    EXPECT_EQ(1, map.totalMIAs);
    EXPECT_EQ(1, map.requiredMIAs);
    EXPECT_EQ(5000, map.limitRight);
    // START 64 70 sets the player position, the respawn point and the checkpoint together.
    EXPECT_FLOAT_EQ(64, player.x);
    EXPECT_EQ(64, game.respawnX);
    EXPECT_EQ(70, game.checkpointY);

    const Switch* lever = static_cast<Switch*>(map.switches.getHead()->next);
    ASSERT_NE(nullptr, lever);
    EXPECT_STREQ("Lever", lever->name);
    EXPECT_STREQ("door1", lever->linkName);
    EXPECT_STREQ("@none@", lever->requiredObject);
    EXPECT_STREQ("The door opens", lever->activateMessage);
    EXPECT_EQ(1, lever->type);
    EXPECT_EQ(96, lever->y);
    EXPECT_EQ(1, lever->on);
    // DOOR and TRAIN both land in the trains list, the door first because its line comes first,
    // hence a size of 2.
    ASSERT_EQ(2, map.trains.size());
    const Train* door = static_cast<Train*>(map.trains.getHead()->next);
    EXPECT_EQ(DOOR_GOLD, door->type);
    EXPECT_EQ(0, door->active);
    const LineDef* line = static_cast<LineDef*>(map.lineDefs.getHead()->next);
    ASSERT_NE(nullptr, line);
    EXPECT_STREQ("Hello there", line->activateMessage);
    EXPECT_STREQ("Message", line->name);
    const Objective* objective = static_cast<Objective*>(map.objectives.getHead()->next);
    ASSERT_NE(nullptr, objective);
    EXPECT_STREQ("Gold Key", objective->target);
    EXPECT_EQ(1, objective->targetValue);
    const SpawnPoint* point = static_cast<SpawnPoint*>(map.spawnPoints.getHead()->next);
    ASSERT_NE(nullptr, point);
    EXPECT_EQ(SPW_ENEMY, point->type);
    // The last spawn value, 5, comes back as 300, that is 60 frames per second.
    EXPECT_EQ(300, point->maxInterval) << "seconds are kept as frames";
    const Teleporter* teleporter = static_cast<Teleporter*>(map.teleporters.getHead()->next);
    ASSERT_NE(nullptr, teleporter);
    EXPECT_EQ(4, teleporter->destY);
    EXPECT_EQ(0, teleporter->active);
}

TEST_F(StageLoader, UnknownKeywordsAreCaughtOnlyOnApplyingLines)
{
    // A keyword is reported unknown only on a line that applies to the current skill, Normal here;
    // comments and lines for other skills come back as done, and @EOF@ as the end.
    EXPECT_EQ(STAGE_LINE_UNKNOWN, readStageLine("EMHX FLUBBER 1 2", false));
    EXPECT_EQ(STAGE_LINE_UNKNOWN, readStageLine("EMHX timelimit 1 2", false)) << "keywords are case-sensitive";
    EXPECT_EQ(STAGE_LINE_DONE, readStageLine("H FLUBBER 1 2", false)) << "not read on skill 1";
    EXPECT_EQ(STAGE_LINE_DONE, readStageLine("//EMHX FLUBBER", false));
    EXPECT_EQ(STAGE_LINE_END, readStageLine("@EOF@", false));
}

TEST_F(StageLoader, EasySkillWaterStartsLowAndBringsAquaZorps)
{
    const std::string enemies =
        "EMHX DEFENEMY \"Pistol Zorp\" ZorpRight ZorpLeft ZorpDead \"Pistol\" 5 10 0\n"
        "EMHX DEFENEMY \"Aqua Zorp\" ZorpRight ZorpLeft ZorpDead \"Pistol\" 5 10 0\n"
        "EMHX ENEMY \"Pistol Zorp\" 100 100\n"
        "EMHX WATERLEVEL 250\n"
        "EMHX ENEMY \"Pistol Zorp\" 200 100\n";
    struct Case {
        int skill;
        int required;
        float level;
        const char* secondEnemy;
    } cases[] = {{SKILL_NORMAL, 250, 250, "Pistol Zorp"}, {SKILL_EASY, 222, 281, "Aqua Zorp"}};
    // On Easy, WATERLEVEL 250 becomes a required level of 222 with the water starting at 281, and
    // enemies on lines after it load as "Aqua Zorp"; on Normal both levels stay 250 and no name
    // changes.
    for (const Case& c : cases) {
        game.skill = c.skill;
        load(enemies);
        EXPECT_EQ(c.required, map.requiredWaterLevel) << c.skill;
        EXPECT_FLOAT_EQ(c.level, map.waterLevel) << c.skill;
        ASSERT_EQ(2, map.enemies.size());
        const Entity* first = static_cast<Entity*>(map.enemies.getHead()->next);
        EXPECT_STREQ("Pistol Zorp", first->name) << "enemies before the water line keep their names";
        EXPECT_STREQ(c.secondEnemy, static_cast<Entity*>(first->next)->name) << c.skill;
    }
    game.skill = SKILL_NORMAL;
    map.clear();
    // Read as a stored line on Normal, WATERLEVEL 240 keeps 240 as the required level but still
    // starts the water at 281.
    readStageLine("M WATERLEVEL 240", true);
    EXPECT_EQ(240, map.requiredWaterLevel);
    EXPECT_FLOAT_EQ(281, map.waterLevel) << "stored water starts low again";
}

TEST_F(StageLoader, OverlongValuesAreCutToTheirFields)
{
    std::string longName(300, 'N');
    load("EMHX STAGENAME \"" + longName + "\"\n" +
         "EMHX SWITCH \"" + std::string(80, 'S') + "\" " + std::string(80, 'L') +
         " \"@none@\" \"msg\" SWT_TOGGLE 1 2 ACTIVE\n" +
         "EMHX LINEDEF \"" + std::string(150, 'M') + "\" Message \"@none@\" 0 0 32 32 ACTIVE\n" +
         "EMHX TRAIN " + std::string(90, 'T') + " 1 2 3 4 5 ACTIVE ACTIVE\n");
    // The 300-character stage name keeps 254 characters; switch names, switch links and train
    // names keep at most 49, and the line message at most 99.
    EXPECT_EQ(254u, strlen(map.name));
    for (GameObject* o = map.switches.getHead()->next; o != nullptr; o = o->next) {
        EXPECT_LE(strlen(static_cast<Switch*>(o)->name), 49u);
        EXPECT_LE(strlen(static_cast<Switch*>(o)->linkName), 49u);
    }
    for (GameObject* o = map.lineDefs.getHead()->next; o != nullptr; o = o->next) {
        EXPECT_LE(strlen(static_cast<LineDef*>(o)->activateMessage), 99u);
    }
    for (GameObject* o = map.trains.getHead()->next; o != nullptr; o = o->next) {
        EXPECT_LE(strlen(static_cast<Train*>(o)->name), 49u);
    }
}

TEST_F(StageLoader, RevisitReplaysTheStoredState)
{
    // The record marks Old Fort as visited, and the stored state holds the lines replayed once the
    // file reaches PREVIOUSLY_VISITED; the file's own lines after the marker are then not read.
    gameData.set("Old Fort", "MIA_Pip", 0, 1);
    StageState* state = map.createStageState("Old Fort");
    state->addLine("M START 99 100\n");
    state->addLine("H TIMELIMIT 8 8\n");
    state->addLine("M TIMELIMIT 4 0\n");
    // The stored M TIMELIMIT, read after the file's TIMELIMIT 2 0, decides the 4 minutes, while
    // the file's TIMELIMIT 6 after the marker is never reached.
    load("EMHX STAGENAME \"Old Fort\"\n"
         "EMHX TIMELIMIT 2 0\n"
         "EMHX PREVIOUSLY_VISITED\n"
         "EMHX START 10 10\n"
         "EMHX TIMELIMIT 6 0\n");
    EXPECT_FLOAT_EQ(99, player.x) << "stored START replaces the file's";
    EXPECT_EQ(4, map.remainingMinutes) << "stored lines of another skill are skipped";
    EXPECT_EQ(0, map.getTile(3, 3)) << "a breakable tile at the respawn point is cleared";

    // With the game data cleared the stage counts as unvisited, so the marker is passed over and
    // both the file's START and tile 5 remain.
    gameData.clear();
    load("EMHX STAGENAME \"Old Fort\"\n"
         "EMHX PREVIOUSLY_VISITED\n"
         "EMHX START 10 10\n");
    EXPECT_FLOAT_EQ(10, player.x) << "a first visit reads on past the marker";
    EXPECT_EQ(5, map.getTile(3, 3));

    // left without saving: visited, but nothing stored
    gameData.set("Old Fort", "MIA_Pip", 0, 1);
    map.persistentStages.clear();
    load("EMHX STAGENAME \"Old Fort\"\n"
         "EMHX PREVIOUSLY_VISITED\n"
         "EMHX START 10 10\n"
         "EMHX ITEM 5 \"Small Heart\" 100 64 Item\n");
    EXPECT_FLOAT_EQ(10, player.x) << "a visited stage without a stored state uses its own lines";
    EXPECT_EQ(1, map.items.size());
}

// A number no stage of ours holds skips its line, with a message naming
// the file, the line and the number; the rest of the stage loads.
TEST_F(StageLoader, NumbersOutOfRangeSkipTheirLine)
{
    // Each line holds a number the loader rejects, among them negative item numbers, far
    // coordinates, the largest and smallest int, and a negative train value; each is loaded alone
    // between a STAGENAME and a TIMELIMIT.
    const char* const lines[] = {
        "EMHX ITEM -1 \"Broken Gun\" 100 64 Item",
        "EMHX ITEM -50000000 \"Broken Gun\" 100 64 Item",
        "EMHX ITEM 5 \"Far Heart\" 2000000000 64 Item",
        "EMHX TRAIN lift9 100 200 100 2147483647 60 TR_AT_START ACTIVE",
        "EMHX TRAIN lift9 100 200 100 400 -5 TR_AT_START ACTIVE",
        "EMHX DOOR door9 DOOR_GOLD -2147483648 20 10 84 INACTIVE",
        "EMHX SPAWNPOINT sp9 100 100 SPW_ENEMY SPW_NONE 2 2147483647 ACTIVE",
        "EMHX SPAWNPOINT sp9 100 100 SPW_ENEMY SPW_NONE 9 5 ACTIVE",
        "EMHX SPAWNPOINT sp9 100 100 SPW_ENEMY SPW_NONE -40000000 5 ACTIVE",
        "EMHX TELEPORTER tp9 1 2 3 99999999 ACTIVE",
        "EMHX START 64 2000000000",
        "EMHX START -1000000 64",
        "EMHX MIA \"Corporal Pip\" 300 -900000 MIA_SCARED",
    };
    for (const char* bad : lines) {
        // The respawn point is reset each round so a rejected START shows as respawnX still being
        // 0.
        game.setRespawnPoint(0, 0);
        testing::internal::CaptureStdout();
        setStageSource("data/testStage", 0);
        load(std::string("EMHX STAGENAME \"Test Meadow\"\n") + bad + "\nEMHX TIMELIMIT 3 30\n");
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, said.find("data/testStage line 302:")) << bad << "\n" << said;
        // A nonzero sum would mean part of the rejected line was kept as an object.
        EXPECT_EQ(0, map.items.size() + map.trains.size() + map.spawnPoints.size() + map.teleporters.size() +
                         map.mias.size() + map.enemies.size())
            << bad;
        EXPECT_EQ(0, game.respawnX) << bad;
        EXPECT_EQ(3, map.remainingMinutes) << bad << ": the lines after it still load";
    }
}

}

// Tile rows are read number by number as strtol would: blanks of any kind
// and a sign before a number, and the row ends at the first word that is
// no number (the rest of the row stays empty).
TEST_F(StageLoader, TileRowsReadAsDecimalNumbers)
{
    const struct {
        const char* row;
        std::vector<int> tiles;
    } cases[] = {
        {"  7\t8 \v9\r", {7, 8, 9, 0}},
        {"+4 -0 12abc 5", {4, 0, 12, 0}},
        {"3 - 4", {3, 0, 0}},
        {"0010 255 00", {10, 255, 0}},
        {"x 5", {0, 0}},
    };
    for (const auto& c : cases) {
        std::string text = std::string(c.row) + "\n";
        // Every other row holds a single 1, so its remaining columns read as empty.
        for (int y = 1; y < MAP_HEIGHT; y++) {
            text += "1\n";
        }
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        readStage(buffer.data());
        for (size_t x = 0; x < c.tiles.size(); x++) {
            EXPECT_EQ(c.tiles[x], map.getTile(static_cast<int>(x), 0)) << "'" << c.row << "' column " << x;
        }
        // The last row still reads 1, so a row that stops early does not throw off the rows after
        // it.
        EXPECT_EQ(1, map.getTile(0, MAP_HEIGHT - 1)) << c.row;
    }
}
