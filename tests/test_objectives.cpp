// Objectives: which progress is announced, completion and checkpoints,
// what blocks the exit and the mission, and how a revisit and the skill
// change what is required.
#include <cstring>

#include "mission/mias.h"
#include "mission/objectives.h"
#include "mission_fixture.h"

namespace {

using missiontest::MissionTest;

// Fixture that adds objectives through the map and returns the one just added, which the list
// keeps at its tail.
class Objectives : public MissionTest {
protected:
    Objective* add(const char* description, const char* target, int value, bool required)
    {
        map.addObjective(description, target, value, required);
        return static_cast<Objective*>(map.objectives.getTail());
    }
};

TEST_F(Objectives, KillCountsAreAnnouncedForTheLastTenAndEveryTen)
{
    struct Case {
        int killNumber;
        bool announced;
    };
    // With 60 to defeat, a kill is announced when it is among the last ten (57 leaves 3) or a
    // multiple of ten (40, 50). Kills 41 and 45 stay silent.
    const Case cases[] = {{57, true}, {45, false}, {50, true}, {41, false}, {40, true}};
    Objective* objective = add("Defeat 60 Enemies", "Enemy", 60, true);
    for (const Case& c : cases) {
        // currentValue is set one below the kill number, because updateObjective adds the kill
        // before it decides whether to announce it.
        objective->currentValue = c.killNumber - 1;
        clearMessage();
        updateObjective("Enemy", 0);
        EXPECT_EQ(c.killNumber, objective->currentValue);
        EXPECT_EQ(c.announced, engine.infoText[0] != '\0') << "kill " << c.killNumber;
    }
    // an item or a line always says how many are left
    objective->currentValue = 44;
    clearMessage();
    updateObjective("Enemy", 1);
    EXPECT_NE('\0', engine.infoText[0]);
}

TEST_F(Objectives, CompletionSetsACheckpointAndOneEventCountsForAll)
{
    // Both objectives share the target Idol, so one update completes both and counts two.
    Objective* first = add("Find the Idol", "Idol", 1, true);
    Objective* second = add("Get the Aqua Lung", "Idol", 1, false);
    game.continuesLeft = 0;
    updateObjective("Idol", 1);
    EXPECT_TRUE(first->completed);
    EXPECT_TRUE(second->completed);
    EXPECT_EQ(2, game.objectivesCompleted);
    // Completing an objective sets a checkpoint, seen as continues rising from 0 to 3. The Aqua
    // Lung objective also grants the lung and replaces the message.
    EXPECT_EQ(3, game.continuesLeft);
    EXPECT_EQ(1, game.hasAquaLung);
    EXPECT_STREQ("Got the Aqua Lung! You can now swim forever!", engine.infoText);

    // On a boss stage, the same kind of completion gives no checkpoint and only the plain
    // completion message.
    map.bossStage = true;
    Objective* boss = add("Defeat the Tank", "Tank", 1, true);
    game.continuesLeft = 0;
    clearMessage();
    updateObjective("Tank", 0);
    EXPECT_TRUE(boss->completed);
    EXPECT_EQ(0, game.continuesLeft);
    EXPECT_STREQ("Defeat the Tank - Objective Completed", engine.infoText);
}

TEST_F(Objectives, ExitObjectiveBlocksCompletionButNotTheExit)
{
    // exitAllowed waits for the missing MIA and the required disk, but not for the exit objective
    // itself. requiredObjectivesMet still needs the exit, and the optional cherries do not block
    // the exit.
    add("Reach the Exit", "Exit", 1, true);
    Objective* disk = add("Get the Data Disk", "Data Disk", 1, true);
    add("Find the Cherries", "Cherry", 5, false);
    map.requiredMIAs = 1;
    EXPECT_FALSE(exitAllowed());
    map.foundMIAs = 1;
    EXPECT_FALSE(exitAllowed());
    disk->completed = 1;
    EXPECT_TRUE(exitAllowed());
    EXPECT_FALSE(requiredObjectivesMet());
    // The unmet optional cherries keep the stage short of perfect.
    EXPECT_FALSE(stagePerfect());
    updateObjective("Exit", 1);
    EXPECT_TRUE(requiredObjectivesMet());
}

TEST_F(Objectives, SkillDecidesWhatIsRequired)
{
    struct Case {
        int skill;
        bool fileRequired;
        bool required;
        int requiredMIAs;
    };
    // The skill overrides the file's required flag. Easy makes the objective optional, Hard and
    // Extreme make it required, and Extreme asks for all three MIAs instead of one.
    const Case cases[] = {
        {SKILL_EASY, true, false, 1},
        {SKILL_NORMAL, false, false, 1},
        {SKILL_HARD, true, true, 1},
        {SKILL_EXTREME, false, true, 3},
    };
    for (const Case& c : cases) {
        // SetUp is rerun by hand for each row, so the MIAs and objectives from the previous row
        // are gone.
        SetUp();
        game.skill = c.skill;
        for (int i = 0; i < 3; i++) {
            addMIA("Pvt. Test", 100 * i, 100, MIA_ON_LAND);
        }
        map.totalMIAs = 3;
        map.requiredMIAs = 1;
        Objective* objective = add("Find the Idol", "Idol", 1, c.fileRequired);
        initObjectives();
        EXPECT_EQ(c.required, objective->required != 0) << "skill " << c.skill;
        EXPECT_EQ(c.requiredMIAs, map.requiredMIAs) << "skill " << c.skill;
    }
    // with nothing required on Easy, the stage is done as soon as it starts
    SetUp();
    game.skill = SKILL_EASY;
    add("Find the Idol", "Idol", 1, true);
    initObjectives();
    EXPECT_TRUE(requiredObjectivesMet());
}

TEST_F(Objectives, BooksClosedOnLeavingComeBackOnTheNextVisit)
{
    game.skill = SKILL_NORMAL;
    addMIA("Pvt. Saved", 100, 100, MIA_ON_LAND);
    addMIA("Pvt. Lost", 300, 100, MIA_ON_LAND);
    map.totalMIAs = 2;
    map.requiredMIAs = 1;
    Objective* kills = add("Defeat 10 Enemies", "Enemy", 10, true);
    add("Find 5 Cherries", "Cherry", 5, false);
    initObjectives();
    // head->next is the first MIA added, Pvt. Saved. Health 0 is how a rescued MIA is recorded,
    // matching foundMIAs set to 1 below.
    static_cast<Entity*>(map.mias.getHead()->next)->health = 0;
    map.foundMIAs = 1;
    kills->currentValue = 10;
    kills->completed = 1;
    // Closing the books counts the stage and records in gameData the rescued MIA by name and the
    // completed objective.
    endStageBookkeeping();
    EXPECT_EQ(1, game.stagesCompleted);
    EXPECT_TRUE(gameData.isMiaRescued("Test Stage", "Pvt. Saved"));
    EXPECT_FALSE(gameData.isMiaRescued("Test Stage", "Pvt. Lost"));
    EXPECT_TRUE(gameData.isComplete("Test Stage", "Defeat 10 Enemies"));

    // the stage loads again from its file
    map.clear();
    map.setName("Test Stage");
    addMIA("Pvt. Saved", 100, 100, MIA_ON_LAND);
    addMIA("Pvt. Lost", 300, 100, MIA_ON_LAND);
    map.totalMIAs = 2;
    map.requiredMIAs = 1;
    kills = add("Defeat 10 Enemies", "Enemy", 10, true);
    Objective* cherries = add("Find 5 Cherries", "Cherry", 5, false);
    initObjectives();
    // On the revisit, initObjectives restores the saved rescue: one MIA found, and Pvt. Saved
    // comes back with health 0.
    EXPECT_EQ(1, map.foundMIAs);
    EXPECT_EQ(0, static_cast<Entity*>(map.mias.getHead()->next)->health);
    EXPECT_EQ(2, map.requiredMIAs);      // everything is asked for now
    EXPECT_TRUE(cherries->required);
    EXPECT_TRUE(kills->completed);
    // The optional cherries start again from 0 but are now required, so the stage is not yet met.
    EXPECT_EQ(0, cherries->currentValue);
    EXPECT_FALSE(requiredObjectivesMet());
    endStageBookkeeping();
    EXPECT_EQ(1, game.stagesCompleted);  // a stage counts once

    // restarted from its file and finished again, it still counts once
    forgetStage("Test Stage");
    EXPECT_FALSE(gameData.stageVisited("Test Stage"));
    EXPECT_EQ(0, game.stagesCompleted);
    endStageBookkeeping();
    EXPECT_EQ(1, game.stagesCompleted);
    forgetStage("Never Played");
    EXPECT_EQ(1, game.stagesCompleted) << "a stage without records was never counted";
}

TEST_F(Objectives, SkipCheatCompletesEverything)
{
    addMIA("Pvt. Test", 100, 100, MIA_ON_LAND);
    map.totalMIAs = 1;
    map.totalItems = 4;
    add("Find the Idol", "Idol", 3, true);
    // The skip cheat completes the objective, rescues the MIA and marks all four items as found.
    completeAllObjectives();
    EXPECT_TRUE(stagePerfect());
    EXPECT_EQ(4, map.foundItems);
    EXPECT_EQ(0, static_cast<Entity*>(map.mias.getHead()->next)->health);
}

}  // namespace
