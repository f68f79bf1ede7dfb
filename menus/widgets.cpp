// Menus built from widget files: loading, binding, key handling and
// drawing over the engine's one widget list.
#include "menus/widget.h"

#include <libintl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/catalogue.h"
#include "engine/globals.h"
#include "graphics/graphics.h"
#include "resources/mathfuncs.h"

namespace {
// One less than the name and groupName fields of Widget (51), leaving room for the terminator; the
// two limits below follow the same rule.
const size_t MAX_NAME_CHARS = 50;
const size_t MAX_LABEL_CHARS = 80;
const size_t MAX_OPTIONS_CHARS = 100;
// The width in the scan formats is 1023, so a field of any length fits with its terminator.
const int LINE_FIELD = 1024;
const int GROUP_PACKING_PX = 5;
const int RADIO_OFFSET_PX = 55;
const int RADIO_GAP_PX = 25;
const int SLIDER_OFFSET_PX = 50;
const int SLIDER_WIDTH_PX = 300;
const int SLIDER_BAR_SPAN_PX = 298;
const int SLIDER_HEIGHT_PX = 18;
const int SLIDER_BAR_HEIGHT_PX = 14;
const int KEY_NAME_X = 300;
// a JOYPAD variable below this waits for a button
const int JOYPAD_WAITING = -999;
// A pad binding with this value is shown as "N/A".
const int JOYPAD_NONE = -2;
// Kept in enum order, so a word's index is its type number.
const char* const TYPE_WORDS[] = {"BUTTON", "RADIO", "SMOOTH_SLIDER", "SLIDER", "LABEL", "KEYBOARD", "JOYPAD"};
}

static Widget* firstWidget()
{
    // The list head is a sentinel; its next is the first widget, or null when the list is empty.
    return static_cast<Widget*>(engine.widgetList.getHead()->next);
}

static Widget* lastWidget()
{
    GameObject* tail = engine.widgetList.getTail();
    // An empty list's tail is the head itself, which is not a widget.
    return (tail == engine.widgetList.getHead()) ? nullptr : static_cast<Widget*>(tail);
}

static Widget* nextWidget(Widget* widget)
{
    return static_cast<Widget*>(widget->next);
}

int widgetType(const char* word)
{
    for (int i = 0; i <= WG_JOYPAD; i++) {
        if (strcmp(word, TYPE_WORDS[i]) == 0) {
            return i;
        }
    }
    return WG_BUTTON;
}

void clearWidgets()
{
    engine.widgetList.clear();
    // The highlight pointed into the widgets just cleared.
    engine.highlightedWidget = nullptr;
}

// Over-long fields end the program: the widget files are ours.
static void checkLength(const char* text, size_t limit)
{
    if (strlen(text) > limit) {
        exit(1);
    }
}

static int scanWidget(const char* line, char* name, char* group, char* label, char* options, Widget* widget)
{
    // Reads lines of the form TYPE name group "label" "options" x y min max: the type word is
    // skipped, and each %*c takes a quote. A full line returns 8.
    return sscanf(line, "%*s %1023s %1023s %*c %1023[^\"] %*c %*c %1023[^\"] %*c %d %d %d %d", name, group, label,
                  options, &widget->x, &widget->y, &widget->min, &widget->max);
}

bool widgetLineFits(const char* line)
{
    char name[LINE_FIELD] = {}, group[LINE_FIELD] = {}, label[LINE_FIELD] = {}, options[LINE_FIELD] = {};
    Widget scratch;
    // Reads into 1024-byte buffers, so over-long fields are measured at full length rather than
    // cut to the widget's fields.
    scanWidget(line, name, group, label, options, &scratch);
    return strlen(name) <= MAX_NAME_CHARS && strlen(group) <= MAX_NAME_CHARS && strlen(label) <= MAX_LABEL_CHARS &&
           strlen(options) <= MAX_OPTIONS_CHARS;
}

