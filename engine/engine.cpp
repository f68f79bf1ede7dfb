#include "engine/engine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>

#include "campaign/game.h"
#include "engine/catalogue.h"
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
const int LOGICAL_WIDTH = 640;
const int LOGICAL_HEIGHT = 480;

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

// A desktop pad's directions and the arrow keys they hold.
struct PadDirection {
    int bit;
    SDLKey key;
};
const PadDirection PAD_DIRECTIONS[] = {
    {PAD_UP, SDLK_UP}, {PAD_DOWN, SDLK_DOWN}, {PAD_LEFT, SDLK_LEFT}, {PAD_RIGHT, SDLK_RIGHT}};
// The direction each control stands for, in control order (0: none).
const int PAD_CONTROL_DIRECTIONS[CONTROL_COUNT] = {PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, 0, 0, 0, 0, 0};
const int PAD_X_AXIS = 0;
const int PAD_Y_AXIS = 1;
// The sensitivity setting, kept inside what a stick can report.
const int PAD_DEAD_ZONE_MIN = 3000;
const int PAD_DEAD_ZONE_MAX = 32000;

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

const char* Engine::workPrefix() const
{
    return workHome[0] != 0 ? workHome : userHome;
}

void Engine::workPath(char* out, int size, const char* name) const
{
    snprintf(out, size, "%s%s", workPrefix(), name);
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

// The mouse is read in window pixels; the picture may be larger than the
// handheld's display and lie between full screen's borders.
int Engine::getMouseX() const
{
    int width = displayArea.w > 0 ? displayArea.w : LOGICAL_WIDTH / 2;
    return (mouseX - displayArea.x) * LOGICAL_WIDTH / width;
}

int Engine::getMouseY() const
{
    int height = displayArea.h > 0 ? displayArea.h : LOGICAL_HEIGHT / 2;
    return (mouseY - displayArea.y) * LOGICAL_HEIGHT / height;
}

// On a picture at least as large as the logical screen the pointer goes to
// the first window pixel that reads back as (x, y), so the hub's pointer,
// moved by the arrow keys through here, never creeps; on the handheld's
// display it goes to (x/2, y/2).
void Engine::setMouse(int x, int y)
{
    int wx = x * displayArea.w;
    int wy = y * displayArea.h;
    if (displayArea.w >= LOGICAL_WIDTH) {
        wx += LOGICAL_WIDTH - 1;
        wy += LOGICAL_HEIGHT - 1;
    }
    SDL_WarpMouse(Uint16(displayArea.x + wx / LOGICAL_WIDTH), Uint16(displayArea.y + wy / LOGICAL_HEIGHT));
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
    // Alt+Enter asks for full screen as F11 does; as a Return, the menu
    // on view would act on it too
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (keyState[SDLK_LALT] || keyState[SDLK_RALT])) {
        key = SDLK_F11;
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

// ---- a pad on a desktop ----------------------------------------------------

// The arrow keys follow the union of what the stick, the hat and the
// direction buttons hold, so letting go of one keeps a direction another
// still holds.
void Engine::updatePadDirections()
{
    int held = padAxisBits | padHatBits | padButtonBits;
    for (const PadDirection& d : PAD_DIRECTIONS) {
        if ((held & d.bit) != (padDirections & d.bit)) {
            pushKeyEvent(d.key, (held & d.bit) != 0);
        }
    }
    padDirections = held;
}

// Only the first stick steers: other axes are often triggers, which rest
// at one end. The dead zone is the sensitivity of the joystick menu.
void Engine::translatePadAxis(int axis, int value)
{
    if (axis > PAD_Y_AXIS) {
        return;
    }
    int threshold = config.joystickBindings[0];
    limitInt(threshold, PAD_DEAD_ZONE_MIN, PAD_DEAD_ZONE_MAX);
    int low = (axis == PAD_X_AXIS) ? PAD_LEFT : PAD_UP;
    int high = (axis == PAD_X_AXIS) ? PAD_RIGHT : PAD_DOWN;
    padAxisBits &= ~(low | high);
    if (value <= -threshold) {
        padAxisBits |= low;
    } else if (value >= threshold) {
        padAxisBits |= high;
    }
    updatePadDirections();
}

void Engine::translatePadHat(int value)
{
    padHatBits = 0;
    padHatBits |= (value & SDL_HAT_UP) ? PAD_UP : 0;
    padHatBits |= (value & SDL_HAT_DOWN) ? PAD_DOWN : 0;
    padHatBits |= (value & SDL_HAT_LEFT) ? PAD_LEFT : 0;
    padHatBits |= (value & SDL_HAT_RIGHT) ? PAD_RIGHT : 0;
    updatePadDirections();
}

// A button does what the control bound to it does. Fire and jump also
// accept (Return) in the menus, briefings and scenes; the pause button
// is Escape, which opens the menu that holds a mission and goes back or
// skips everywhere else.
void Engine::translatePadButton(int button, bool pressed)
{
    for (int i = 0; i < CONTROL_COUNT; i++) {
        if (config.joystickBindings[i + 1] != button) {
            continue;
        }
        const int dirBit = PAD_CONTROL_DIRECTIONS[i];
        if (dirBit != 0) {
            padButtonBits = pressed ? (padButtonBits | dirBit) : (padButtonBits & ~dirBit);
            updatePadDirections();
        } else if (i == CONTROL_PAUSE) {
            pushKeyEvent(SDLK_ESCAPE, pressed);
        } else {
            int key = config.keyBindings[i];
            if (key > 0 && key < KEY_STATES) {
                pushKeyEvent(static_cast<SDLKey>(key), pressed);
            }
            if (i == CONTROL_FIRE || i == CONTROL_JUMP) {
                pushKeyEvent(SDLK_RETURN, pressed);
            }
        }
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
            if (config.handheldPad) {
                translateJoystickButton(event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
            } else {
                translatePadButton(event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
            }
            break;
        case SDL_JOYAXISMOTION:
            if (!config.handheldPad) {
                translatePadAxis(event.jaxis.axis, event.jaxis.value);
            }
            break;
        case SDL_JOYHATMOTION:
            if (!config.handheldPad) {
                translatePadHat(event.jhat.value);
            }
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
    config.nameControls(text, infoText, sizeof(infoText));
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

// The words a text uses for the controls, in control order.
static const char* const CONTROL_WORDS[CONTROL_COUNT] = {"UP",   "DOWN", "LEFT",  "RIGHT",  "FIRE",
                                                         "JUMP", "MAP",  "PAUSE", "JETPACK"};

void Config::keyName(int i, char* out, size_t size) const
{
    if (i < 0 || i >= CONTROL_COUNT) {
        snprintf(out, size, "?");
        return;
    }
    int key = keyBindings[i];
    if (key <= 0 || !validKey(key)) {
        snprintf(out, size, "%s", CONTROL_WORDS[i]);
        return;
    }
    snprintf(out, size, "%s", gettext(SDL_GetKeyName(static_cast<SDLKey>(key))));
    for (char* c = out; *c != '\0'; c++) {
        *c = static_cast<char>(toupper(static_cast<unsigned char>(*c)));
    }
}

// The control named by a "{WORD}" at text, or -1; *length is the
// placeholder's length with its braces.
static int controlPlaceholder(const char* text, size_t* length)
{
    for (int i = 0; i < CONTROL_COUNT; i++) {
        size_t word = strlen(CONTROL_WORDS[i]);
        if (text[0] == '{' && strncmp(text + 1, CONTROL_WORDS[i], word) == 0 && text[word + 1] == '}') {
            *length = word + 2;
            return i;
        }
    }
    return -1;
}

void Config::nameControls(const char* text, char* out, size_t size) const
{
    if (size == 0) {
        return;
    }
    size_t used = 0;
    while (*text != '\0' && used + 1 < size) {
        size_t length = 0;
        int control = controlPlaceholder(text, &length);
        if (control < 0) {
            out[used++] = *text++;
            continue;
        }
        char name[64];
        keyName(control, name, sizeof(name));
        int written = snprintf(out + used, size - used, "%s", name);
        used = std::min(size - 1, used + static_cast<size_t>(written));
        text += length;
    }
    out[used] = '\0';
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
