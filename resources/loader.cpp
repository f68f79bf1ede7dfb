// The resource loader run before every mission that is not a continue.
#include "resources/loader.h"

#include <libintl.h>

#include <cstdio>
#include <cstring>

#include "engine/globals.h"
#include "entities/entity.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "world/pending.h"
#include "world/stageloader.h"

namespace {
const char DEFINES_FILE[] = "data/defines.h";
const char SPRITES_FILE[] = "data/mainSprites";
const char MISSING_FILE[] = "A required file (%s) was not found in PAK file";
// 51 bytes hold the 50 characters that %50s may store plus the terminator; SPRITE_FILE_FIELD fits
// %63s the same way.
const int SPRITE_NAME_FIELD = 51;
const int SPRITE_FILE_FIELD = 64;
const int LOADING_TEXT_X = 320;
const int LOADING_TEXT_Y = 440;
const int FINAL_DELAY_MS = 100;

struct HeaderPicture {
    const char* name;
    const char* file;
};

// Menu pictures are added as sprites right after freeSprites in loadResources, so that call does
// not drop them.
const HeaderPicture HEADER_PICTURES[] = {
    {"cheatHeader", "gfx/main/cheats.png"},
    {"optionsHeader", "gfx/main/options.png"},
    {"joystickHeader", "gfx/main/joystickConfig.png"},
    {"keyHeader", "gfx/main/keyConfig.png"},
    {"optionsBackground", "gfx/main/optionsBackground.png"},
};
}

// Slot numbers are not in order, and sounds load in array order, so slot 46 loads after slot 14;
// any file that fails to load is reported through showErrorAndExit.
const SoundSlot LOADER_SOUNDS[] = {
    {0, "sound/waterIn.wav"},       {1, "sound/waterOut.wav"},     {2, "sound/item.wav"},
    {3, "sound/pistol.wav"},        {4, "sound/rico1.wav"},        {5, "sound/rico2.wav"},
    {6, "sound/machinegun.wav"},    {7, "sound/death1.wav"},       {8, "sound/death2.wav"},
    {9, "sound/death3.wav"},        {10, "sound/grenade.wav"},     {11, "sound/rocket.wav"},
    {12, "sound/fireball.wav"},     {13, "sound/punch.wav"},       {14, "sound/splat.wav"},
    {46, "sound/pop1.wav"},         {15, "sound/teleport1.wav"},   {16, "sound/teleport2.wav"},
    {17, "sound/teleport3.wav"},    {18, "sound/weaponPickup.wav"}, {19, "sound/laser.wav"},
    {20, "sound/elecDeath1.wav"},   {21, "sound/elecDeath2.wav"},  {22, "sound/elecDeath3.wav"},
    {23, "sound/doorLocked.wav"},   {24, "sound/doorOpen.wav"},    {33, "sound/doorOpened.wav"},
    {25, "sound/switch.wav"},       {26, "sound/switch.wav"},      {27, "sound/drowning.wav"},
    {29, "sound/gulp.wav"},         {30, "sound/eat.wav"},         {31, "sound/throw.wav"},
    {32, "sound/grenadeBounce.wav"}, {34, "sound/plasma.wav"},     {47, "sound/stoneBreak.wav"},
    {35, "sound/electricity1.wav"}, {36, "sound/electricity2.wav"}, {37, "sound/electricity3.wav"},
    {38, "sound/clang.wav"},        {39, "sound/fireCrackle.wav"}, {40, "sound/clock.wav"},
};
// Derived from the array size, so adding an entry needs no other change.
const int LOADER_SOUND_COUNT = sizeof(LOADER_SOUNDS) / sizeof(LOADER_SOUNDS[0]);

