// The options menu (display, sound, saving, brightness, blood) and the
// keyboard, joystick and cheat menus behind it. Volumes, brightness and
// the full screen take effect while the menu is open; the audio output
// only when it is left, so the music does not stutter while the choice
// is stepped through.
#include "menus/options.h"

#include <libintl.h>

#include "campaign/game.h"
#include "engine/globals.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "menus/widget.h"

namespace {
// How long blackOut pauses on the black screen.
const int MENU_FADE_MS = 500;
const int MENU_FRAME_MS = 16;
const int HEADER_X = 320;
const int HEADER_Y = 25;
const int ANY_CHANNEL = -1;
// The same value as WIDGET_SELECTED, since playMenuSound takes widget results.
const int MENU_SOUND_SELECT = 2;
const float GAMMA_STEP = 0.1f;
// Sensitivity is stored as a multiple of this in joystickBindings[0].
const int SENSITIVITY_SCALE = 100;
const char MISSING_FILE[] = "A required file (%s) was not found in PAK file";
const char OPTION_WIDGETS[] = "data/optionWidgets.wiz";
const char KEY_WIDGETS[] = "data/keyboardWidgets.wiz";
const char JOYSTICK_WIDGETS[] = "data/joystickWidgets";
const char CHEAT_WIDGETS[] = "data/cheatWidgets.wiz";

// Widget names of the controls the binding menus edit; the keyboard menu
// has no "up" (the up binding stays unbound: up is jump's direction key).
struct ControlWidget {
    const char* name;
    int control;
};
const ControlWidget KEY_CONTROLS[] = {
    {"left", CONTROL_LEFT}, {"right", CONTROL_RIGHT}, {"down", CONTROL_DOWN}, {"fire", CONTROL_FIRE},
    {"jump", CONTROL_JUMP}, {"pause", CONTROL_PAUSE}, {"jetpack", CONTROL_JETPACK}, {"map", CONTROL_MAP},
};
// Unlike the keyboard list, this one binds "up".
const ControlWidget JOYSTICK_CONTROLS[] = {
    {"left", CONTROL_LEFT},   {"right", CONTROL_RIGHT}, {"up", CONTROL_UP},
    {"down", CONTROL_DOWN},   {"fire", CONTROL_FIRE},   {"jump", CONTROL_JUMP},
    {"pause", CONTROL_PAUSE}, {"jetpack", CONTROL_JETPACK}, {"map", CONTROL_MAP},
};
}

// A widget file that is missing ends the program with an error that names the translated file
// name.
static void loadMenuWidgets(const char* file)
{
    if (!loadWidgets(file)) {
        graphics.showErrorAndExit(MISSING_FILE, gettext(file));
    }
}

static SDL_Surface* spritePicture(const char* name)
{
    return graphics.getSprite(name, true)->getCurrentFrame();
}

static void drawMenu(const char* header)
{
    SDL_Surface* background = spritePicture("optionsBackground");
    // Turns off the background's colour key, so its blit covers the whole screen.
    SDL_SetColorKey(background, 0, 0);
    graphics.blit(background, 0, 0, graphics.screen, false);
    graphics.blit(spritePicture(header), HEADER_X, HEADER_Y, graphics.screen, true);
    drawWidgets();
}

static void blackOut()
{
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    graphics.delay(MENU_FADE_MS);
}

static void openMenu(const char* file)
{
    blackOut();
    loadMenuWidgets(file);
}

static void readyMenu(const char* header)
{
    drawMenu(header);
    // Clears input, so the press that opened the menu is not read as its first action.
    engine.flushInput();
    engine.clearInput();
}

static void leaveMenu()
{
    // Leaving always plays the select sound and blacks out the screen.
    audio.playMenuSound(MENU_SOUND_SELECT);
    blackOut();
}

// The start of every menu turn: present, sound the last turn's widget
// result, read the keys.
static void startTurn(int& result)
{
    // Presents the previous turn's drawing and plays the sound for its widget result. The result
    // is then reset, so a quiet turn plays WIDGET_NOTHING next time.
    graphics.updateScreen();
    audio.playMenuSound(result);
    result = WIDGET_NOTHING;
    engine.getInput();
    config.populate();
}

// Escape leaves a menu as "confirm" does.
static void checkEscape(int& confirm)
{
    if (engine.keyState[SDLK_ESCAPE]) {
        // Clears the key, so the same Escape press does not also close the menu returned to.
        engine.clearInput();
        engine.flushInput();
        confirm = 1;
    }
}

