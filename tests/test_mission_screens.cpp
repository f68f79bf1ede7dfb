// The in-game menu's choices and questions, and the game-over rules of
// continues.
#include <gtest/gtest.h>

#include "campaign/gamedata.h"
#include "menu_fixture.h"
#include "mission/missionloop.h"
#include "mission/screens.h"
#include "mission_fixture.h"

using menutest::enabled;
using menutest::highlighted;
using menutest::visible;

namespace {

// Fixture for the in-game menu. It builds on the mission fixture, starts the menu system and
// resets trainingMission both ways, so one test's training setting cannot leak into the next.
class InGameMenuTest : public missiontest::MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        menutest::startMenus();
        trainingMission = false;
    }
    void TearDown() override
    {
        clearWidgets();
        trainingMission = false;
        MissionTest::TearDown();
    }

    // The player lights a widget and presses fire; false once the menu closes.
    bool choose(const char* name)
    {
        // choose highlights the widget by name and checks the highlight took, so a widget missing
        // from the menu fails here. It then presses Return and lets handleInGameMenu act on the
        // selection.
        highlightWidget(name);
        EXPECT_STREQ(name, highlighted()) << name << " is not on the menu";
        EXPECT_EQ(WIDGET_SELECTED, menutest::press(SDLK_RETURN)) << name;
        return handleInGameMenu(menu);
    }

    InGameMenu menu;
};

TEST_F(InGameMenuTest, SomeStagesCannotBeEscapedOrRestarted)
{
    // Each row gives a stage setup and whether escape and restart are offered. A boss stage, a
    // training mission and the Space Station each disable both.
    struct Case {
        bool boss;
        bool training;
        const char* stage;
        bool canLeave;
    } cases[] = {
        {false, false, "Test Stage", true},
        {true, false, "Test Stage", false},
        {false, true, "Training Mission", false},
        {false, false, "Space Station", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        map.setName(c.stage);
        map.bossStage = c.boss;
        trainingMission = c.training;
        prepareInGameMenu(menu);
        EXPECT_EQ(c.canLeave, enabled("escape"));
        EXPECT_EQ(c.canLeave, enabled("restart"));
        // Training swaps the quit button for a train button, so exactly one of the two is shown.
        EXPECT_EQ(!c.training, visible("quit"));
        EXPECT_EQ(c.training, visible("train"));
        // No confirmation question is open when the menu is first prepared.
        EXPECT_FALSE(visible("warnyes"));
        EXPECT_FALSE(visible("quityes"));
    }
    map.bossStage = false;
}

TEST_F(InGameMenuTest, EscapingAnUnfinishedStageWarnsFirst)
{
    prepareInGameMenu(menu);
    // Choosing escape on a stage with nothing recorded opens a warning question with No lit, not
    // the escape confirmation. Answering No restores the main menu with continue lit.
    EXPECT_TRUE(choose("escape"));
    EXPECT_TRUE(visible("warnyes"));
    EXPECT_FALSE(visible("escapeyes"));
    EXPECT_FALSE(visible("continue"));
    EXPECT_STREQ("warnno", highlighted());
    EXPECT_TRUE(choose("warnno"));
    EXPECT_STREQ("continue", highlighted());
    EXPECT_TRUE(visible("options"));
    EXPECT_FALSE(visible("warnyes"));

    // Once gameData holds an entry for this stage, escape asks the plain escape question instead
    // of the warning.
    gameData.set(map.name, "Find the exit", 1, 1);
    EXPECT_TRUE(choose("escape"));
    EXPECT_TRUE(visible("escapeyes"));
    EXPECT_STREQ("escapeno", highlighted());
    // Yes closes the menu, so choose returns false, and the mission status becomes escaped.
    EXPECT_FALSE(choose("escapeyes"));
    EXPECT_EQ(MISSION_ESCAPED, game.missionStatus);
}

// Saying no to a question brings the menu back with only the quit button
// of this kind of game, never both on top of each other.
TEST_F(InGameMenuTest, ANoAnswerBringsBackOneQuitButton)
{
    struct Case {
        bool training;
        const char* choice;
        const char* no;
    } cases[] = {
        {false, "quit", "quitno"},
        {true, "train", "trainno"},
        {false, "restart", "restartno"},
        {false, "escape", "warnno"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        trainingMission = c.training;
        // The menu is rebuilt for every row, so a question left open by the previous row cannot
        // affect this one.
        menu = InGameMenu();
        prepareInGameMenu(menu);
        // Training disables escape (see the first test), so it is enabled again here to exercise
        // its No answer.
        if (c.training) {
            enableWidget("escape", true);
        }
        EXPECT_TRUE(choose(c.choice));
        EXPECT_TRUE(choose(c.no));
        EXPECT_TRUE(visible("continue"));
        EXPECT_EQ(!c.training, visible("quit"));
        EXPECT_EQ(c.training, visible("train"));
    }
}

TEST_F(InGameMenuTest, AnswersSetTheMissionStatus)
{
    struct Case {
        bool training;
        const char* choice;
        const char* yes;
        int status;
    } cases[] = {
        {false, "quit", "quityes", MISSION_QUIT},
        {true, "train", "trainyes", MISSION_QUIT},
        {false, "restart", "restartyes", MISSION_RESTART},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        trainingMission = c.training;
        game.clearMissionStatus();
        menu = InGameMenu();
        prepareInGameMenu(menu);
        EXPECT_TRUE(choose(c.choice));
        EXPECT_TRUE(visible(c.yes));
        EXPECT_EQ(MISSION_PLAYING, game.missionStatus) << "nothing happens before the answer";
        EXPECT_FALSE(choose(c.yes));
        EXPECT_EQ(c.status, game.missionStatus);
    }
    game.clearMissionStatus();
    menu = InGameMenu();
    prepareInGameMenu(menu);
    // Continue closes the menu without touching the mission status.
    EXPECT_FALSE(choose("continue"));
    EXPECT_EQ(MISSION_PLAYING, game.missionStatus);
}

// The continue button shows a count only above one. gameOverGivesUp is true with no continues
// left, or on a boss stage even with three.
TEST_F(InGameMenuTest, GameOverOffersContinuesWhileAnyAreLeft)
{
    struct Case {
        int continuesLeft;
        bool boss;
        const char* label;
        bool givesUp;
    } cases[] = {
        {3, false, "Continue (3)", false},
        {2, false, "Continue (2)", false},
        {1, false, "Continue", false},
        {0, false, "Continue", true},
        {3, true, "Continue (3)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.continuesLeft);
        game.continuesLeft = c.continuesLeft;
        map.bossStage = c.boss;
        // The widgets are reloaded for each row, so every label starts again from the file's text.
        ASSERT_TRUE(loadWidgets("data/gameOverWidgets"));
        labelContinueButton();
        EXPECT_STREQ(c.label, getWidgetByName("gameOverNo")->label);
        EXPECT_EQ(c.givesUp, gameOverGivesUp());
    }
    map.bossStage = false;
}

}  // namespace
