// Contacts with stage objects whose behaviour comes with the mission
// code. Each stub is one hole that the owning source file replaces; none
// of them pretends to work.
#include <cstring>

#include "engine/globals.h"
#include "entities/movement.h"
#include "world/map.h"
#include "world/pending.h"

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

// hole: items come with the mission issue.
void addItem(int kind, const char* name, int x, int y, const char* spriteName, int life, int value,
             int flags, bool scatter)
{
    (void)kind, (void)name, (void)x, (void)y, (void)spriteName;
    (void)life, (void)value, (void)flags, (void)scatter;
}

// hole: item definitions come with the mission issue.
void loadItemDefinitions()
{
}

// hole: obstacles come with the mission issue.
void addObstacle(const char* name, int x, int y, const char* spriteName)
{
    (void)name, (void)x, (void)y, (void)spriteName;
}

// hole: MIAs come with the mission issue.
void addMIA(const char* name, int x, int y, int kind)
{
    (void)name, (void)x, (void)y, (void)kind;
}

// hole: MIAs come with the mission issue.
void initMiaPhrases()
{
}

// hole: objective set-up comes with the mission issue.
void initObjectives()
{
}

// hole: enemies come with the enemy issue; nothing is created.
Entity* createEnemy(const char* definitionName, int x, int y, int extraFlags)
{
    (void)definitionName, (void)x, (void)y, (void)extraFlags;
    return nullptr;
}

// hole: enemy definitions come with the enemy issue.
void defineEnemy(const char* line)
{
    (void)line;
}

// hole: enemy definitions come with the enemy issue.
Entity* findEnemyDefinition(const char* name)
{
    (void)name;
    return nullptr;
}

// hole: enemy definitions come with the enemy issue.
void loadEnemyDefinitions()
{
}

// hole: weapons come with the weapon issue.
void loadWeapons()
{
}

// hole: bosses come with the boss framework.
void loadBosses(const char* stageName)
{
    (void)stageName;
}
