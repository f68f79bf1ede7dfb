#pragma once
// The BioMech Assimilator jetpack droid, its orb bombs and the stage hook
// that restocks the hall.

// Creates "BioMech Jetpack Zorp" awake in slot 0, shows its bar, and parks
// five orb bombs in slots 1-5.
void setUpDroid();
// Restocks the four weapons, sends in eye droids and drops hearts.
void droidStageHook();

// Its states, for whoever needs to know what it is doing.
void droidThink();
void droidDash();
void droidWander();
void droidFire();
void droidLaunchOrb();
void droidChangeFrequency();
void droidFreakOut();
void droidReact();
void droidEvade();
void droidDie();
void orbHome();
void orbDie();
void orbIdle();
