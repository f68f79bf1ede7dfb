// The screens around a mission. The in-game menu freezes the stage under
// a panel and asks before anything drastic; the game-over screen and the
// stage information panel keep the world moving behind them.
#include "mission/screens.h"

#include <libintl.h>

#include <cstdio>
#include <cstring>

#include "campaign/game.h"
#include "campaign/gamedata.h"
#include "engine/globals.h"
#include "engine/states.h"
#include "entities/effects.h"
#include "entities/entity.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "menus/options.h"
#include "menus/widget.h"
#include "mission/items.h"
#include "mission/missionloop.h"
#include "world/map.h"
#include "world/mapdraw.h"

namespace {
const int FRAME_MS = 16;
const int RESTART_HOLD_MS = 500;
const int INFO_HOLD_MS = 1000;
const int MENU_X = 100;
const int MENU_Y = 80;
const int MENU_W = 440;
const int MENU_H = 340;
const int MENU_SOUND_SELECT = 2;
const int TELEPORT_BURST_STARS = 50;
const int SND_TELEPORT_OUT = 17;
const int GAME_OVER_X = 320;
const int GAME_OVER_Y = 240;
const int INFO_W = 400;
const int INFO_H = 300;
const int INFO_CENTRE_X = 200;
const int INFO_LEFT_X = 25;
const int INFO_RIGHT_X = 375;
const int INFO_NAME_Y = 20;
const int INFO_MIA_Y = 50;
const int INFO_FIRST_OBJECTIVE_Y = 70;
const int INFO_OBJECTIVE_STEP_Y = 20;
const int INFO_TIME_Y = 260;
const int INFO_PRESS_Y = 280;
const int INFO_SCREEN_X = 320;
const int INFO_SCREEN_Y = 220;
const int FLY_SPEED_PX = 2;
const int FLY_BOX_PX = 5;
const int NAME_FONT = 3;
const int TEXT_FONT = 0;
const char MISSING_FILE[] = "A required file (%s) was not found in PAK file";
const char IN_GAME_WIDGETS[] = "data/inGameWidgets.wiz";
const char GAME_OVER_WIDGETS[] = "data/gameOverWidgets";
const char* const CONFIRM_GROUPS[] = {"warning", "restartconf", "escapeconf", "quitconf", "trainconf"};
}

static void loadScreenWidgets(const char* file)
{
    // The game stops with an error when the widget file cannot be loaded.
    if (!loadWidgets(file)) {
        graphics.showErrorAndExit(MISSING_FILE, gettext(file));
    }
}

// Reads and clears a flag.
static bool taken(int& flag)
{
    // Clearing the flag on every read makes each button press act only once, even though the loop
    // checks it again each frame.
    bool set = flag != 0;
    flag = 0;
    return set;
}

static bool anyKeyHeld()
{
    // Any key held down or either mouse button counts as a press.
    for (unsigned char held : engine.keyState) {
        if (held) {
            return true;
        }
    }
    return engine.mouseLeft || engine.mouseRight;
}

// --- in-game menu ---

static void drawInGameMenu()
{
    graphics.drawRect(MENU_X, MENU_Y, MENU_W, MENU_H, graphics.black, graphics.white, graphics.screen);
    drawWidgets();
}

