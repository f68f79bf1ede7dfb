/*
 * Tests that SDL keyboard, joystick button, axis and hat events pushed onto the queue come out of
 * Engine::getInput as entries in Engine::keyState, with the direction counters, mouse scaling,
 * volume keys, cheat buffer, zoom toggle, key capture, info messages and control bindings checked
 * along the way. The Input fixture opens a 320×240 video mode before each test, because events can
 * only be pushed and polled once SDL video is up, and shuts SDL down afterwards. Its helpers build
 * zeroed events so that no unset field leaks into the engine, then push them. getInput must run
 * before keyState is read. DesktopPad switches the global config to desktop pad mode and restores
 * handheld mode afterwards, so later tests see the default.
 */
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <cstring>
#include <string>
#include <vector>

#include "engine/globals.h"
#include "menus/widget.h"

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL_PushEvent and the event queue need an initialised video subsystem; a failure here
        // stops the test instead of letting every later assertion fail for an unrelated reason.
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
        ASSERT_NE(nullptr, SDL_SetVideoMode(320, 240, 16, 0));
    }
    void TearDown() override { SDL_Quit(); }

    static void push(Uint8 type, SDLKey key)
    {
        SDL_Event event;
        // Zeroing the whole union leaves modifiers, unicode and device index at 0, so only the
        // fields set below can influence getInput.
        memset(&event, 0, sizeof(event));
        event.type = type;
        // The state is set to match the type because code reading event.key.state would otherwise
        // see a key-up that claims to be pressed.
        event.key.state = (type == SDL_KEYDOWN) ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    static void button(int n, bool down)
    {
        SDL_Event event;
        memset(&event, 0, sizeof(event));
        event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        event.jbutton.button = n;
        event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }
    static void axis(int n, int value)
    {
        SDL_Event event;
        memset(&event, 0, sizeof(event));
        event.type = SDL_JOYAXISMOTION;
        event.jaxis.axis = n;
        // The value is cut to the 16-bit range SDL stores for an axis, so callers pass plain ints
        // such as -25000 or 32767.
        event.jaxis.value = Sint16(value);
        SDL_PushEvent(&event);
    }
    static void hat(int value)
    {
        SDL_Event event;
        memset(&event, 0, sizeof(event));
        event.type = SDL_JOYHATMOTION;
        // The hat value is a bit mask of SDL_HAT_* flags; for example, up and left combined give
        // up-left.
        event.jhat.value = Uint8(value);
        SDL_PushEvent(&event);
    }
    // What the arrow keys hold, as "udlr" letters.
    std::string arrows() const
    {
        // Letters are appended in the fixed order u, d, l, r, so a held set compares as one string
        // whatever order the keys were pressed in; an empty string means no arrow is held.
        std::string held;
        held += e.keyState[SDLK_UP] ? "u" : "";
        held += e.keyState[SDLK_DOWN] ? "d" : "";
        held += e.keyState[SDLK_LEFT] ? "l" : "";
        held += e.keyState[SDLK_RIGHT] ? "r" : "";
        return held;
    }
    // Both events are queued before a single poll, so the key goes down and comes back up within
    // one getInput call.
    void tap(SDLKey key)
    {
        push(SDL_KEYDOWN, key);
        push(SDL_KEYUP, key);
        e.getInput();
    }

    // A fresh Engine is built for each test, so keyState and the counters start at zero.
    Engine e;
};

TEST_F(Input, RollingOntoADiagonalKeepsTheSharedDirection)
{
    button(2, true);  // left
    e.getInput();
    EXPECT_EQ(1, e.keyState[SDLK_LEFT]);
    button(3, true);  // down-left
    e.getInput();
    EXPECT_EQ(1, e.keyState[SDLK_DOWN]);
    // Left is now held by two sources, the left button and the diagonal, which is why the count is
    // 2 and why releasing the diagonal alone must keep left down.
    EXPECT_EQ(2, e.dirCount[DIR_LEFT]);
    button(3, false);
    e.getInput();
    EXPECT_EQ(1, e.dirCount[DIR_LEFT]);
    EXPECT_EQ(1, e.keyState[SDLK_LEFT]) << "left is still held by the left button";
    EXPECT_EQ(0, e.keyState[SDLK_DOWN]);
    button(2, false);
    e.getInput();
    EXPECT_EQ(0, e.keyState[SDLK_LEFT]);

    // a release with nothing held never drives a counter below zero
    button(6, false);
    // Button 6 was never pressed, so this release must leave the right counter at 0 and not drive
    // it to -1.
    e.getInput();
    EXPECT_EQ(0, e.dirCount[DIR_RIGHT]);
}

