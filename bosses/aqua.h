#pragma once
// The BioMech Communications aqua boss and the stage hook that feeds it.

// Creates "BioMech Aqua Zorp" asleep in slot 0 and shows its bar.
void setUpAquaBoss();
// Sends an Aqua Zorp in from the right now and then.
void aquaSpawnHook();

// Its states, for whoever needs to know what it is doing.
void aquaThink();
void aquaFeed();
