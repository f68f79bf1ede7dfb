// The options menus: widgets bound to the settings they edit, key capture
// in the keyboard menu and the bindings stored on leaving it, and the
// cheat entry that appears only after the secret sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/game.h"
#include "menu_fixture.h"
#include "menus/options.h"

using menutest::enabled;
using menutest::highlighted;
using menutest::press;
using menutest::type;
using menutest::visible;

namespace {

// Resets the settings, cheat state and key bindings before and after each test, so unlocking
// cheats or rebinding keys in one test cannot affect another.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        menutest::startMenus();
        game.resetAll();
        // Two audio channels make the sound widgets available; the WithoutAudio test sets 0 to
        // grey them out.
        engine.audioChannels = 2;
        engine.cheatsUnlocked = 0;
        engine.resetCheatBuffer();
        config.setDefaultKeys();
    }
    void TearDown() override
    {
        clearWidgets();
        engine.audioChannels = 2;
        engine.cheatsUnlocked = 0;
        engine.resetCheatBuffer();
        engine.clearInput();
        config.setDefaultKeys();
    }
};

TEST_F(OptionsTest, WidgetsEditTheGameSettings)
{
    OptionsMenu menu;
    loadOptionsWidgets();
    bindOptionsMenu(menu);
    // Each row presses one arrow key on a widget and gives the value it must leave in the bound
    // setting, starting from the values resetAll sets.
    struct Case {
        const char* widget;
        SDLKey key;
        const int* setting;
        int expected;
    } cases[] = {
        {"gore", SDLK_LEFT, &game.gore, 0},
        {"autosave", SDLK_LEFT, &game.autoSave, 0},
        {"output", SDLK_LEFT, &game.audioOutput, 1},
        {"soundvol", SDLK_RIGHT, &game.soundVolume, 65},
        {"musicvol", SDLK_LEFT, &game.musicVolume, 49},
        {"gamma", SDLK_RIGHT, &game.gamma, 11},
    };
    for (const Case& c : cases) {
        highlightWidget(c.widget);
        press(c.key);
        EXPECT_EQ(c.expected, *c.setting) << c.widget;
    }
    EXPECT_FALSE(enabled("joysticks")) << "the handheld's buttons are fixed keys";
    EXPECT_TRUE(enabled("soundvol"));
}

TEST_F(OptionsTest, WithoutAudioTheSoundSettingsCannotBeChosen)
{
    engine.audioChannels = 0;
    OptionsMenu menu;
    loadOptionsWidgets();
    bindOptionsMenu(menu);
    highlightWidget("fullscreen");
    std::vector<std::string> lit;
    // Twelve presses of Down from fullscreen record the order the highlight moves in, so any
    // greyed widget that ever gets lit would show up in the list.
    for (int i = 0; i < 12; i++) {
        press(SDLK_DOWN);
        lit.push_back(highlighted());
    }
    for (const char* greyed : {"soundvol", "musicvol", "output", "joysticks", "cheats"}) {
        for (const std::string& name : lit) {
            EXPECT_NE(greyed, name);
        }
    }
    EXPECT_EQ("confirm", lit[4]) << "autosave, gamma, gore, keys, then confirm";
}

TEST_F(OptionsTest, EscapeAndConfirmLeaveTheOptions)
{
    OptionsMenu menu;
    loadOptionsWidgets();
    bindOptionsMenu(menu);
    // A turn with no input keeps the menu open, and a turn with Escape held ends it.
    EXPECT_TRUE(doOptionsTurn(menu));
    engine.keyState[SDLK_ESCAPE] = 1;
    EXPECT_FALSE(doOptionsTurn(menu));

    OptionsMenu again;
    loadOptionsWidgets();
    bindOptionsMenu(again);
    highlightWidget("confirm");
    // Return on confirm also ends the options.
    engine.keyState[SDLK_RETURN] = 1;
    EXPECT_FALSE(doOptionsTurn(again));
}