TEST_F(Input, ButtonsBecomeKeys)
{
    const struct {
        int button;
        SDLKey key;
    } cases[] = {{8, SDLK_ESCAPE}, {9, SDLK_RETURN}, {10, SDLK_PAUSE}, {11, SDLK_TAB},
                 {12, SDLK_a},     {13, SDLK_b},      {14, SDLK_x},     {0, SDLK_UP}};
    for (const auto& c : cases) {
        button(c.button, true);
        e.getInput();
        EXPECT_EQ(1, e.keyState[c.key]) << "button " << c.button;
        button(c.button, false);
        e.getInput();
        EXPECT_EQ(0, e.keyState[c.key]) << "button " << c.button;
    }
}

// A pad on a desktop: the first stick (past the sensitivity setting) and
// the hat steer with the arrow keys, together with buttons bound to
// directions; one letting go never drops a direction another still holds.
class DesktopPad : public Input {
protected:
    void SetUp() override
    {
        Input::SetUp();
        // setDefaultJoystick is called after the mode change so the default bindings for desktop
        // mode replace the handheld ones.
        config.handheldPad = false;
        config.setDefaultJoystick();
    }
    void TearDown() override
    {
        // The global config outlives the test; putting back handheld mode and its defaults keeps
        // this fixture's settings out of tests that run later.
        config.handheldPad = true;
        config.setDefaultJoystick();
        Input::TearDown();
    }
};

TEST_F(DesktopPad, StickAndHatSteerWithADeadZone)
{
    struct Step {
        const char* what;
        int kind;  // 0: axis 0, 1: axis 1, 2: hat, 3: axis 2
        int value;
        const char* held;
    };
    // Each step keeps what earlier steps left behind. The hat's right stays held while the stick
    // releases, and axis 1 at 100 counts as rest because it lies inside the dead zone; -24999
    // against -25000 pins the default boundary.
    const Step steps[] = {
        {"a nudge inside the dead zone", 0, -24999, ""},
        {"stick left past it", 0, -25000, "l"},
        {"stick down too", 1, 32767, "dl"},
        {"hat right while the stick holds left", 2, SDL_HAT_RIGHT, "dlr"},
        {"stick back to rest", 0, 0, "dr"},
        {"stick y back to rest", 1, 100, "r"},
        {"a trigger on the third axis is ignored", 3, -32768, "r"},
        {"hat up-left", 2, SDL_HAT_UP | SDL_HAT_LEFT, "ul"},
        {"hat centred", 2, SDL_HAT_CENTERED, ""},
    };
    for (const Step& s : steps) {
        if (s.kind == 2) {
            hat(s.value);
        } else {
            // Kind 3 maps to axis 2, so one table can cover both stick axes and the trigger axis
            // that must be ignored.
            axis(s.kind == 3 ? 2 : s.kind, s.value);
        }
        e.getInput();
        EXPECT_EQ(s.held, arrows()) << s.what;
    }
    // Slot 0 of joystickBindings holds the dead zone, so 9000 past a threshold of 8000 now counts
    // as right. TearDown's setDefaultJoystick restores it, and the stick is centred afterwards so
    // no direction stays held.
    config.joystickBindings[0] = 8000;
    axis(0, 9000);
    e.getInput();
    EXPECT_EQ("r", arrows()) << "the sensitivity setting is the dead zone";
    axis(0, 0);
    e.getInput();
}

