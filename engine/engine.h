#pragma once

#include <SDL/SDL.h>

#include "resources/list.h"
#include "resources/pak.h"

struct Widget;

// Kinds of archive entry for Engine::unpack: where the inflated bytes go.
enum {
    PAK_IMG,
    PAK_SOUND,
    PAK_MUSIC,
    PAK_DATA,
    PAK_FONT
};

const int KEY_STATES = 350;
const int CHEAT_BUFFER_SIZE = 25;

// Indices into dirCount: the handheld's four directions.
enum {
    DIR_UP = 0,
    DIR_LEFT = 2,
    DIR_DOWN = 4,
    DIR_RIGHT = 6
};

// The single owner of input, frame timing, the info message, the camera,
// the archive reader and its buffers, the define table and the widget list.
class Engine {
public:
    Engine();
    // the buffers, widgets and define table go with the engine
    ~Engine();

    SDL_Event event = {};
    signed char frameLoop = 0;
    int mouseX = 0;
    int mouseY = 0;

    int lastTicks = 0;
    int nowTicks = 0;
    float timeDifference = 0;

    char lastKeyName[25] = {};
    char cheatBuffer[CHEAT_BUFFER_SIZE + 1] = {};

    Pak pak;
    int extremeUnlocked = 0;

    unsigned char keyState[KEY_STATES] = {};
    unsigned char mouseLeft = 0;
    unsigned char mouseRight = 0;
    int dirCount[32] = {};

    unsigned char joypadCapture = 0;
    unsigned char keyCapture = 0;
    unsigned char paused = 0;
    unsigned char startupComplete = 0;
    unsigned char allowQuit = 0;

    char userHome[1024] = {};
    // prefix of the work files (music.mod, font.ttf); empty: userHome's
    char workHome[1024] = {};
    int audioChannels = 2;
    int fullscreen = 0;
    // the window size in handheld displays: 1-4, 0 fits the desktop
    int windowScale = 0;
    // where the picture lies in the window, for the mouse (set by Graphics)
    SDL_Rect displayArea = {0, 0, 320, 240};

    SDL_RWops* rw = nullptr;
    unsigned char* resourceBuffer = nullptr;
    unsigned char* dataBuffer = nullptr;

    int infoTimer = -1;
    int infoPriority = 0;
    int infoType = 0;
    char infoText[101] = {};

    int cameraX = -1;
    int cameraY = -1;

    List widgetList;
    Widget* highlightedWidget = nullptr;
    List defineList;

    unsigned char cheatsUnlocked = 0;
    int cheatHealth = 0;
    int cheatExtras = 0;
    int cheatFuel = 0;
    int cheatLevels = 0;
    int cheatBlood = 0;
    int cheatInvulnerable = 0;
    int cheatReload = 0;
    int cheatSpeed = 0;
    int cheatSkipLevel = 0;

    unsigned char zoom = 0;
    unsigned char missionView = 0;

    // A desktop pad: the directions its stick, hat and direction buttons
    // hold, one bit each (PAD_ bits), and the arrow keys they hold now.
    int padAxisBits = 0;
    int padHatBits = 0;
    int padButtonBits = 0;
    int padDirections = 0;

    // ENDING_ bits: the long scenes already watched to the end, which may
    // be skipped from then on (kept in the options file)
    int endingsSeen = 0;

    // input
    void getInput();
    void flushInput();
    void clearInput();
    bool userAccepts() const;
    int getMouseX() const;
    int getMouseY() const;
    void setMouse(int x, int y);
    void doFrameLoop();

    void setInfoMessage(const char* text, int priority, int type);
    void setPlayerPosition(int x, int y, int minX, int maxX, int minY, int maxY);

    void resetTimer();
    void doTimeDifference();
    void waitFrame(unsigned int deadline);

    bool checkCheatSequence();
    void resetCheatBuffer();

    // Per-user file path: the user-directory prefix followed by `name`.
    void userPath(char* out, int size, const char* name) const;
    // Work file path: the work-file prefix followed by `name`.
    void workPath(char* out, int size, const char* name) const;
    const char* workPrefix() const;

    // archive
    bool unpack(const char* filename, int kind);
    bool loadData(const char* filename);
    void freeBuffers();

    // define table
    bool loadDefines();
    int getValueOfDefine(const char* name);
    const char* getDefineOfValue(const char* prefix, int value);
    int getValueOfFlagTokens(const char* text);

    void destroy();

private:
    void keyDown(SDLKey key);
    void keyUp(SDLKey key);
    void appendCheatInitial(char initial);
    bool captureKey(SDLKey key);
    void translateJoystickButton(int button, bool pressed);
    void pushDirection(int dir, SDLKey key, int change);
    void translatePadButton(int button, bool pressed);
    void translatePadAxis(int axis, int value);
    void translatePadHat(int value);
    void updatePadDirections();
};

// Directions a desktop pad holds.
enum {
    PAD_UP = 1,
    PAD_DOWN = 2,
    PAD_LEFT = 4,
    PAD_RIGHT = 8
};

// Long scenes watched to the end once.
enum {
    ENDING_CREDITS = 1,      // the credits roll
    ENDING_FINAL_SCENE = 2   // the scene after the final battle
};

// The nine game controls of a frame, in this fixed order.
enum {
    CONTROL_UP,
    CONTROL_DOWN,
    CONTROL_LEFT,
    CONTROL_RIGHT,
    CONTROL_FIRE,
    CONTROL_JUMP,
    CONTROL_MAP,
    CONTROL_PAUSE,
    CONTROL_JETPACK,
    CONTROL_COUNT
};

// Turns the key state table into the controls gameplay reads, and keeps
// the player's key and joystick bindings.
class Config {
public:
    Config();

    Engine* engine = nullptr;
    int control[CONTROL_COUNT] = {};
    SDL_Joystick* joystick = nullptr;
    // The handheld's buttons are fixed; a pad on a desktop follows the
    // joystick bindings and its stick and hat steer.
    bool handheldPad = true;
    // sensitivity, then one button per control
    int joystickBindings[CONTROL_COUNT + 1] = {};
    int keyBindings[CONTROL_COUNT] = {};

    void populate();
    bool isControl(int i) const;
    void resetControl(int i);
    void doPause();
    void setDefaultKeys();
    void setDefaultJoystick();
    // The key bound to a control as the keyboard shows it ("A", "LEFT CTRL"),
    // or the control's own word when no key is bound.
    void keyName(int i, char* out, size_t size) const;
    // Copies text, every {FIRE}, {JUMP}, ... replaced by its key's name, so
    // a hint names the key the player actually presses.
    void nameControls(const char* text, char* out, size_t size) const;

    // configuration files
    void loadConfig();
    void saveConfig();
    bool loadKeyConfig();
    void saveKeyConfig();
    bool loadJoystickConfig();
    void saveJoystickConfig();
};
