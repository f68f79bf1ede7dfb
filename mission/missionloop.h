#pragma once

// The mission state: one stage from its start to its end, frame by frame.

// Set when the training mission was chosen on the title screen.
extern bool trainingMission;

int doMission();
void doGameFrame();
void startNewGame(int skill);
void tickTimeLimit();
// Counts the mission status's timer down and acts on the status when it
// runs out; false when that ends the mission loop.
bool runStatusTimer();
