#pragma once

// A stage's objectives and its MIA count: progress, checkpoints,
// completion, and the area-clear screen with the books closed on the
// stage.

struct Objective;

void initObjectives();
void updateObjective(const char* name, int announce);
bool requiredObjectivesMet();
bool exitAllowed();
bool stagePerfect();
bool isObjectiveTarget(const char* name);
void completeAllObjectives();
// "L.R.T.S." objectives stay a secret until the HQ has been reached.
bool objectiveHidden(const Objective* objective);
void showAreaClear();
// Writes the stage's objectives and MIAs into the campaign records and
// folds the mission into the totals; run when a stage is left.
void endStageBookkeeping();
// A restarted stage is played as if never visited: its records go, and a
// stage that was finished no longer counts until it is finished again.
void forgetStage(const char* stageName);