void prepareInGameMenu(InGameMenu& menu)
{
    loadScreenWidgets(IN_GAME_WIDGETS);
    // The named widgets are bound to the int fields of menu, which handleInGameMenu reads and
    // clears.
    setWidgetVariable("continue", &menu.continueGame);
    setWidgetVariable("options", &menu.options);
    setWidgetVariable("escape", &menu.escape);
    setWidgetVariable("restart", &menu.restart);
    setWidgetVariable("quit", &menu.quit);
    setWidgetVariable("train", &menu.train);
    setWidgetVariable("warnno", &menu.warnNo);
    setWidgetVariable("warnyes", &menu.warnYes);
    setWidgetVariable("restartno", &menu.restartNo);
    setWidgetVariable("restartyes", &menu.restartYes);
    setWidgetVariable("quitno", &menu.quitNo);
    setWidgetVariable("quityes", &menu.quitYes);
    // The training question shares the quit answers, so confirming it sets MISSION_QUIT exactly
    // like quitting.
    setWidgetVariable("trainno", &menu.quitNo);
    setWidgetVariable("trainyes", &menu.quitYes);
    setWidgetVariable("escapeno", &menu.escapeNo);
    setWidgetVariable("escapeyes", &menu.escapeYes);
    // All confirmation groups start hidden, so only the options show when the menu first opens.
    for (const char* group : CONFIRM_GROUPS) {
        showGroup(group, false);
    }
    // a boss fight, the training ground and the Space Station are seen through
    if (map.bossStage || trainingMission || strcmp(map.name, "Space Station") == 0) {
        enableWidget("escape", false);
        enableWidget("restart", false);
    }
    // Only one of the two leave buttons is shown: train outside the training mission, quit inside
    // it.
    showWidget(trainingMission ? "quit" : "train", false);
}

// Swaps the option list for one question and puts the focus on its No button, so an accidental
// second press backs out.
static void askToConfirm(const char* group, const char* focus)
{
    showGroup("options", false);
    showGroup(group, true);
    highlightWidget(focus);
    drawInGameMenu();
}

static void escapeFromStage()
{
    audio.haltMusic();
    audio.stopAmbience();
    // The burst shows the player teleporting out. Carried items are dropped before the status
    // changes.
    addTeleportStars(player.x, player.y, TELEPORT_BURST_STARS, SND_TELEPORT_OUT);
    dropCarriedItems();
    game.setMissionStatus(MISSION_ESCAPED);
}

static void restartStage()
{
    game.setMissionStatus(MISSION_RESTART);
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    audio.haltMusic();
    audio.stopAmbience();
    graphics.delay(RESTART_HOLD_MS);
}

// The questions asked this turn, and the way back from them.
static void handleQuestions(InGameMenu& menu)
{
    if (taken(menu.escape)) {
        // Escaping from a stage never visited before shows the warning group instead of the plain
        // escape confirmation.
        if (gameData.stageVisited(map.name)) {
            askToConfirm("escapeconf", "escapeno");
        } else {
            askToConfirm("warning", "warnno");
        }
    }
    if (taken(menu.quit)) {
        askToConfirm("quitconf", "quitno");
    }
    if (taken(menu.train)) {
        askToConfirm("trainconf", "trainno");
    }
    if (taken(menu.restart)) {
        askToConfirm("restartconf", "restartno");
    }
    // taken is called before the || on each line, so every No flag is cleared even when an earlier
    // one was already set. Putting no first would skip the later calls and leave stale flags set.
    bool no = taken(menu.warnNo);
    no = taken(menu.restartNo) || no;
    no = taken(menu.quitNo) || no;
    no = taken(menu.escapeNo) || no;
    if (no) {
        for (const char* group : CONFIRM_GROUPS) {
            showGroup(group, false);
        }
        showGroup("options", true);
        // the group brings both quit buttons back; only one fits this game
        showWidget(trainingMission ? "quit" : "train", false);
        highlightWidget("continue");
        drawInGameMenu();
    }
}

// Returns true while the menu should stay open. Any answer that acts returns false and closes it.
bool handleInGameMenu(InGameMenu& menu)
{
    if (taken(menu.continueGame)) {
        return false;
    }
    handleQuestions(menu);
    // This uses the same ordering as the No answers, so both Yes flags are cleared.
    bool escape = taken(menu.escapeYes);
    escape = taken(menu.warnYes) || escape;
    if (escape) {
        escapeFromStage();
        return false;
    }
    if (taken(menu.options)) {
        showOptions();
        return false;
    }
    if (taken(menu.quitYes)) {
        game.setMissionStatus(MISSION_QUIT);
        return false;
    }
    if (taken(menu.restartYes)) {
        restartStage();
        return false;
    }
    return true;
}

