#pragma once

// Operations of the mission, enemy, weapon, campaign and boss code that
// the stage and resource loaders hand their values to. Until those parts
// exist, world/objects_pending.cpp holds one marked hole for each; the
// owning source file takes over the declaration and the hole is deleted.

#include "mission/items.h"
#include "mission/mias.h"
#include "mission/objectives.h"

struct Entity;

// obstacles: taken over by the trap code
#include "mission/traps.h"
// enemies, their definitions and weapons: taken over by the entity code
#include "entities/enemies.h"
#include "entities/enemydefs.h"
#include "entities/weapons.h"
// bullets against bosses, the boss table: taken over by the boss code
#include "bosses/boss.h"
// medals
void raiseMedal(const char* name);