// "ldruabdrlu": the initials of the keys' names.
void typeSecretSequence()
{
    const SDLKey keys[] = {SDLK_LEFT, SDLK_DOWN,  SDLK_RIGHT, SDLK_UP,   SDLK_a,
                           SDLK_b,    SDLK_DOWN, SDLK_RIGHT, SDLK_LEFT, SDLK_UP};
    for (SDLKey key : keys) {
        type(key);
    }
}

TEST_F(OptionsTest, CheatEntryAppearsOnlyAfterTheSecretSequence)
{
    OptionsMenu menu;
    loadOptionsWidgets();
    bindOptionsMenu(menu);
    EXPECT_FALSE(visible("cheats"));

    // nine of the ten keys are not enough
    const SDLKey most[] = {SDLK_LEFT, SDLK_DOWN, SDLK_RIGHT, SDLK_UP, SDLK_a, SDLK_b, SDLK_DOWN, SDLK_RIGHT, SDLK_LEFT};
    for (SDLKey key : most) {
        type(key);
    }
    // A turn runs after the typing, so the menu has seen the keys before visibility is checked.
    doOptionsTurn(menu);
    EXPECT_FALSE(visible("cheats"));

    // The buffer is cleared so the nine keys above cannot combine with the full sequence.
    engine.resetCheatBuffer();
    engine.cheatHealth = engine.cheatSpeed = 1;
    typeSecretSequence();
    doOptionsTurn(menu);
    EXPECT_TRUE(visible("cheats"));
    EXPECT_EQ(0, engine.cheatHealth) << "the sequence switches every cheat off";
    EXPECT_EQ(0, engine.cheatSpeed);

    // A freshly built menu shows the entry too, so the unlock is kept outside the menu object.
    OptionsMenu later;
    loadOptionsWidgets();
    bindOptionsMenu(later);
    EXPECT_TRUE(visible("cheats")) << "once unlocked, the entry stays";
}

TEST_F(OptionsTest, KeyboardMenuCapturesKeysAndStoresThemOnLeaving)
{
    KeyMenu menu;
    loadKeyWidgets();
    bindKeyMenu(menu);
    highlightWidget("fire");
    // Return on the fire entry starts key capture, and the next typed key becomes fire's binding.
    engine.keyState[SDLK_RETURN] = 1;
    EXPECT_TRUE(doKeyTurn(menu));
    EXPECT_TRUE(engine.keyCapture);
    type(SDLK_z);
    EXPECT_EQ(SDLK_z, config.keyBindings[CONTROL_FIRE]);
    EXPECT_FALSE(engine.keyState[SDLK_z]) << "the captured key does not reach the game";

    // Escape while waiting keeps the old key and stays in the menu
    engine.keyState[SDLK_RETURN] = 1;
    doKeyTurn(menu);
    type(SDLK_ESCAPE);
    EXPECT_EQ(SDLK_z, config.keyBindings[CONTROL_FIRE]);
    EXPECT_TRUE(doKeyTurn(menu));

    // Leaving writes the bindings to keyboard.cfg in the user's home: nine four-byte entries, with
    // fire's key code in the first byte of its entry. The highlight then returns to the keys entry
    // in the options menu.
    leaveKeyConfig();
    std::vector<unsigned char> file = gfxtest::readFile(std::string(engine.userHome) + "keyboard.cfg");
    ASSERT_EQ(36u, file.size());
    EXPECT_EQ(SDLK_z, file[4 * CONTROL_FIRE]);
    EXPECT_STREQ("keys", highlighted()) << "back in the options with its entry lit";

    loadKeyWidgets();
    bindKeyMenu(menu);
    highlightWidget("defaults");
    engine.keyState[SDLK_RETURN] = 1;
    // Two turns run on the defaults entry, after which fire is bound to x again.
    doKeyTurn(menu);
    doKeyTurn(menu);
    EXPECT_EQ(SDLK_x, config.keyBindings[CONTROL_FIRE]);
}

}  // namespace
