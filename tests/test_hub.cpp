// The hub: requirement rules, which stages show as targets (Easy skips the
// BioMech bases), the campaign's hub file played through on Easy and
// Normal, briefings for every stage, and cut objective descriptions.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "campaign/gamedata.h"
#include "campaign/hub.h"
#include "engine/globals.h"
#include "mission/objectives.h"
#include "test_graphics_fixture.h"
#include "world/map.h"
#include "world/objects.h"

namespace {

std::string sourceText(const char* relative)
{
    // Reads the whole file under the source tree. If the file can't be opened, the stream copy
    // fails and the result is an empty string, which HubNamesAreTheStageFilesOwnNames treats as a
    // stage not built yet.
    std::ifstream in(std::string(QUARROW_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> targetNames(const std::string& hubText)
{
    // readHubTargets takes a writable, NUL-terminated char buffer, so the text is copied and
    // terminated first.
    std::vector<char> buffer(hubText.begin(), hubText.end());
    buffer.push_back('\0');
    List targets;
    readHubTargets(buffer.data(), targets);
    std::vector<std::string> names;
    // The list head is skipped as a sentinel, and the names come back in the order readHubTargets
    // linked them. Which stages appear depends on the current skill, cheatLevels, stagesCompleted
    // and gameData records.
    for (GameObject* o = targets.getHead()->next; o != nullptr; o = o->next) {
        names.push_back(static_cast<HubTarget*>(o)->name);
    }
    return names;
}

std::string targetFile(const std::string& hubText, const std::string& name)
{
    std::vector<char> buffer(hubText.begin(), hubText.end());
    buffer.push_back('\0');
    List targets;
    int savedCheat = engine.cheatLevels;
    // With cheatLevels at 1 every requirement counts as met (see the cheat cases in
    // RequirementRules), so any stage can be looked up. The caller's setting is restored straight
    // after, and an unknown name yields "".
    engine.cheatLevels = 1;
    readHubTargets(buffer.data(), targets);
    engine.cheatLevels = savedCheat;
    for (GameObject* o = targets.getHead()->next; o != nullptr; o = o->next) {
        if (name == static_cast<HubTarget*>(o)->name) {
            return static_cast<HubTarget*>(o)->stageFile;
        }
    }
    return "";
}

class Hub : public ::testing::Test {
protected:
    // game, gameData, map and engine are process-wide globals, so they are reset both before and
    // after each test to keep one test's records out of the next.
    void SetUp() override
    {
        gfxtest::startVideo();
        game.resetAll();
        gameData.clear();
        engine.cheatLevels = 0;
    }
    void TearDown() override
    {
        game.resetAll();
        gameData.clear();
        map.clear();
        engine.cheatLevels = 0;
    }
};

TEST_F(Hub, RequirementRules)
{
    // Traced from the table: "Stages N" needs stagesCompleted >= N (4 fails, 5 and 9 pass). A
    // stage name needs a gameData record for that stage, and completed stages don't count for it.
    // A cheat meets anything, and a Grasslands record does not meet "Rolling Hills".
    const struct {
        const char* requirement;
        int stagesCompleted;
        bool recordForGrasslands;
        bool cheat;
        bool met;
    } cases[] = {
        {"@none@", 0, false, false, true},       {"Stages 5", 4, false, false, false},
        {"Stages 5", 5, false, false, true},      {"Stages 5", 9, false, false, true},
        {"Grasslands", 9, false, false, false},   {"Grasslands", 0, true, false, true},
        {"Grasslands", 0, false, true, true},     {"Stages 21", 0, false, true, true},
        {"Rolling Hills", 0, true, false, false},
    };
    for (const auto& c : cases) {
        // Cleared per case so the previous case's Grasslands record can't satisfy this one.
        gameData.clear();
        if (c.recordForGrasslands) {
            gameData.set("Grasslands", "Reach the Exit", 0, 1);
        }
        game.stagesCompleted = c.stagesCompleted;
        engine.cheatLevels = c.cheat ? 1 : 0;
        EXPECT_EQ(c.met, isRequirementMet(c.requirement))
            << c.requirement << " with " << c.stagesCompleted << " stages, record " << c.recordForGrasslands
            << ", cheat " << c.cheat;
    }
}

TEST_F(Hub, TargetsAreOpenStagesNotYetCompleteAndEasySkipsTheBases)
{
    // Each hub line holds a quoted name, a quoted stage file, two numbers and a quoted
    // requirement.
    const std::string hub = "\"Meadow\" \"data/m\" 10 20 \"@none@\"\n"
                            "\"Cave\" \"data/c\" 30 40 \"Meadow\"\n"
                            "\"BioMech Depot\" \"data/d\" 50 60 \"Stages 1\"\n"
                            "\"@EOF@\" \"@EOF@\" 0 0 \"@EOF@\"\n"
                            "\"Beyond\" \"data/b\" 0 0 \"@none@\"\n";
    game.skill = SKILL_NORMAL;
    // Cave needs a Meadow record and the Depot needs one completed stage; neither holds yet.
    EXPECT_EQ(std::vector<std::string>({"Meadow"}), targetNames(hub)) << "nothing after @EOF@ is read";

    // The 2-of-5 Cherry objective leaves Meadow incomplete. The record still meets Cave's
    // requirement, and stagesCompleted 1 meets "Stages 1".
    gameData.set("Meadow", "Reach the Exit", 1, 1);
    gameData.set("Meadow", "Find 5 Cherry Plants", 2, 5);
    game.stagesCompleted = 1;
    EXPECT_EQ(std::vector<std::string>({"Meadow", "Cave", "BioMech Depot"}), targetNames(hub))
        << "a stage with an incomplete record stays a target";

    gameData.set("Meadow", "Find 5 Cherry Plants", 5, 5);
    EXPECT_EQ(std::vector<std::string>({"Cave", "BioMech Depot"}), targetNames(hub)) << "a complete stage goes";

    // On Easy the BioMech Depot is dropped even though its requirement is met.
    game.skill = SKILL_EASY;
    EXPECT_EQ(std::vector<std::string>({"Cave"}), targetNames(hub));
}

// Every stage is finished in full, first target first, with the stage-end
// bookkeeping (and on Easy its skips) as the mission does it.
TEST_F(Hub, TheCampaignCanBeFinishedOnEasyAndNormal)
{
    gfxtest::loadFonts();  // the Easy skips show a notice
    const std::string hub = sourceText("content/data/hub");
    for (int skill : {SKILL_NORMAL, SKILL_EASY}) {
        game.resetAll();
        game.skill = skill;
        gameData.clear();
        std::vector<std::string> played;
        // The first listed target is always played and the list is rebuilt after each stage. The
        // 30-stage cap turns a stage that never leaves the list into a failure instead of an
        // endless loop.
        for (std::vector<std::string> targets = targetNames(hub); !targets.empty(); targets = targetNames(hub)) {
            ASSERT_LT(played.size(), 30u) << "a stage never completes";
            const std::string name = targets.front();
            const std::string file = targetFile(hub, name);
            // The same check runs on Easy, where the bases are skipped, so the skips must still
            // leave those bases recorded as visited.
            if (file.find("floodedTunnel") != std::string::npos) {
                EXPECT_TRUE(gameData.stageVisited("BioMech Communications")) << name << " before the Aqua Lung";
            }
            if (file == "data/caves4" || file == "data/arcticWastes") {
                EXPECT_TRUE(gameData.stageVisited("BioMech Assimilator")) << name << " before the Jetpack";
            }
            map.clear();
            map.setName(name.c_str());
            map.addObjective("Reach the Exit", "Exit", 1, true);
            Objective* exit = static_cast<Objective*>(map.objectives.getHead()->next);
            exit->currentValue = 1;
            exit->completed = 1;
            endStageBookkeeping();
            played.push_back(name);
        }
        gameData.checkHqReached();
        EXPECT_TRUE(gameData.hqReached) << "skill " << skill << ": the hub goes on to the Space Station";
        // On Easy four fewer stages are played, yet stagesCompleted still reaches 22 and the Aqua
        // Lung and Jetpack are held, so the skipped stages count as completed.
        EXPECT_EQ((skill == SKILL_EASY) ? 18u : 22u, played.size()) << "skill " << skill;
        EXPECT_EQ(22, game.stagesCompleted) << "skill " << skill;
        if (skill == SKILL_EASY) {
            EXPECT_TRUE(game.hasAquaLung);
            EXPECT_TRUE(game.hasJetpack);
        }
    }
}

TEST_F(Hub, EveryStageHasItsBriefingAndAStageFileOfTheCampaign)
{
    const std::string hub = sourceText("content/data/hub");
    const std::string briefings = sourceText("content/data/levelBrief");
    const std::set<std::string> campaignFiles = {
        "data/arcticWastes", "data/assimilator", "data/caves1", "data/caves2", "data/caves3", "data/caves4",
        "data/comm", "data/floodedTunnel1", "data/floodedTunnel2", "data/floodedTunnel3",
        "data/floodedTunnel4", "data/grasslands1", "data/grasslands2", "data/grasslands3", "data/hq",
        "data/icecave1", "data/icecave2", "data/supply", "data/tomb1", "data/tomb2", "data/tomb3", "data/tomb4"};
    // With the cheat on, every hub stage is listed whatever its requirement.
    engine.cheatLevels = 1;
    std::vector<std::string> names = targetNames(hub);
    std::set<std::string> files;
    for (const std::string& name : names) {
        files.insert(targetFile(hub, name));
    }
    EXPECT_EQ(campaignFiles, files) << "every hub stage once, nothing else";
    // These two stages aren't hub targets but still need briefings.
    names.push_back("Space Station");
    names.push_back("Training Mission");
    static char text[4096];
    for (const std::string& name : names) {
        EXPECT_TRUE(findBriefing(briefings.c_str(), name.c_str(), text, sizeof(text))) << name;
        // A briefing must be longer than 80 bytes and shorter than 400.
        EXPECT_GT(strlen(text), 80u) << name;
        EXPECT_LT(strlen(text), 400u) << name << " must fit the info panel";
    }
    // A section starts at "[Name]", and its lines are joined with single spaces until the next "["
    // header.
    findBriefing("[A]\nfirst line\nsecond line\n[B]\nother\n@EOF@\n", "A", text, sizeof(text));
    EXPECT_STREQ("first line second line", text) << "lines join into one paragraph up to the next section";
    EXPECT_FALSE(findBriefing("[A]\nx\n@EOF@\n[B]\ny\n", "B", text, sizeof(text))) << "nothing after @EOF@";
}

// The hub opens stages by the names their files give themselves.
TEST_F(Hub, HubNamesAreTheStageFilesOwnNames)
{
    const std::string hub = sourceText("content/data/hub");
    engine.cheatLevels = 1;
    int checked = 0;
    for (const std::string& name : targetNames(hub)) {
        std::string file = targetFile(hub, name);
        // "data/tomb1" maps to content/stages/tomb1.stage by dropping the five-byte "data/"
        // prefix.
        std::string stage = sourceText(("content/stages/" + file.substr(strlen("data/")) + ".stage").c_str());
        if (stage.empty()) {
            continue;  // not built yet
        }
        // The stage file must carry the exact line STAGENAME "<hub name>" ending in a newline.
        EXPECT_NE(std::string::npos, stage.find("STAGENAME \"" + name + "\"\n")) << file;
        checked++;
    }
    // At least one stage must be checked, so the test can't pass with every file missing.
    EXPECT_GT(checked, 0);
}

TEST_F(Hub, LongObjectiveDescriptionsAreCut)
{
    // From the cases: the 24-byte text is shown whole, while the 28- and 30-byte texts keep their
    // first 25 bytes plus "...". In "...S\xc3\xa4\xc3\xa4" the 25th byte ends a letter, so both
    // letters stay. A letter that the cut would split is dropped whole, leaving 24 bytes.
    const struct {
        const char* description;
        const char* shown;
    } cases[] = {
        {"Reach the Exit", "Reach the Exit"},
        {"Find all 24 bytes here!!", "Find all 24 bytes here!!"},
        {"Find the Hidden Pocket in it", "Find the Hidden Pocket in..."},
        {"Rescue the 30-byte long team!!", "Rescue the 30-byte long t..."},
        {"Find the key of the S\xc3\xa4\xc3\xa4rimaa hall", "Find the key of the S\xc3\xa4\xc3\xa4..."},
        // here the 25th byte is the first half of a two-byte letter

        {"Find the key of the Sa\xc3\xa4\xc3\xa4rimaa hall", "Find the key of the Sa\xc3\xa4..."},
    };
    for (const auto& c : cases) {
        // 64 bytes holds the 25 kept bytes, the "..." and the terminator.
        char out[64];
        shortenDescription(c.description, out, sizeof(out));
        EXPECT_STREQ(c.shown, out) << c.description;
    }
}

}  // namespace
