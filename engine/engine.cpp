#include "engine/engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>

#include "campaign/game.h"
#include "engine/globals.h"
#include "graphics/audio.h"
#include "menus/widget.h"
#include "resources/mathfuncs.h"

namespace {
const int INFO_MESSAGE_FRAMES = 180;
const int VOLUME_STEP = 5;
const int VOLUME_MAX = 128;
const char CHEAT_SEQUENCE[] = "ldruabdrlu";
const int JOYPAD_CAPTURE_OFFSET = 1000;
const int NO_JOYSTICK_BUTTON = -2;

// Handheld buttons 8 to 17 and the key each one stands for.
const SDLKey BUTTON_KEYS[] = {SDLK_ESCAPE, SDLK_RETURN, SDLK_PAUSE, SDLK_TAB, SDLK_a,
                              SDLK_b,      SDLK_x,      SDLK_y,     SDLK_PAGEUP, SDLK_PAGEDOWN};
const int FIRST_BUTTON_KEY = 8;
const int LAST_BUTTON_KEY = 17;

// The eight direction buttons: up to two directions each.
struct DirectionButton {
    int dir1;
    SDLKey key1;
    int dir2;
    SDLKey key2;
};
const DirectionButton DIRECTION_BUTTONS[8] = {
    {DIR_UP, SDLK_UP, -1, SDLK_UNKNOWN},      {DIR_UP, SDLK_UP, DIR_LEFT, SDLK_LEFT},
    {DIR_LEFT, SDLK_LEFT, -1, SDLK_UNKNOWN},  {DIR_DOWN, SDLK_DOWN, DIR_LEFT, SDLK_LEFT},
    {DIR_DOWN, SDLK_DOWN, -1, SDLK_UNKNOWN},  {DIR_DOWN, SDLK_DOWN, DIR_RIGHT, SDLK_RIGHT},
    {DIR_RIGHT, SDLK_RIGHT, -1, SDLK_UNKNOWN}, {DIR_UP, SDLK_UP, DIR_RIGHT, SDLK_RIGHT},
};

void pushKeyEvent(SDLKey key, bool pressed)
{
    SDL_Event event;
    memset(&event, 0, sizeof(event));
    event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}
}

Engine::Engine()
{
    memset(cheatBuffer, ' ', CHEAT_BUFFER_SIZE);
    cheatBuffer[CHEAT_BUFFER_SIZE] = 0;
}

void Engine::userPath(char* out, int size, const char* name) const
{
    snprintf(out, size, "%s%s", userHome, name);
}

void Engine::doFrameLoop()
{
    frameLoop++;
    wrapChar(frameLoop, 0, 59);
}

void Engine::flushInput()
{
    while (SDL_PollEvent(&event)) {
    }
}

void Engine::clearInput()
{
    memset(keyState, 0, sizeof(keyState));
    mouseLeft = mouseRight = 0;
}

bool Engine::userAccepts() const
{
    return keyState[SDLK_SPACE] || keyState[SDLK_ESCAPE] || keyState[SDLK_RCTRL] ||
           keyState[SDLK_LCTRL] || keyState[SDLK_RETURN];
}

int Engine::getMouseX() const
{
    return mouseX * 2;
}

int Engine::getMouseY() const
{
    return mouseY * 2;
}

void Engine::setMouse(int x, int y)
{
    SDL_WarpMouse(x / 2, y / 2);
}

void Engine::appendCheatInitial(char initial)
{
    char* space = strchr(cheatBuffer, ' ');
    if (space != nullptr) {
        *space = initial;
        return;
    }
    memmove(cheatBuffer, cheatBuffer + 1, CHEAT_BUFFER_SIZE - 1);
    cheatBuffer[CHEAT_BUFFER_SIZE - 1] = initial;
}

// Key capture for the binding menus. Returns true when the key was taken,
// in which case getInput stops and leaves later events queued.
bool Engine::captureKey(SDLKey key)
{
    Widget* widget = highlightedWidget;
    if (keyCapture) {
        if (widget != nullptr && widget->value != nullptr) {
            *widget->value = (key == SDLK_ESCAPE) ? -*widget->value : key;
            widget->redraw();
        }
        keyCapture = joypadCapture = 0;
        return true;
    }
    if (joypadCapture) {
        if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE) {
            if (widget != nullptr && widget->value != nullptr) {
                int restored = std::abs(*widget->value) - JOYPAD_CAPTURE_OFFSET;
                *widget->value = (key == SDLK_ESCAPE) ? restored : NO_JOYSTICK_BUTTON;
                widget->redraw();
            }
            joypadCapture = 0;
        }
        return true;
    }
    return false;
}

void Engine::keyDown(SDLKey key)
{
    if (key < 0 || key >= KEY_STATES) {
        return;
    }
    keyState[key] = 1;
    snprintf(lastKeyName, sizeof(lastKeyName), "%s", SDL_GetKeyName(key));
    if (lastKeyName[0] != 0) {
        appendCheatInitial(lastKeyName[0]);
        if (!missionView && strstr(cheatBuffer, CHEAT_SEQUENCE) != nullptr) {
            cheatsUnlocked = 1;
        }
    }
}

// Volumes change on release, so one press of the handheld's button is one
// step however long it is held.
void Engine::keyUp(SDLKey key)
{
    if (key < 0 || key >= KEY_STATES) {
        return;
    }
    keyState[key] = 0;
    if (key == SDLK_y) {
        zoom = !zoom;
    }
    if (key == SDLK_PAGEUP || key == SDLK_PAGEDOWN) {
        int step = (key == SDLK_PAGEUP) ? VOLUME_STEP : -VOLUME_STEP;
        game.soundVolume += step;
        game.musicVolume += step;
        limitInt(game.soundVolume, 0, VOLUME_MAX);
        limitInt(game.musicVolume, 0, VOLUME_MAX);
        audio.setSoundVolume(game.soundVolume);
        audio.setMusicVolume(game.musicVolume);
    }
}

