// The title state. The studio logo and two captions pass over a slowly
// scrolling circuit board, the title picture fades in, and the main menu
// starts a new game (slot, then skill), the training mission, a saved
// game or the most recent one, or opens the options. A key pressed
// during the logo sequence shows everything at once.
#include "screens/title.h"

#include <libintl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "campaign/game.h"
#include "campaign/saves.h"
#include "engine/globals.h"
#include "engine/states.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "menus/options.h"
#include "menus/widget.h"
#include "mission/missionloop.h"
#include "resources/mathfuncs.h"

namespace {
const int START_BLACK_MS = 1000;
const int QUIT_HOLD_MS = 1000;
const int MENU_FRAME_MS = 16;
const Uint32 LOGO_FROM_MS = 2000;
const Uint32 LOGO_UNTIL_MS = 10000;
const Uint32 PRESENTS_FROM_MS = 13000;
const Uint32 PRESENTS_UNTIL_MS = 19000;
const Uint32 BACKGROUND_FADE_FROM_MS = 4000;
const Uint32 TITLE_FADE_FROM_MS = 29000;
const int OPAQUE = 255;
const float SCROLL_STEP_PX = 0.25f;
const int CENTRE_X = 320;
const int CENTRE_Y = 240;
const int TITLE_Y = 100;
// below the title picture, which reaches down to y 192
const int SUBTITLE_Y = 222;
const int NOTICE_X = 10;
const int FOOTER_Y = 460;
const int VERSION_RIGHT_X = 630;
const int MENU_SOUND_SELECT = 2;
// The sixth new-game slot (index 5) lies past the five save slots, and startChosenGame turns
// autoSave off for a game started there instead of giving it a save slot.
const int NEVER_SAVED_SLOT = 5;
const char TITLE_WIDGETS[] = "data/titleWidgets";
const char MISSING_FILE[] = "A required file (%s) was not found in PAK file";
const char VERSION_TEXT[] = "1.17";
const char NOTICE_TEXT[] = "A Fernlight Studio game";

// These names index in step with the TitleMenu arrays bound in bindMainMenu, and SKILL_WIDGETS in
// step with SKILL_VALUES: the fourth skill button, "hard", yields SKILL_HARD.
const char* const SLOT_WIDGETS[GAME_SLOTS] = {"slot1", "slot2", "slot3", "slot4", "slot5", "slot6"};
const char* const SKILL_WIDGETS[SKILL_CHOICES] = {"practice", "easy", "normal", "hard", "extreme"};
const int SKILL_VALUES[SKILL_CHOICES] = {SKILL_TRAINING, SKILL_EASY, SKILL_NORMAL, SKILL_HARD, SKILL_EXTREME};
const char* const SAVE_WIDGETS[SAVE_SLOTS] = {"save1", "save2", "save3", "save4", "save5"};

struct HeaderPicture {
    const char* name;
    const char* file;
};
const HeaderPicture TITLE_PICTURES[] = {
    {"cheatHeader", "gfx/main/cheats.png"},
    {"optionsHeader", "gfx/main/options.png"},
    {"keyHeader", "gfx/main/keyConfig.png"},
    {"joystickHeader", "gfx/main/joystickConfig.png"},
    {"optionsBackground", "gfx/main/optionsBackground.png"},
    {"StudioLogo", "gfx/main/studiologo.gif"},
    {"Title", "gfx/main/title.png"},
};
}

// Kept across visits to the title: prepareTitle starts its game with the skill chosen last,
// SKILL_EASY before any choice.
int chosenSkill = SKILL_EASY;

// The moving parts of the title picture.
struct TitleShow {
    // Horizontal offset of the circuit-board tiles in pixels; it moves 0.25 left each frame and is
    // wrapped back into the board's width.
    float scroll = 0;
    // Alphas rise by one per frame up to 255 in fadeIn, or jump to 255 when a key is pressed
    // during the logo sequence.
    int backgroundAlpha = 0;
    int titleAlpha = 0;
    // Once set, the logo sequence is no longer drawn and doTitle draws and processes the menu
    // widgets.
    bool menuActive = false;
};

