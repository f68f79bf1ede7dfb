// ===========================================================================
// The BioMech Assimilator jetpack droid
//
// "BioMech Jetpack Zorp" (slot 0): a flying droid behind a shield tuned to
// one weapon kind at a time (0, 1, 2 or 4); every other player shot
// bounces back. Its own weapon and colours tell the hero the frequency:
// aimed pistol and red, machine gun and yellow, laser and green, spread
// plasma and white. It dashes at the hero, drifts about, fires, and
// launches homing orb bombs. About one hit in ten it freaks out: immune,
// it darts about and comes back on a new frequency.
// "Orb Bomb" (slots 1-5): parked and asleep until launched; an orb homes
// on the hero, bursts, and goes back to its parking place to be launched
// again.
// The stage hook keeps the four weapon pick-ups stocked in the corners of
// the hall, sends in eye droids and drops decaying hearts near the hero.
//
// Spare fields:
//   counter          droid: shots left, freak-out puffs left, evasive
//                    darts left
//   shieldFrequency  droid: the one weapon kind that hurts it
//   ENT_IMMUNE       droid: while it evades
//   ENT_AIMS, ENT_BURSTFIRE  droid: set by the frequency's weapon
// ===========================================================================
#include <SDL/SDL.h>

#include <cmath>

#include "bosses/droid.h"

#include "bosses/boss.h"
#include "campaign/game.h"
#include "engine/catalogue.h"
#include "engine/globals.h"
#include "entities/effects.h"
#include "entities/enemies.h"
#include "entities/weapons.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "mission/items.h"
#include "mission/objectives.h"
#include "resources/mathfuncs.h"
#include "world/map.h"

namespace {
const int DROID_SLOT = 0;
const int FIRST_ORB_SLOT = 1;
const int LAST_ORB_SLOT = 5;
const int DROID_HEALTH_PER_SKILL = 30;
const float DROID_START_X_PX = 3172;
const float DROID_START_Y_PX = 4646;
const float PARKED_PX = 9999;
const int SPREAD_WEAPON = 12;

const int NEXT_STEP_FRAMES = 2;
const int THINK_FRAMES = 2;

// dashing and wandering
const float DASH_SPEED_PX = 2;
const int DASH_FRAMES = 10;
const int WANDER_MAX_SPEED = 200;  // hundredths of a pixel per frame
const double WANDER_SPEED_SCALE = 0.01;
const int WANDER_FRAMES = 90;
const float SPREAD_EXTRA_DY_PX = 2;

// the shield
const int FREAK_OUT_PUFFS = 5;
const int FREAK_OUT_PARTICLES = 20;
const int FREAK_OUT_FRAMES = 10;
const double PARTICLE_RISE_SCALE = 0.01;
const int CH_DROID = 6;
const int CH_DROID_ALARM = 7;

// evading
const int EVADE_ODDS = 10;
const int EVADE_DARTS = 5;
const int EVADE_SPEED_PX = 8;
const float EVADE_FLOOR_Y_PX = 4800;  // below this it always climbs
const float EVADE_CLIMB_PX = -2;
const int EVADE_FRAMES = 5;

// the orbs
const float ORB_DROP_PX = 20;
const int ORB_REST_FRAMES = 90;
const int ORB_MIN_FRAMES = 10;
const int ORB_MAX_FRAMES = 90;
const int ORB_CLOSE_PX = 26;
const int ORB_BURST_ODDS = 10;
const int ORB_IDLE_FRAMES = 60;
const int BLAST_SIZE = 50;

// dying
const int BEATEN_HEALTH = -99;
const int DEATH_FRAMES = 30;
const int DEATH_DRIFT_PX = 3;

// the stage hook
const int STOCKED_KINDS[] = {0, 1, 2, 4};
const int STOCK_X_PX[] = {2432, 2432, 3552, 3552};
const int STOCK_Y_PX[] = {4576, 4224, 4384, 4800};
const int STOCK_LIFE_FRAMES = 240;
const int EYE_DROID_ODDS = 6;
const int EYE_DROID_ODDS_HARD = 4;
const int EYE_DROID_X_PX[] = {3648, 3648, 2336, 2336};
const int EYE_DROID_Y_PX[] = {4704, 4224, 4128, 4736};
const int HEART_DROPS = 2;
const int HEART_SCATTER_TILES = 10;
const int MIN_HOOK_SECONDS = 10;
const int MAX_HOOK_SECONDS = 15;
const int FRAMES_PER_SECOND = 60;

// What each shield frequency looks like; 3 is never shown (a roll of 3
// becomes 0), but keeps its colour for the table's sake.
struct Frequency {
    const char* weaponName;  // none: the weapon table's spread plasma
    uint32_t flag;
    const char* right;
    const char* left;
    Uint8 red, green, blue;
};
const Frequency FREQUENCIES[] = {
    {"Aimed Pistol", ENT_AIMS, "JetpackZorpRight1", "JetpackZorpLeft1", 255, 0, 0},
    {"Machine Gun", ENT_BURSTFIRE, "JetpackZorpRight2", "JetpackZorpLeft2", 255, 255, 0},
    {"Alien Laser Cannon", 0, "JetpackZorpRight3", "JetpackZorpLeft3", 0, 255, 0},
    {"Aimed Pistol", ENT_AIMS, "JetpackZorpRight1", "JetpackZorpLeft1", 0, 153, 255},
    {nullptr, ENT_AIMS, "JetpackZorpRight4", "JetpackZorpLeft4", 255, 255, 255},
};
const int UNUSED_FREQUENCY = 3;
}

