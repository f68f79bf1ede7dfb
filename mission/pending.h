#pragma once

// Passes and screens of the mission that come with later work: the
// stage's lifts and doors, traps, lines and switches, obstacles,
// teleporters, spawn points and bosses; the in-game menu, the stage
// information panel, the stage scenes and the save game. Until they
// exist, mission/pending.cpp holds one marked hole for each; the owning
// source file takes over the declaration and the hole is deleted.

// lifts and doors: taken over by their own file
#include "mission/trains.h"
// traps, obstacles, teleporters and spawn points: taken over by their own files
#include "mission/teleporters.h"
#include "mission/traps.h"
// lines and switches: taken over by their own file
#include "mission/switches.h"
// bosses: taken over by the boss code
#include "bosses/boss.h"
// the in-game menu and the stage information panel: taken over by their own file
#include "mission/screens.h"
// the stage scenes and the ending: taken over by their own file
#include "screens/scenes.h"
// the save game: taken over by the campaign code
#include "campaign/saves.h"
