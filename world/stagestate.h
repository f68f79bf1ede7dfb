#pragma once

// The state of a stage as the player leaves it, kept as stage-file keyword
// lines in the stage's StageState record. The stage loader replays them
// on the next visit instead of the file's own object lines, so enemies
// stay dead, items stay taken and switches stay thrown.

struct StageState;

// Writes the current stage into its record. A stage with every MIA saved
// and every objective done keeps an empty record.
void saveStageState();

// The lines themselves, appended to `state` at the current skill; the
// define table must be loaded. For saveStageState and the tests.
void writeStageStateLines(StageState* state);