static void setLabel(const char* name, const char* text)
{
    Widget* widget = getWidgetByName(name);
    if (widget != nullptr) {
        snprintf(widget->label, sizeof(widget->label), "%.80s", text);
        widget->redraw();
    }
}

// A slot whose description holds the translated word "Empty" or "Corrupt" anywhere counts as
// unusable.
static bool unusableSave(const char* description)
{
    return strstr(description, gettext("Empty")) != nullptr || strstr(description, gettext("Corrupt")) != nullptr;
}

// Loads the title widgets, labels the save and slot buttons from the save descriptions, and opens
// on the main menu.
void loadTitleWidgets()
{
    if (!loadWidgets(TITLE_WIDGETS)) {
        graphics.showErrorAndExit(MISSING_FILE, gettext(TITLE_WIDGETS));
    }
    // describeSlots fills slotDescription before the labels are copied from it.
    describeSlots();
    // Each of the five save descriptions labels both its load button and the matching new-game
    // slot, and only the load button is disabled for an unusable save, so the new-game slot stays
    // selectable for a fresh game.
    for (int i = 0; i < SAVE_SLOTS; i++) {
        setLabel(SAVE_WIDGETS[i], slotDescription[i]);
        setLabel(SLOT_WIDGETS[i], slotDescription[i]);
        if (unusableSave(slotDescription[i])) {
            enableWidget(SAVE_WIDGETS[i], false);
        }
    }
    setLabel("labelManual", "manual.html");
    showMainMenu();
}

void showMainMenu()
{
    showGroup("skill", false);
    showGroup("saveGames", false);
    showGroup("gameSlots", false);
    showGroup("help", false);
    showWidget("back", false);
    showGroup("mainMenu", true);
    highlightWidget("newGame");
    // continue is highlighted after newGame, so it takes the focus when there is a game to
    // continue; without one, both load and continue are disabled.
    if (continueSlot != 0) {
        highlightWidget("continue");
    } else {
        enableWidget("loadGame", false);
        enableWidget("continue", false);
    }
}

void bindMainMenu(TitleMenu& menu)
{
    // Each widget gets the address of a flag in menu, and the handlers read those flags through
    // taken.
    setWidgetVariable("newGame", &menu.newGame);
    setWidgetVariable("loadGame", &menu.loadGame);
    setWidgetVariable("continue", &menu.continueGame);
    setWidgetVariable("options", &menu.options);
    setWidgetVariable("help", &menu.help);
    setWidgetVariable("quit", &menu.quit);
    setWidgetVariable("back", &menu.back);
    for (int i = 0; i < GAME_SLOTS; i++) {
        setWidgetVariable(SLOT_WIDGETS[i], &menu.slot[i]);
    }
    for (int i = 0; i < SKILL_CHOICES; i++) {
        setWidgetVariable(SKILL_WIDGETS[i], &menu.skill[i]);
    }
    for (int i = 0; i < SAVE_SLOTS; i++) {
        setWidgetVariable(SAVE_WIDGETS[i], &menu.save[i]);
    }
}

// A sub-menu replaces the main menu; "back" goes with every one.
static void showSubMenu(const char* group, const char* focus)
{
    showGroup(group, true);
    showGroup("mainMenu", false);
    showWidget("back", true);
    highlightWidget(focus);
}

static void showSkillMenu()
{
    showSubMenu("skill", "normal");
    showGroup("gameSlots", false);
    enableWidget("extreme", engine.extremeUnlocked != 0);
}

// Reads and clears a flag.
static bool taken(int& flag)
{
    // Clearing it means the next frame sees zero until the widget sets it again, so one press is
    // acted on once.
    bool set = flag != 0;
    flag = 0;
    return set;
}

