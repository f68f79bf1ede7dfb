// Save slots: the two files of a slot read back to the same game, records
// and stage states; what the slot list says about each slot; and a whole
// autosave at the end of a stage.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "campaign/gamedata.h"
#include "campaign/saves.h"
#include "engine/globals.h"
#include "resources/safewrite.h"
#include "test_graphics_fixture.h"
#include "world/map.h"

namespace {

// Holds a copy of one data record's four fields, so the records taken before a save can be
// compared with those read back; two copies are equal only when all four fields match.
struct RecordCopy {
    std::string key, value;
    int current, target;
    bool operator==(const RecordCopy& o) const
    {
        return key == o.key && value == o.value && current == o.current && target == o.target;
    }
};

// Walks gameData.dataList from the node after the head to the first null next pointer, reading
// each node as a DataRecord. The copies keep list order, so comparing two results also checks that
// reading back keeps the records in order.
std::vector<RecordCopy> records()
{
    std::vector<RecordCopy> out;
    for (GameObject* o = gameData.dataList.getHead()->next; o != nullptr; o = o->next) {
        const DataRecord* r = static_cast<DataRecord*>(o);
        out.push_back({r->key, r->value, r->current, r->target});
    }
    return out;
}

// A stage with no state and a stage whose state has no lines both give an empty vector. Callers
// that must tell these apart call map.findStageState themselves.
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

// A file that cannot be opened reads as an empty string. The autosave test relies on this to show
// that slot 0 was never written.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets its own scratch directory as engine.userHome, so save and settings files are
// written there. The global game, gameData, map and persistent stage states are reset before and
// after each test, so no test sees another test's data.
class SaveSlots : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfxtest::startVideo();
        home = gfxtest::makeScratchDir();
        // snprintf cuts the path to the size of userHome and always ends it with a zero.
        snprintf(engine.userHome, sizeof(engine.userHome), "%s", home.c_str());
        game.resetAll();
        gameData.clear();
        map.clear();
        map.persistentStages.clear();
    }
    void TearDown() override
    {
        // Emptied so that the scratch path is not kept after this test.
        engine.userHome[0] = '\0';
        game.resetAll();
        gameData.clear();
        map.clear();
        map.persistentStages.clear();
    }

    // Sets both the access time and the modification time of a file in the scratch directory. The
    // ASSERT only leaves this helper, not the test that called it.
    void setFileTime(const char* name, time_t when)
    {
        struct utimbuf times = {when, when};
        ASSERT_EQ(0, utime((home + name).c_str(), &times));
    }

    std::string home;
};

TEST_F(SaveSlots, BothFilesReadBackToTheSameGameRecordsAndStates)
{
    // Fills the game, the records and three stage states with values that can each be recognised
    // when they are read back.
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
    // A state with no lines, which must be written as its name and 0 and must come back with a
    // line count of 0.
    map.createStageState("Grasslands");  // finished: an empty record
    StageState* restarted = map.createStageState("Quarry Ridge");
    restarted->addLine("M START 1 1\n");
    // After it is forgotten, Quarry Ridge must appear in neither the file nor the state list that
    // is read back.
    map.forgetStageState("Quarry Ridge");

    // Takes a raw copy of the whole Game struct so it can be compared byte for byte after the
    // read, since save N.dat holds exactly sizeof(Game) bytes.
    unsigned char before[sizeof(Game)];
    memcpy(before, &game, sizeof(Game));
    const std::vector<RecordCopy> savedRecords = records();
    const std::vector<std::string> savedHills = stateLines("Rolling Hills");

    writeSaveFiles(2);
    std::string text = fileText(home + "persistant2.dat");
    // Each record is a line of quoted key, quoted value, current and target, and the records stay
    // in the order they were set.
    EXPECT_NE(std::string::npos, text.find("\"Grasslands MIAs\" \"MIAs\" 3 4\n\"BioMech Supply Depot\""));
    // A record line "@EOF@" "@EOF@" -1 -1 ends the records. Each stage state then follows as its
    // name, its line count and its lines.
    EXPECT_NE(std::string::npos, text.find("\"@EOF@\" \"@EOF@\" -1 -1\nRolling Hills\n2\nM START 64 96\n"));
    EXPECT_NE(std::string::npos, text.find("\nGrasslands\n0\n@EOF@\n")) << "an empty state is its name and 0";
    EXPECT_EQ(std::string::npos, text.find("@none@")) << "a restarted stage is not written";

    // Everything is cleared before the read, so each comparison below can only pass if
    // readSaveFiles restored that data.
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

    // Slot 4 was never written in this test's fresh directory, so reading it must fail.
    EXPECT_FALSE(readSaveFiles(4)) << "an empty slot";
}

