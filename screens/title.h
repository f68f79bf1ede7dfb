#pragma once

// The title state: studio logo and captions over a scrolling circuit
// board, the title picture fading in, then the main menu.

// The skill picked on the title screen, kept for the whole run: 0-3, or
// -1 for the training mission.
extern int chosenSkill;

int doTitle();

const int GAME_SLOTS = 6;
const int SKILL_CHOICES = 5;

// The flags the title's widgets set when chosen, and what the player has
// chosen so far.
struct TitleMenu {
    int newGame = 0;
    int loadGame = 0;
    int continueGame = 0;
    int options = 0;
    int help = 0;
    int quit = 0;
    int back = 0;
    int slot[GAME_SLOTS] = {};
    // practice, easy, normal, hard, extreme
    int skill[SKILL_CHOICES] = {};
    int save[5] = {};
    // the new game's slot 0-5 (5: never saved), -1 before one is chosen
    int chosenSlot = -1;
    // the save slot to load plus one, 0 for a new game
    int gameToLoad = 0;
};

// What the title loop does after a turn of its widgets.
enum {
    TITLE_STAY,
    TITLE_START,
    TITLE_QUIT
};

// Loads the title widgets, puts the save slots' descriptions on them and
// shows the main menu.
void loadTitleWidgets();
void bindMainMenu(TitleMenu& menu);
void showMainMenu();
// Acts on the widget flags set this turn.
int handleTitleWidgets(TitleMenu& menu);
// Prepares the game the player chose and returns the next state.
int startChosenGame(const TitleMenu& menu);
