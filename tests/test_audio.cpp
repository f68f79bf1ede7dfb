// Sound slots, the silence rules, the ambience channel, music through its
// work file and the slot limit.
#include <gtest/gtest.h>

#include <SDL/SDL_mixer.h>
#include <unistd.h>

#include <filesystem>

#include "graphics/audio.h"
#include "test_graphics_fixture.h"

using namespace gfxtest;

namespace {
// A short mono 16-bit WAV of silence.
std::vector<unsigned char> wavBytes(int samples)
{
    // The header is written byte by byte in little-endian order, so the result does not depend on
    // the host; a WAV of N samples is 44 header bytes plus 2N data bytes, e.g. wavBytes(100) gives
    // 244 bytes.
    std::vector<unsigned char> bytes;
    // put32 emits the lowest byte first: 22050 (0x5622) becomes 22 56 00 00.
    auto put32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; i++) {
            bytes.push_back((v >> (8 * i)) & 0xFF);
        }
    };
    auto put16 = [&bytes](uint16_t v) {
        bytes.push_back(v & 0xFF);
        bytes.push_back(v >> 8);
    };
    // Each 16-bit mono sample takes two bytes, so wavBytes(22050) is one second at 22050 Hz, which
    // is 44100 data bytes.
    const uint32_t dataSize = samples * 2;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk
    // and 8 for the data chunk header, hence 36 plus the data.
    put32(36 + dataSize);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);      // PCM
    put16(1);      // mono
    put32(22050);  // rate
    put32(44100);  // bytes per second
    put16(2);      // block
    put16(16);     // bits
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put32(dataSize);
    // Zero-valued 16-bit samples are silence, so a chunk makes no sound but still occupies a mixer
    // channel for its length.
    bytes.insert(bytes.end(), dataSize, 0);
    return bytes;
}

// SDL audio is opened once per process on the dummy driver and stays open between tests; each test
// gets a fresh scratch home, two channels and four loaded slots.
class AudioTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The last argument 0 keeps any driver already set in the environment, so dummy is used
        // only when none was chosen.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // SetUp runs before every test and TearDown does not close the mixer, so this guard keeps
        // audio from being opened a second time.
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
            SDL_Init(SDL_INIT_AUDIO);
            ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 512), 0) << Mix_GetError();
        }
        home = makeScratchDir();
        // snprintf truncates rather than overflowing the fixed userHome buffer; the music work
        // file is written under this directory.
        snprintf(engine.userHome, sizeof(engine.userHome), "%s", home.c_str());
        engine.audioChannels = 2;
        audio.engine = &engine;
        // Output 2 is a sounding setting; in the cases below 0 silences everything and 1 still
        // plays.
        audio.output = 2;
        audio.setSoundVolume(80);
        // Every archive entry holds the silent WAV, including the module entry, which loadMusic
        // accepts in the tests below.
        useArchive({{"sound/beep.wav", wavBytes(22050)},
                    {"sound/other.wav", wavBytes(100)},
                    {"music/tune.mod", wavBytes(22050)}});
        ASSERT_TRUE(audio.loadSound(3, "sound/beep.wav"));
        ASSERT_TRUE(audio.loadSound(SND_AMBIENCE, "sound/beep.wav"));
        ASSERT_TRUE(audio.loadSound(SND_MENU_MOVE, "sound/beep.wav"));
        ASSERT_TRUE(audio.loadSound(SND_MENU_SELECT, "sound/beep.wav"));
    }

    void TearDown() override
    {
        // Channel -1 halts every channel, so a still-playing one-second chunk cannot carry into
        // the next test's Mix_Playing counts.
        Mix_HaltChannel(-1);
        audio.destroy();
    }

    std::string home;
};
}

