// The main menu: which sub-menu each choice opens, which state a chosen
// game starts in, and what a save on disk offers.
#include <gtest/gtest.h>

#include "campaign/game.h"
#include "campaign/gamedata.h"
#include "campaign/saves.h"
#include "engine/states.h"
#include "menu_fixture.h"
#include "mission/missionloop.h"
#include "screens/title.h"

using menutest::enabled;
using menutest::highlighted;
using menutest::visible;

namespace {

class TitleMenuTest : public ::testing::Test {
protected:
    // Each test starts with Extreme locked, Easy as the chosen skill and a reset game. The title
    // widgets are loaded before bindMainMenu, and tests that rebuild the menu repeat that pair in
    // the same order.
    void SetUp() override
    {
        menutest::startMenus();
        engine.extremeUnlocked = 0;
        chosenSkill = SKILL_EASY;
        game.resetAll();
        loadTitleWidgets();
        bindMainMenu(menu);
    }
    // Resets trainingMission and the input so that a practice start or a held Escape key in one
    // test cannot carry into the next.
    void TearDown() override
    {
        clearWidgets();
        trainingMission = false;
        engine.clearInput();
    }

    // The player lights a widget and presses fire; the title acts on it.
    int choose(const char* name)
    {
        // The check below catches a name that highlightWidget could not light, so a wrong table
        // row fails with the widget's name rather than acting on whatever was lit before.
        highlightWidget(name);
        EXPECT_STREQ(name, highlighted()) << name << " is not on the menu";
        EXPECT_EQ(WIDGET_SELECTED, menutest::press(SDLK_RETURN)) << name;
        // The result is TITLE_STAY for moves between sub-menus, TITLE_START once a game is chosen
        // and TITLE_QUIT for quit.
        return handleTitleWidgets(menu);
    }