// A sub-menu hands back to the options menu with its own entry lit.
static void returnToOptions(const char* entry)
{
    // Loading the widget file again leaves the options widgets unbound, so the caller must bind
    // them again, as runSubMenu does.
    loadOptionsWidgets();
    highlightWidget(entry);
}

// --- options menu ---

void loadOptionsWidgets()
{
    loadMenuWidgets(OPTION_WIDGETS);
}

void bindOptionsMenu(OptionsMenu& menu)
{
    // Widgets read and write these globals directly; a name missing from the widget file is
    // ignored.
    setWidgetVariable("fullscreen", &engine.fullscreen);
    setWidgetVariable("scale", &engine.windowScale);
    setWidgetVariable("soundvol", &game.soundVolume);
    setWidgetVariable("musicvol", &game.musicVolume);
    setWidgetVariable("output", &game.audioOutput);
    setWidgetVariable("autosave", &game.autoSave);
    setWidgetVariable("gamma", &game.gamma);
    setWidgetVariable("gore", &game.gore);
    setWidgetVariable("keys", &menu.keys);
    setWidgetVariable("joysticks", &menu.joysticks);
    setWidgetVariable("cheats", &menu.cheats);
    setWidgetVariable("confirm", &menu.confirm);
    // With no audio channels, the volume and output controls are shown greyed out and cannot be
    // selected.
    if (engine.audioChannels == 0) {
        enableWidget("soundvol", false);
        enableWidget("musicvol", false);
        enableWidget("output", false);
    }
    // the handheld's buttons reach the game through fixed keys, and its
    // display has one size
    enableWidget("joysticks", config.joystick != nullptr && !config.handheldPad);
    showWidget("scale", graphics.desktopIsRoomy());
    showWidget("cheats", engine.cheatsUnlocked != 0);
}

static void applyOptionChanges()
{
    // Each setting is applied only when its widget changed in this turn. This must run before
    // drawMenu, because drawWidgets clears the changed flags.
    if (widgetChanged("soundvol")) {
        audio.setSoundVolume(game.soundVolume);
    }
    if (widgetChanged("musicvol")) {
        audio.setMusicVolume(game.musicVolume);
    }
    if (widgetChanged("fullscreen")) {
        graphics.setFullScreen(engine.fullscreen != 0);
    }
    if (widgetChanged("scale")) {
        graphics.setWindowScale(engine.windowScale);
    }
    // A gamma of 0 is skipped; for example, 10 gives SDL_SetGamma(1.0, 1.0, 1.0).
    if (widgetChanged("gamma") && game.gamma > 0) {
        float gamma = game.gamma * GAMMA_STEP;
        SDL_SetGamma(gamma, gamma, gamma);
    }
}

// Runs a sub-menu whose button was pressed; true when one ran.
static bool runSubMenu(OptionsMenu& menu)
{
    void (*subMenu)() = nullptr;
    // If several flags are set, joysticks comes before cheats and cheats before keys.
    if (menu.joysticks) {
        subMenu = showJoystickConfig;
    } else if (menu.cheats) {
        subMenu = showCheatConfig;
    } else if (menu.keys) {
        subMenu = showKeyConfig;
    }
    if (subMenu == nullptr) {
        return false;
    }
    audio.playMenuSound(MENU_SOUND_SELECT);
    subMenu();
    // The buttons set their flags to 1, so they are cleared here, then the freshly loaded widgets
    // are bound to the variables again.
    menu.keys = menu.joysticks = menu.cheats = 0;
    bindOptionsMenu(menu);
    return true;
}

bool doOptionsTurn(OptionsMenu& menu)
{
    // Entering the cheat sequence in this menu reveals the cheats entry at once.
    if (engine.checkCheatSequence()) {
        audio.playSound(SND_CHEAT, ANY_CHANNEL);
        engine.resetCheatBuffer();
        showWidget("cheats", true);
        menu.redraw = true;
    }
    menu.result = processWidgets();
    // The menu is redrawn only on a turn where a widget did something; quiet turns leave the
    // screen as it was.
    if (menu.result != WIDGET_NOTHING) {
        applyOptionChanges();
        if (runSubMenu(menu)) {
            // runSubMenu already played the select sound, so the next turn plays none.
            menu.result = WIDGET_NOTHING;
        }
        menu.redraw = true;
    }
    if (menu.redraw) {
        drawMenu("optionsHeader");
        menu.redraw = false;
    }
    checkEscape(menu.confirm);
    return menu.confirm == 0;
}

