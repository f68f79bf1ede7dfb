// The intro runs the real mission frame on the intro stage: enemies walk,
// items bob and spawn points fire, while the hero, out of play, serves only
// as the camera's focus and glides one pixel a frame from shot to shot.
#include "screens/intro.h"

#include <libintl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "campaign/game.h"
#include "engine/catalogue.h"
#include "engine/globals.h"
#include "engine/states.h"
#include "entities/entity.h"
#include "entities/player.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "mission/items.h"
#include "mission/missionloop.h"
#include "mission/teleporters.h"
#include "resources/loader.h"
#include "screens/scenes.h"
#include "world/map.h"
#include "world/mapdraw.h"
#include "world/objects.h"

namespace {
const char INTRO_STAGE[] = "data/introMap";
const char INTRO_SCRIPT[] = "data/introText.wiz";
const char END_OF_TEXT[] = "@end@";
const char NO_TEXT[] = "@none@";
const char SPAWN_COMMAND[] = "SPAWN";
const int LINE_SIZE = 256;
const int SHOT_END_SECONDS = -1;
const int CHERRY_PLANTS = 4;
const int CHERRY_KIND = 101;
const int CHERRY_LIFE = 100;
const int CHERRY_VALUE = 1;
const int CHERRY_SPREAD_PX = 640;
const int CHERRY_Y = 9050;
// out of play: nothing of the hero is drawn or hurt
const int FOCUS_HEALTH = -100;
const int TEXT_FONT = 1;
const int TEXT_X = 320;
const int TEXT_TOP_Y = 150;
const int TEXT_ROW_PX = 30;
const int FRAME_MS = 16;
const Uint32 MS_PER_SECOND = 1000;
const int ERROR_X = 320;
const int ERROR_FONT = 1;
const int ERROR_SMALL_FONT = 0;
const int ERROR_MARGIN_PX = 4;
const int ESCAPE_KEY = 27;
}

// Reads the rows of a shot's text up to its end line.
static bool readShotText(TextLines& lines, IntroShot& shot)
{
    char line[LINE_SIZE];
    while (lines.read(line, sizeof(line))) {
        if (strcmp(line, END_OF_TEXT) == 0) {
            return true;
        }
        if (shot.rows < INTRO_ROWS) {
            const char* shown = (strcmp(line, NO_TEXT) == 0) ? "" : line;
            snprintf(shot.text[shot.rows], sizeof(shot.text[0]), "%.127s", shown);
            shot.rows++;
        }
    }
    return false;
}

int readIntroShot(TextLines& lines, IntroShot& shot)
{
    shot = IntroShot();
    char line[LINE_SIZE];
    if (!lines.read(line, sizeof(line)) || sscanf(line, "%d %d %d", &shot.dx, &shot.dy, &shot.seconds) != 3 ||
        shot.seconds == SHOT_END_SECONDS) {
        return INTRO_END;
    }
    char command[LINE_SIZE] = {};
    char name[INTRO_ROW_SIZE] = {};
    if (!lines.read(line, sizeof(line))) {
        return INTRO_MALFORMED;
    }
    if (sscanf(line, "%255s %127s", command, name) == 2 && strcmp(command, SPAWN_COMMAND) == 0) {
        snprintf(shot.spawnName, sizeof(shot.spawnName), "%s", name);
    }
    return readShotText(lines, shot) ? INTRO_SHOT : INTRO_MALFORMED;
}

static void wakeSpawnPoints(const char* name)
{
    for (GameObject* node = map.spawnPoints.getHead()->next; node != nullptr; node = node->next) {
        SpawnPoint* point = static_cast<SpawnPoint*>(node);
        if (strcmp(point->name, name) == 0) {
            point->active = 1;
        }
    }
}

namespace {
struct ErrorLine {
    const char* text;
    int y;
};
const ErrorLine MISSING_SCRIPT_LINES[] = {
    {"Couldn't play intro - Data file is missing.", 150},
    {"This is not a fatal error, but could mean that the intro", 180},
    {"file has not been found or was not in the expected format.", 210},
    {"However it may also be a sign that the game may not work correctly.", 240},
    {"Press Escape to Continue", 350},
};
}

// A line too wide for the screen in the usual font (the longest, or a
// translation) drops to the smaller one rather than losing its ends.
static void drawErrorLine(const char* text, int y)
{
    graphics.setFontSize(ERROR_FONT);
    SDL_Surface* picture = graphics.getString(text, true);
    if (picture->w > SCREEN_WIDTH - 2 * ERROR_MARGIN_PX) {
        SDL_FreeSurface(picture);
        graphics.setFontSize(ERROR_SMALL_FONT);
        picture = graphics.getString(text, true);
    }
    graphics.blit(picture, ERROR_X, y, graphics.screen, true);
    SDL_FreeSurface(picture);
}

