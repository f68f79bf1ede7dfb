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

// The menu code's side of the engine's widget list: load a widget file,
// bind variables by name, then each frame let processWidgets move the
// highlight and change values from the keys, and drawWidgets show them.
bool loadWidgets(const char* filename);
// The same from a widget file's text (cut into lines in place).
void readWidgetText(char* text);
// False for a line whose name, group, label or options are longer than
// their fields; such a line ends the program when read (the files are ours).
bool widgetLineFits(const char* line);
void clearWidgets();
Widget* getWidgetByName(const char* name);
void setWidgetVariable(const char* name, int* variable);
void showWidget(const char* name, bool visible);
void enableWidget(const char* name, bool enabled);
void showGroup(const char* group, bool visible);
bool widgetChanged(const char* name);
void highlightWidget(const char* name);

// What processWidgets did, for playMenuSound.
enum {
    WIDGET_NOTHING,
    WIDGET_MOVED,
    WIDGET_SELECTED,
    WIDGET_CHANGED_QUIETLY
};
int processWidgets();
void drawWidgets();

// The type number of a widget file's type word; unknown words are buttons.
int widgetType(const char* word);
