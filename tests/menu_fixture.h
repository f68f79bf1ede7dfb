#pragma once
// Shared set-up of the menu screen tests: the dummy display and fonts, an
// archive of the game's own widget files, plain pictures for the headers
// and backgrounds the menus draw, a scratch user folder for the files the
// menus write, and keys pressed either straight into the key table or as
// SDL events through the engine's input.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/globals.h"
#include "graphics/graphics.h"
#include "menus/widget.h"
#include "test_graphics_fixture.h"

namespace menutest {

const char* const WIDGET_FILES[] = {"data/titleWidgets",      "data/optionWidgets.wiz",
                                    "data/keyboardWidgets.wiz", "data/joystickWidgets",
                                    "data/cheatWidgets.wiz",   "data/inGameWidgets.wiz",
                                    "data/gameOverWidgets"};
const char* const MENU_PICTURES[] = {"optionsBackground", "optionsHeader", "keyHeader", "joystickHeader",
                                     "cheatHeader"};

inline void addPlainPicture(const char* name)
{
    if (graphics.getSprite(name, false) == nullptr) {
        graphics.addSprite(name, graphics.createSurface(16, 16));
    }
}

// The widget files as the build staged them; pictures and a user folder
// of their own for every test.
inline void startMenus()
{
    gfxtest::startVideo();
    gfxtest::loadFonts();
    gfxtest::Entries entries;
    for (const char* file : WIDGET_FILES) {
        entries.push_back({file, gfxtest::readFile(std::string(QUARROW_STAGE_DIR) + "/" + file)});
    }
    ASSERT_FALSE(gfxtest::useArchive(entries).empty());
    for (const char* name : MENU_PICTURES) {
        addPlainPicture(name);
    }
    std::string home = gfxtest::makeScratchDir();
    snprintf(engine.userHome, sizeof(engine.userHome), "%s", home.c_str());
    config.engine = &engine;
    engine.missionView = 0;
    engine.keyCapture = engine.joypadCapture = 0;
    engine.flushInput();
    engine.clearInput();
}

// One turn of widget handling with a key held.
inline int press(SDLKey key)
{
    engine.keyState[key] = 1;
    int result = processWidgets();
    engine.keyState[key] = 0;
    return result;
}

// A key typed on the keyboard: down and up through the event queue.
inline void type(SDLKey key)
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
    engine.getInput();
    engine.getInput();
}

inline bool visible(const char* name)
{
    Widget* widget = getWidgetByName(name);
    return widget != nullptr && widget->visible;
}

inline bool enabled(const char* name)
{
    Widget* widget = getWidgetByName(name);
    return widget != nullptr && widget->enabled;
}

inline const char* highlighted()
{
    return engine.highlightedWidget != nullptr ? engine.highlightedWidget->name : "";
}

}  // namespace menutest