static void showMissingScript()
{
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    engine.flushInput();
    graphics.setFontColour(0xff, 0xff, 0xff, 0x00, 0x00, 0x00);
    for (const ErrorLine& line : MISSING_SCRIPT_LINES) {
        drawErrorLine(gettext(line.text), line.y);
    }
    while (!engine.keyState[ESCAPE_KEY]) {
        graphics.updateScreen();
        engine.getInput();
        SDL_Delay(FRAME_MS);
    }
}

// One frame of the live stage around the camera's focus.
static void introFrame()
{
    engine.setPlayerPosition(static_cast<int>(player.x), static_cast<int>(player.y), map.limitLeft, map.limitRight,
                             map.limitUp, map.limitDown);
    doGameFrame();
    doSpawnPoints();
    drawMapForeground();
}

static void drawShotText(SDL_Surface* const* pictures, int rows)
{
    for (int j = 0; j < rows; j++) {
        if (pictures[j] != nullptr) {
            graphics.blit(pictures[j], TEXT_X, TEXT_TOP_Y + TEXT_ROW_PX * j, graphics.screen, true);
        }
    }
}

// The focus glides one pixel a frame; once there, the shot holds.
static bool shotOver(Uint32& arrival, Uint32 hold)
{
    if (player.x < player.tx) {
        player.x += 1;
    } else if (player.x > player.tx) {
        player.x -= 1;
    }
    Uint32 now = SDL_GetTicks();
    if (player.tx == static_cast<int>(player.x) && arrival == 0) {
        arrival = now + hold;
    }
    return arrival != 0 && now > arrival;
}

// Plays one shot; false when a key ended the intro.
static bool runShot(const IntroShot& shot)
{
    graphics.setFontSize(TEXT_FONT);
    graphics.setFontColour(0xff, 0xff, 0xff, 0x00, 0x00, 0x00);
    SDL_Surface* pictures[INTRO_ROWS] = {};
    for (int j = 0; j < shot.rows; j++) {
        if (shot.text[j][0] != '\0') {
            pictures[j] = graphics.getString(translate(shot.text[j]), false);
        }
    }
    player.tx += shot.dx;
    player.ty += shot.dy;
    Uint32 hold = static_cast<Uint32>(shot.seconds) * MS_PER_SECOND;
    Uint32 arrival = 0;
    bool keyPressed = false;
    while (true) {
        Uint32 deadline = SDL_GetTicks() + FRAME_MS;
        introFrame();
        drawShotText(pictures, shot.rows);
        if (engine.userAccepts()) {
            keyPressed = true;
            break;
        }
        if (shotOver(arrival, hold)) {
            break;
        }
        engine.waitFrame(deadline);
        Uint32 now = SDL_GetTicks();
        if (now < deadline) {
            SDL_Delay(deadline - now);
        }
    }
    for (SDL_Surface* picture : pictures) {
        if (picture != nullptr) {
            SDL_FreeSurface(picture);
        }
    }
    return !keyPressed;
}

static void prepareIntroStage()
{
    game.setStageFile(INTRO_STAGE);
    loadResources();
    for (int i = 0; i < CHERRY_PLANTS; i++) {
        addItem(CHERRY_KIND, "CherryPlant", rand() % CHERRY_SPREAD_PX, CHERRY_Y, "CherryPlant", CHERRY_LIFE,
                CHERRY_VALUE, 0, false);
    }
}

// Plays the shots of the script; false when a key cut it short.
static bool playScript(const char* text)
{
    TextLines lines(text);
    char first[LINE_SIZE];
    lines.read(first, sizeof(first));
    IntroShot* shot = new IntroShot();
    bool toTheEnd = true;
    int found = INTRO_SHOT;
    while (toTheEnd && (found = readIntroShot(lines, *shot)) == INTRO_SHOT) {
        if (shot->spawnName[0] != '\0') {
            wakeSpawnPoints(shot->spawnName);
        }
        toTheEnd = runShot(*shot);
    }
    delete shot;
    if (found == INTRO_MALFORMED) {
        graphics.showErrorAndExit("Malformed Intro Data", "");
    }
    return toTheEnd;
}

int doIntro()
{
    prepareIntroStage();
    const char* file = gettext(INTRO_SCRIPT);
    if (!engine.loadData(file)) {
        showMissingScript();
        map.clear();
        return STATE_TITLE;
    }
    // the stage's frames use the other buffer, but keep our own copy of the
    // script so nothing can pull it away under us
    size_t size = strlen(reinterpret_cast<char*>(engine.dataBuffer));
    char* text = new char[size + 1];
    memcpy(text, engine.dataBuffer, size + 1);
    player.health = FOCUS_HEALTH;
    // the intro is always shown whole, never in the zoomed window
    bool (*zoomFocus)(int&, int&) = graphics.getZoomFocus;
    graphics.getZoomFocus = nullptr;
    audio.playMusic();
    bool toTheEnd = playScript(text);
    graphics.getZoomFocus = zoomFocus;
    delete[] text;
    if (toTheEnd) {
        audio.fadeMusic();
        graphics.fadeToBlack();
    }
    map.clear();
    return STATE_TITLE;
}
