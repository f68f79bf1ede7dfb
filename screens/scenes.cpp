// Cut scenes. Each picture fades in by being drawn again and again with a
// rising surface alpha over what is already on the screen, while its
// caption sits in a black panel below it; then it stays for its duration.
#include "screens/scenes.h"

#include <libintl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "campaign/game.h"
#include "engine/catalogue.h"
#include "engine/globals.h"
#include "engine/states.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "menus/replay.h"

namespace {
const char ENDING_FILE[] = "data/ending";
const char FINAL_BATTLE[] = "Final Battle";
const char EASY_ENDING[] = "Easy Game Finished";
const char SCENE_MUSIC[] = "music/daisyChain2.mod";
const char FINAL_MUSIC[] = "music/sweetDreams.xm";
const char EASY_MUSIC[] = "music/friendDied.mod";
const char NO_NAME[] = "@none@";
const int MAX_LINES = 10000;
const int LINE_SIZE = 1024;
const int HUNDREDTHS_PER_SECOND = 100;
const int PANEL_WIDTH = 640;
const int PANEL_HEIGHT = 90;
const int PANEL_Y = 390;
const int PANEL_TEXT_Y = 6;
const int CAPTION_FONT = 1;
const int BLACK_MS = 500;
const int FRAME_MS = 16;
const int END_FADE_MS = 3500;
// the first scene comes after this many hundredths of black
const float LEAD_IN = 100;
const float OPAQUE = 255;

// What the player sees at a moment of the cut scene.
struct SceneShow {
    Scene* scene = nullptr;
    SDL_Surface* picture = nullptr;
    SDL_Surface* panel = nullptr;
    float remaining = LEAD_IN;
    float alpha = 0;
};
}

List sceneList;

bool TextLines::read(char* line, int size)
{
    if (next == nullptr || *next == '\0') {
        return false;
    }
    const char* end = strchr(next, '\n');
    size_t length = (end != nullptr) ? static_cast<size_t>(end - next) : strlen(next);
    const char* after = (end != nullptr) ? end + 1 : next + length;
    if (length > 0 && next[length - 1] == '\r') {
        length--;
    }
    if (length >= static_cast<size_t>(size)) {
        length = static_cast<size_t>(size) - 1;
    }
    memcpy(line, next, length);
    line[length] = '\0';
    next = after;
    return true;
}

static bool isSectionEnd(const char* line)
{
    return line[0] == '[' || strcmp(line, "END") == 0 || strcmp(line, "@EOF@") == 0;
}

static bool sectionNamed(const char* line, const char* name)
{
    char section[LINE_SIZE] = {};
    if (line[0] != '[' || sscanf(line, "%*c %1023[^]]", section) != 1) {
        return false;
    }
    return strcmp(section, name) == 0;
}

// Counts every line looked at: a runaway file ends the program.
static bool readCounted(TextLines& lines, char* line, int& count)
{
    if (++count > MAX_LINES) {
        printf("Cut scene data has more than %d lines\n", MAX_LINES);
        exit(1);
    }
    return lines.read(line, LINE_SIZE);
}

static void appendCaption(Scene* scene, const char* line)
{
    if (scene == nullptr || strcmp(line, NO_NAME) == 0) {
        return;
    }
    size_t length = strlen(scene->text);
    snprintf(scene->text + length, sizeof(scene->text) - length, " %s", line);
}

static Scene* newScene(TextLines& lines, char* line, int& count, List& scenes)
{
    Scene* scene = new Scene();
    scenes.add(scene);
    if (readCounted(lines, line, count) && strcmp(line, NO_NAME) != 0) {
        snprintf(scene->image, sizeof(scene->image), "%.49s", line);
    }
    int seconds = 0;
    if (readCounted(lines, line, count) && sscanf(line, "%d", &seconds) == 1) {
        scene->duration = seconds * HUNDREDTHS_PER_SECOND;
    }
    return scene;
}

bool parseCutscene(const char* text, const char* name, List& scenes)
{
    scenes.clear();
    TextLines lines(text);
    char line[LINE_SIZE];
    int count = 0;
    bool found = false;
    while (!found && readCounted(lines, line, count)) {
        found = sectionNamed(line, name);
    }
    if (!found) {
        return false;
    }
    Scene* scene = nullptr;
    while (readCounted(lines, line, count) && !isSectionEnd(line)) {
        if (strcmp(line, "NEW") == 0) {
            scene = newScene(lines, line, count, scenes);
        } else {
            appendCaption(scene, line);
        }
    }
    return true;
}

bool loadCutscene(const char* name)
{
    sceneList.clear();
    const char* file = gettext(ENDING_FILE);
    if (!engine.loadData(file)) {
        graphics.showErrorAndExit(gettext("Couldn't load cutscene data file (%s)"), file);
    }
    // pictures are inflated into the other buffer, but keep a copy so
    // nothing can pull the text away under us
    size_t size = strlen(reinterpret_cast<char*>(engine.dataBuffer));
    char* text = new char[size + 1];
    memcpy(text, engine.dataBuffer, size + 1);
    bool found = parseCutscene(text, name, sceneList);
    delete[] text;
    for (GameObject* node = sceneList.getHead()->next; node != nullptr; node = node->next) {
        Scene* scene = static_cast<Scene*>(node);
        if (scene->image[0] != '\0' && graphics.getSprite(scene->image, false) == nullptr) {
            graphics.addSprite(scene->image, graphics.loadImage(scene->image));
        }
    }
    return found;
}

