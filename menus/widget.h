#pragma once

#include <SDL/SDL.h>

#include "resources/list.h"

// Widget types, numbered by their place in the widget file's type words.
enum {
    WG_BUTTON,
    WG_RADIO,
    WG_SMOOTH_SLIDER,
    WG_SLIDER,
    WG_LABEL,
    WG_KEYBOARD,
    WG_JOYPAD
};

// One line of a menu: a label bound to an integer variable of the menu's
// code, which it shows and edits.
struct Widget : GameObject {
    char name[51] = {};
    char groupName[51] = {};
    char label[81] = {};
    char options[101] = {};
    int type = WG_BUTTON;
    int x = 0;
    int y = 0;
    int* value = nullptr;
    int min = 0;
    int max = 0;
    unsigned char enabled = 1;
    unsigned char visible = 1;
    unsigned char changed = 0;
    // Rendered on demand and dropped whenever the widget's look changes.
    SDL_Surface* labelImage = nullptr;
    Widget* previous = nullptr;

    ~Widget() override;
    void redraw();
};
