// The compiled stages of the archive read by the game's own stage loader,
// on every skill: what each skill puts in the stage, where the hero starts,
// and that every line is understood.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "campaign/gamedata.h"
#include "campaign/hub.h"
#include "engine/globals.h"
#include "entities/enemydefs.h"
#include "entities/entity.h"
#include "entities/weapons.h"
#include "mission/items.h"
#include "mission/missionloop.h"
#include "mission/objectives.h"
#include "test_graphics_fixture.h"
#include "world/map.h"
#include "world/stageloader.h"

namespace {

class CompiledStages : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfxtest::startVideo();
        engine.pak.setPakFile(QUARROW_BUILD_DIR "/quarrow.pak");
        engine.defineList.clear();
        ASSERT_TRUE(engine.loadDefines());
        addEverySprite();
        loadWeapons();
        loadEnemyDefinitions();
        loadItemDefinitions();
        savedSkill = game.skill;
    }
    void TearDown() override
    {
        game.skill = savedSkill;
        map.clear();
        gameData.clear();
        clearEnemyDefinitions();
        engine.defineList.clear();
    }

    // Stand-ins named after data/mainSprites: the loader only asks for names.
    void addEverySprite()
    {
        ASSERT_TRUE(engine.loadData("data/mainSprites"));
        std::string text(reinterpret_cast<const char*>(engine.dataBuffer));
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::string name = line.substr(0, line.find(' '));
            if (!name.empty() && name != "@EOF@" && graphics.getSprite(name.c_str(), false) == nullptr) {
                graphics.addSprite(name.c_str());
            }
            start = (end == std::string::npos) ? text.size() : end + 1;
        }
    }

    // Reads the stage line by line the way the loader does; returns the
    // keywords it did not understand.
    std::vector<std::string> load(const char* stage, int skill)
    {
        game.skill = skill;
        map.clear();
        gameData.clear();
        EXPECT_TRUE(engine.loadData(stage)) << stage;
        std::string text(reinterpret_cast<const char*>(engine.dataBuffer));
        std::vector<std::string> unknown;
        size_t grid = 0;
        for (int row = 0; row < MAP_HEIGHT; row++) {
            grid = text.find('\n', grid) + 1;
        }
        for (size_t start = grid; start < text.size();) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end - start);
            if (readStageLine(line.c_str(), false) == STAGE_LINE_UNKNOWN) {
                unknown.push_back(line);
            }
            start = end + 1;
        }
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        map.clear();
        readStage(buffer.data());
        return unknown;
    }

    int savedSkill = SKILL_NORMAL;
};

int itemsNamed(const char* name)
{
    int count = 0;
    for (GameObject* o = map.items.getHead()->next; o != nullptr; o = o->next) {
        count += strcmp(static_cast<Entity*>(o)->name, name) == 0 ? 1 : 0;
    }
    return count;
}

TEST_F(CompiledStages, TrainingMissionTeachesOnEveryLine)
{
    EXPECT_TRUE(load("data/practice", SKILL_TRAINING).empty());
    EXPECT_STREQ("Training Mission", map.name);
    EXPECT_EQ(1, map.totalMIAs);
    EXPECT_EQ(1, map.requiredMIAs);
    EXPECT_EQ(2, map.enemies.size());
    EXPECT_EQ(3, map.objectives.size());
    EXPECT_EQ(1, itemsNamed("Data Disk"));
    EXPECT_EQ(1, map.totalItems);
    EXPECT_EQ(11, map.lineDefs.size()) << "ten hints and the exit";
    EXPECT_TRUE(map.isGrasslandsTileset);
    // The hero starts on open ground, with the floor right below him.
    int column = static_cast<int>(player.x) >> TILE_SHIFT;
    int feet = (static_cast<int>(player.y) + 31) >> TILE_SHIFT;
    EXPECT_FALSE(map.isSolid(column, feet));
    EXPECT_TRUE(map.isSolid(column, feet + 1));
}

TEST_F(CompiledStages, GrasslandsGrowsHarderWithTheSkill)
{
    struct Case {
        int skill;
        int enemies;
        int minutes;
    } cases[] = {{SKILL_EASY, 9, 0}, {SKILL_NORMAL, 14, 0}, {SKILL_HARD, 17, 0}, {SKILL_EXTREME, 17, 6}};
    for (const Case& c : cases) {
        EXPECT_TRUE(load("data/grasslands1", c.skill).empty()) << c.skill;
        EXPECT_STREQ("Grasslands", map.name);
        EXPECT_EQ(c.enemies, map.enemies.size()) << c.skill;
        EXPECT_EQ(c.minutes, map.remainingMinutes) << c.skill;
        EXPECT_EQ(4, map.totalMIAs);
        EXPECT_EQ(c.skill == SKILL_EXTREME ? 4 : 3, map.requiredMIAs) << c.skill;
        EXPECT_EQ(5, map.totalItems) << "the cherry plants";
        EXPECT_EQ(3, map.objectives.size());
        EXPECT_EQ(-1, map.requiredWaterLevel);
    }
}

}  // namespace

