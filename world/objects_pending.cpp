// Contacts with stage objects whose behaviour comes with the mission
// code. Each stub is one hole that the owning source file replaces; none
// of them pretends to work.
#include <cstring>

#include "engine/globals.h"
#include "entities/movement.h"
#include "world/map.h"
#include "world/pending.h"

// hole: the boss record comes with the boss framework; until then no boss
// can have been created.
void deleteBoss(Boss* boss)
{
    (void)boss;
}

// hole: the boss record comes with the boss framework; no bullet meets a
// boss yet.
void bulletHitsBosses(Entity* bullet)
{
    (void)bullet;
}

// hole: no medal log is kept yet; raised medals are not recorded.
void raiseMedal(const char* name)
{
    (void)name;
}

// hole: bosses come with the boss framework.
void loadBosses(const char* stageName)
{
    (void)stageName;
}