// One step of the straight line towards the hero, its longer side 1.
static void headForThePlayer(Boss* boss, float speed)
{
    float sx = 0;
    float sy = 0;
    getSlope(player.x, player.y, boss->x, boss->y, sx, sy);
    boss->dx = speed * sx;
    boss->dy = speed * sy;
}

static void setDroidSprites(Boss* droid, const char* right, const char* left)
{
    // beaten, it tumbles apart whatever shield it wore
    Sprite* broken = graphics.getSprite("JetpackZorpDie", true);
    droid->setSprites(graphics.getSprite(right, true), graphics.getSprite(left, true), broken);
}

// never 0, so a size can be taken modulo
static int boxWidth(const Boss* boss)
{
    return (boss->width > 0) ? boss->width : 1;
}

static int boxHeight(const Boss* boss)
{
    return (boss->height > 0) ? boss->height : 1;
}

// ---------------------------------------------------------------------------
// Thinking, dashing, wandering and firing

void droidThink()
{
    Boss* droid = selfBoss();
    if (player.health < 1) {
        droid->dx = droid->dy = 0;
        return;
    }
    faceThePlayer(droid);
    int b = prand() % 110;
    if (b <= 29) {
        droid->action = droidDash;
        droid->counter = DASH_FRAMES;
    } else if (b <= 69) {
        droid->action = droidFire;
        droid->counter = rrand(1, 3);
    } else if (b <= 94) {
        droid->action = droidWander;
        droid->counter = DASH_FRAMES;
    } else if (b <= 107) {
        droid->action = droidLaunchOrb;
        droid->counter = rrand(1, 3);
    } else {
        droid->action = droidChangeFrequency;
    }
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
}

void droidDash()
{
    Boss* droid = selfBoss();
    faceThePlayer(droid);
    headForThePlayer(droid, DASH_SPEED_PX);
    setTimers(DASH_FRAMES, DASH_FRAMES);
    droid->action = droidThink;
}

void droidWander()
{
    Boss* droid = selfBoss();
    droid->dx = static_cast<float>(rrand(-WANDER_MAX_SPEED, WANDER_MAX_SPEED) * WANDER_SPEED_SCALE);
    droid->dy = static_cast<float>(rrand(-WANDER_MAX_SPEED, WANDER_MAX_SPEED) * WANDER_SPEED_SCALE);
    setTimers(WANDER_FRAMES, THINK_FRAMES);
    droid->action = droidThink;
}