TEST_F(DesktopPad, ButtonsFollowTheBindings)
{
    // The bindings are stored at offset 1 because slot 0 is the dead zone.
    config.joystickBindings[1 + CONTROL_LEFT] = 11;
    config.joystickBindings[1 + CONTROL_FIRE] = 0;
    config.joystickBindings[1 + CONTROL_JUMP] = 1;
    config.joystickBindings[1 + CONTROL_PAUSE] = 9;
    config.joystickBindings[1 + CONTROL_MAP] = 4;
    struct Case {
        int button;
        std::vector<SDLKey> keys;
    };
    const Case cases[] = {
        {11, {SDLK_LEFT}},
        {0, {SDLK_x, SDLK_RETURN}},  // fire also accepts in the menus
        {1, {SDLK_b, SDLK_RETURN}},
        {9, {SDLK_ESCAPE}},          // pause opens the menu, goes back, skips
        {4, {SDLK_TAB}},
    };
    for (const Case& c : cases) {
        button(c.button, true);
        e.getInput();
        for (SDLKey key : c.keys) {
            EXPECT_EQ(1, e.keyState[key]) << "button " << c.button << " key " << key;
        }
        button(c.button, false);
        e.getInput();
        for (SDLKey key : c.keys) {
            EXPECT_EQ(0, e.keyState[key]) << "button " << c.button << " key " << key;
        }
    }
    // the handheld's fixed meaning of button 8 (Start) is gone
    button(8, true);
    e.getInput();
    EXPECT_EQ(0, e.keyState[SDLK_ESCAPE]);
    // a bound direction button and the stick share the direction
    axis(0, -30000);
    button(11, true);
    // The stick and the button both hold left before the stick returns to rest in the same poll,
    // so left must survive until the button lets go too.
    axis(0, 0);
    e.getInput();
    EXPECT_EQ("l", arrows());
    button(11, false);
    e.getInput();
    EXPECT_EQ("", arrows());
}

TEST_F(Input, AltEnterIsTheFullScreenKeyNotAReturn)
{
    for (SDLKey alt : {SDLK_LALT, SDLK_RALT}) {
        // clearInput between the two Alt keys drops the first round's held Alt and F11, so each
        // key is tested alone.
        e.clearInput();
        push(SDL_KEYDOWN, alt);
        push(SDL_KEYDOWN, SDLK_RETURN);
        e.getInput();
        EXPECT_EQ(0, e.keyState[SDLK_RETURN]) << "a menu must not choose on Alt+Enter";
        EXPECT_EQ(1, e.keyState[SDLK_F11]);
    }
    e.clearInput();
    // The tap releases Return inside one poll; the next press must then be a plain Return, with no
    // Alt held, so F11 stays 0.
    tap(SDLK_RETURN);
    push(SDL_KEYDOWN, SDLK_RETURN);
    e.getInput();
    EXPECT_EQ(1, e.keyState[SDLK_RETURN]) << "Return alone stays Return";
    EXPECT_EQ(0, e.keyState[SDLK_F11]);
}

TEST_F(Input, HandheldIgnoresSticks)
{
    // The plain Input fixture runs in the handheld pad mode that DesktopPad's TearDown restores,
    // in which axis and hat events move no arrows.
    axis(0, -32768);
    hat(SDL_HAT_UP);
    e.getInput();
    EXPECT_EQ("", arrows());
}

// The mouse is read in window pixels and handed out in logical ones.
TEST(Engine, MouseFollowsThePictureInTheWindow)
{
    struct Case {
        SDL_Rect area;
        int mouseX, mouseY;
        int x, y;
    };
    // The cases fit logical = (mouse − area offset) × 640 / width, and the same with 480 / height.
    // For example, 300 × 640 / 960 = 200, and (1079 − 0) × 480 / 1080 rounds down to 479, while x
    // 240 at the left border maps to 0.
    const Case cases[] = {
        {{0, 0, 320, 240}, 160, 120, 320, 240},    // the handheld: doubled
        {{0, 0, 640, 480}, 160, 120, 160, 120},    // 2x window: one to one
        {{0, 0, 960, 720}, 300, 150, 200, 100},    // 3x
        {{240, 0, 1440, 1080}, 240, 1079, 0, 479}, // full screen between borders
    };
    for (const Case& c : cases) {
        Engine e;
        e.displayArea = c.area;
        e.mouseX = c.mouseX;
        e.mouseY = c.mouseY;
        EXPECT_EQ(c.x, e.getMouseX()) << c.area.w;
        EXPECT_EQ(c.y, e.getMouseY()) << c.area.w;
    }
}

TEST_F(Input, VolumeButtonsApplyOnReleaseWithinLimits)
{
    game.soundVolume = 120;
    game.musicVolume = 50;
    button(16, true);
    e.getInput();
    // The volume changes on release only. One release steps both volumes by 5, 120→125 and 50→55.
    EXPECT_EQ(120, game.soundVolume) << "nothing changes while the button is held";
    button(16, false);
    e.getInput();
    EXPECT_EQ(125, game.soundVolume);
    EXPECT_EQ(55, game.musicVolume);
    tap(SDLK_PAGEUP);
    // PageUp from 125 would give 130, but sound volume stops at 128.
    EXPECT_EQ(128, game.soundVolume);
    game.musicVolume = 3;
    tap(SDLK_PAGEDOWN);
    // PageDown from 3 stops at 0 instead of going negative.
    EXPECT_EQ(0, game.musicVolume);
}

