#pragma once

// The options menu and the keyboard, joystick and cheat menus reached
// from it. Each runs its own frame loop until "confirm" is pressed or
// Escape is held.

void showOptions();
void showKeyConfig();
void showJoystickConfig();
void showCheatConfig();

// The local flags of the options menu's buttons.
struct OptionsMenu {
    int keys = 0;
    int joysticks = 0;
    int cheats = 0;
    int confirm = 0;
    // the last widget result, played as a menu sound on the next turn
    int result = 0;
    bool redraw = true;
};

struct KeyMenu {
    int defaults = 0;
    int confirm = 0;
    int result = 0;
};

// Loading and binding the widget files, and one turn of a menu after its
// input was read; a turn returns false once the menu is to be left.
void loadOptionsWidgets();
void bindOptionsMenu(OptionsMenu& menu);
bool doOptionsTurn(OptionsMenu& menu);
void loadKeyWidgets();
void bindKeyMenu(KeyMenu& menu);
bool doKeyTurn(KeyMenu& menu);
// Leaving the keyboard menu stores the bindings.
void leaveKeyConfig();
