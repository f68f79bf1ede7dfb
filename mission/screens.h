#pragma once

// The screens around a mission: the in-game menu behind Escape, the
// game-over screen with its continues, and the stage information panel
// shown over a fly-over of the stage before play starts.

// leaves its choice in the mission status
void runInGameMenu();
// returns the next top-level state: the title or the mission
int runGameOver();
void showStageInfo();

// The flags of the in-game menu's buttons. "trainno" and "trainyes" share
// the flags of "quitno" and "quityes".
struct InGameMenu {
    int continueGame = 0;
    int options = 0;
    int escape = 0;
    int restart = 0;
    int quit = 0;
    int train = 0;
    int warnNo = 0;
    int warnYes = 0;
    int restartNo = 0;
    int restartYes = 0;
    int quitNo = 0;
    int quitYes = 0;
    int escapeNo = 0;
    int escapeYes = 0;
};

// Loads and binds the in-game menu's widgets for the current stage.
void prepareInGameMenu(InGameMenu& menu);
// Acts on the flags set this turn; false once the menu closes.
bool handleInGameMenu(InGameMenu& menu);

// The game-over screen's rules: the continue button's label, and whether
// the first key press simply gives up.
void labelContinueButton();
bool gameOverGivesUp();