// The spread plasma leaves in a fan of three.
static void droidFireVolley(Boss* droid)
{
    float speed = droid->hasFlag(ENT_AIMS) ? 0.0f
                                            : static_cast<float>(getWeaponSpeed(droid->currentWeapon, droid->face));
    fireBullet(droid, speed, 0);
    if (droid->currentWeapon == &weapon[SPREAD_WEAPON]) {
        fireBullet(droid, speed, SPREAD_EXTRA_DY_PX);
        fireBullet(droid, speed, -SPREAD_EXTRA_DY_PX);
    }
}

// Holds its fire while a wall stands between it and the hero, but spends
// the shot's time all the same.
void droidFire()
{
    Boss* droid = selfBoss();
    faceThePlayer(droid);
    if (canSeePlayer(droid)) {
        droidFireVolley(droid);
    }
    setThinkTime(THINK_FRAMES);
    setActionTime(droid->currentWeapon->reload);
    droid->counter--;
    if (droid->counter <= 0) {
        droid->action = droidThink;
    }
}

// ---------------------------------------------------------------------------
// The shield

void droidChangeFrequency()
{
    Boss* droid = selfBoss();
    faceThePlayer(droid);
    droid->shieldFrequency = rrand(0, 4);
    if (droid->shieldFrequency == UNUSED_FREQUENCY) {
        droid->shieldFrequency = 0;
    }
    droid->action = droidFreakOut;
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    droid->counter = FREAK_OUT_PUFFS;
    droid->flags &= ~(ENT_AIMS | ENT_BURSTFIRE);
    const Frequency& f = FREQUENCIES[droid->shieldFrequency];
    droid->currentWeapon = (f.weaponName != nullptr) ? getWeaponByName(f.weaponName) : &weapon[SPREAD_WEAPON];
    droid->flags |= f.flag;
    setDroidSprites(droid, f.right, f.left);
    audio.playSound(SND_BOSS_1, CH_DROID);
}

// Sparks of the new frequency's colour rise off the droid.
void droidFreakOut()
{
    Boss* droid = selfBoss();
    faceThePlayer(droid);
    const Frequency& f = FREQUENCIES[droid->shieldFrequency];
    int colour = static_cast<int>(SDL_MapRGB(graphics.screen->format, f.red, f.green, f.blue));
    int w = boxWidth(droid);
    int h = boxHeight(droid);
    for (int i = 0; i < FREAK_OUT_PARTICLES; i++) {
        float px = droid->x + prand() % w;
        float py = droid->y + prand() % h;
        float rise = static_cast<float>(rrand(-150, -50) * PARTICLE_RISE_SCALE);
        map.addParticle(px, py, 0, rise, rrand(1, 60), colour, nullptr, 0);
    }
    setTimers(FREAK_OUT_FRAMES, THINK_FRAMES);
    droid->counter--;
    if (droid->counter <= 0) {
        droid->action = droidThink;
    }
}

void droidReact()
{
    Boss* droid = selfBoss();
    if (prand() % EVADE_ODDS != 0) {
        return;
    }
    droid->flags |= ENT_IMMUNE;
    audio.playSound(SND_BOSS_2, CH_DROID_ALARM);
    droid->counter = EVADE_DARTS;
    droid->action = droidEvade;
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
}

// Darts about, never down through the floor, and comes back tuned to a
// new weapon.
void droidEvade()
{
    Boss* droid = selfBoss();
    droid->dx = static_cast<float>(rrand(-EVADE_SPEED_PX, EVADE_SPEED_PX));
    droid->dy = static_cast<float>(rrand(-EVADE_SPEED_PX, EVADE_SPEED_PX));
    droid->face = (droid->dx <= 0) ? 1 : 0;
    if (droid->y >= EVADE_FLOOR_Y_PX) {
        droid->dy = EVADE_CLIMB_PX;
    }
    setTimers(EVADE_FRAMES, THINK_FRAMES);
    droid->counter--;
    if (droid->counter <= 0) {
        droid->flags &= ~ENT_IMMUNE;
        droid->action = droidChangeFrequency;
        setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    }
}

