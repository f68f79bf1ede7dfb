#pragma once
// The boss machinery every boss fight shares: the boss record, its two
// timers, the per-stage boss table and the per-frame boss pass.

#include "entities/entity.h"

// A shield frequency that lets every weapon through.
const int BOSS_NO_SHIELD = 999;

// A boss: an entity with timers, a counter, a health bar scale, an
// optional shield and its state held as the function that runs next.
//
// Rules: `action` is the boss's state; a behaviour replaces it with the
// next state's function and sets both timers before it returns. Every
// behaviour acts on `self`, which the boss pass and the bullet test point
// at the boss before calling it. `action` runs once `actionTime` has run
// out and then `thinkTime` has run out too; `thinkTime` only counts on
// frames on which `actionTime` is already 0. An inactive boss is moved and
// drawn but never thinks.
struct Boss : Entity {
    int thinkTime = 0;         // frames until the next action, counted after actionTime
    int actionTime = 0;        // frames the current action still lasts
    int counter = 0;           // shots left in a volley, beam charge frames, repeats
    int maxHealth = 0;         // the health the boss bar is scaled against
    int shieldFrequency = BOSS_NO_SHIELD; // else the one weapon kind that still hurts
    bool active = true;
    void (*action)() = nullptr; // the current state
    void (*react)() = nullptr;  // after a player bullet hit, health still above 0
    void (*die)() = nullptr;    // every frame while health is -99..0

    Boss();
};

// Boss sound slots; each boss stage loads its own sounds into them.
const int SND_BOSS_1 = 41;
const int SND_BOSS_2 = 42;
const int SND_BOSS_3 = 43;

// The boss `self` points at, for the behaviours.
Boss* selfBoss();

void setThinkTime(int frames);
void setActionTime(int frames);
// Both of the acting boss's timers at once, as every boss state sets them.
void setTimers(int actionFrames, int thinkFrames);
bool actionFinished();
bool readyForThink();
void setMainBossPart(Boss* boss);

// The boss table: creates the named stage's bosses and installs its hook.
void loadBosses(const char* stageName);
// The per-frame pass of a boss stage.
void doBosses();
void deleteBoss(Boss* boss);
// A player's bullet against every boss slot.
void bulletHitsBosses(Entity* bullet);
// The "ActivateBoss" line: wakes the boss the bar shows.
void activateMainBoss();
// A boss spawn point: wakes the boss of a slot unless it is beaten.
void wakeBossSlot(int slot);

// Shared by the behaviours.
void faceThePlayer(Boss* boss);
void teleportBoss(Boss* boss, float destX, float destY);
// the boss of a slot, or none; slots outside 0-9 hold none
Boss* bossInSlot(int slot);

// Each boss file's set-up and stage hook.
void setUpTanks();
void supplyDropHook();