static bool closeKeyHeld()
{
    if (!config.isControl(CONTROL_PAUSE) && !engine.keyState[SDLK_ESCAPE]) {
        return false;
    }
    // Both close keys are cleared so that the press which closed the menu is not read again by the
    // stage.
    config.resetControl(CONTROL_PAUSE);
    engine.keyState[SDLK_ESCAPE] = 0;
    return true;
}

void runInGameMenu()
{
    InGameMenu menu;
    // Sets missionView to 0 before the menu is drawn.
    engine.missionView = 0;
    prepareInGameMenu(menu);
    graphics.drawRect(MENU_X, MENU_Y, MENU_W, MENU_H, graphics.black, graphics.white, graphics.screen);
    // the Escape that opened the menu must not close it again
    engine.flushInput();
    engine.clearInput();
    drawWidgets();
    audio.playMenuSound(MENU_SOUND_SELECT);
    while (true) {
        graphics.updateScreen();
        engine.getInput();
        config.populate();
        if (closeKeyHeld()) {
            break;
        }
        // Each widget result that is not WIDGET_NOTHING redraws the panel and plays the sound
        // matching that result.
        int result = processWidgets();
        if (result != WIDGET_NOTHING) {
            drawInGameMenu();
            audio.playMenuSound(result);
        }
        if (!handleInGameMenu(menu)) {
            break;
        }
        // The 16 ms wait paces the menu at about sixty frames a second.
        SDL_Delay(FRAME_MS);
    }
    engine.clearInput();
}

// --- game over ---

void labelContinueButton()
{
    Widget* button = getWidgetByName("gameOverNo");
    // Nothing is added when the button is missing or when one or no continue is left. Otherwise a
    // label X with 3 continues becomes "X (3)".
    if (button == nullptr || game.continuesLeft <= 1) {
        return;
    }
    char label[sizeof(button->label) + 16];
    snprintf(label, sizeof(label), "%s (%d)", button->label, static_cast<int>(game.continuesLeft));
    // The combined text is cut to at most 80 characters and then copied back into the button's own
    // label.
    snprintf(button->label, sizeof(button->label), "%.80s", label);
    button->redraw();
}

bool gameOverGivesUp()
{
    // A boss stage never offers a continue, whatever is left.
    return map.bossStage || game.continuesLeft == 0;
}

static void prepareGameOver(int& carryOn, int& giveUp)
{
    audio.haltMusic();
    audio.stopAmbience();
    loadScreenWidgets(GAME_OVER_WIDGETS);
    // The banner image is loaded on the first game over only and reused after that.
    if (graphics.getSprite("Game Over", false) == nullptr) {
        graphics.addSprite("Game Over", graphics.loadImage("gfx/main/gameover.png"));
    }
    if (audio.loadGameOverMusic()) {
        audio.playMusic();
    }
    // a key still held from play is not the player's answer
    engine.flushInput();
    engine.clearInput();
    setWidgetVariable("gameOverNo", &carryOn);
    setWidgetVariable("gameOverYes", &giveUp);
    labelContinueButton();
    // The choice stays hidden until firstPress reveals it.
    showGroup("gameover", false);
}

// The first press brings up the choice, or ends the game where no
// continue is allowed.
static void firstPress(bool& asked, int& giveUp)
{
    if (!anyKeyHeld()) {
        return;
    }
    // When no continue is possible, the first press chooses giving up without showing the
    // question.
    if (gameOverGivesUp()) {
        giveUp = 1;
        return;
    }
    showGroup("gameover", true);
    highlightWidget("gameOverNo");
    // The key that revealed the choice is cleared, so it cannot also pick an answer.
    engine.flushInput();
    engine.clearInput();
    asked = true;
}