namespace {

// The whole campaign from a new game, on every skill, with the archive's
// own hub file and stages: each round takes the first open hub target,
// loads its stage, meets every objective and closes the books as the
// mission does. Every target must be a stage of the archive that names
// itself as the hub does and reads without an unknown line; the gear a
// stage needs must be owned when it opens; Easy skips the bases at 5, 10,
// 15 and 21 finished stages; the hub then goes on to the Space Station
// (Easy ends there with its own ending) and the Final Battle completes the
// game.
class Campaign : public CompiledStages {
protected:
    std::string archiveText(const char* name)
    {
        EXPECT_TRUE(engine.loadData(name)) << name;
        return std::string(reinterpret_cast<const char*>(engine.dataBuffer));
    }

    struct Target {
        std::string name;
        std::string stageFile;
        bool available;
    };

    std::vector<Target> openTargets(const std::string& hub)
    {
        std::vector<char> text(hub.begin(), hub.end());
        text.push_back('\0');
        List targets;
        readHubTargets(text.data(), targets);
        std::vector<Target> open;
        for (GameObject* o = targets.getHead()->next; o != nullptr; o = o->next) {
            const HubTarget* target = static_cast<HubTarget*>(o);
            open.push_back({target->name, target->stageFile, target->available});
        }
        return open;
    }

    // Loads the stage as a first visit does and finishes it in full.
    void playStage(const char* file, const char* name)
    {
        std::string text = archiveText(file);
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        map.clear();
        readStage(buffer.data());
        EXPECT_STREQ(name, map.name) << file;
        EXPECT_TRUE(game.skill != SKILL_EXTREME || map.hasTimeLimit) << file << " has no Extreme time limit";
        initObjectives();
        // point items (coins and gems) never count for an objective
        for (GameObject* o = map.items.getHead()->next; o != nullptr; o = o->next) {
            const Entity* item = static_cast<Entity*>(o);
            bool points = item->id >= ITEM_POINTS && item->id <= ITEM_POINTS_END;
            EXPECT_FALSE(points && isObjectiveTarget(item->name)) << file << ": objective for point item " << item->name;
        }
        completeAllObjectives();
        EXPECT_TRUE(requiredObjectivesMet()) << file;
        endStageBookkeeping();
    }
};

TEST_F(Campaign, EveryStageAndTheRightEndingOnEverySkill)
{
    gfxtest::loadFonts();  // the Easy skips show a notice
    const std::string hub = archiveText("data/hub");
    const char* const bases[] = {"BioMech Supply Depot", "BioMech Communications", "BioMech Assimilator",
                                 "BioMech HQ"};
    const int skipsAt[] = {5, 10, 15, 21};
    for (int skill : {SKILL_EASY, SKILL_NORMAL, SKILL_HARD, SKILL_EXTREME}) {
        SCOPED_TRACE(testing::Message() << "skill " << skill);
        startNewGame(skill);
        std::vector<std::string> played;
        bool skipped[4] = {};
        for (std::vector<Target> open = openTargets(hub); !open.empty(); open = openTargets(hub)) {
            ASSERT_LT(played.size(), 30u) << "a stage never completes";
            for (const Target& target : open) {
                EXPECT_TRUE(target.available) << target.stageFile << " is not in the archive";
            }
            const Target& next = open.front();
            ASSERT_TRUE(next.available);
            if (next.stageFile.find("floodedTunnel") != std::string::npos) {
                EXPECT_TRUE(game.hasAquaLung || gameData.stageVisited("BioMech Communications")) << next.name;
            }
            if (next.stageFile == "data/caves4" || next.stageFile == "data/arcticWastes") {
                EXPECT_TRUE(game.hasJetpack || gameData.stageVisited("BioMech Assimilator")) << next.name;
            }
            int finished = game.stagesCompleted + 1;
            playStage(next.stageFile.c_str(), next.name.c_str());
            played.push_back(next.name);
            for (int base = 0; base < 4; base++) {
                bool now = gameData.hasRecord(bases[base], "Easy Mode Skip");
                if (now && !skipped[base]) {
                    EXPECT_EQ(skipsAt[base], finished) << bases[base] << " skipped";
                }
                skipped[base] = now;
            }
        }
        for (bool s : skipped) {
            EXPECT_EQ(skill == SKILL_EASY, s);
        }
        EXPECT_EQ(skill == SKILL_EASY ? 18u : 22u, played.size());
        EXPECT_EQ(22, game.stagesCompleted);
        if (skill == SKILL_EASY) {
            EXPECT_TRUE(game.hasAquaLung && game.hasJetpack) << "handed out with the skips";
        }
        gameData.checkHqReached();
        ASSERT_TRUE(gameData.hqReached) << "the hub goes on to the Space Station";
        if (skill == SKILL_EASY) {
            continue;  // the easy ending follows the hub
        }
        playStage("data/spaceStation", "Space Station");
        playStage("data/finalBattle", "Final Battle");
        EXPECT_TRUE(gameData.stageComplete("Final Battle"));
    }
}

}  // namespace