TEST_F(SaveSlots, SlotListNamesEachSlotAndContinuesTheNewest)
{
    // In a fresh directory every slot is empty. slotDescription[i] names slot i with the number i
    // + 1, and a continueSlot of 0 means there is nothing to continue.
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
    // A five-byte save4.dat, shorter than a Game record, so slot 4 must be listed as corrupt.
    std::ofstream(home + "save4.dat") << "short";
    setFileTime("save3.dat", 1000);
    setFileTime("save1.dat", 2000);
    // Slot 4 gets the newest time, 3000, then slot 1 with 2000 and slot 3 with 1000. This shows
    // that a newer time alone does not choose a slot to continue.
    setFileTime("save4.dat", 3000);

    describeSlots();
    EXPECT_STREQ("01 - Empty", slotDescription[0]);
    // The play time is printed as two-digit hours, minutes and seconds. Slot 1 was written after
    // the stage name changed to Grasslands, so it shows Grasslands.
    EXPECT_STREQ("02 - Grasslands (01:02:03)", slotDescription[1]);
    EXPECT_STREQ("04 - Rolling Hills (01:02:03)", slotDescription[3]);
    EXPECT_STREQ("05 - Corrupt Save Data", slotDescription[4]);
    // Slot 1 is the newest slot that loads, and continueSlot counts from 1, so it gives 2.
    EXPECT_EQ(2, continueSlot) << "the newest slot that loads; a corrupt one is never continued";

    // At time 4000, slot 3 is now newer than every other slot, so continueSlot becomes 4.
    setFileTime("save3.dat", 4000);
    describeSlots();
    EXPECT_EQ(4, continueSlot);
}

// Autosave: no slot screen, the stage's state stored, both files written,
// and the stage cleared afterwards.
TEST_F(SaveSlots, AutosaveWritesTheChosenSlotWithTheStageState)
{
    // saveGame runs with an archive that holds only this defines file, and with the fonts loaded.
    const char defines[] = "// save test defines\n#define ACTIVE 1\n#define INACTIVE 0\n";
    gfxtest::useArchive({{"data/defines.h", std::vector<unsigned char>(defines, defines + strlen(defines))}});
    gfxtest::loadFonts();
    snprintf(engine.userHome, sizeof(engine.userHome), "%s", home.c_str());
    map.setName("Rolling Hills");
    map.totalMIAs = 2;
    game.autoSave = 1;
    game.saveSlot = 2;
    // The respawn point must come back as the only line of the stage's state, "M START 96 160".
    game.setRespawnPoint(96, 160);
    gameData.set("Rolling Hills", "Reach the Exit", 1, 1);

    saveGame();
    // The record file is the raw Game struct, with no header and no padding.
    EXPECT_EQ(sizeof(Game), fileText(home + "save2.dat").size());
    std::string text = fileText(home + "persistant2.dat");
    EXPECT_NE(std::string::npos, text.find("\nRolling Hills\n1\nM START 96 160\n@EOF@\n")) << text;
    EXPECT_EQ(0, map.totalMIAs) << "the stage is cleared after saving";
    EXPECT_TRUE(fileText(home + "save0.dat").empty()) << "no other slot is touched";
}

// --- a save cut short ---

// A slot written once ("old"), then the whole pair rewritten ("new") with
// one failure or one kill at every file step in turn: afterwards the slot
// always loads, and whole: either the old game or the new one.
class InterruptedSave : public SaveSlots {
protected:
    // Builds one whole generation in memory only. The 40 identical state lines give
    // loadedGeneration a count to check that the whole stage state came back.
    void writeGeneration(const char* stage, int score)
    {
        gameData.clear();
        map.persistentStages.clear();
        game.resetAll();
        game.setStageName(stage);
        game.score = score;
        gameData.set(stage, "Reach the Exit", 1, 1);
        StageState* state = map.createStageState(stage);
        for (int i = 0; i < 40; i++) {
            state->addLine("M ENEMY \"Pistol Zorp\" 400 128\n");
        }
    }

    // "old", "new", or what else the slot held
    std::string loadedGeneration()
    {
        game.resetAll();
        gameData.clear();
        map.persistentStages.clear();
        if (!readSaveFiles(1)) {
            return "refused";
        }
        StageState* state = map.findStageState(game.stageName);
        // A load counts as whole only if the stage named in the record has a state of exactly 40
        // lines and a data record for that stage. Any other result is reported as "half: "
        // followed by the stage name.
        bool whole = state != nullptr && state->lines == 40 && gameData.stageVisited(game.stageName);
        if (strcmp(game.stageName, "Old Stage") == 0 && game.score == 100 && whole) {
            return "old";
        }
        if (strcmp(game.stageName, "New Stage") == 0 && game.score == 200 && whole) {
            return "new";
        }
        return std::string("half: ") + game.stageName;
    }