void loadSpriteLine(const char* line)
{
    char name[SPRITE_NAME_FIELD] = {};
    char file[MAX_SPRITE_FRAMES][SPRITE_FILE_FIELD];
    int time[MAX_SPRITE_FRAMES] = {};
    int hue = 0, saturation = 0, value = 0;
    // Frames that the line does not mention keep "@none@", which ends the frame loop below.
    for (char* f : file) {
        snprintf(f, SPRITE_FILE_FIELD, "@none@");
    }
    // sscanf returns how many fields it filled: a line holding only a name gives 1, a sprite with
    // no frames and zero shifts; a line of only spaces gives EOF, which is below 1.
    int read = sscanf(line,
                      "%50s %d %d %d %63s %d %63s %d %63s %d %63s %d %63s %d %63s %d %63s %d %63s %d",
                      name, &hue, &saturation, &value, file[0], &time[0], file[1], &time[1], file[2],
                      &time[2], file[3], &time[3], file[4], &time[4], file[5], &time[5], file[6],
                      &time[6], file[7], &time[7]);
    if (read < 1) {
        printf("Warning: sprite line not understood, skipped: %s\n", line);
        return;
    }
    Sprite* sprite = graphics.addSprite(name);
    // Example: "Door 0 0 0 a.png 10 b.png 20" fills file[0] and file[1] and leaves file[2] as
    // "@none@", so two frames are set, with times 10 and 20.
    for (int i = 0; i < MAX_SPRITE_FRAMES && strcmp(file[i], "@none@") != 0; i++) {
        sprite->setFrame(i, graphics.loadImage(file[i], hue, saturation, value), time[i]);
    }
}

static void showLoadingScreen()
{
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    graphics.drawString(gettext("Loading..."), LOADING_TEXT_X, LOADING_TEXT_Y, ALIGN_CENTRE, graphics.screen);
    graphics.showLoadBar(0, 0);
    graphics.updateScreen();
}

static void loadSpriteList()
{
    if (!engine.loadData(SPRITES_FILE)) {
        graphics.showErrorAndExit(MISSING_FILE, SPRITES_FILE);
    }
    // the images loaded per line use the other buffer, but keep our own
    // copy so nothing can pull the text away under us
    size_t size = strlen(reinterpret_cast<char*>(engine.dataBuffer));
    // size + 1 copies the terminator too, so strtok below stops at the end of the text.
    char* text = new char[size + 1];
    memcpy(text, engine.dataBuffer, size + 1);
    // strtok writes terminators into the buffer and merges runs of newlines, so empty lines are
    // skipped; reading stops at the first "@EOF@" line or at the end of the text.
    for (char* line = strtok(text, "\n"); line != nullptr && strcmp(line, "@EOF@") != 0;
         line = strtok(nullptr, "\n")) {
        loadSpriteLine(line);
        graphics.showLoadBar(1, 20);
    }
    delete[] text;
}

static void loadSounds()
{
    for (int i = 0; i < LOADER_SOUND_COUNT; i++) {
        if (!audio.loadSound(LOADER_SOUNDS[i].slot, LOADER_SOUNDS[i].file)) {
            graphics.showErrorAndExit(MISSING_FILE, LOADER_SOUNDS[i].file);
        }
        graphics.showLoadBar(1, 30);
    }
}

static void loadDefinitions()
{
    loadWeapons();
    graphics.showLoadBar(35, 35);
    loadEnemyDefinitions();
    graphics.showLoadBar(40, 40);
    loadItemDefinitions();
    graphics.showLoadBar(45, 45);
}

void loadResources()
{
    // Progress restarts at zero before the bar is first shown.
    graphics.loadProgress = 0;
    audio.free();
    // Freeing comes first, because the header pictures added next would otherwise be dropped with
    // the old sprites.
    graphics.freeSprites();
    for (const HeaderPicture& header : HEADER_PICTURES) {
        graphics.addSprite(header.name, graphics.loadImage(header.file));
    }
    showLoadingScreen();
    if (!engine.loadDefines()) {
        graphics.showErrorAndExit("Could not load map define list '%s'", DEFINES_FILE);
    }
    loadSpriteList();
    loadSounds();
    loadDefinitions();
    graphics.loadMapTiles("gfx/common");
    // The hero's sprites are looked up by name only after the sprite list and the common tiles
    // have been loaded.
    player.setSprites(graphics.getSprite("BobRight", true), graphics.getSprite("BobLeft", true),
                      graphics.getSprite("BobSpin", true));
    graphics.showLoadBar(50, 50);
    // The stage named by game.stageFile loads after all definitions; its bosses follow by
    // game.stageName.
    loadStage(game.stageFile);
    graphics.showLoadBar(100, 100);
    graphics.showLoadBar(100, 100);
    graphics.delay(FINAL_DELAY_MS);
    loadBosses(game.stageName);
    // Continues are reset to zero on every full load.
    game.continuesLeft = 0;
    // the stage state writer loads the defines again itself
    engine.defineList.clear();
}
