// Holes for the mission's passes and screens that come with later work.
// Each stub is one hole that the owning source file replaces; none of
// them pretends to work.
#include "mission/pending.h"

#include "campaign/game.h"
#include "engine/globals.h"