    // Clears the fault hook here because a failed ASSERT can leave the test body while the hook is
    // still set.
    void TearDown() override
    {
        writeStepFault = nullptr;
        SaveSlots::TearDown();
    }
};

// The write step at which the hooks act. Both loops move it on by one each round, and
// resetWriteSteps restarts the step count before each write.
int faultStep = 0;
bool failAtStep(int step)
{
    return step == faultStep;
}
bool killAtStep(int step)
{
    if (step == faultStep) {
        // _exit ends the process at once, without running exit handlers or flushing streams, much
        // as a sudden kill would. Its status of 0 is neither 3 nor 4.
        _exit(0);
    }
    return false;
}

TEST_F(InterruptedSave, AFailureAtAnyStepKeepsTheOldSaveAndSaysSo)
{
    writeGeneration("Old Stage", 100);
    ASSERT_TRUE(writeSaveFiles(1));
    bool finished = false;
    // Once faultStep is past the last step, nothing fails and the loop ends. The bound of 100
    // keeps the loop from running forever if every write fails.
    for (faultStep = 1; !finished && faultStep < 100; faultStep++) {
        writeGeneration("New Stage", 200);
        resetWriteSteps();
        writeStepFault = failAtStep;
        bool written = writeSaveFiles(1);
        writeStepFault = nullptr;
        std::string loaded = loadedGeneration();
        if (written) {
            finished = true;
            EXPECT_EQ("new", loaded) << "no step failed";
        } else {
            EXPECT_EQ("old", loaded) << "failure at step " << faultStep;
        }
        // Whether the write failed or not, the slot must still check as good.
        EXPECT_EQ(SLOT_GOOD, checkSlot(1)) << "failure at step " << faultStep;
    }
    EXPECT_TRUE(finished);
    // A failed or finished write must not leave a .tmp file beside either file of the slot.
    EXPECT_FALSE(std::ifstream(home + "save1.dat.tmp").good()) << "no temporary file is left behind";
    EXPECT_FALSE(std::ifstream(home + "persistant1.dat.tmp").good());
}

TEST_F(InterruptedSave, AKillAtAnyStepLeavesTheOldOrTheNewGame)
{
    writeGeneration("Old Stage", 100);
    ASSERT_TRUE(writeSaveFiles(1));
    std::vector<std::string> seen;
    bool finished = false;
    for (faultStep = 1; !finished && faultStep < 100; faultStep++) {
        // every round starts from the old pair on disk
        writeGeneration("Old Stage", 100);
        // Rewrites the old pair on every round, because a killed round may have left the new pair
        // on disk.
        ASSERT_TRUE(writeSaveFiles(1));
        writeGeneration("New Stage", 200);
        // Flushes stdout before the fork so that buffered output is not printed a second time by
        // the child.
        fflush(stdout);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            resetWriteSteps();
            writeStepFault = killAtStep;
            // The child exits with 3 when the write succeeds and 4 when it fails. A kill inside
            // killAtStep exits with 0.
            _exit(writeSaveFiles(1) ? 3 : 4);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        // Only a write that ran to its end, with no step killed, counts as finished.
        finished = WEXITSTATUS(status) == 3;
        std::string loaded = loadedGeneration();
        seen.push_back(loaded);
        if (finished) {
            EXPECT_EQ("new", loaded);
        } else {
            EXPECT_TRUE(loaded == "old" || loaded == "new") << "killed at step " << faultStep << ": " << loaded;
        }
    }
    EXPECT_TRUE(finished);
    // More than five rounds shows that the save was interrupted at more than five separate steps.
    EXPECT_GT(seen.size(), 5u) << "the save takes several steps, each one interrupted once";
}