void Engine::pushDirection(int dir, SDLKey key, int change)
{
    dirCount[dir] += change;
    pushKeyEvent(key, dirCount[dir] > 0);
}

// The handheld has no keyboard: its buttons become key events, and the
// direction counters keep a shared direction held while the thumb rolls
// from a direction onto a diagonal.
void Engine::translateJoystickButton(int button, bool pressed)
{
    int change = pressed ? 1 : -1;
    if (button >= 0 && button < 8) {
        const DirectionButton& d = DIRECTION_BUTTONS[button];
        pushDirection(d.dir1, d.key1, change);
        if (d.dir2 >= 0) {
            pushDirection(d.dir2, d.key2, change);
        }
    } else if (button >= FIRST_BUTTON_KEY && button <= LAST_BUTTON_KEY) {
        pushKeyEvent(BUTTON_KEYS[button - FIRST_BUTTON_KEY], pressed);
    }
    for (int& count : dirCount) {
        limitInt(count, 0, 2);
    }
}

void Engine::getInput()
{
    SDL_GetMouseState(&mouseX, &mouseY);
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
            if ((keyCapture || joypadCapture) && captureKey(event.key.keysym.sym)) {
                return;
            }
            keyDown(event.key.keysym.sym);
            break;
        case SDL_KEYUP:
            keyUp(event.key.keysym.sym);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            unsigned char down = (event.type == SDL_MOUSEBUTTONDOWN);
            if (event.button.button == SDL_BUTTON_LEFT) {
                mouseLeft = down;
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                mouseRight = down;
            }
            break;
        }
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            translateJoystickButton(event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
            break;
        case SDL_QUIT:
            if (allowQuit) {
                exit(0);
            }
            break;
        default:
            break;
        }
    }
}

void Engine::setInfoMessage(const char* text, int priority, int type)
{
    if (priority < infoPriority) {
        return;
    }
    snprintf(infoText, sizeof(infoText), "%s", text);
    infoType = type;
    infoTimer = INFO_MESSAGE_FRAMES;
    infoPriority = priority;
}

void Engine::setPlayerPosition(int x, int y, int minX, int maxX, int minY, int maxY)
{
    cameraX = x - 320;
    cameraY = y - 240;
    limitInt(cameraX, minX, maxX);
    limitInt(cameraY, minY, maxY);
    missionView = (minX >= 0 && minX < maxX && minY >= 0 && minY < maxY);
}

void Engine::resetTimer()
{
    lastTicks = nowTicks = SDL_GetTicks();
}

void Engine::doTimeDifference()
{
    timeDifference = static_cast<unsigned int>(nowTicks - lastTicks) * 0.1f;
    lastTicks = nowTicks;
    nowTicks = SDL_GetTicks();
}

// Pacing comes from the menus' 16 ms delay and the display flip.
void Engine::waitFrame(unsigned int deadline)
{
    (void)deadline;
}

bool Engine::checkCheatSequence()
{
    if (missionView) {
        return false;
    }
    if (strstr(cheatBuffer, CHEAT_SEQUENCE) != nullptr) {
        cheatsUnlocked = 1;
        return true;
    }
    return false;
}

void Engine::resetCheatBuffer()
{
    memset(cheatBuffer, ' ', CHEAT_BUFFER_SIZE);
    cheatBuffer[CHEAT_BUFFER_SIZE] = 0;
    cheatHealth = cheatExtras = cheatFuel = cheatLevels = cheatBlood = 0;
    cheatInvulnerable = cheatReload = cheatSpeed = cheatSkipLevel = 0;
}

Engine::~Engine()
{
    destroy();
}

void Engine::destroy()
{
    widgetList.clear();
    highlightedWidget = nullptr;
    freeBuffers();
    defineList.clear();
}

// ---- Config: the nine controls -------------------------------------------

Config::Config()
{
    setDefaultKeys();
    setDefaultJoystick();
}

void Config::setDefaultKeys()
{
    const int defaults[CONTROL_COUNT] = {0, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_x,
                                         SDLK_b, SDLK_TAB, SDLK_PAUSE, SDLK_a};
    memcpy(keyBindings, defaults, sizeof(keyBindings));
}

void Config::setDefaultJoystick()
{
    joystickBindings[0] = 25000;
    for (int i = 0; i < CONTROL_COUNT; i++) {
        joystickBindings[i + 1] = i;
    }
}

static bool validKey(int key)
{
    return key >= 0 && key < KEY_STATES;
}

void Config::populate()
{
    for (int i = 0; i < CONTROL_COUNT; i++) {
        control[i] = validKey(keyBindings[i]) ? engine->keyState[keyBindings[i]] : 0;
    }
}

bool Config::isControl(int i) const
{
    return control[i] != 0;
}

void Config::resetControl(int i)
{
    if (validKey(keyBindings[i])) {
        engine->keyState[keyBindings[i]] = 0;
    }
    control[i] = 0;
}

void Config::doPause()
{
    int pauseKey = validKey(keyBindings[CONTROL_PAUSE]) ? keyBindings[CONTROL_PAUSE] : 0;
    if (engine->paused) {
        if (engine->keyState[pauseKey] || engine->keyState[SDLK_ESCAPE]) {
            engine->keyState[pauseKey] = 0;
            engine->paused = 0;
            engine->keyState[SDLK_ESCAPE] = 0;
        }
    } else if (engine->keyState[pauseKey]) {
        engine->paused = 1;
        engine->keyState[pauseKey] = 0;
    }
}