    // The menu holds what the player chose; handleTitleWidgets and startChosenGame both read it,
    // and a test can start over by assigning a fresh TitleMenu.
    TitleMenu menu;
};

TEST_F(TitleMenuTest, WithoutSavesOnlyANewGameIsOffered)
{
    EXPECT_STREQ("newGame", highlighted());
    EXPECT_FALSE(enabled("loadGame"));
    EXPECT_FALSE(enabled("continue"));
    EXPECT_TRUE(visible("options"));
    EXPECT_FALSE(visible("back"));
    EXPECT_FALSE(visible("slot1"));
    // The slot widgets exist while hidden, so their labels can be read before the slot menu is
    // ever opened.
    EXPECT_STREQ("01 - Empty", getWidgetByName("slot1")->label);
}

// Each step: the widget chosen, then the widget that must be lit and
// visible afterwards and one that must be gone.
TEST_F(TitleMenuTest, ChoicesOpenTheirSubMenusAndBackReturns)
{
    // The steps walk newGame to the slots, slot3 to the skills (Normal lit), back to the top, help
    // to the manual page, and back again.
    struct Step {
        const char* choice;
        const char* focus;
        const char* hidden;
    } steps[] = {
        {"newGame", "slot1", "newGame"},
        {"slot3", "normal", "slot1"},
        {"back", "newGame", "practice"},
        {"help", "back", "quit"},
        {"back", "newGame", "labelManual"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(TITLE_STAY, choose(step.choice)) << step.choice;
        EXPECT_STREQ(step.focus, highlighted()) << "after " << step.choice;
        EXPECT_TRUE(visible(step.focus)) << "after " << step.choice;
        EXPECT_FALSE(visible(step.hidden)) << "after " << step.choice;
        // Only "help" starts with 'h', so labelManual must be shown after that step and hidden
        // after every other one.
        EXPECT_EQ(step.choice[0] == 'h', visible("labelManual")) << "after " << step.choice;
    }
    EXPECT_STREQ("manual.html", getWidgetByName("labelManual")->label);

    choose("newGame");
    // With Escape held and no widget pressed, handleTitleWidgets must leave the slot menu just as
    // Back does.
    engine.keyState[SDLK_ESCAPE] = 1;
    EXPECT_EQ(TITLE_STAY, handleTitleWidgets(menu));
    EXPECT_STREQ("newGame", highlighted()) << "Escape goes back like the Back button";
    EXPECT_FALSE(visible("slot1"));

    EXPECT_EQ(TITLE_QUIT, choose("quit"));
}

TEST_F(TitleMenuTest, ExtremeOpensOnlyOnceTheGameWasCompleted)
{
    choose("newGame");
    choose("slot1");
    EXPECT_FALSE(enabled("extreme"));
    // The unlock is changed while the skill menu is open, then the menu is left and reopened
    // before enabled is checked again.
    engine.extremeUnlocked = 1;
    choose("back");
    choose("newGame");
    choose("slot1");
    EXPECT_TRUE(enabled("extreme"));
}

TEST_F(TitleMenuTest, ChosenSlotAndSkillDecideTheGameAndTheNextState)
{
    struct Case {
        const char* slot;
        const char* skill;
        int state;
        const char* stageFile;
        int skillValue;
        int saveSlot;
        int autoSave;
        bool training;
        int jetpack;
    } cases[] = {
        {"slot3", "normal", STATE_HUB, "data/grasslands1", SKILL_NORMAL, 2, 1, false, 0},
        {"slot6", "hard", STATE_HUB, "data/grasslands1", SKILL_HARD, 0, 0, false, 0},
        {"slot1", "practice", STATE_MISSION, "data/practice", SKILL_NORMAL, 0, 1, true, 0},
        {"slot2", "extreme", STATE_HUB, "data/grasslands1", SKILL_EXTREME, 1, 1, false, 1},
        {"slot5", "easy", STATE_HUB, "data/grasslands1", SKILL_EASY, 4, 1, false, 0},
    };
    // Unlocked so that the extreme row can be chosen at all.
    engine.extremeUnlocked = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        // Rebuilt for each case so that the previous case's slot and skill are not still in the
        // menu.
        menu = TitleMenu();
        loadTitleWidgets();
        bindMainMenu(menu);
        // A nonzero score shows that starting a game clears it to 0.
        game.score = 500;
        choose("newGame");
        choose(c.slot);
        // ASSERT stops the case if the skill did not start a game, before startChosenGame runs on
        // a half-made choice.
        ASSERT_EQ(TITLE_START, choose(c.skill));
        EXPECT_EQ(c.state, startChosenGame(menu));
        EXPECT_STREQ(c.stageFile, game.stageFile);
        EXPECT_EQ(c.skillValue, game.skill);
        EXPECT_EQ(c.saveSlot, game.saveSlot);
        EXPECT_EQ(c.autoSave, game.autoSave);
        EXPECT_EQ(c.training, trainingMission);
        EXPECT_EQ(c.jetpack, game.hasJetpack);
        EXPECT_EQ(c.jetpack, game.hasAquaLung);
        EXPECT_EQ(0, game.score) << "a new game starts from nothing";
        if (c.training) {
            EXPECT_STREQ("Training Mission", game.stageName);
        }
        trainingMission = false;
    }
}

// A game saved on the Space Station goes on with the final battle, and
// only slots holding a game can be loaded.
TEST_F(TitleMenuTest, ContinueLoadsTheNewestSave)
{
    // Saves a game at the Space Station with score 1234, then resets the game, so everything
    // checked afterwards must come back from the files on disk.
    game.resetAll();
    game.setStageFile("data/spaceStation");
    game.setStageName("Space Station");
    game.score = 1234;
    writeSaveFiles(2);
    game.resetAll();

    // The widgets are loaded again so the menu sees the new save; Continue is now the widget lit
    // first.
    loadTitleWidgets();
    bindMainMenu(menu);
    EXPECT_STREQ("continue", highlighted());
    EXPECT_TRUE(enabled("loadGame"));
    EXPECT_FALSE(enabled("save1"));
    EXPECT_TRUE(enabled("save3"));
    EXPECT_EQ(TITLE_STAY, choose("loadGame"));
    EXPECT_STREQ("save1", highlighted());
    choose("back");

    ASSERT_EQ(TITLE_START, choose("continue"));
    EXPECT_EQ(STATE_MISSION, startChosenGame(menu));
    EXPECT_STREQ("data/finalBattle", game.stageFile);
    EXPECT_STREQ("Final Battle", game.stageName);
    // The score survives loading, unlike a new game, which starts at 0.
    EXPECT_EQ(1234, game.score);
}

}  // namespace