static void runOptions(TitleMenu& menu)
{
    showOptions();
    // After the options screen the title widgets are loaded again, which reads the save
    // descriptions afresh, and then bound again to the same menu.
    loadTitleWidgets();
    bindMainMenu(menu);
    engine.flushInput();
}

// The sub-menus opened this turn.
static void openSubMenus(TitleMenu& menu)
{
    if (taken(menu.help)) {
        showSubMenu("help", "back");
    }
    if (taken(menu.newGame)) {
        showSubMenu("gameSlots", "slot1");
    }
    // Picking slot i records it in chosenSlot and moves on to the skill menu; startChosenGame
    // later turns it into a save slot.
    for (int i = 0; i < GAME_SLOTS; i++) {
        if (taken(menu.slot[i])) {
            menu.chosenSlot = i;
            showSkillMenu();
        }
    }
    if (taken(menu.loadGame)) {
        showSubMenu("saveGames", "save1");
    }
}

// A game chosen this turn: a skill for a new game, or a save to load.
static bool gameChosen(TitleMenu& menu)
{
    // Skills are checked first, then continue, then saves; the first flag found ends the check and
    // leaves any later flag set.
    for (int i = 0; i < SKILL_CHOICES; i++) {
        if (taken(menu.skill[i])) {
            chosenSkill = SKILL_VALUES[i];
            return true;
        }
    }
    if (taken(menu.continueGame)) {
        // gameToLoad counts from 1 so that zero means a new game: continueSlot is copied as it
        // stands, and save button i gives i+1, so "save3" gives 3, which startChosenGame loads as
        // slot 2.
        menu.gameToLoad = continueSlot;
        return true;
    }
    for (int i = 0; i < SAVE_SLOTS; i++) {
        if (taken(menu.save[i])) {
            menu.gameToLoad = i + 1;
            return true;
        }
    }
    return false;
}

int handleTitleWidgets(TitleMenu& menu)
{
    if (taken(menu.options)) {
        runOptions(menu);
    }
    openSubMenus(menu);
    // A chosen game returns at once, before Escape, back and quit are looked at.
    if (gameChosen(menu)) {
        return TITLE_START;
    }
    // Escape acts like the back button: it plays the select sound, clears the input and sets back,
    // which returns to the main menu just below.
    if (engine.keyState[SDLK_ESCAPE]) {
        audio.playMenuSound(MENU_SOUND_SELECT);
        engine.clearInput();
        engine.flushInput();
        menu.back = 1;
    }
    if (taken(menu.back)) {
        showMainMenu();
    }
    return taken(menu.quit) ? TITLE_QUIT : TITLE_STAY;
}

int startChosenGame(const TitleMenu& menu)
{
    startNewGame(chosenSkill);
    // Slots 0 to 4 become the game's save slot; slot 5 plays without autosaving.
    if (menu.chosenSlot >= 0 && menu.chosenSlot < SAVE_SLOTS) {
        game.saveSlot = menu.chosenSlot;
    } else if (menu.chosenSlot == NEVER_SAVED_SLOT) {
        game.autoSave = 0;
    }
    // A load starts from the fresh game made just above and takes the save over it.
    if (menu.gameToLoad > 0) {
        // a slot that changed or broke since the list was made is refused
        // whole; the title comes back with the slot left as it is
        if (!loadGame(menu.gameToLoad - 1)) {
            showSaveNotice(gettext("Corrupt Save Data"), gettext("This save slot could not be loaded."));
            return STATE_TITLE;
        }
    } else if (chosenSkill == SKILL_TRAINING) {
        game.setStageFile("data/practice");
        game.setStageName("Training Mission");
        trainingMission = true;
        // Training is played at normal skill, set after startNewGame has already used
        // SKILL_TRAINING.
        game.skill = SKILL_NORMAL;
        return STATE_MISSION;
    } else if (chosenSkill == SKILL_EXTREME) {
        // Extreme starts with the aqua lung and the jetpack already owned.
        game.hasAquaLung = 1;
        game.hasJetpack = 1;
    }
    // the Space Station's only way on is the final battle itself
    if (strcmp(game.stageFile, "data/spaceStation") == 0) {
        game.setStageFile("data/finalBattle");
        game.setStageName("Final Battle");
        return STATE_MISSION;
    }
    return STATE_HUB;
}

