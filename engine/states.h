#pragma once

// Top-level states. Each runs its own frame loop and returns the next one.
enum {
    STATE_INTRO,
    STATE_TITLE,
    STATE_HUB,
    STATE_MISSION,
    STATE_GAMEOVER,
    STATE_CREDITS,
    STATE_EASYENDING
};

int doIntro();
int doTitle();
int doHub();
int doMission();
int doGameOver();
void doCredits();
void doEasyEnding();
void doStageStart();
void loadResources();
