// Save slots: the two files of a slot read back to the same game, records
// and stage states; what the slot list says about each slot; and a whole
// autosave at the end of a stage.
#include <gtest/gtest.h>

#include <utime.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "campaign/gamedata.h"
#include "campaign/saves.h"
#include "engine/globals.h"
#include "test_graphics_fixture.h"
#include "world/map.h"

namespace {

struct RecordCopy {
    std::string key, value;
    int current, target;
    bool operator==(const RecordCopy& o) const
    {
        return key == o.key && value == o.value && current == o.current && target == o.target;
    }
};

std::vector<RecordCopy> records()
{
    std::vector<RecordCopy> out;
    for (GameObject* o = gameData.dataList.getHead()->next; o != nullptr; o = o->next) {
        const DataRecord* r = static_cast<DataRecord*>(o);
        out.push_back({r->key, r->value, r->current, r->target});
    }
    return out;
}

std::vector<std::string> stateLines(const char* name)
{
    std::vector<std::string> out;
    StageState* state = map.findStageState(name);
    if (state == nullptr) {
        return out;
    }
    for (GameObject* o = state->stateLines.getHead()->next; o != nullptr; o = o->next) {
        out.push_back(static_cast<LineText*>(o)->text);
    }
    return out;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SaveSlots : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfxtest::startVideo();
        home = gfxtest::makeScratchDir();
        snprintf(engine.userHome, sizeof(engine.userHome), "%s", home.c_str());
        game.resetAll();
        gameData.clear();
        map.clear();
        map.persistentStages.clear();
    }
    void TearDown() override
    {
        engine.userHome[0] = '\0';
        game.resetAll();
        gameData.clear();
        map.clear();
        map.persistentStages.clear();
    }

    void setFileTime(const char* name, time_t when)
    {
        struct utimbuf times = {when, when};
        ASSERT_EQ(0, utime((home + name).c_str(), &times));
    }

    std::string home;
};

TEST_F(SaveSlots, BothFilesReadBackToTheSameGameRecordsAndStates)
{
    game.setStageName("Quarry Ridge");
    game.setStageFile("data/grasslands3");
    game.score = 12345;
    game.stagesCompleted = 3;
    game.totalMinutes = 42;
    game.ammoUsed[2] = 77;
    game.hasAquaLung = 1;
    game.bestCombo = 31;
    gameData.set("Grasslands", "Defeat 10 Enemies", 10, 10);
    gameData.set("Grasslands", "MIA_Pvt. Ardel Brannock", 1, 1);
    gameData.set("Grasslands MIAs", "MIAs", 3, 4);
    gameData.set("BioMech Supply Depot", "Easy Mode Skip", 1, 1);
    StageState* hills = map.createStageState("Rolling Hills");
    hills->addLine("M START 64 96\n");
    hills->addLine("M ENEMY \"Pistol Zorp\" 400 128\n");
    map.createStageState("Grasslands");  // finished: an empty record
    StageState* restarted = map.createStageState("Quarry Ridge");
    restarted->addLine("M START 1 1\n");
    map.forgetStageState("Quarry Ridge");

    unsigned char before[sizeof(Game)];
    memcpy(before, &game, sizeof(Game));
    const std::vector<RecordCopy> savedRecords = records();
    const std::vector<std::string> savedHills = stateLines("Rolling Hills");

    writeSaveFiles(2);
    std::string text = fileText(home + "persistant2.dat");
    EXPECT_NE(std::string::npos, text.find("\"Grasslands MIAs\" \"MIAs\" 3 4\n\"BioMech Supply Depot\""));
    EXPECT_NE(std::string::npos, text.find("\"@EOF@\" \"@EOF@\" -1 -1\nRolling Hills\n2\nM START 64 96\n"));
    EXPECT_NE(std::string::npos, text.find("\nGrasslands\n0\n@EOF@\n")) << "an empty state is its name and 0";
    EXPECT_EQ(std::string::npos, text.find("@none@")) << "a restarted stage is not written";

    game.resetAll();
    gameData.clear();
    map.persistentStages.clear();
    ASSERT_TRUE(readSaveFiles(2));
    EXPECT_EQ(0, memcmp(before, &game, sizeof(Game))) << "the Game record comes back byte for byte";
    EXPECT_EQ(savedRecords, records());
    EXPECT_EQ(savedHills, stateLines("Rolling Hills"));
    ASSERT_NE(nullptr, map.findStageState("Grasslands"));
    EXPECT_EQ(0, map.findStageState("Grasslands")->lines);
    EXPECT_EQ(nullptr, map.findStageState("Quarry Ridge"));

    EXPECT_FALSE(readSaveFiles(4)) << "an empty slot";
}

TEST_F(SaveSlots, SlotListNamesEachSlotAndContinuesTheNewest)
{
    describeSlots();
    EXPECT_STREQ("01 - Empty", slotDescription[0]);
    EXPECT_EQ(0, continueSlot) << "nothing to continue";

    game.setStageName("Rolling Hills");
    game.totalHours = 1;
    game.totalMinutes = 2;
    game.totalSeconds = 3;
    writeSaveFiles(3);
    game.setStageName("Grasslands");
    writeSaveFiles(1);
    std::ofstream(home + "save4.dat") << "short";
    setFileTime("save3.dat", 1000);
    setFileTime("save1.dat", 2000);
    setFileTime("save4.dat", 3000);

    describeSlots();
    EXPECT_STREQ("01 - Empty", slotDescription[0]);
    EXPECT_STREQ("02 - Grasslands (01:02:03)", slotDescription[1]);
    EXPECT_STREQ("04 - Rolling Hills (01:02:03)", slotDescription[3]);
    EXPECT_STREQ("05 - Corrupt Save Data", slotDescription[4]);
    EXPECT_EQ(5, continueSlot) << "the newest file, even a corrupt one";

    setFileTime("save3.dat", 4000);
    describeSlots();
    EXPECT_EQ(4, continueSlot);
}

// Autosave: no slot screen, the stage's state stored, both files written,
// and the stage cleared afterwards.
TEST_F(SaveSlots, AutosaveWritesTheChosenSlotWithTheStageState)
{
    const char defines[] = "// save test defines\n#define ACTIVE 1\n#define INACTIVE 0\n";
    gfxtest::useArchive({{"data/defines.h", std::vector<unsigned char>(defines, defines + strlen(defines))}});
    gfxtest::loadFonts();
    snprintf(engine.userHome, sizeof(engine.userHome), "%s", home.c_str());
    map.setName("Rolling Hills");
    map.totalMIAs = 2;
    game.autoSave = 1;
    game.saveSlot = 2;
    game.setRespawnPoint(96, 160);
    gameData.set("Rolling Hills", "Reach the Exit", 1, 1);

    saveGame();
    EXPECT_EQ(sizeof(Game), fileText(home + "save2.dat").size());
    std::string text = fileText(home + "persistant2.dat");
    EXPECT_NE(std::string::npos, text.find("\nRolling Hills\n1\nM START 96 160\n@EOF@\n")) << text;
    EXPECT_EQ(0, map.totalMIAs) << "the stage is cleared after saving";
    EXPECT_TRUE(fileText(home + "save0.dat").empty()) << "no other slot is touched";
}

}  // namespace