static Widget* parseWidget(const char* line)
{
    char type[LINE_FIELD] = {}, name[LINE_FIELD] = {}, group[LINE_FIELD] = {};
    char label[LINE_FIELD] = {}, options[LINE_FIELD] = {};
    Widget* widget = new Widget();
    // scanWidget skips the type word, so it is read here on its own.
    sscanf(line, "%1023s", type);
    int read = scanWidget(line, name, group, label, options, widget);
    // A short line is still used: fields that were not read keep their zero defaults.
    if (read != 8) {
        printf("Warning: widget line not understood: %s\n", line);
    }
    // a place off the screen is a damaged file; -1 centres the widget
    if (widget->x < -1 || widget->x > SCREEN_WIDTH || widget->y < 0 || widget->y > SCREEN_HEIGHT) {
        printf("Warning: widget %s placed off the screen at %d %d, moved onto it\n", name, widget->x, widget->y);
        limitInt(widget->x, -1, SCREEN_WIDTH);
        limitInt(widget->y, 0, SCREEN_HEIGHT);
    }
    // These checks come after the scan into the large buffers, so any field that is too long ends
    // the program before the copies below.
    checkLength(name, MAX_NAME_CHARS);
    checkLength(group, MAX_NAME_CHARS);
    checkLength(label, MAX_LABEL_CHARS);
    checkLength(options, MAX_OPTIONS_CHARS);
    widget->type = widgetType(type);
    snprintf(widget->name, sizeof(widget->name), "%s", name);
    snprintf(widget->groupName, sizeof(widget->groupName), "%s", group);
    snprintf(widget->label, sizeof(widget->label), "%s", label);
    snprintf(widget->options, sizeof(widget->options), "%s", options);
    return widget;
}

static bool isEndLine(const char* line)
{
    char first[LINE_FIELD] = {};
    // A blank line gives no word and does not end the list.
    return sscanf(line, "%1023s", first) == 1 && strcmp(first, "END") == 0;
}

// Consecutive widgets of one group are packed 5 pixels further apart
// each, on top of their file positions.
static void addWidgets(char* text)
{
    Widget* previous = nullptr;
    int packed = 0;
    // strtok writes into text and skips empty lines.
    for (char* line = strtok(text, "\n"); line != nullptr && !isEndLine(line); line = strtok(nullptr, "\n")) {
        Widget* widget = parseWidget(line);
        bool sameGroup = previous != nullptr && strcmp(previous->groupName, widget->groupName) == 0;
        // Example: three widgets of one group at y 100, 130 and 160 end up at 100, 135 and 170.
        packed = sameGroup ? packed + 1 : 0;
        widget->y += GROUP_PACKING_PX * packed;
        // The back link lets moveHighlight step upwards.
        widget->previous = previous;
        engine.widgetList.add(widget);
        previous = widget;
    }
}

void readWidgetText(char* text)
{
    clearWidgets();
    addWidgets(text);
    // The first widget is highlighted whatever its type, label included.
    engine.highlightedWidget = firstWidget();
}

bool loadWidgets(const char* filename)
{
    clearWidgets();
    if (!engine.loadData(gettext(filename))) {
        return false;
    }
    // The loaded file's buffer is parsed in place.
    readWidgetText(reinterpret_cast<char*>(engine.dataBuffer));
    return true;
}

Widget* getWidgetByName(const char* name)
{
    // A linear search; with duplicate names, the first one wins.
    for (Widget* widget = firstWidget(); widget != nullptr; widget = nextWidget(widget)) {
        if (strcmp(widget->name, name) == 0) {
            return widget;
        }
    }
    return nullptr;
}

void setWidgetVariable(const char* name, int* variable)
{
    Widget* widget = getWidgetByName(name);
    if (widget != nullptr) {
        // Only a bound widget is drawn, and only a bound widget reacts to the fire keys.
        widget->value = variable;
    }
}

void showWidget(const char* name, bool visible)
{
    Widget* widget = getWidgetByName(name);
    if (widget != nullptr) {
        widget->visible = visible;
        // Dropping the cached label makes the next drawWidgets render it again in colours that
        // match the new state.
        widget->redraw();
    }
}

void enableWidget(const char* name, bool enabled)
{
    Widget* widget = getWidgetByName(name);
    if (widget != nullptr) {
        widget->enabled = enabled;
        widget->redraw();
    }
}

void showGroup(const char* group, bool visible)
{
    for (Widget* widget = firstWidget(); widget != nullptr; widget = nextWidget(widget)) {
        if (strcmp(widget->groupName, group) == 0) {
            widget->visible = visible;
            widget->redraw();
        }
    }
}

bool widgetChanged(const char* name)
{
    Widget* widget = getWidgetByName(name);
    // The flag is set by stepValue or selectWidget and cleared by drawWidgets, so it must be read
    // between those two calls.
    return widget != nullptr && widget->changed;
}

void highlightWidget(const char* name)
{
    engine.highlightedWidget = getWidgetByName(name);
}

static bool selectable(const Widget* widget)
{
    return widget->type != WG_LABEL && widget->enabled && widget->visible;
}

