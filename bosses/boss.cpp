// The boss machinery: the boss record, the timers behaviours set, the
// table of which stage fights which bosses, the per-frame boss pass and
// the player's bullets against the boss slots.
#include "bosses/boss.h"

#include <cstdlib>
#include <cstring>

#include "bosses/aqua.h"
#include "bosses/droid.h"
#include "bosses/finalbattle.h"
#include "bosses/tarvex.h"
#include "engine/globals.h"
#include "entities/effects.h"
#include "entities/movement.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "mission/objectives.h"
#include "resources/mathfuncs.h"
#include "world/map.h"

namespace {
const int TIMER_MAX_FRAMES = 99999;
// a boss further than this from the camera is not drawn (it still thinks)
const int DRAW_RANGE_X_PX = 700;
const int DRAW_RANGE_Y_PX = 500;
const float BOSS_BAR_PX = 200.0f;
// health at which a beaten boss is taken out of its slot
const int REMOVED_HEALTH = -100;
// a hero this far gone no longer hurts anything
const int PLAYER_SPENT_HEALTH = -59;
// the jet flame (an 8-pixel puff) leaves from the flier's back at his
// waist, just inside the edge of his frame
const int FLAME_PX = 8;
const int FLAME_INSET_PX = 2;

// A deflected shot flies back at a quarter of its speed, lifted and
// given another second of life.
const float DEFLECT_SPEED_FACTOR = 0.25f;
const float DEFLECT_DY_PX = -2.0f;
const int DEFLECT_EXTRA_LIFE = 60;
const int SND_RICOCHET = 4;
const int SND_CLANG = 38;
const int CH_ANY = -1;
const int MIN_SPARKS = 25;
const int MAX_SPARKS = 75;
const int RANDOM_SPARK_COLOUR = -1;
// a laser bolt passes through what it hits
const int PASSING_WEAPON_KIND = 2;

struct BossStage {
    const char* stageName;
    void (*setUp)();
    void (*hook)();
};

// Which stage fights which bosses. Slot 0 is always the stage's main
// boss; the other bosses' stages join the table as they are built.
const BossStage BOSS_STAGES[] = {
    {"BioMech Supply Depot", setUpTanks, supplyDropHook},
    {"BioMech Communications", setUpAquaBoss, aquaSpawnHook},
    {"BioMech Assimilator", setUpDroid, droidStageHook},
    {"Final Battle", setUpFinalBattle, finalBattleHook},
    {"BioMech HQ", setUpTarvex, nullptr},
};
}

Boss::Boss()
{
    flags |= ENT_BOSS;
}

Boss* selfBoss()
{
    return static_cast<Boss*>(self);
}

void setThinkTime(int frames)
{
    selfBoss()->thinkTime = frames;
}

void setActionTime(int frames)
{
    selfBoss()->actionTime = frames;
}

void setTimers(int actionFrames, int thinkFrames)
{
    setActionTime(actionFrames);
    setThinkTime(thinkFrames);
}

bool actionFinished()
{
    Boss* boss = selfBoss();
    boss->actionTime--;
    limitInt(boss->actionTime, 0, TIMER_MAX_FRAMES);
    return boss->actionTime == 0;
}

bool readyForThink()
{
    Boss* boss = selfBoss();
    boss->thinkTime--;
    limitInt(boss->thinkTime, 0, TIMER_MAX_FRAMES);
    return boss->thinkTime == 0;
}

// The bar is 200 pixels at full health; none hides it.
void setMainBossPart(Boss* boss)
{
    map.mainBossPart = boss;
    if (boss == nullptr) {
        return;
    }
    // a boss without a health figure shows an empty bar rather than
    // dividing by nothing
    map.bossBarScale = (boss->maxHealth > 0) ? BOSS_BAR_PX * (1.0f / boss->maxHealth) : 0.0f;
}

Boss* bossInSlot(int slot)
{
    if (slot < 0 || slot >= MAX_BOSSES) {
        return nullptr;
    }
    return map.bosses[slot];
}

void faceThePlayer(Boss* boss)
{
    boss->face = (boss->x < player.x) ? 0 : 1;
}

// While teleporting, dx and dy hold the destination; the movement step
// flies the boss there and clears the flag on arrival.
void teleportBoss(Boss* boss, float destX, float destY)
{
    boss->dx = destX;
    boss->dy = destY;
    boss->flags |= ENT_TELEPORTING;
}

void loadBosses(const char* stageName)
{
    map.mainBossPart = nullptr;
    if (!map.bossStage) {
        return;
    }
    for (const BossStage& row : BOSS_STAGES) {
        if (strcmp(row.stageName, stageName) == 0) {
            row.setUp();
            map.bossHookTimer = 0;
            map.bossHook = row.hook;
            return;
        }
    }
}