TEST_F(Input, CheatSequenceIsIgnoredInsideAMission)
{
    const SDLKey sequence[] = {SDLK_LEFT, SDLK_DOWN, SDLK_RIGHT, SDLK_UP, SDLK_a,
                               SDLK_b,    SDLK_DOWN, SDLK_RIGHT, SDLK_LEFT, SDLK_UP};
    // missionView set to 1 marks a mission in progress. Keys still go into the buffer, but the
    // check refuses to unlock until missionView is 0.
    e.missionView = 1;
    for (SDLKey key : sequence) {
        tap(key);
    }
    EXPECT_EQ(0, e.cheatsUnlocked);
    EXPECT_FALSE(e.checkCheatSequence());
    EXPECT_NE(nullptr, strstr(e.cheatBuffer, "ldruabdrlu")) << "collected all the same";

    e.missionView = 0;
    EXPECT_TRUE(e.checkCheatSequence());
    EXPECT_EQ(1, e.cheatsUnlocked);

    // thirty more keys shift the 25-character window along
    e.resetCheatBuffer();
    // 30 presses exceed the 25-character buffer, so the oldest letters drop and the length stays
    // 25; the ten-key sequence then ends the buffer at offset 25 − 10 = 15.
    for (int i = 0; i < 30; i++) {
        tap(SDLK_x);
    }
    EXPECT_EQ(25u, strlen(e.cheatBuffer));
    for (SDLKey key : sequence) {
        tap(key);
    }
    EXPECT_NE(nullptr, strstr(e.cheatBuffer + 15, "ldruabdrlu"));
}

TEST_F(Input, YTogglesZoomOnRelease)
{
    push(SDL_KEYDOWN, SDLK_y);
    e.getInput();
    // The press alone leaves zoom at 0; the toggle happens on the key-up.
    EXPECT_EQ(0, e.zoom);
    push(SDL_KEYUP, SDLK_y);
    e.getInput();
    EXPECT_EQ(1, e.zoom);
}

TEST_F(Input, KeyCaptureTakesOneKeyAndEscapeRestores)
{
    Widget widget;
    // The bound value is stored negated while the menu waits, so a capture cancelled with Escape
    // must negate it back to SDLK_x.
    int binding = -SDLK_x;  // the menu negates the value while it waits
    widget.value = &binding;
    e.highlightedWidget = &widget;

    e.keyCapture = 1;
    push(SDL_KEYDOWN, SDLK_ESCAPE);
    push(SDL_KEYDOWN, SDLK_q);
    // Escape and Q are queued together. Capture consumes only Escape, so Q stays queued for the
    // next poll.
    e.getInput();
    EXPECT_EQ(SDLK_x, binding);
    EXPECT_EQ(0, e.keyCapture);
    EXPECT_EQ(0, e.keyState[SDLK_ESCAPE]) << "the captured key never reaches the key states";
    e.getInput();
    EXPECT_EQ(1, e.keyState[SDLK_q]) << "later events stay queued";

    e.keyCapture = 1;
    // With capture on again, any key other than Escape becomes the binding directly.
    push(SDL_KEYDOWN, SDLK_m);
    e.getInput();
    EXPECT_EQ(SDLK_m, binding);

    int button = -1003;
    widget.value = &button;
    e.joypadCapture = 1;
    push(SDL_KEYDOWN, SDLK_z);
    e.getInput();
    // While a pad button is being captured, keyboard keys other than Escape and Backspace are
    // swallowed and capture stays on.
    EXPECT_EQ(1, e.joypadCapture) << "other keys are swallowed";
    push(SDL_KEYDOWN, SDLK_ESCAPE);
    e.getInput();
    // Escape ends joypad capture with 3 here, and Backspace with -2 below.
    EXPECT_EQ(3, button);
    e.joypadCapture = 1;
    push(SDL_KEYDOWN, SDLK_BACKSPACE);
    e.getInput();
    EXPECT_EQ(-2, button);
    // The widget lives on the stack, so the engine's pointer to it is cleared before the widget
    // goes out of scope.
    e.highlightedWidget = nullptr;
}

