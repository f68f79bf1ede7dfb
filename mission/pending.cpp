// Holes for the mission's passes and screens that come with later work.
// Each stub is one hole that the owning source file replaces; none of
// them pretends to work.
#include "mission/pending.h"

#include "campaign/game.h"
#include "engine/globals.h"

// hole: bosses come with the boss framework.
void doBosses()
{
}

// hole: the boss record comes with the boss framework; no boss exists
// yet, so the "ActivateBoss" line wakes nothing.
void activateMainBoss()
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
