// Holes for the mission's passes and screens that come with later work.
// Each stub is one hole that the owning source file replaces; none of
// them pretends to work.
#include "mission/pending.h"

#include "campaign/game.h"
#include "engine/globals.h"

// hole: lifts and doors come with their own issue.
void doTrains()
{
}

// hole: trigger lines come with their own issue.
void doLineDefs()
{
}

// hole: switches come with their own issue.
void doSwitches()
{
}

// hole: bosses come with the boss framework.
void doBosses()
{
}

// hole: there is no in-game menu yet; Escape leaves the stage as if
// "quit" had been chosen.
void runInGameMenu()
{
    engine.keyState[SDLK_ESCAPE] = 0;
    game.setMissionStatus(MISSION_QUIT);
}

// hole: no stage information panel yet; the stage starts at once.
void showStageInfo()
{
}

// hole: no stage scenes yet.
void showStageScene()
{
}

// hole: no ending scene yet.
void showEndingScene()
{
}