void deleteBoss(Boss* boss)
{
    delete boss;
}

void activateMainBoss()
{
    if (map.mainBossPart != nullptr) {
        map.mainBossPart->active = true;
    }
}

void wakeBossSlot(int slot)
{
    Boss* boss = bossInSlot(slot);
    if (boss != nullptr && boss->health > 0) {
        boss->active = true;
    }
}

// ---------------------------------------------------------------------------
// The boss pass

static void drawBoss(Boss* boss)
{
    int sx = static_cast<int>(boss->x - engine.cameraX);
    int sy = static_cast<int>(boss->y - engine.cameraY);
    if (abs(sx) >= DRAW_RANGE_X_PX || abs(sy) >= DRAW_RANGE_Y_PX) {
        return;
    }
    if (boss->hasFlag(ENT_FIRETRAIL)) {
        // The height jitter is drawn first, in its own statement: replays
        // rely on the order and C++ leaves argument order open.
        float flameY = boss->y + boss->height / 2 + rrand(-1, 1);
        int back = (boss->face == 0) ? FLAME_INSET_PX : boss->width - FLAME_INSET_PX - FLAME_PX;
        float flameX = boss->x + back + rrand(-1, 1);
        addFlame(flameX, flameY);
    }
    SDL_Surface* image = boss->currentImage();
    if (image != nullptr) {
        graphics.blit(image, sx, sy, graphics.screen, false);
    }
    boss->animate();
}

// A beaten boss stays in its slot while a bullet it fired still flies,
// so no bullet is left pointing at a deleted owner.
static void removeBeatenBoss(int slot)
{
    Boss* boss = map.bosses[slot];
    updateObjective(boss->name, 0);
    if (boss->referenced) {
        boss->referenced = 0;
        return;
    }
    if (map.mainBossPart == boss) {
        map.mainBossPart = nullptr;
    }
    deleteBoss(boss);
    map.bosses[slot] = nullptr;
}

static void driveBoss(int slot)
{
    Boss* boss = map.bosses[slot];
    if (boss->health >= 1) {
        if (actionFinished() && readyForThink() && boss->action != nullptr) {
            boss->action();
        }
    } else if (boss->health <= REMOVED_HEALTH) {
        removeBeatenBoss(slot);
    } else if (boss->die != nullptr) {
        boss->die();
    }
}

void doBosses()
{
    for (int slot = 0; slot < MAX_BOSSES; slot++) {
        Boss* boss = map.bosses[slot];
        if (boss == nullptr) {
            continue;
        }
        self = boss;
        moveEntity(boss);
        if (boss->hasFlag(ENT_TELEPORTING)) {
            continue;
        }
        drawBoss(boss);
        if (boss->active) {
            driveBoss(slot);
        }
    }
    if (map.bossHook != nullptr) {
        map.bossHook();
    }
}

// ---------------------------------------------------------------------------
// Player bullets against the bosses

// A shield tuned to another weapon sends the shot back, now the boss's.
static void deflectBullet(Entity* bullet, Boss* boss)
{
    bullet->owner = boss;
    bullet->dx = -bullet->dx * DEFLECT_SPEED_FACTOR;
    bullet->dy = DEFLECT_DY_PX;
    bullet->x += bullet->dx;
    bullet->y += DEFLECT_DY_PX;
    bullet->health += DEFLECT_EXTRA_LIFE;
    bullet->flags &= ~(ENT_WEIGHTLESS | ENT_BOUNCES);
    audio.playSound(SND_RICOCHET, CH_ANY);
}

static void damageBoss(Entity* bullet, Boss* boss)
{
    if (!boss->hasFlag(ENT_IMMUNE)) {
        boss->health -= bullet->damage;
        audio.playSound(SND_CLANG, CH_ANY);
        addSparks(bullet->x, bullet->y, rrand(MIN_SPARKS, MAX_SPARKS), RANDOM_SPARK_COLOUR);
    }
    bullet->flags &= ~(ENT_PARTICLETRAIL | ENT_HITMARK);
    if (boss->react != nullptr && boss->health > 0) {
        boss->react();
    }
    if (bullet->id != PASSING_WEAPON_KIND) {
        bullet->health = 0;
    }
}

void bulletHitsBosses(Entity* bullet)
{
    if (bullet->owner != &player || bullet->health < 1 || player.health < PLAYER_SPENT_HEALTH) {
        return;
    }
    for (Boss* boss : map.bosses) {
        if (boss == nullptr) {
            continue;
        }
        self = boss;
        if (!boss->collides(bullet)) {
            continue;
        }
        if (boss->shieldFrequency != BOSS_NO_SHIELD && bullet->id != boss->shieldFrequency) {
            deflectBullet(bullet, boss);
            return;
        }
        damageBoss(bullet, boss);
    }
}