// One lap at most: a list without a selectable widget keeps its current.
static void moveHighlight(bool down)
{
    Widget* old = engine.highlightedWidget;
    // with nothing highlighted, the search starts at an end of the list
    Widget* widget = (old != nullptr) ? old : (down ? lastWidget() : firstWidget());
    int count = engine.widgetList.size();
    // At most one step per widget, so a list with nothing selectable cannot loop forever. Moving
    // down past the last widget wraps to the first.
    for (int step = 0; step < count && widget != nullptr; step++) {
        if (down) {
            widget = (widget->next != nullptr) ? nextWidget(widget) : firstWidget();
        } else {
            widget = (widget->previous != nullptr) ? widget->previous : lastWidget();
        }
        if (selectable(widget)) {
            break;
        }
    }
    if (widget == nullptr || !selectable(widget)) {
        return;
    }
    if (old != nullptr) {
        // Both labels are re-rendered, because the highlight colour is baked into them.
        old->redraw();
    }
    widget->redraw();
    engine.highlightedWidget = widget;
}

static int stepValue(Widget* widget, int change)
{
    if (widget->type == WG_BUTTON || widget->type == WG_JOYPAD || widget->value == nullptr) {
        return WIDGET_NOTHING;
    }
    SDL_Delay(1);
    int& value = *widget->value;
    // Example: with min 0 and max 10, pressing right at 10 does nothing and returns
    // WIDGET_NOTHING.
    bool canStep = (change < 0) ? value > widget->min : value < widget->max;
    if (!canStep) {
        return WIDGET_NOTHING;
    }
    value += change;
    widget->changed = 1;
    if (widget->type == WG_RADIO || widget->type == WG_SLIDER) {
        // one step per press; a smooth slider keeps going while held
        engine.clearInput();
        return WIDGET_MOVED;
    }
    return WIDGET_CHANGED_QUIETLY;
}

static void selectWidget(Widget* widget)
{
    // processWidgets calls this only when value is not null.
    int& value = *widget->value;
    switch (widget->type) {
    case WG_BUTTON:
        value = 1;
        widget->changed = 1;
        break;
    case WG_JOYPAD:
        engine.joypadCapture = 1;
        engine.keyCapture = 0;
        if (value >= JOYPAD_WAITING) {
            // Example: button 3 becomes -1003, below JOYPAD_WAITING, which marks it as waiting for
            // a press; a value already below -999 is left as it is.
            value = -value - 1000;
        }
        break;
    case WG_KEYBOARD:
        // Example: key 97 becomes -97, which drawBinding shows as "..." until a key is captured.
        value = -value;
        engine.keyCapture = 1;
        engine.joypadCapture = 0;
        break;
    default:
        break;
    }
}

int processWidgets()
{
    Widget* current = engine.highlightedWidget;
    if (engine.keyState[SDLK_UP] || engine.keyState[SDLK_DOWN]) {
        // If up and down are both held, the highlight moves up; input is cleared, so each press
        // moves it once.
        moveHighlight(engine.keyState[SDLK_DOWN] && !engine.keyState[SDLK_UP]);
        engine.clearInput();
        return WIDGET_MOVED;
    }
    if (current == nullptr) {
        return WIDGET_NOTHING;
    }
    if (engine.keyState[SDLK_LEFT]) {
        return stepValue(current, -1);
    }
    if (engine.keyState[SDLK_RIGHT]) {
        return stepValue(current, 1);
    }
    bool fire = engine.keyState[SDLK_RETURN] || engine.keyState[SDLK_SPACE] || engine.keyState[SDLK_LCTRL];
    if (fire && current->value != nullptr) {
        selectWidget(current);
        engine.flushInput();
        engine.clearInput();
        return WIDGET_SELECTED;
    }
    return WIDGET_NOTHING;
}

static void setWidgetColours(const Widget* widget)
{
    if (widget == engine.highlightedWidget) {
        // The colours chosen here are baked into the rendered label.
        graphics.setFontColour(0, 0, 0, 0, 255, 0);
    } else if (widget->enabled) {
        graphics.setFontColour(255, 255, 255, 0, 0, 0);
    } else {
        graphics.setFontColour(119, 119, 119, 0, 0, 0);
    }
}

// Renders missing labels and returns the widest label.
static int renderLabels()
{
    int widest = 0;
    for (Widget* widget = firstWidget(); widget != nullptr; widget = nextWidget(widget)) {
        if (widget->labelImage == nullptr) {
            setWidgetColours(widget);
            widget->labelImage = graphics.getString(translate(widget->label), false);
        }
        // Hidden widgets count too, so the value column does not move when a widget is shown.
        if (widget->labelImage->w > widest) {
            widest = widget->labelImage->w;
        }
    }
    return widest;
}