// Shows the next scene's caption and starts its picture fading in; false
// when the list is done.
static bool nextScene(SceneShow& show)
{
    GameObject* node = (show.scene == nullptr) ? sceneList.getHead()->next : show.scene->next;
    show.scene = static_cast<Scene*>(node);
    if (show.scene == nullptr) {
        return false;
    }
    show.remaining = static_cast<float>(show.scene->duration);
    graphics.clearChatString();
    // captions are translated whole, without the blank that joins the first line
    const char* caption = show.scene->text + strspn(show.scene->text, " ");
    graphics.addChatString(translate(caption));
    SDL_FillRect(show.panel, nullptr, graphics.black);
    graphics.setFontColour(0xff, 0xff, 0xff, 0x00, 0x00, 0x00);
    graphics.drawChatString(show.panel, PANEL_TEXT_Y);
    show.picture = nullptr;
    if (show.scene->image[0] != '\0') {
        show.picture = graphics.getSprite(show.scene->image, true)->image[0];
        SDL_SetColorKey(show.picture, 0, 0);
    } else {
        // a caption of its own stands on black, not on the last picture
        graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    }
    show.alpha = 0;
    return true;
}

// Another translucent layer of the picture and the panel; the layers add
// up to the full picture.
static void fadeInLayer(SceneShow& show, float delta)
{
    if (show.alpha >= OPAQUE + 1) {
        return;
    }
    show.alpha += delta;
    // an alpha past 255 wraps, as an 8-bit value does
    Uint8 alpha = static_cast<Uint8>(static_cast<int>(show.alpha) & 0xff);
    SDL_SetAlpha(show.panel, SDL_SRCALPHA, alpha);
    if (show.picture != nullptr) {
        SDL_SetAlpha(show.picture, SDL_SRCALPHA, alpha);
        graphics.blit(show.picture, 0, 0, graphics.screen, false);
    }
    graphics.blit(show.panel, 0, PANEL_Y, graphics.screen, false);
}

static void blackPause()
{
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    graphics.delay(BLACK_MS);
}

void playCutscene(bool skippable)
{
    // the caption is read on the 320x240 display, so the smallest font
    // would be too small there
    graphics.setFontSize(CAPTION_FONT);
    graphics.setFontColour(0xff, 0xff, 0xff, 0x00, 0x00, 0x00);
    blackPause();
    SceneShow show;
    show.panel = graphics.addSprite("panel", graphics.createSurface(PANEL_WIDTH, PANEL_HEIGHT));
    SDL_FillRect(show.panel, nullptr, graphics.black);
    SDL_SetAlpha(show.panel, SDL_SRCALPHA, 0);
    engine.clearInput();
    engine.flushInput();
    engine.resetTimer();
    audio.playMusicOnce();
    while (true) {
        graphics.updateScreen();
        engine.getInput();
        engine.doTimeDifference();
        float delta = engine.timeDifference;
        if (skippable && engine.userAccepts()) {
            engine.clearInput();
            show.alpha = OPAQUE;
            show.remaining = 0;
        }
        fadeInLayer(show, delta);
        show.remaining -= delta;
        if (show.remaining <= 0 && !nextScene(show)) {
            break;
        }
        SDL_Delay(FRAME_MS);
    }
    blackPause();
}

static void finishScene()
{
    graphics.freeSprites();
    audio.free();
}

// A recorded game starts straight in the stage: the scene would only eat
// the recording's first key presses and hold up every playback.
void doStageStart()
{
    if (game.skill == SKILL_EASY || replay.mode != REPLAY_MODE_NONE) {
        return;
    }
    audio.loadMusic(SCENE_MUSIC);
    char section[LINE_SIZE];
    snprintf(section, sizeof(section), "%s Start", game.stageName);
    if (loadCutscene(section)) {
        playCutscene(true);
    }
    finishScene();
}

static void stageEndScene()
{
    if (game.skill == SKILL_EASY) {
        return;
    }
    bool finalBattle = strcmp(game.stageName, FINAL_BATTLE) == 0;
    audio.loadMusic(finalBattle ? FINAL_MUSIC : SCENE_MUSIC);
    char section[LINE_SIZE];
    snprintf(section, sizeof(section), "%s End", game.stageName);
    // the game's last scene plays whole the first time it is seen
    if (loadCutscene(section)) {
        playCutscene(!finalBattle || (engine.endingsSeen & ENDING_FINAL_SCENE) != 0);
        if (finalBattle) {
            engine.endingsSeen |= ENDING_FINAL_SCENE;
        }
    }
    finishScene();
}

void showStageScene()
{
    stageEndScene();
}

void showEndingScene()
{
    stageEndScene();
}

void doEasyEnding()
{
    finishScene();
    audio.loadMusic(EASY_MUSIC);
    loadCutscene(EASY_ENDING);
    playCutscene(true);
    audio.fadeMusic();
    graphics.delay(END_FADE_MS);
    finishScene();
}