// Breaks up for a while; the bar goes once it is beaten.
void droidDie()
{
    Boss* droid = selfBoss();
    droid->health -= rrand(1, 2);
    setTimers(DEATH_FRAMES, THINK_FRAMES);
    droid->dx = static_cast<float>(rrand(-DEATH_DRIFT_PX, DEATH_DRIFT_PX));
    droid->dy = static_cast<float>(rrand(-DEATH_DRIFT_PX, DEATH_DRIFT_PX));
    float bx = droid->x + prand() % boxWidth(droid);
    float by = droid->y + prand() % boxHeight(droid);
    addExplosion(bx, by, BLAST_SIZE, &player);
    float sparkDx = static_cast<float>(rrand(-5, 5));
    float sparkDy = static_cast<float>(rrand(-5, 5));
    addDebris(droid, sparkDx, sparkDy, 2);
    if (droid->health < BEATEN_HEALTH) {
        updateObjective(droid->name, 0);
        map.mainBossPart = nullptr;
    }
}

// ---------------------------------------------------------------------------
// The orb bombs

// One orb per launch: the first one parked; with all five out the droid
// just thinks again.
void droidLaunchOrb()
{
    Boss* droid = selfBoss();
    droid->action = droidThink;
    for (int slot = FIRST_ORB_SLOT; slot <= LAST_ORB_SLOT; slot++) {
        Boss* orb = bossInSlot(slot);
        if (orb == nullptr || orb->active) {
            continue;
        }
        orb->active = true;
        orb->health = orb->maxHealth = game.skill;
        orb->setPosition(droid->x, droid->y + ORB_DROP_PX);
        orb->action = orbHome;
        orb->die = orbDie;
        orb->actionTime = orb->thinkTime = NEXT_STEP_FRAMES;
        setTimers(ORB_REST_FRAMES, THINK_FRAMES);
        return;
    }
}

// Faster on harder skills; from hard up it bursts when it gets close.
void orbHome()
{
    Boss* orb = selfBoss();
    faceThePlayer(orb);
    headForThePlayer(orb, static_cast<float>(game.skill + 1));
    setThinkTime(THINK_FRAMES);
    setActionTime(rrand(ORB_MIN_FRAMES, ORB_MAX_FRAMES));
    if (game.skill > SKILL_NORMAL) {
        int distX = static_cast<int>(player.x - orb->x);
        int distY = static_cast<int>(player.y - orb->y);
        int dist = static_cast<int>(std::sqrt(static_cast<double>(distX * distX + distY * distY)));
        if (dist < ORB_CLOSE_PX) {
            orb->health = -1;
        }
    }
    if (prand() % ORB_BURST_ODDS == 0) {
        orb->health = -1;
    }
}

static void parkOrb(Boss* orb)
{
    orb->face = 1;
    orb->active = false;
    orb->setPosition(PARKED_PX, PARKED_PX);
    orb->dx = orb->dy = 0;
    orb->action = orbIdle;
}

// The blast is the orb's own, so it hurts the hero; the orb waits in its
// slot to be launched again.
void orbDie()
{
    Boss* orb = selfBoss();
    addExplosion(orb->x, orb->y, BLAST_SIZE, orb);
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    parkOrb(orb);
}

void orbIdle()
{
    setTimers(ORB_IDLE_FRAMES, ORB_IDLE_FRAMES);
}

// ---------------------------------------------------------------------------
// Set-up

static void loadDroidSound(int slot, const char* file)
{
    if (!audio.loadSound(slot, file)) {
        graphics.showErrorAndExit("A required file (%s) was not found in PAK file", file);
    }
}

static void createOrb(int slot)
{
    Boss* orb = new Boss();
    orb->setName("Orb Bomb");
    Sprite* sprite = graphics.getSprite("DroidOrb", true);
    orb->setSprites(sprite, sprite, sprite);
    orb->flags |= ENT_FLIES;
    parkOrb(orb);
    map.bosses[slot] = orb;
}