TEST_F(AudioTest, PlaySoundSilenceRules)
{
    struct Case {
        int volume, output;
        bool plays;
    };
    // Sound is heard only when volume and output are both non-zero: 80/2 and 1/1 play, while a
    // zero in either field silences both calls.
    const Case cases[] = {{80, 2, true}, {0, 2, false}, {80, 0, false}, {0, 0, false}, {1, 1, true}};
    for (const Case& c : cases) {
        Mix_HaltChannel(-1);
        audio.setSoundVolume(c.volume);
        audio.output = c.output;
        // Channel -1 lets the mixer pick a free channel and 2 asks for channel 2 itself, so a
        // sounding case leaves exactly two channels busy, channel 2 among them.
        audio.playSound(3, -1);
        audio.playSound(3, 2);
        EXPECT_EQ(Mix_Playing(-1), c.plays ? 2 : 0) << c.volume << " " << c.output;
        EXPECT_EQ(Mix_Playing(2), c.plays ? 1 : 0);
        if (c.plays) {
            // Mix_Volume with -1 reads the channel volume without changing it; it equals the
            // setting unscaled, e.g. 80.
            EXPECT_EQ(Mix_Volume(2, -1), c.volume);
        }
    }
    // an empty slot plays nothing
    Mix_HaltChannel(-1);
    audio.setSoundVolume(80);
    audio.output = 2;
    // Slot 40 was never loaded, so there is no chunk to start even with sound on.
    audio.playSound(40, -1);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioTest, MenuSoundsOnlyForMoveAndSelect)
{
    // Each pair is a menu sound kind and the number of channels it should start: kinds 1 and 2
    // play, while 0 and 3 are ignored.
    const int kinds[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};
    for (const auto& k : kinds) {
        Mix_HaltChannel(-1);
        audio.playMenuSound(k[0]);
        EXPECT_EQ(Mix_Playing(-1), k[1]) << k[0];
    }
    Mix_HaltChannel(-1);
    // Menu sounds obey the volume as well: at zero, kind 1 starts nothing.
    audio.setSoundVolume(0);
    audio.playMenuSound(1);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

// Ambience loops on its own channel; switching the output off stops it and
// switching it back on starts it again, as it does the music.
TEST_F(AudioTest, AmbienceFollowsTheOutputSwitch)
{
    audio.playAmbience();
    // Ambience plays on its own channel CH_AMBIENCE, and it is the only busy channel.
    EXPECT_EQ(Mix_Playing(CH_AMBIENCE), 1);
    EXPECT_EQ(Mix_Playing(-1), 1);
    ASSERT_TRUE(audio.loadMusic("music/tune.mod"));
    audio.playMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    audio.setOutput(0);
    EXPECT_EQ(Mix_Playing(CH_AMBIENCE), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    // While output is 0 these requests start nothing.
    audio.playAmbience();
    audio.playMusic();
    audio.playSound(3, 1);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    // Turning output back on brings the ambience and the music back without any new play call.
    audio.setOutput(2);
    EXPECT_EQ(Mix_Playing(CH_AMBIENCE), 1);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // mono to stereo is not a restart
    Mix_HaltMusic();
    // The tune halted by hand stays stopped, so changing from 2 to 1 restarts nothing.
    audio.setOutput(1);
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    // With the volume at zero, stopAmbience leaves the channel playing; the call at volume 80 is
    // the one that halts it.
    audio.setSoundVolume(0);
    audio.stopAmbience();
    EXPECT_EQ(Mix_Playing(CH_AMBIENCE), 1);
    audio.setSoundVolume(80);
    audio.stopAmbience();
    EXPECT_EQ(Mix_Playing(CH_AMBIENCE), 0);
}

TEST_F(AudioTest, SlotsReloadAndFree)
{
    // alen is the chunk length in bytes; beep.wav has 22050 samples and other.wav only 100, so a
    // shorter length proves the slot was replaced.
    Uint32 longLength = audio.sound[3]->alen;
    ASSERT_TRUE(audio.loadSound(3, "sound/other.wav"));
    ASSERT_NE(audio.sound[3], nullptr);
    EXPECT_LT(audio.sound[3]->alen, longLength);
    EXPECT_FALSE(audio.loadSound(4, "sound/missing.wav"));
    EXPECT_EQ(audio.sound[4], nullptr);
    // a failed reload leaves the slot empty rather than stale
    EXPECT_FALSE(audio.loadSound(3, "sound/missing.wav"));
    EXPECT_EQ(audio.sound[3], nullptr);

    ASSERT_TRUE(audio.loadSound(3, "sound/beep.wav"));
    // free() empties the numbered and ambience slots but keeps the menu sounds; destroy() clears
    // those as well.
    audio.free();
    EXPECT_EQ(audio.sound[3], nullptr);
    EXPECT_EQ(audio.sound[SND_AMBIENCE], nullptr);
    EXPECT_NE(audio.sound[SND_MENU_MOVE], nullptr);
    audio.destroy();
    EXPECT_EQ(audio.sound[SND_MENU_MOVE], nullptr);
}

TEST_F(AudioTest, MusicGoesThroughTheWorkFile)
{
    // loadMusic copies the archive entry to music.mod in the user home, byte for byte, and loads
    // it from there.
    ASSERT_TRUE(audio.loadMusic("music/tune.mod"));
    EXPECT_STREQ(audio.musicName, "music/tune.mod");
    EXPECT_NE(audio.music, nullptr);
    std::string work = home + "music.mod";
    EXPECT_EQ(readFile(work), wavBytes(22050));

    // reloadMusic loads again under the remembered musicName and keeps that name.
    EXPECT_TRUE(audio.reloadMusic());
    EXPECT_STREQ(audio.musicName, "music/tune.mod");
    EXPECT_NE(audio.music, nullptr);

    // the game-over tune is missing here: no music, and the name stays
    EXPECT_FALSE(audio.loadGameOverMusic());
    // Both failures, here and in the missing-file load, leave music null and musicName on the last
    // good tune, so playMusic then starts nothing.
    EXPECT_EQ(audio.music, nullptr);
    EXPECT_STREQ(audio.musicName, "music/tune.mod");
    EXPECT_FALSE(audio.loadMusic("music/none.mod"));
    EXPECT_STREQ(audio.musicName, "music/tune.mod");
    audio.playMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

// Our tunes reach the tracker player from the work file's bytes in memory:
// every staged module loads as a module, and reloads as one.
TEST_F(AudioTest, EveryModuleLoadsAsATrackerTune)
{
    // QUARROW_STAGE_DIR is a path given at compile time; the test fails rather than skips when the
    // music folder is absent.
    std::filesystem::path dir = std::filesystem::path(QUARROW_STAGE_DIR) / "music";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::vector<unsigned char> bytes = readFile(entry.path().string());
        std::string name = "music/" + entry.path().filename().string();
        // The archive is replaced by a single entry per module, so loadMusic reads exactly that
        // file.
        useArchive({{name, bytes}});
        ASSERT_TRUE(audio.loadMusic(name.c_str())) << name;
        // Although the work file is named music.mod whatever the tune, the mixer must report a
        // tracker module both after loading and after reloading.
        EXPECT_EQ(Mix_GetMusicType(audio.music), MUS_MOD) << name;
        EXPECT_EQ(readFile(home + "music.mod").size(), bytes.size()) << name;
        ASSERT_TRUE(audio.reloadMusic()) << name;
        EXPECT_EQ(Mix_GetMusicType(audio.music), MUS_MOD) << name;
    }
}

TEST_F(AudioTest, WithoutAudioNothingLoadsAndLoadersSucceed)
{
    // After destroy, audioChannels 0 means no audio: loaders report success without loading, so
    // missing files are not treated as errors.
    audio.destroy();
    engine.audioChannels = 0;
    EXPECT_TRUE(audio.loadSound(3, "sound/missing.wav"));
    EXPECT_EQ(audio.sound[3], nullptr);
    EXPECT_TRUE(audio.loadMusic("music/missing.mod"));
    audio.playSound(3, -1);
    EXPECT_EQ(Mix_Playing(-1), 0);
    // Restored so that the shared engine settings do not carry into later tests.
    engine.audioChannels = 2;
}

TEST_F(AudioTest, SlotPastTheLastEndsTheProgram)
{
    // The threadsafe death-test style re-runs the test binary for the child instead of forking
    // this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto loadSlot75 = []() {
        // EXPECT_EXIT matches only stderr, so stdout is pointed at it to catch a message printed
        // on either stream; the flush keeps earlier buffered output out of the match.
        fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        // Slot 75 is one past the last one: the message reports 75 >= 75 and the process exits
        // with code 1.
        audio.loadSound(75, "sound/beep.wav");
    };
    EXPECT_EXIT(loadSlot75(), testing::ExitedWithCode(1),
                "ERROR: SOUND INDEX IS HIGHER THAN MAXIMUM ALLOWED 75 >= 75");
    // also without audio: the slot number is wrong whatever the settings
    engine.audioChannels = 0;
    EXPECT_EXIT(loadSlot75(), testing::ExitedWithCode(1), "75 >= 75");
    engine.audioChannels = 2;
}