static void drawRadio(const Widget* widget, int x)
{
    char options[sizeof(widget->options)];
    // Copied because strtok writes into the text it splits.
    snprintf(options, sizeof(options), "%s", widget->options);
    int index = 0;
    for (char* option = strtok(options, "|"); option != nullptr; option = strtok(nullptr, "|"), index++) {
        // The bound value is the index of the option to light; for example, 1 in "Off|On" lights
        // "On".
        bool selected = index == *widget->value;
        if (!widget->enabled) {
            graphics.setFontColour(119, 119, 119, 0, 0, 0);
        } else if (selected) {
            graphics.setFontColour(0, 0, 0, 0, 255, 0);
        } else {
            graphics.setFontColour(255, 255, 255, 0, 0, 0);
        }
        SDL_Surface* text = graphics.getString(translate(option), false);
        if (selected && widget->enabled) {
            graphics.drawWidgetRect(x, widget->y, text->w, text->h, true);
        }
        graphics.blit(text, x, widget->y, graphics.screen, false);
        x += text->w + RADIO_GAP_PX;
        // Each option is rendered again and freed on every draw.
        SDL_FreeSurface(text);
    }
}

static void drawSlider(const Widget* widget, int x)
{
    Uint32 frame = widget->enabled ? graphics.white : graphics.grey;
    Uint32 bar = widget->enabled ? graphics.green : graphics.darkGreen;
    graphics.drawRect(x, widget->y, SLIDER_WIDTH_PX, SLIDER_HEIGHT_PX, frame, graphics.screen);
    graphics.drawRect(x + 1, widget->y + 1, SLIDER_WIDTH_PX - 2, SLIDER_HEIGHT_PX - 2, graphics.black,
                      graphics.screen);
    // A max of 0 or less would be divided by below.
    if (widget->max <= 0) {
        return;
    }
    // the bar never leaves its frame, whatever value it is bound to
    int64_t value = *widget->value;
    // Example: with max 10, a value of 5 gives 298 * 5 / 10 = 149 pixels of bar; 64-bit arithmetic
    // keeps the product from overflowing.
    value = std::max<int64_t>(0, std::min<int64_t>(value, widget->max));
    int width = static_cast<int>(SLIDER_BAR_SPAN_PX * value / widget->max);
    graphics.drawRect(x + 2, widget->y + 2, width, SLIDER_BAR_HEIGHT_PX, bar, graphics.screen);
}

// "left ctrl" reads "Left Ctrl".
static void capitaliseWords(char* text)
{
    bool startOfWord = true;
    for (char* c = text; *c != '\0'; c++) {
        if (startOfWord && isalpha(static_cast<unsigned char>(*c))) {
            *c = static_cast<char>(toupper(static_cast<unsigned char>(*c)));
        }
        // A new word starts only after a space; "left-ctrl" becomes "Left-ctrl".
        startOfWord = (*c == ' ');
    }
}

static void drawBinding(const Widget* widget)
{
    // Shown when no other case matches, such as a key waiting for its press.
    char text[64] = "...";
    int value = *widget->value;
    if (widget->type == WG_KEYBOARD && value > 0) {
        snprintf(text, sizeof(text), "%s", gettext(SDL_GetKeyName(static_cast<SDLKey>(value))));
        capitaliseWords(text);
    } else if (widget->type == WG_JOYPAD && value == JOYPAD_NONE) {
        snprintf(text, sizeof(text), "%s", gettext("N/A"));
    } else if (widget->type == WG_JOYPAD && value >= JOYPAD_WAITING) {
        snprintf(text, sizeof(text), gettext("Button #%d"), value);
    }
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
    graphics.drawString(text, KEY_NAME_X, widget->y, ALIGN_LEFT, graphics.screen);
}

static void drawWidget(Widget* widget, int widest)
{
    SDL_Surface* label = widget->labelImage;
    if (widget->x == -1) {
        // The centred x is stored, so later draws keep the same position.
        widget->x = (SCREEN_WIDTH - label->w) / 2;
    }
    graphics.drawWidgetRect(widget->x, widget->y, label->w, label->h, widget == engine.highlightedWidget);
    graphics.blit(label, widget->x, widget->y, graphics.screen, false);
    switch (widget->type) {
    case WG_RADIO:
        drawRadio(widget, widget->x + widest + RADIO_OFFSET_PX);
        break;
    case WG_SLIDER:
    case WG_SMOOTH_SLIDER:
        drawSlider(widget, widget->x + widest + SLIDER_OFFSET_PX);
        break;
    case WG_KEYBOARD:
    case WG_JOYPAD:
        drawBinding(widget);
        break;
    default:
        break;
    }
}

void drawWidgets()
{
    graphics.setFontSize(0);
    int widest = renderLabels();
    for (Widget* widget = firstWidget(); widget != nullptr; widget = nextWidget(widget)) {
        // Unbound widgets other than labels are skipped, and their changed flags stay set.
        bool shown = widget->visible && (widget->value != nullptr || widget->type == WG_LABEL);
        if (shown) {
            drawWidget(widget, widest);
            widget->changed = 0;
        }
    }
}
