/*
 * Tests how Config reads and writes the options file and the two key-binding files in a temporary
 * folder reached through the engine's user-home prefix. Each case writes exact bytes, calls
 * loadConfig or a save method, and checks Engine fields, the global game settings, the binding
 * arrays or the bytes written back. Config reaches the engine only through its engine pointer, so
 * SetUp sets that pointer before any call.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/globals.h"

namespace fs = std::filesystem;

namespace {

// Each case works in its own folder through the user-directory prefix.
class ConfigFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps concurrent runs apart, and removing the folder first clears
        // anything an interrupted run left behind.
        dir = fs::temp_directory_path() / ("quarrow_config_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The prefix is stored with a trailing slash, for example /tmp/quarrow_config_4242/.
        snprintf(e.userHome, sizeof(e.userHome), "%s/", dir.c_str());
        c.engine = &e;
        // game is a global that outlives each case, so every test starts from its defaults.
        game.resetAll();
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const char* name, const std::string& bytes)
    {
        FILE* f = fopen((dir / name).c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    std::string read(const char* name)
    {
        std::string text;
        FILE* f = fopen((dir / name).c_str(), "rb");
        if (f == nullptr) {
            return text;
        }
        char chunk[256];
        size_t got;
        while ((got = fread(chunk, 1, sizeof(chunk), f)) > 0) {
            text.append(chunk, got);
        }
        fclose(f);
        return text;
    }
    // Writes each value as four bytes, least significant first, whatever the host order: 273
    // (0x111) becomes 11 01 00 00, and -2 becomes FE FF FF FF through the unsigned cast.
    static std::string block(std::initializer_list<int> values)
    {
        std::string bytes;
        for (int v : values) {
            for (int i = 0; i < 4; i++) {
                bytes.push_back(static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF));
            }
        }
        return bytes;
    }

    fs::path dir;
    Engine e;
    Config c;
};

TEST_F(ConfigFiles, OptionsRoundTripInTheirExactLayout)
{
    e.fullscreen = 1;
    e.extremeUnlocked = 1;
    game.musicVolume = 30;
    game.soundVolume = 99;
    game.audioOutput = 1;
    game.gamma = 12;
    game.gore = 0;
    c.saveConfig();
    // The version is written with the six decimals of %f, while the loader also accepts the
    // shorter 1.17.
    EXPECT_EQ("1.170000 1\n1 30 99 1 12 1 0\n", read("config"));

    game.resetAll();
    e.fullscreen = e.extremeUnlocked = 0;
    c.loadConfig();
    EXPECT_EQ(1, e.fullscreen);
    EXPECT_EQ(30, game.musicVolume);
    EXPECT_EQ(99, game.soundVolume);
    EXPECT_EQ(12, game.gamma);
    EXPECT_EQ(0, game.gore);
    EXPECT_EQ(1, e.extremeUnlocked);
    // An audio output of 1 in the file makes the start-up channel count 1.
    EXPECT_EQ(1, e.audioChannels) << "mono output in the file makes the start mono";
}

// Volumes and brightness size the options sliders and the display's gamma:
// a damaged file's numbers are brought back to the menu's range.
TEST_F(ConfigFiles, VolumesAndGammaAreClampedToTheMenusRange)
{
    struct Case {
        const char* line;
        int music, sound, gamma;
    } cases[] = {
        {"0 2147483647 2147483647 2 10 0 1", 128, 128, 10},
        {"0 -2147483648 -5 2 10 0 1", 0, 0, 10},
        {"0 50 64 2 999999 0 1", 50, 64, 20},
        {"0 50 64 2 0 0 1", 50, 64, 1},
        {"0 50 64 2 -1 0 1", 50, 64, -1},
        {"0 128 0 2 20 0 1", 128, 0, 20},
    };
    // Music and sound are held to 0..128 and gamma is capped at 20: 2147483647 becomes 128, -5
    // becomes 0, 999999 becomes 20 and 0 becomes 1.
    for (const Case& k : cases) {
        game.resetAll();
        write("config", std::string("1.17 1\n") + k.line + "\n");
        c.loadConfig();
        EXPECT_EQ(k.music, game.musicVolume) << k.line;
        EXPECT_EQ(k.sound, game.soundVolume) << k.line;
        EXPECT_EQ(k.gamma, game.gamma) << k.line;
    }
}

TEST_F(ConfigFiles, NoAudioOnTheCommandLineWins)
{
    write("config", "1.10 1\n0 50 64 1 10 0 1\n");  // an older version line is accepted
    // A zero channel count before loading means audio was switched off at start-up; the file's
    // output setting is still stored, but audio stays off.
    e.audioChannels = 0;
    c.loadConfig();
    EXPECT_EQ(0, e.audioChannels);
    EXPECT_EQ(1, game.audioOutput);
}

TEST_F(ConfigFiles, NumbersStayInCFormatUnderAnyLocale)
{
    // Either comma locale will do; with neither installed there is nothing to prove.
    if (setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr) {
        GTEST_SKIP() << "no comma locale installed";
    }
    c.saveConfig();
    setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(0u, read("config").find("1.170000 1\n"));
}

TEST_F(ConfigFiles, KeyBindingsAndTheUpRule)
{
    write("config", "1.17 1\n0 50 64 2 10 0 1\n");
    // Nine integers make a full keyboard block (36 bytes), and ten make a full joystick block (40
    // bytes).
    write("keyboard.cfg", block({273, 1, 2, 3, 4, 5, 6, 7, 8}));
    write("joystick.cfg", block({30000, 9, 8, 7, 6, 5, 4, 3, 2, -2}));
    c.loadConfig();
    EXPECT_EQ(0, c.keyBindings[CONTROL_UP]) << "a whole block never binds up";
    EXPECT_EQ(8, c.keyBindings[CONTROL_JETPACK]);
    EXPECT_EQ(30000, c.joystickBindings[0]);
    EXPECT_EQ(-2, c.joystickBindings[9]);

    // Saving writes the array as it stands, so with up set back to 273 the file matches the
    // nine-integer block byte for byte.
    c.keyBindings[CONTROL_UP] = 273;
    c.saveKeyConfig();
    EXPECT_EQ(block({273, 1, 2, 3, 4, 5, 6, 7, 8}), read("keyboard.cfg"));
    c.saveJoystickConfig();
    EXPECT_EQ(40u, read("joystick.cfg").size());
}

TEST_F(ConfigFiles, ShortOrMissingFilesKeepDefaults)
{
    // no options file: the binding files are not even read
    write("keyboard.cfg", block({1, 1, 1, 1, 1, 1, 1, 1, 1}));
    c.loadConfig();
    // CONTROL_DOWN keeping SDLK_DOWN shows that the all-ones block was never applied.
    EXPECT_EQ(SDLK_DOWN, c.keyBindings[CONTROL_DOWN]);

    // a short block leaves what it held in place, and up is not cleared
    write("config", "1.17 1\n0 50 64 2 10 0 1\n");
    write("keyboard.cfg", block({273, 100}));
    c.loadConfig();
    // Up keeps 273 here, whereas the full block in the previous test left it 0.
    EXPECT_EQ(273, c.keyBindings[CONTROL_UP]);
    EXPECT_EQ(100, c.keyBindings[CONTROL_DOWN]);
    EXPECT_EQ(SDLK_LEFT, c.keyBindings[CONTROL_LEFT]);
}

// The desktop's third line: the window scale and the endings seen. Files
// without it read as before and a game that never set them writes the
// two-line file of older versions.
TEST_F(ConfigFiles, DesktopLineIsOptionalBothWays)
{
    struct Case {
        const char* name;
        const char* file;
        int scale;
        int seen;
    };
    const Case cases[] = {
        {"older two-line file", "1.17 1\n1 50 64 2 10 0 1\n", 0, 0},
        {"scale only", "1.17 1\n1 50 64 2 10 0 1\n3\n", 3, 0},
        {"scale and endings", "1.17 1\n1 50 64 2 10 0 1\n2 3\n", 2, 3},
        {"scale out of range", "1.17 1\n1 50 64 2 10 0 1\n9 1\n", 0, 1},
        {"junk after the options", "1.17 1\n1 50 64 2 10 0 1\nx\n", 0, 0},
    };
    for (const Case& k : cases) {
        // Both fields are cleared before each case, so a value read by one case cannot pass as the
        // next case's result.
        e.windowScale = e.endingsSeen = 0;
        write("config", k.file);
        c.loadConfig();
        EXPECT_EQ(k.scale, e.windowScale) << k.name;
        EXPECT_EQ(k.seen, e.endingsSeen) << k.name;
        EXPECT_EQ(1, e.fullscreen) << k.name << ": the options before it still read";
    }

    game.resetAll();
    e.fullscreen = 0;
    e.windowScale = 3;
    e.endingsSeen = ENDING_CREDITS;
    // ENDING_CREDITS is written as 1 after the scale, and with both fields zero the third line is
    // left out.
    c.saveConfig();
    EXPECT_EQ("1.170000 1\n0 50 64 2 10 0 1\n3 1\n", read("config"));
    e.windowScale = 0;
    e.endingsSeen = 0;
    c.saveConfig();
    EXPECT_EQ("1.170000 1\n0 50 64 2 10 0 1\n", read("config"));
}

}