// --- the title picture ---

static void addCaption(const char* name, const char* text, int fontSize, bool onBlack)
{
    graphics.setFontSize(fontSize);
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
    graphics.addSprite(name, graphics.getString(text, !onBlack));
}

static void makeTitlePictures()
{
    for (const HeaderPicture& picture : TITLE_PICTURES) {
        graphics.addSprite(picture.name, graphics.loadImage(picture.file));
    }
    // The title picture starts fully transparent; fadeIn raises its alpha.
    SDL_SetAlpha(graphics.getSprite("Title", true)->getCurrentFrame(), SDL_SRCALPHA | SDL_RLEACCEL, 0);
    char version[64];
    snprintf(version, sizeof(version), gettext("Version %s"), VERSION_TEXT);
    addCaption("Presents", gettext("Presents"), 3, true);
    addCaption("SubTitle", gettext("Quarrow : Episode I"), 2, false);
    addCaption("Notice", NOTICE_TEXT, 0, false);
    addCaption("Version", version, 0, false);
    graphics.setFontSize(0);
}

static SDL_Surface* picture(const char* name)
{
    return graphics.getSprite(name, true)->getCurrentFrame();
}

static void prepareTitle(TitleMenu& menu)
{
    audio.free();
    graphics.freeSprites();
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    graphics.delay(START_BLACK_MS);
    // The title runs on a fresh game at the last chosen skill, made before the widgets that
    // describe the slots.
    startNewGame(chosenSkill);
    loadTitleWidgets();
    makeTitlePictures();
    audio.loadMusic("music/helmet-shake.mod");
    graphics.loadBackground("gfx/main/CircuitBoard.jpg");
    // The board starts transparent as well, and with black drawn beneath it every frame it fades
    // in from black.
    SDL_SetAlpha(graphics.background, SDL_SRCALPHA | SDL_RLEACCEL, 0);
    bindMainMenu(menu);
    engine.flushInput();
    engine.clearInput();
    audio.playMusic();
}

static void drawScrollingBackground(const TitleShow& show)
{
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    SDL_Surface* board = graphics.background;
    // A missing or empty board is skipped; a width or height of zero would also keep the tiling
    // loops below from ending.
    if (board == nullptr || board->w <= 0 || board->h <= 0) {
        return;
    }
    // Tiles cover the screen rightward from the scroll offset: with a 200-pixel board at scroll
    // -50, the columns start at -50, 150, 350 and 550.
    for (int y = 0; y < SCREEN_HEIGHT; y += board->h) {
        for (int x = static_cast<int>(show.scroll); x < SCREEN_WIDTH; x += board->w) {
            graphics.blit(board, x, y, graphics.screen, false);
        }
    }
}

static void drawLogoSequence(TitleShow& show, Uint32 elapsed)
{
    if (elapsed >= LOGO_FROM_MS && elapsed <= LOGO_UNTIL_MS) {
        graphics.blit(picture("StudioLogo"), CENTRE_X, CENTRE_Y, graphics.screen, true);
    } else if (elapsed >= PRESENTS_FROM_MS && elapsed <= PRESENTS_UNTIL_MS) {
        graphics.blit(picture("Presents"), CENTRE_X, CENTRE_Y, graphics.screen, true);
    }
    // A key during the logo shows everything at once: both alphas jump to 255 and the menu turns
    // on.
    if (engine.userAccepts()) {
        engine.flushInput();
        engine.clearInput();
        show.backgroundAlpha = show.titleAlpha = OPAQUE;
        SDL_SetAlpha(graphics.background, SDL_SRCALPHA | SDL_RLEACCEL, OPAQUE);
        SDL_SetAlpha(picture("Title"), SDL_SRCALPHA | SDL_RLEACCEL, OPAQUE);
        show.menuActive = true;
    }
}