TEST(Engine, InfoMessagePriorityAndCamera)
{
    Engine e;
    e.setInfoMessage("first", 2, 1);
    e.infoTimer = 10;
    // A lower priority (1 < 2) is refused and leaves both the text and the running timer alone.
    e.setInfoMessage("lower", 1, 0);
    EXPECT_STREQ("first", e.infoText);
    EXPECT_EQ(10, e.infoTimer);
    e.setInfoMessage("same", 2, 3);
    EXPECT_STREQ("same", e.infoText);
    // An equal priority replaces the message, resets the timer to 180 and takes the new type.
    EXPECT_EQ(180, e.infoTimer);
    EXPECT_EQ(3, e.infoType);

    e.setPlayerPosition(100, 5000, 0, 12160, 0, 9120);
    EXPECT_EQ(0, e.cameraX);
    // The hero at x 100 leaves cameraX at its lower bound of 0, while y 5000 puts the camera 240
    // above the hero, at 4760.
    EXPECT_EQ(4760, e.cameraY);
    EXPECT_EQ(1, e.missionView);
    // Passing -1 limits takes the engine out of mission view.
    e.setPlayerPosition(0, 0, -1, -1, -1, -1);
    EXPECT_EQ(0, e.missionView);
}

TEST(Engine, ControlsFollowBindingsAndActOnce)
{
    Engine e;
    Config c;
    c.engine = &e;
    // Key b is bound to jump by default, so pressing it makes the jump control active after
    // populate reads keyState.
    e.keyState[SDLK_b] = 1;
    e.keyState[SDLK_UP] = 1;  // up is unbound by default
    c.populate();
    EXPECT_TRUE(c.isControl(CONTROL_JUMP));
    EXPECT_FALSE(c.isControl(CONTROL_UP));
    c.resetControl(CONTROL_JUMP);
    // resetControl also clears the bound key's state, so the jump is acted on once and populate
    // then reports it inactive.
    EXPECT_EQ(0, e.keyState[SDLK_b]);
    c.populate();
    EXPECT_FALSE(c.isControl(CONTROL_JUMP));

    e.keyState[SDLK_PAUSE] = 1;
    c.doPause();
    EXPECT_EQ(1, e.paused);
    c.doPause();
    // The first doPause cleared the pause key, so a second call sees no key and keeps the game
    // paused instead of toggling back.
    EXPECT_EQ(1, e.paused) << "the pause key was cleared, so pause holds";
    e.keyState[SDLK_ESCAPE] = 1;
    c.doPause();
    // Escape also ends the pause and is cleared, so a menu does not see the same press again.
    EXPECT_EQ(0, e.paused);
    EXPECT_EQ(0, e.keyState[SDLK_ESCAPE]);
}

// Hints name the key the player bound, whatever the bindings are.
TEST_F(Input, HintsNameTheBoundKeys)
{
    // A local Config with fire bound to left Ctrl proves the names come from the bindings, not
    // from fixed text.
    Config c;
    c.keyBindings[CONTROL_FIRE] = SDLK_LCTRL;
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Got the Jetpack! Press {JETPACK} to Activate!", "Got the Jetpack! Press A to Activate!"},
        {"Press {FIRE} to shoot.", "Press LEFT CTRL to shoot."},
        {"Hold {JUMP} to swim up, {DOWN} to dive", "Hold B to swim up, DOWN to dive"},
        // up has no key of its own by default: the hint keeps the word
        {"{UP} and {LEFT}", "UP and LEFT"},
        // only whole placeholders are words for controls
        {"{JUMPS} {fire} {JUMP", "{JUMPS} {fire} {JUMP"},
        {"no controls here", "no controls here"},
    };
    for (const Case& k : cases) {
        char out[101];
        c.nameControls(k.text, out, sizeof(out));
        EXPECT_STREQ(k.shown, out) << k.text;
    }
    char tiny[8];
    c.nameControls("Press {FIRE} now", tiny, sizeof(tiny));
    // The 8-byte buffer holds seven characters and the terminator, so "LEFT CTRL" is cut after its
    // first letter.
    EXPECT_STREQ("Press L", tiny) << "a long key name is cut at the buffer, never past it";

    // the info line shows the player's own key
    Engine e;
    // The engine reads the global config, so the binding is changed there and setDefaultKeys
    // afterwards keeps later tests on default keys.
    config.keyBindings[CONTROL_JETPACK] = SDLK_j;
    e.setInfoMessage("Press {JETPACK}!", 1, 1);
    config.setDefaultKeys();
    EXPECT_STREQ("Press J!", e.infoText);
}

}
