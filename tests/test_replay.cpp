#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "engine/shell.h"
#include "menus/replay.h"

namespace fs = std::filesystem;

namespace {

class ReplayFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = fs::temp_directory_path() / ("quarrow_replay_" + std::to_string(::getpid()) + ".dat");
    }
    void TearDown() override { fs::remove(path); }

    // Records `frames` frames whose fire control is set on odd frames.
    void record(int frames, int score)
    {
        Replay r;
        r.reset();
        // fileName is filled before setMode, so it names the file the mode change works on.
        snprintf(r.fileName, sizeof(r.fileName), "%s", path.c_str());
        r.setMode(REPLAY_MODE_RECORD);
        int controls[9] = {};
        for (int i = 0; i < frames; i++) {
            controls[4] = i % 2;
            // Set to 1 on every recorded frame, so playback can show it comes back as 0.
            controls[6] = 1;  // map: never played back
            r.setReplayData(controls);
            r.update();
        }
        // Set after the last frame. r goes out of scope at the end of record, and the tests read
        // the file only after that, where this score must appear.
        r.header.score = score;
    }

    std::vector<unsigned char> bytes()
    {
        // Sized from the file first, so a short read fails the EXPECT below.
        std::vector<unsigned char> data(fs::file_size(path));
        FILE* f = fopen(path.c_str(), "rb");
        EXPECT_EQ(data.size(), fread(data.data(), 1, data.size(), f));
        fclose(f);
        return data;
    }

    fs::path path;
};

TEST_F(ReplayFile, ExactlyOneBlockLeavesAClosingZeroFrame)
{
    record(650, 1234);
    std::vector<unsigned char> data = bytes();
    // 650 frames fill exactly one block, so the closing zero frame goes into a second block after
    // the header.
    ASSERT_EQ(static_cast<size_t>(REPLAY_HEADER_BYTES + 2 * REPLAY_BLOCK_BYTES), data.size());
    const unsigned char* second = data.data() + REPLAY_HEADER_BYTES + REPLAY_BLOCK_BYTES;
    for (int i = 0; i < REPLAY_FRAME_BYTES; i++) {
        EXPECT_EQ(0, second[i]);
    }
    // The byte after the zero frame and the block's last byte are both 0xFF.
    EXPECT_EQ(0xFF, second[REPLAY_FRAME_BYTES]);
    EXPECT_EQ(0xFF, second[REPLAY_BLOCK_BYTES - 1]);
    ReplayHeader header;
    memcpy(&header, data.data(), sizeof(header));
    EXPECT_EQ(1234, header.score) << "the header is rewritten at the end";
}

TEST_F(ReplayFile, PlaybackRepeatsTheControlsAndEnds)
{
    record(700, 0);
    // Runs in a child process. The loop has no exit of its own, so code 0 must come from playback
    // ending the process once the frames run out. A wrong control, or more than 701 frames, exits
    // with 3.
    EXPECT_EXIT(
        {
            Replay r;
            r.reset();
            snprintf(r.fileName, sizeof(r.fileName), "%s", path.c_str());
            r.setMode(REPLAY_MODE_PLAYBACK);
            int controls[9];
            for (int frame = 0;; frame++) {
                r.getReplayData(controls);
                // recorded frames, then the zero frame the recording ended in
                int expectedFire = (frame < 700) ? frame % 2 : 0;
                if (controls[4] != expectedFire || controls[6] != 0 || frame > 701) {
                    exit(3);
                }
                r.update();
            }
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ReplayFile, VersionWarningOnlyForRealMismatches)
{
    record(3, 0);
    testing::internal::CaptureStdout();
    {
        Replay r;
        snprintf(r.fileName, sizeof(r.fileName), "%s", path.c_str());
        r.setMode(REPLAY_MODE_PLAYBACK);
    }
    std::string same = testing::internal::GetCapturedStdout();
    // An unchanged file prints the header dump without any warning.
    EXPECT_EQ(std::string::npos, same.find("WARNING")) << same;
    EXPECT_NE(std::string::npos, same.find("==== REPLAY HEADER DATA ===="));

    std::vector<unsigned char> data = bytes();
    float other = 1.16f;
    // A different float written at byte 4100 of the recorded file is enough to draw the version
    // warning.
    memcpy(data.data() + 4100, &other, sizeof(other));
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
    testing::internal::CaptureStdout();
    {
        Replay r;
        snprintf(r.fileName, sizeof(r.fileName), "%s", path.c_str());
        r.setMode(REPLAY_MODE_PLAYBACK);
    }
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("WARNING: Replay is from a different version"));
}

// The header's skill picks tables and divides drop chances (-1 made a
// drop divide by zero): only the four skills of a game are played back.
TEST_F(ReplayFile, OnlyTheFourSkillsArePlayedBack)
{
    const struct {
        int32_t skill;
        bool played;
    } cases[] = {{0, true}, {3, true}, {-1, false}, {-2, false}, {-15, false}, {4, false}, {INT32_MIN, false}};
    for (const auto& c : cases) {
        // Recorded again for each case, since each case overwrites the header bytes.
        record(3, 0);
        std::vector<unsigned char> data = bytes();
        // The skill under test goes in at byte 4108 before playback opens the file.
        memcpy(data.data() + 4108, &c.skill, sizeof(c.skill));
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(data.data(), 1, data.size(), f);
        fclose(f);
        testing::internal::CaptureStdout();
        Replay r;
        snprintf(r.fileName, sizeof(r.fileName), "%s", path.c_str());
        r.setMode(REPLAY_MODE_PLAYBACK);
        std::string said = testing::internal::GetCapturedStdout();
        // A rejected file leaves r.file null and prints the corrupt-skill message.
        EXPECT_EQ(c.played, r.file != nullptr) << c.skill;
        if (!c.played) {
            EXPECT_NE(std::string::npos, said.find("is corrupt: skill")) << said;
        }
    }
}

// Blood on or off changes the random draws of every death (the same replay
// scored 113 with it and 13 without): replays always run with it on, and
// the player's own choice is back before the settings are written.
TEST(ReplayOptions, BloodIsOnForReplaysAndThePlayersChoiceComesBack)
{
    for (int choice : {0, 1}) {
        game.gore = choice;
        useReplayOptions();
        EXPECT_EQ(1, game.gore);
        givePlayerOptionsBack();
        EXPECT_EQ(choice, game.gore);
        givePlayerOptionsBack();
        EXPECT_EQ(choice, game.gore) << "a second call changes nothing";
    }
    // Puts gore back to 1, the value resetAll gives, for the tests that follow.
    game.gore = 1;
}

TEST_F(ReplayFile, UnwritableFileIsNeverWritten)
{
    Replay r;
    r.reset();
    snprintf(r.fileName, sizeof(r.fileName), "%s", "/nonexistent-dir/replay.dat");
    testing::internal::CaptureStdout();
    r.setMode(REPLAY_MODE_RECORD);
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("could not be opened for writing"));
    int controls[9] = {};
    // 1300 frames pass 650 twice, so full blocks are reached with no file open. The test passes
    // when this loop and close complete.
    for (int i = 0; i < 1300; i++) {
        r.setReplayData(controls);
        r.update();
    }
    r.close();
    SUCCEED() << "a full block with no file is dropped, not written";
}

}