// Pairs that do not belong together, or are cut, are refused whole: the
// slot shows as corrupt, nothing of it is loaded and the files stay.
TEST_F(SaveSlots, CutOrMismatchedPairsAreRefusedWhole)
{
    game.setStageName("Rolling Hills");
    gameData.set("Rolling Hills", "Reach the Exit", 1, 1);
    ASSERT_TRUE(writeSaveFiles(0));
    const std::string record = fileText(home + "save0.dat");
    const std::string text = fileText(home + "persistant0.dat");
    // A second save of the same slot with a different score. Its record paired with the first
    // save's persistence text is a pair that does not belong together.
    game.score = 5;
    ASSERT_TRUE(writeSaveFiles(0));
    const std::string laterRecord = fileText(home + "save0.dat");

    Game unnamed;
    memcpy(&unnamed, record.data(), sizeof(Game));
    // Fills the name with 'A' so that no terminating zero is left in the field.
    memset(unnamed.stageName, 'A', sizeof(unnamed.stageName));
    Game badSkill;
    memcpy(&badSkill, record.data(), sizeof(Game));
    badSkill.skill = -1;
    // Returns the raw bytes of a Game, in the same form as a record file.
    auto bytes = [](const Game& g) { return std::string(reinterpret_cast<const char*>(&g), sizeof(Game)); };

    struct Case {
        const char* what;
        std::string record, text;
    } cases[] = {
        {"an empty record", "", text},
        {"a cut record", record.substr(0, 100), text},
        {"a record with a byte more", record + "x", text},
        {"an empty persistence file", record, ""},
        {"a persistence file cut in a line", record, text.substr(0, text.size() / 2)},
        {"a persistence file without its seal", record, text.substr(0, text.find("@SEAL@"))},
        {"a changed persistence file", record, "\"Rolling Hills\" \"Reach the Exit\" 9 9" + text.substr(text.find('\n'))},
        {"the record of a later save", laterRecord, text},
        {"a stage name without its end", bytes(unnamed), text},
        {"a skill of no game", bytes(badSkill), text},
    };
    for (const Case& c : cases) {
        std::ofstream(home + "save3.dat", std::ios::binary) << c.record;
        std::ofstream(home + "persistant3.dat", std::ios::binary) << c.text;
        // Removes any backup left by an earlier case, so each case is judged only on the two files
        // written just above.
        remove((home + "persistant3.dat.bak").c_str());
        game.resetAll();
        // Score 77 marks the game in memory, so that any data taken from the refused slot would
        // show.
        game.score = 77;
        gameData.clear();
        EXPECT_EQ(SLOT_CORRUPT, checkSlot(3)) << c.what;
        EXPECT_FALSE(readSaveFiles(3)) << c.what;
        EXPECT_EQ(77, game.score) << c.what << ": nothing of the slot is taken";
        EXPECT_FALSE(gameData.stageVisited("Rolling Hills")) << c.what;
        describeSlots();
        EXPECT_STREQ("04 - Corrupt Save Data", slotDescription[3]) << c.what;
        EXPECT_EQ(c.record, fileText(home + "save3.dat")) << c.what << ": the slot is kept";
    }

    // a save from before the seal: zero spare bytes, a whole file ending "@EOF@"
    Game legacy;
    memcpy(&legacy, record.data(), sizeof(Game));
    memset(legacy.reserved2, 0, sizeof(legacy.reserved2));
    // The first save's text, cut just before its seal.
    const std::string legacyText = text.substr(0, text.find("@SEAL@"));
    std::ofstream(home + "save3.dat", std::ios::binary) << bytes(legacy);
    std::ofstream(home + "persistant3.dat", std::ios::binary) << legacyText;
    EXPECT_EQ(SLOT_GOOD, checkSlot(3)) << "older saves still load";
    // Dropping the last three bytes breaks the final "@EOF@" line.
    std::ofstream(home + "persistant3.dat", std::ios::binary) << legacyText.substr(0, legacyText.size() - 3);
    EXPECT_EQ(SLOT_CORRUPT, checkSlot(3)) << "a cut older save does not";
}

// The settings files are replaced whole: an unwritable folder leaves the
// old files as they were.
TEST_F(SaveSlots, SettingsFilesAreReplacedWholeOrNotAtAll)
{
    Config settings;
    // The settings are saved through the engine, whose userHome points at the scratch directory.
    settings.engine = &engine;
    game.musicVolume = 33;
    settings.saveConfig();
    settings.saveKeyConfig();
    const std::string options = fileText(home + "config");
    const std::string keys = fileText(home + "keyboard.cfg");
    ASSERT_NE(std::string::npos, options.find(" 33 "));
    // The key settings file is always 36 bytes long, so its size alone shows whether it was left
    // whole.
    ASSERT_EQ(36u, keys.size());
    // Step counting is reset once per round, so the failing step moves through both saves in turn:
    // the options file first, then the key file.
    for (faultStep = 1; faultStep <= 6; faultStep++) {
        resetWriteSteps();
        writeStepFault = failAtStep;
        game.musicVolume = 99;
        settings.saveConfig();
        settings.saveKeyConfig();
        writeStepFault = nullptr;
        std::string now = fileText(home + "config");
        // The options file must hold either the old 33 or the new 99, never a file written only in
        // part.
        EXPECT_TRUE(now == options || now.find(" 99 ") != std::string::npos) << "step " << faultStep << ": " << now;
        EXPECT_EQ(36u, fileText(home + "keyboard.cfg").size()) << "step " << faultStep;
        // Puts the old options file back, so every round starts from the same file.
        std::ofstream(home + "config", std::ios::binary) << options;
    }
}

}  // namespace