int runGameOver()
{
    int carryOn = 0;
    int giveUp = 0;
    bool asked = false;
    prepareGameOver(carryOn, giveUp);
    SDL_Surface* banner = graphics.getSprite("Game Over", true)->getCurrentFrame();
    // The stage keeps running behind the banner until one of the two bound buttons sets its flag.
    while (carryOn == 0 && giveUp == 0) {
        doGameFrame();
        drawMapForeground();
        graphics.blit(banner, GAME_OVER_X, GAME_OVER_Y, graphics.screen, true);
        if (asked) {
            audio.playMenuSound(processWidgets());
            drawWidgets();
        } else {
            firstPress(asked, giveUp);
        }
        SDL_Delay(FRAME_MS);
    }
    clearWidgets();
    // Continuing sets game.continueGame, reloads the music and goes back to the mission state;
    // giving up fades out, clears the map and goes to the title.
    if (carryOn) {
        game.continueGame = 1;
        audio.haltMusic();
        audio.reloadMusic();
        return STATE_MISSION;
    }
    audio.fadeMusic();
    graphics.fadeToBlack();
    map.clear();
    return STATE_TITLE;
}

int doGameOver()
{
    return runGameOver();
}

// --- stage information ---

static void drawResult(SDL_Surface* layer, const char* text, bool done, int y)
{
    // Green means done and red means not yet; the text is right-aligned at the panel's right
    // margin.
    if (done) {
        graphics.setFontColour(0, 255, 0, 0, 0, 0);
    } else {
        graphics.setFontColour(255, 0, 0, 0, 0, 0);
    }
    graphics.drawString(text, INFO_RIGHT_X, y, ALIGN_RIGHT, layer);
}

static void drawMiaLine(SDL_Surface* layer)
{
    char text[64];
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
    snprintf(text, sizeof(text), ngettext("Rescue %d MIA", "Rescue %d MIAs", map.requiredMIAs),
             map.requiredMIAs);
    graphics.drawString(text, INFO_LEFT_X, INFO_MIA_Y, ALIGN_LEFT, layer);
    // The found count stays on screen until enough MIAs are rescued; for example, "2 / 5" turns
    // into "Completed" at 5.
    if (map.foundMIAs < map.requiredMIAs) {
        snprintf(text, sizeof(text), "%d / %d", map.foundMIAs, map.requiredMIAs);
        drawResult(layer, text, false, INFO_MIA_Y);
    } else {
        drawResult(layer, gettext("Completed"), true, INFO_MIA_Y);
    }
}

// The last part of the story stays secret until BioMech HQ is reached,
// except on Extreme.
static const char* shownDescription(const Objective* objective)
{
    // Skills up to SKILL_HARD show a placeholder in place of the objective's description.
    if (game.skill <= SKILL_HARD && strstr(objective->description, "L.R.T.S.") != nullptr &&
        !gameData.hqReached) {
        return "???? ???????? ????";
    }
    return objective->description;
}

static void drawObjectiveLine(SDL_Surface* layer, const Objective* objective, int y)
{
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
    graphics.drawString(gettext(shownDescription(objective)), INFO_LEFT_X, y, ALIGN_LEFT, layer);
    int current = objective->currentValue;
    int target = objective->targetValue;
    // An objective the records do not know (target -1) and a single-step objective that is not
    // done both read "Incomplete". A larger target shows its count, such as "3 / 7", until it is
    // met.
    if (target == -1 || (target == 1 && current < target)) {
        drawResult(layer, gettext("Incomplete"), false, y);
    } else if (current < target) {
        char text[64];
        snprintf(text, sizeof(text), "%d / %d", current, target);
        drawResult(layer, text, false, y);
    } else {
        drawResult(layer, gettext("Completed"), true, y);
    }
}

