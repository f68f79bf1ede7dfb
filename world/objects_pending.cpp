// Contacts with stage objects whose behaviour comes with the mission
// code. Each stub is one hole that the owning source file replaces; none
// of them pretends to work.
#include <cstring>

#include "engine/globals.h"
#include "entities/movement.h"
#include "world/map.h"

// hole: lifts and doors come with the mission issue; nothing blocks yet.
bool checkTrains(Entity* e, int vertical)
{
    (void)e;
    (void)vertical;
    return false;
}

// hole: obstacles come with the mission issue.
bool checkObstacles(Entity* e, int vertical)
{
    (void)e;
    (void)vertical;
    return false;
}

// hole: switches come with the mission issue.
void checkSwitchContact(Entity* e)
{
    (void)e;
}

// hole: teleporters come with the mission issue.
void checkTeleporters(Entity* e)
{
    (void)e;
}

// hole: the mission loop keeps the training flag; until then the stage
// file tells.
bool inTrainingMission()
{
    return strcmp(game.stageFile, "data/practice") == 0;
}

// hole: the boss record comes with the boss framework; until then no boss
// can have been created.
void deleteBoss(Boss* boss)
{
    (void)boss;
}
