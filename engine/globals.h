#pragma once

// The single-instance services of the game. Each lives for the whole run
// and is constructed before main; none of the constructors touches another
// service, so their order of construction does not matter.
#include "campaign/game.h"
#include "engine/engine.h"

extern Engine engine;
extern Config config;
