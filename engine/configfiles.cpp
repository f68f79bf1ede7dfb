// The player's settings: the options file "config" (text) and the two
// fixed-size binding files. Numbers are always written and read in the
// "C" format, so a file moved between locales reads back the same.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "engine/globals.h"
#include "resources/mathfuncs.h"
#include "resources/safewrite.h"

namespace {
const float CONFIG_VERSION = 1.17f;
const int CONFIG_RELEASE = 1;
// the options menu's slider ends; a value outside them is a damaged file
const int VOLUME_MAX = 128;
const int GAMMA_MIN = 1;
const int GAMMA_MAX = 20;
const int MAX_SCALE_SETTING = 4;

// Switches this thread to "C" numbers for the lifetime of the object.
class CNumbers {
public:
    CNumbers()
    {
        cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
        if (cLocale != static_cast<locale_t>(0)) {
            previous = uselocale(cLocale);
        }
    }
    ~CNumbers()
    {
        if (cLocale != static_cast<locale_t>(0)) {
            uselocale(previous);
            freelocale(cLocale);
        }
    }

private:
    locale_t cLocale = static_cast<locale_t>(0);
    locale_t previous = static_cast<locale_t>(0);
};

void decodeBlock(const unsigned char* bytes, int* values, int count)
{
    for (int i = 0; i < count; i++) {
        const unsigned char* b = bytes + i * 4;
        values[i] = static_cast<int>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                     (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
    }
}

void encodeBlock(const int* values, unsigned char* bytes, int count)
{
    for (int i = 0; i < count; i++) {
        uint32_t v = static_cast<uint32_t>(values[i]);
        for (int j = 0; j < 4; j++) {
            bytes[i * 4 + j] = (v >> (8 * j)) & 0xFF;
        }
    }
}

// Reads up to `count` values; a short file leaves the rest as they were.
// Returns true only when the whole block was there.
bool readBlock(const char* path, int* values, int count)
{
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    unsigned char bytes[64] = {};
    size_t got = fread(bytes, 1, count * 4, file);
    fclose(file);
    decodeBlock(bytes, values, static_cast<int>(got / 4));
    return got == static_cast<size_t>(count * 4);
}

// The desktop's settings (the window scale, the endings seen) are a third
// line, written only when one of them is set: a file without it (older,
// or the handheld's) fits the desktop, and older versions of the game read
// their two lines and stop.
void readDesktopLine(FILE* file, Engine* engine)
{
    int scale = 0;
    int seen = 0;
    int got = fscanf(file, "%d %d", &scale, &seen);
    if (got >= 1 && scale >= 0 && scale <= MAX_SCALE_SETTING) {
        engine->windowScale = scale;
    }
    if (got == 2) {
        engine->endingsSeen = seen;
    }
}

// A failed write leaves the old file whole and says so.
void writeBlock(const char* path, const int* values, int count)
{
    unsigned char bytes[64] = {};
    encodeBlock(values, bytes, count);
    if (!writeWholeFile(path, bytes, count * 4)) {
        printf("Error Saving Config to %s\n", path);
    }
}

// Settings that size sliders and the display's gamma ramp stay inside the
// options menu's range whatever the file says.
void clampOptions()
{
    limitInt(game.musicVolume, 0, VOLUME_MAX);
    limitInt(game.soundVolume, 0, VOLUME_MAX);
    // -1 leaves the display's own gamma alone
    if (game.gamma != -1) {
        limitInt(game.gamma, GAMMA_MIN, GAMMA_MAX);
    }
}
}

void Config::loadConfig()
{
    char path[1100];
    engine->userPath(path, sizeof(path), "config");
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        return;
    }
    {
        CNumbers numbers;
        float version = 0;
        int release = 0;
        if (fscanf(file, "%f %d", &version, &release) == 2) {
            fscanf(file, "%d %d %d %d %d %d %d", &engine->fullscreen, &game.musicVolume, &game.soundVolume,
                   &game.audioOutput, &game.gamma, &engine->extremeUnlocked, &game.gore);
            readDesktopLine(file, engine);
        }
    }
    fclose(file);
    clampOptions();

    if (engine->audioChannels != 0 && game.audioOutput != 0) {
        engine->audioChannels = game.audioOutput;
    }
    loadKeyConfig();
    loadJoystickConfig();
}

// Written whole or not at all: a failure keeps the old file.
void Config::saveConfig()
{
    char path[1100];
    engine->userPath(path, sizeof(path), "config");
    char text[256];
    {
        CNumbers numbers;
        int length = snprintf(text, sizeof(text), "%f %d\n%d %d %d %d %d %d %d\n", CONFIG_VERSION,
                              CONFIG_RELEASE, engine->fullscreen, game.musicVolume, game.soundVolume,
                              game.audioOutput, game.gamma, engine->extremeUnlocked, game.gore);
        bool fits = length > 0 && length < static_cast<int>(sizeof(text));
        if (fits && (engine->windowScale != 0 || engine->endingsSeen != 0)) {
            snprintf(text + length, sizeof(text) - length, "%d %d\n", engine->windowScale, engine->endingsSeen);
        }
    }
    if (!writeWholeFile(path, text, strlen(text))) {
        printf("Error Saving Config to %s\n", path);
    }
}

// After a whole keyboard block "up" is unbound again, whatever the file says.
bool Config::loadKeyConfig()
{
    char path[1100];
    engine->userPath(path, sizeof(path), "keyboard.cfg");
    if (!readBlock(path, keyBindings, CONTROL_COUNT)) {
        return false;
    }
    keyBindings[CONTROL_UP] = 0;
    return true;
}

void Config::saveKeyConfig()
{
    char path[1100];
    engine->userPath(path, sizeof(path), "keyboard.cfg");
    writeBlock(path, keyBindings, CONTROL_COUNT);
}

bool Config::loadJoystickConfig()
{
    char path[1100];
    engine->userPath(path, sizeof(path), "joystick.cfg");
    return readBlock(path, joystickBindings, CONTROL_COUNT + 1);
}

void Config::saveJoystickConfig()
{
    char path[1100];
    engine->userPath(path, sizeof(path), "joystick.cfg");
    writeBlock(path, joystickBindings, CONTROL_COUNT + 1);
}