void showOptions()
{
    OptionsMenu menu;
    openMenu(OPTION_WIDGETS);
    bindOptionsMenu(menu);
    readyMenu("optionsHeader");
    // readyMenu has just drawn the menu, so the first turn does not draw it again.
    menu.redraw = false;
    do {
        startTurn(menu.result);
        SDL_Delay(MENU_FRAME_MS);
    } while (doOptionsTurn(menu));
    leaveMenu();
    // The output is changed only if the setting differs from the current one.
    if (game.audioOutput != audio.output) {
        audio.setOutput(game.audioOutput);
    }
}

// --- keyboard menu ---

void loadKeyWidgets()
{
    loadMenuWidgets(KEY_WIDGETS);
}

void bindKeyMenu(KeyMenu& menu)
{
    for (const ControlWidget& key : KEY_CONTROLS) {
        // Each widget edits the binding stored at its control's index.
        setWidgetVariable(key.name, &config.keyBindings[key.control]);
    }
    setWidgetVariable("defaults", &menu.defaults);
    setWidgetVariable("confirm", &menu.confirm);
}

bool doKeyTurn(KeyMenu& menu)
{
    // The defaults button takes effect on the turn after it is pressed, before this turn's draw
    // shows the new keys.
    if (menu.defaults) {
        config.setDefaultKeys();
        menu.defaults = 0;
    }
    menu.result = processWidgets();
    // Drawn every turn, so a key captured elsewhere shows up without a widget result.
    drawMenu("keyHeader");
    checkEscape(menu.confirm);
    return menu.confirm == 0;
}

void leaveKeyConfig()
{
    // Bindings are saved before control returns to the options menu.
    config.saveKeyConfig();
    returnToOptions("keys");
}

void showKeyConfig()
{
    KeyMenu menu;
    openMenu(KEY_WIDGETS);
    bindKeyMenu(menu);
    readyMenu("keyHeader");
    do {
        startTurn(menu.result);
        SDL_Delay(MENU_FRAME_MS);
    } while (doKeyTurn(menu));
    leaveMenu();
    leaveKeyConfig();
}

// --- joystick menu ---

void showJoystickConfig()
{
    int confirm = 0;
    int result = WIDGET_NOTHING;
    // Example: a stored 2500 shows as 25 and is written back as 2500; a stored 2550 also shows as
    // 25 and comes back as 2500.
    int sensitivity = config.joystickBindings[0] / SENSITIVITY_SCALE;
    openMenu(JOYSTICK_WIDGETS);
    for (const ControlWidget& button : JOYSTICK_CONTROLS) {
        // Slot 0 holds the sensitivity, so each control's binding sits one slot further on.
        setWidgetVariable(button.name, &config.joystickBindings[button.control + 1]);
    }
    setWidgetVariable("sensitivity", &sensitivity);
    setWidgetVariable("confirm", &confirm);
    readyMenu("joystickHeader");
    while (confirm == 0) {
        startTurn(result);
        result = processWidgets();
        drawMenu("joystickHeader");
        checkEscape(confirm);
        SDL_Delay(MENU_FRAME_MS);
    }
    leaveMenu();
    // The sensitivity is scaled back up before the joystick config is saved.
    config.joystickBindings[0] = sensitivity * SENSITIVITY_SCALE;
    config.saveJoystickConfig();
    returnToOptions("joysticks");
}

// --- cheat menu ---

void showCheatConfig()
{
    int confirm = 0;
    int result = WIDGET_NOTHING;
    openMenu(CHEAT_WIDGETS);
    setWidgetVariable("health", &engine.cheatHealth);
    setWidgetVariable("extras", &engine.cheatExtras);
    setWidgetVariable("fuel", &engine.cheatFuel);
    setWidgetVariable("rate", &engine.cheatReload);
    setWidgetVariable("blood", &engine.cheatBlood);
    setWidgetVariable("invulnerable", &engine.cheatInvulnerable);
    setWidgetVariable("speed", &engine.cheatSpeed);
    setWidgetVariable("levels", &engine.cheatLevels);
    setWidgetVariable("skip", &engine.cheatSkipLevel);
    setWidgetVariable("confirm", &confirm);
    readyMenu("cheatHeader");
    while (confirm == 0) {
        startTurn(result);
        result = processWidgets();
        // Only a widget result causes a redraw; readyMenu did the first one.
        if (result != WIDGET_NOTHING) {
            drawMenu("cheatHeader");
        }
        checkEscape(confirm);
        SDL_Delay(MENU_FRAME_MS);
    }
    leaveMenu();
    returnToOptions("cheats");
}