static void fadeIn(TitleShow& show, Uint32 elapsed)
{
    // The board rises one alpha step per frame from 4 seconds, or from a key press, so it reaches
    // full after 255 frames.
    if ((elapsed >= BACKGROUND_FADE_FROM_MS || show.menuActive) && show.backgroundAlpha < OPAQUE) {
        show.backgroundAlpha++;
        SDL_SetAlpha(graphics.background, SDL_SRCALPHA | SDL_RLEACCEL, show.backgroundAlpha);
    }
    if (elapsed < TITLE_FADE_FROM_MS && !show.menuActive) {
        return;
    }
    // The captions and footer appear only once the title is fully opaque, and that same frame
    // turns the menu on.
    if (show.titleAlpha < OPAQUE) {
        show.titleAlpha++;
        SDL_SetAlpha(picture("Title"), SDL_SRCALPHA | SDL_RLEACCEL, show.titleAlpha);
        return;
    }
    graphics.blit(picture("SubTitle"), CENTRE_X, SUBTITLE_Y, graphics.screen, true);
    graphics.blit(picture("Notice"), NOTICE_X, FOOTER_Y, graphics.screen, false);
    SDL_Surface* version = picture("Version");
    // Right-aligned to x 630: a version caption 90 pixels wide starts at 540.
    graphics.blit(version, VERSION_RIGHT_X - version->w, FOOTER_Y, graphics.screen, false);
    show.menuActive = true;
}

static void drawTitleFrame(TitleShow& show, Uint32 elapsed)
{
    drawScrollingBackground(show);
    if (!show.menuActive) {
        drawLogoSequence(show, elapsed);
    }
    fadeIn(show, elapsed);
    show.scroll -= SCROLL_STEP_PX;
    if (graphics.background != nullptr) {
        // wrapFloat is given the range from minus the board width to 0, which keeps the first tile
        // column on or left of the screen edge.
        wrapFloat(show.scroll, static_cast<float>(-graphics.background->w), 0);
    }
    // The title is blitted every frame once the board has begun to show; until its own fade starts
    // its alpha is 0, so it stays unseen.
    if (show.backgroundAlpha > 0) {
        graphics.blit(picture("Title"), CENTRE_X, TITLE_Y, graphics.screen, true);
    }
}

[[noreturn]] static void quitGame()
{
    // With audio open the program holds a second before it exits, so sound already playing goes on
    // for that long.
    if (engine.audioChannels != 0) {
        SDL_Delay(QUIT_HOLD_MS);
    }
    exit(0);
}

int doTitle()
{
    TitleMenu menu;
    TitleShow show;
    prepareTitle(menu);
    Uint32 start = SDL_GetTicks();
    int action = TITLE_STAY;
    while (action == TITLE_STAY) {
        // updateScreen comes first, so each frame drawn below appears on the next pass of the
        // loop.
        graphics.updateScreen();
        engine.getInput();
        // The timeline follows the clock since the title began, not the frame count; only the
        // fades and the scroll step once per frame.
        drawTitleFrame(show, SDL_GetTicks() - start);
        if (show.menuActive) {
            drawWidgets();
            audio.playMenuSound(processWidgets());
        }
        action = handleTitleWidgets(menu);
        engine.waitFrame(SDL_GetTicks() + MENU_FRAME_MS);
        SDL_Delay(MENU_FRAME_MS);
    }
    // Leaving clears the widgets and shows black before the program quits or the chosen game
    // starts.
    clearWidgets();
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    graphics.updateScreen();
    audio.haltMusic();
    if (action == TITLE_QUIT) {
        quitGame();
    }
    return startChosenGame(menu);
}
