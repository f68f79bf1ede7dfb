// States whose screens are not built yet. Each stub is one hole that the
// screen's own source file replaces; none of them pretends to work.
#include <cstdio>
#include <cstdlib>

#include "engine/states.h"

// hole: the intro goes straight to the title.
int doIntro()
{
    return STATE_TITLE;
}

// hole: no credits yet.
void doCredits()
{
}

// hole: no easy-game ending yet.
void doEasyEnding()
{
}

// hole: no stage-start scenes yet.
void doStageStart()
{
}