void setUpDroid()
{
    Boss* droid = new Boss();
    droid->setName(N_("BioMech Jetpack Zorp"));
    droid->health = droid->maxHealth = game.skill * DROID_HEALTH_PER_SKILL;
    setDroidSprites(droid, "JetpackZorpRight1", "JetpackZorpLeft1");
    droid->currentWeapon = getWeaponByName("Aimed Pistol");
    droid->face = 1;
    droid->setPosition(DROID_START_X_PX, DROID_START_Y_PX);
    droid->flags |= ENT_FLIES;
    droid->active = true;
    droid->thinkTime = droid->actionTime = NEXT_STEP_FRAMES;
    droid->action = droidChangeFrequency;
    droid->react = droidReact;
    droid->die = droidDie;
    droid->immune = 0;
    map.bosses[DROID_SLOT] = droid;
    setMainBossPart(droid);
    for (int slot = FIRST_ORB_SLOT; slot <= LAST_ORB_SLOT; slot++) {
        createOrb(slot);
    }
    loadDroidSound(SND_BOSS_1, "sound/droidChangeFreq.wav");
    loadDroidSound(SND_BOSS_2, "sound/droidFreakOut.wav");
}

// ---------------------------------------------------------------------------
// The stage hook

static bool stockedItemPresent(int kind)
{
    for (GameObject* o = map.items.getHead()->next; o != nullptr; o = o->next) {
        const Entity* item = static_cast<Entity*>(o);
        if (!item->hasFlag(ENT_DIES) && item->id == itemDefinition[kind].id) {
            return true;
        }
    }
    return false;
}

static void addDefinedItem(int kind, int x, int y, int flags, bool scatter)
{
    const Entity& definition = itemDefinition[kind];
    const char* spriteName = (definition.sprite[0] != nullptr) ? definition.sprite[0]->name : "";
    addItem(definition.id, definition.name, x, y, spriteName, STOCK_LIFE_FRAMES, definition.value, flags, scatter);
}

// The four weapons that match the shield are always to be had.
static void restockWeapons()
{
    for (int i = 0; i < 4; i++) {
        if (!stockedItemPresent(STOCKED_KINDS[i])) {
            addDefinedItem(STOCKED_KINDS[i], STOCK_X_PX[i], STOCK_Y_PX[i], 0, false);
        }
    }
}

// Hard sends one every time; the others two times in three.
static void sendEyeDroid()
{
    int r = prand() % EYE_DROID_ODDS;
    if (game.skill == SKILL_HARD) {
        r = prand() % EYE_DROID_ODDS_HARD;
    }
    if (r < 4) {
        createEnemy("Eye Droid V4.0", EYE_DROID_X_PX[r], EYE_DROID_Y_PX[r], 0);
    }
}

// Hearts fall into open space somewhere near the hero.
static void dropHearts()
{
    for (int i = 0; i < HEART_DROPS; i++) {
        int kind = rrand(5, 6);
        int tx = static_cast<int>(player.x) / 32 + rrand(-HEART_SCATTER_TILES, HEART_SCATTER_TILES);
        int ty = static_cast<int>(player.y) / 32 + rrand(-HEART_SCATTER_TILES, HEART_SCATTER_TILES);
        if (tx < 0 || ty < 0 || tx >= MAP_WIDTH || ty >= MAP_HEIGHT || map.getTile(tx, ty) != 0) {
            continue;
        }
        addDefinedItem(kind, tx * 32, ty * 32, ENT_DIES, true);
    }
}

void droidStageHook()
{
    if (player.health <= 0) {
        return;
    }
    if (map.bossHookTimer > 0) {
        map.bossHookTimer--;
        return;
    }
    restockWeapons();
    sendEyeDroid();
    dropHearts();
    map.bossHookTimer = rrand(MIN_HOOK_SECONDS, MAX_HOOK_SECONDS) * FRAMES_PER_SECOND;
}
