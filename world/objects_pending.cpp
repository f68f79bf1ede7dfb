// Contacts with stage objects whose behaviour comes with the mission
// code. Each stub is one hole that the owning source file replaces; none
// of them pretends to work.
#include <cstring>

#include "engine/globals.h"
#include "entities/movement.h"
#include "world/map.h"
#include "world/pending.h"

// hole: no medal log is kept yet; raised medals are not recorded.
void raiseMedal(const char* name)
{
    (void)name;
}