static void drawStageInfoText(SDL_Surface* layer)
{
    graphics.setFontSize(NAME_FONT);
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
    graphics.drawString(gettext(map.name), INFO_CENTRE_X, INFO_NAME_Y, ALIGN_CENTRE, layer);
    graphics.setFontSize(TEXT_FONT);
    // The MIA line appears only on stages that have MIAs; objectives start at y 70 either way, one
    // every 20 pixels.
    if (map.totalMIAs > 0) {
        drawMiaLine(layer);
    }
    int y = INFO_FIRST_OBJECTIVE_Y;
    for (GameObject* o = map.objectives.getHead()->next; o != nullptr; o = o->next) {
        drawObjectiveLine(layer, static_cast<Objective*>(o), y);
        y += INFO_OBJECTIVE_STEP_Y;
    }
    // The time limit appears on this panel only on Extreme, and only when the stage has a limit.
    if (game.skill == SKILL_EXTREME && map.hasTimeLimit) {
        char text[64];
        snprintf(text, sizeof(text), gettext("Time Limit - %d:%.2d Minutes"), map.remainingMinutes,
                 map.remainingSeconds);
        graphics.setFontColour(255, 255, 0, 0, 0, 0);
        graphics.drawString(text, INFO_CENTRE_X, INFO_TIME_Y, ALIGN_CENTRE, layer);
    }
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
    graphics.drawString(gettext("Press Fire to Continue"), INFO_CENTRE_X, INFO_PRESS_Y, ALIGN_CENTRE, layer);
}

static bool boxesMeet(int ax, int ay, int bx, int by)
{
    // Two points meet when they are less than 5 pixels apart on both axes; for example, x 100 and
    // a target at 104 meet, while 105 does not.
    return ax < bx + FLY_BOX_PX && bx < ax + FLY_BOX_PX && ay < by + FLY_BOX_PX && by < ay + FLY_BOX_PX;
}

// Moves 2 pixels per frame on one axis. Because the meeting box is wider than a step, an odd gap
// such as 101 to 104 (103, then 105) still ends in a meeting instead of swinging back and forth
// forever.
static int stepToward(int from, int to)
{
    if (from < to) {
        return from + FLY_SPEED_PX;
    }
    if (from > to) {
        return from - FLY_SPEED_PX;
    }
    return from;
}

// The hero is not in play yet, so his position carries the camera over
// the stage from one point of interest to the next.
static void flyOver(SDL_Surface* panel, SDL_Surface* text)
{
    int x = static_cast<int>(player.x);
    int y = static_cast<int>(player.y);
    map.getRandomEntityPosition(&x, &y);
    // The first target is the starting point itself, so the first frame meets it at once and picks
    // a real destination.
    int targetX = x;
    int targetY = y;
    engine.clearInput();
    while (!anyKeyHeld()) {
        // The player position is rewritten every frame because it is what places the view while
        // the panel is shown.
        player.x = static_cast<float>(x);
        player.y = static_cast<float>(y);
        engine.setPlayerPosition(x, y, map.limitLeft, map.limitRight, map.limitUp, map.limitDown);
        engine.missionView = 0;
        doGameFrame();
        drawMapForeground();
        graphics.blit(panel, INFO_SCREEN_X, INFO_SCREEN_Y, graphics.screen, true);
        graphics.blit(text, INFO_SCREEN_X, INFO_SCREEN_Y, graphics.screen, true);
        x = stepToward(x, targetX);
        y = stepToward(y, targetY);
        if (boxesMeet(x, y, targetX, targetY)) {
            map.getRandomEntityPosition(&targetX, &targetY);
        }
        SDL_Delay(FRAME_MS);
    }
}

void showStageInfo()
{
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    SDL_Surface* panel = graphics.createSurface(INFO_W, INFO_H);
    graphics.drawRect(0, 0, INFO_W, INFO_H, graphics.black, graphics.white, panel);
    SDL_Surface* text = graphics.createSurface(INFO_W, INFO_H);
    // The text layer is filled black and then made transparent, so only the lettering shows over
    // the framed panel.
    graphics.drawRect(0, 0, INFO_W, INFO_H, graphics.black, text);
    graphics.setTransparent(text);
    drawStageInfoText(text);
    flyOver(panel, text);
    // Both surfaces are created here and freed here once the fly-over ends on a key press.
    SDL_FreeSurface(panel);
    SDL_FreeSurface(text);
    // The screen goes black and holds for a second before play begins.
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    graphics.delay(INFO_HOLD_MS);
}
