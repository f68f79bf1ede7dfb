// ===========================================================================
// The BioMech Supply Depot tanks
//
// "BioMech Tank V1.1" (slot 0): aimed cannon volleys, rapid fire and a
// charged green beam that sweeps 800 pixels across the yard.
// "BioMech Tank V2.6" (slot 1): mortar shells lobbed at the hero and an
// aimed pistol.
// Only one tank fights at a time: a hit tank now and then teleports back
// to its bay and wakes the other, which teleports into the yard. A tank's
// death wakes the other one too. While the fight lasts the stage hook
// drops supplies from above and sends in red troopers.
//
// Spare fields:
//   counter     shots left in a volley; for the beam, charge steps left
//   ENT_IMMUNE  V1.1 from the start of a beam charge until the beam has
//               fired: no damage, and it never retires meanwhile
//   ENT_AIMS    V1.1 always; V2.6 only while it uses the pistol
// ===========================================================================
#include <SDL/SDL.h>

#include "bosses/boss.h"
#include "campaign/game.h"
#include "engine/globals.h"
#include "entities/effects.h"
#include "entities/enemies.h"
#include "entities/movement.h"
#include "entities/weapons.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "mission/items.h"
#include "mission/objectives.h"
#include "resources/mathfuncs.h"
#include "world/map.h"

namespace {
const int CANNON_TANK_SLOT = 0;
const int MORTAR_TANK_SLOT = 1;
const int TANK_HEALTH_PER_SKILL = 65;
const int CANNON_TANK_WEAPON = 6;

// the yard: where tanks wait in their bays and where they come in
const float CANNON_BAY_X_PX = 900;
const float CANNON_RETREAT_X_PX = 915;
const float MORTAR_BAY_X_PX = 420;
const float BAY_Y_PX = 8256;
const int ARRIVAL_MIN_X_PX = 416;
const int ARRIVAL_MAX_X_PX = 928;
const float ARRIVAL_Y_PX = 8576;

// driving and jumping
const int PLAYER_LEAD_PX = 320;
const float DRIVE_SPEED_PX = 2;
const int DRIVE_FRAMES = 60;
const float JUMP_DY_PX = -12;
const float JUMP_DX_PX = 6;
const int JUMP_FRAMES = 45;
const int ATTACK_THINK_FRAMES = 2;

// volleys
const int NEXT_SHOT_FRAMES = 2;
const int CANNON_GAP_FRAMES = 15;
const int RAPID_FIRE_GAP_FRAMES = 4;
const int RAPID_FIRE_SHOTS = 15;
const int MORTAR_GAP_FRAMES = 20;
const int PISTOL_GAP_FRAMES = 4;
const int PISTOL_SHOTS = 15;
const int SHORT_REST_FRAMES = 60;
const int LONG_REST_FRAMES = 90;
const int REST_THINK_FRAMES = 2;

// the beam
const int BEAM_MIN_CHARGE = 35;
const int BEAM_MAX_CHARGE = 80;
const int CHARGE_STEP_FRAMES = 2;
const int CHARGE_PARTICLES = 2;
const float CHARGE_SPEED_SCALE = 0.011111111f;
const int MUZZLE_DROP_PX = 10;
const int BEAM_LENGTH_PX = 800;
const int BEAM_PARTICLES_PER_PX = 25;
const int BEAM_GREENS = 7;
const int BEAM_GREEN_BASE = 100;
const int BEAM_GREEN_STEP = 20;
const int BEAM_DAMAGE = 100;
const int BEAM_KNOCK_PX = 10;
const int BEAM_EXPLOSIONS = 10;
const int BEAM_EXPLOSION_SIZE = 10;
const int BEAM_EXPLOSION_SPREAD_PX = 25;
const int HERO_BEAM_BOX_PX = 20;
// the beam's own box: 2 x 2 pixels, 9 below the muzzle line
const int BEAM_BOX_PX = 2;
const int BEAM_BOX_DROP_PX = 9;

// retreating and dying
const int RETREAT_ODDS = 25;
const int DEATH_EXPLOSION_SIZE = 50;
const int DEATH_LURCH_ODDS = 5;
const int BEATEN_HEALTH = -99;

const int CH_BOSS = 6;

// the supply drops
const int SUPPLY_KINDS[] = {1, 5, 6, 7};
const int SUPPLY_X_PX[] = {905, 840, 495, 425};
const int SUPPLY_Y_PX = 8448;
const int SUPPLY_LIFE_FRAMES = 240;
const int TROOPER_ODDS = 3;
const int TROOPER_MIN_X_PX = 525;
const int TROOPER_MAX_X_PX = 800;
const int TROOPER_Y_PX = 8100;
const int GUARD_ONE_X_PX = 1100;
const int GUARD_TWO_X_PX = 120;
const int GUARD_Y_PX = 8352;
const int MIN_DROP_SECONDS = 10;
const int MAX_DROP_SECONDS = 15;
const int FRAMES_PER_SECOND = 60;
}

static void cannonTankThink();
static void mortarTankThink();

// A behaviour that finds the hero dead stops the tank and does nothing.
static bool heroGone()
{
    if (player.health > 0) {
        return false;
    }
    self->dx = 0;
    return true;
}

static void faceThePlayerSide(Boss* tank)
{
    tank->face = (player.x <= tank->x) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Waking, retiring and dying

// The other tank teleports into the yard and takes over the boss bar;
// with no other tank left, the bar goes.
static void wakeOtherTank(int slot, void (*think)())
{
    Boss* other = bossInSlot(slot);
    if (other == nullptr) {
        map.mainBossPart = nullptr;
        return;
    }
    other->active = true;
    teleportBoss(other, static_cast<float>(rrand(ARRIVAL_MIN_X_PX, ARRIVAL_MAX_X_PX)), ARRIVAL_Y_PX);
    other->actionTime = NEXT_SHOT_FRAMES;
    other->thinkTime = NEXT_SHOT_FRAMES;
    other->action = think;
    setMainBossPart(other);
}

static void cannonTankRetire()
{
    Boss* tank = selfBoss();
    tank->face = 0;
    tank->active = false;
    wakeOtherTank(MORTAR_TANK_SLOT, mortarTankThink);
}

static void mortarTankRetire()
{
    Boss* tank = selfBoss();
    tank->face = 1;
    tank->active = false;
    wakeOtherTank(CANNON_TANK_SLOT, cannonTankThink);
}

// Never while the beam charges or fires, and never once V2.6 is gone.
static void cannonTankReact()
{
    Boss* tank = selfBoss();
    if (bossInSlot(MORTAR_TANK_SLOT) == nullptr || tank->hasFlag(ENT_IMMUNE)) {
        return;
    }
    if (prand() % RETREAT_ODDS == 0) {
        teleportBoss(tank, CANNON_RETREAT_X_PX, BAY_Y_PX);
        tank->action = cannonTankRetire;
        setTimers(NEXT_SHOT_FRAMES, NEXT_SHOT_FRAMES);
    }
}

static void mortarTankReact()
{
    Boss* tank = selfBoss();
    if (bossInSlot(CANNON_TANK_SLOT) == nullptr) {
        return;
    }
    if (prand() % RETREAT_ODDS == 0) {
        teleportBoss(tank, MORTAR_BAY_X_PX, BAY_Y_PX);
        tank->action = mortarTankRetire;
        setTimers(NEXT_SHOT_FRAMES, NEXT_SHOT_FRAMES);
    }
}

// Burns and lurches a little every frame until it breaks up; then the
// other tank comes in.
static void tankDie()
{
    Boss* tank = selfBoss();
    setTimers(SHORT_REST_FRAMES, SHORT_REST_FRAMES);
    tank->health -= rrand(1, 2);
    addExplosion(tank->x, tank->y, DEATH_EXPLOSION_SIZE, &player);
    float sparkDx = static_cast<float>(rrand(-5, 5));
    float sparkDy = static_cast<float>(rrand(-5, 5));
    addDebris(tank, sparkDx, sparkDy, 2);
    float bloodDx = static_cast<float>(rrand(-5, 5));
    float bloodDy = static_cast<float>(rrand(-5, 5));
    addBlood(tank, bloodDx, bloodDy, 3);
    if (prand() % DEATH_LURCH_ODDS == 0) {
        tank->dx = static_cast<float>(rrand(-15, 15));
        tank->dy = static_cast<float>(rrand(-8, 0));
    }
    if (tank->health < BEATEN_HEALTH) {
        updateObjective(tank->name, 0);
        if (tank == bossInSlot(CANNON_TANK_SLOT)) {
            wakeOtherTank(MORTAR_TANK_SLOT, mortarTankThink);
        } else {
            wakeOtherTank(CANNON_TANK_SLOT, cannonTankThink);
        }
    }
}

// ---------------------------------------------------------------------------
// Driving about

// Holds a spot about half a screen left of the hero; both tanks share it.
static void tankThink(void (*jump)(), void (*attack)())
{
    Boss* tank = selfBoss();
    if (heroGone()) {
        return;
    }
    int r = prand() % 10;
    if (r <= 4) {
        tank->dx = (tank->x > player.x - PLAYER_LEAD_PX) ? -DRIVE_SPEED_PX : DRIVE_SPEED_PX;
        faceThePlayer(tank);
        setTimers(DRIVE_FRAMES, 1);
    } else if (r == 5) {
        tank->action = jump;
        setTimers(NEXT_SHOT_FRAMES, NEXT_SHOT_FRAMES);
    } else {
        tank->dx = 0;
        setThinkTime(ATTACK_THINK_FRAMES);
        tank->action = attack;
    }
}

static void tankJump(void (*think)())
{
    Boss* tank = selfBoss();
    if (heroGone()) {
        return;
    }
    tank->dy = JUMP_DY_PX;
    tank->dx = (player.x < tank->x) ? -JUMP_DX_PX : JUMP_DX_PX;
    tank->action = think;
    setActionTime(JUMP_FRAMES);
}

static void cannonTankJump()
{
    tankJump(cannonTankThink);
}

static void mortarTankJump()
{
    tankJump(mortarTankThink);
}

// ---------------------------------------------------------------------------
// V1.1: cannon, rapid fire and the beam

static void tankCannon();
static void tankRapidFire();
static void tankBeamCharge();

static void cannonTankAttack()
{
    Boss* tank = selfBoss();
    if (heroGone()) {
        return;
    }
    faceThePlayerSide(tank);
    int a = prand() % 12;
    if (a <= 5) {
        tank->counter = rrand(1, 6);
        tank->action = tankCannon;
        setTimers(NEXT_SHOT_FRAMES, 0);
    } else if (a <= 9) {
        tank->counter = rrand(BEAM_MIN_CHARGE, BEAM_MAX_CHARGE);
        tank->action = tankBeamCharge;
        setTimers(NEXT_SHOT_FRAMES, 0);
        audio.playSound(SND_BOSS_1, CH_BOSS);
        tank->flags |= ENT_IMMUNE;
    } else {
        tank->counter = RAPID_FIRE_SHOTS;
        tank->action = tankRapidFire;
        setTimers(NEXT_SHOT_FRAMES, 0);
    }
}

static void cannonTankThink()
{
    tankThink(cannonTankJump, cannonTankAttack);
}

// One aimed shot of a volley; the last one sends the tank back to
// thinking after a rest.
static void cannonShot(int gapFrames, int restFrames)
{
    Boss* tank = selfBoss();
    if (heroGone()) {
        return;
    }
    faceThePlayer(tank);
    fireBullet(tank, 0, 0);
    setActionTime(gapFrames);
    tank->counter--;
    if (tank->counter <= 0) {
        tank->action = cannonTankThink;
        setTimers(restFrames, REST_THINK_FRAMES);
    }
}

static void tankCannon()
{
    cannonShot(CANNON_GAP_FRAMES, SHORT_REST_FRAMES);
}

static void tankRapidFire()
{
    cannonShot(RAPID_FIRE_GAP_FRAMES, LONG_REST_FRAMES);
}

static float muzzleX(const Boss* tank)
{
    if (tank->face == 1) {
        return tank->x;
    }
    const SDL_Surface* image = tank->currentImage();
    return tank->x + ((image != nullptr) ? image->w : tank->width);
}

static void addChargeParticles(const Boss* tank)
{
    int green = static_cast<int>(SDL_MapRGB(graphics.screen->format, 0, 255, 0));
    float mx = muzzleX(tank);
    for (int i = 0; i < CHARGE_PARTICLES; i++) {
        float pdx = rrand(-30, 30) * CHARGE_SPEED_SCALE;
        float pdy = rrand(-30, 30) * CHARGE_SPEED_SCALE;
        int life = rrand(30, 60);
        map.addParticle(mx, tank->y + MUZZLE_DROP_PX, pdx, pdy, life, green, nullptr, 0);
    }
}

static void tankBeamFire();

static void tankBeamCharge()
{
    Boss* tank = selfBoss();
    if (heroGone()) {
        return;
    }
    addChargeParticles(tank);
    setActionTime(CHARGE_STEP_FRAMES);
    tank->counter--;
    if (tank->counter == 0) {
        tank->action = tankBeamFire;
        audio.playSound(SND_BOSS_2, CH_BOSS);
    }
}

static void addBeamParticles(const Boss* tank, float bx, float by, const int* greens)
{
    float sign = (tank->face == 1) ? -1.0f : 1.0f;
    for (int k = 0; k < BEAM_PARTICLES_PER_PX; k++) {
        float px = bx + rrand(-6, 6);
        float py = by + MUZZLE_DROP_PX + rrand(-2, 2);
        float pdx = sign * rrand(0, 5);
        int life = rrand(1, 90);
        int colour = greens[prand() % BEAM_GREENS];
        map.addParticle(px, py, pdx, 0, life, colour, nullptr, 0);
    }
}

static void blastAround(float x, float y, Entity* owner)
{
    for (int i = 0; i < BEAM_EXPLOSIONS; i++) {
        float ex = x + rrand(-BEAM_EXPLOSION_SPREAD_PX, BEAM_EXPLOSION_SPREAD_PX);
        float ey = y + rrand(-BEAM_EXPLOSION_SPREAD_PX, BEAM_EXPLOSION_SPREAD_PX);
        addExplosion(ex, ey, BEAM_EXPLOSION_SIZE, owner);
    }
}

// What the beam burns at one point of its path: the hero, and any
// trooper standing in it.
static void beamHits(Boss* tank, float bx, float by)
{
    int knock = (tank->face == 1) ? -BEAM_KNOCK_PX : BEAM_KNOCK_PX;
    float boxX = bx - 1;
    float boxY = by + BEAM_BOX_DROP_PX;
    if (boxesOverlap(player.x, player.y, HERO_BEAM_BOX_PX, HERO_BEAM_BOX_PX, boxX, boxY, BEAM_BOX_PX,
                     BEAM_BOX_PX)) {
        hurt(&player, BEAM_DAMAGE, knock, knock, 0);
        blastAround(player.x, player.y, tank);
    }
    for (GameObject* o = map.enemies.getHead()->next; o != nullptr; o = o->next) {
        Entity* e = static_cast<Entity*>(o);
        const SDL_Surface* image = e->currentImage();
        int w = (image != nullptr) ? image->w : e->width;
        int h = (image != nullptr) ? image->h : e->height;
        if (boxesOverlap(e->x, e->y, w, h, boxX, boxY, BEAM_BOX_PX, BEAM_BOX_PX)) {
            hurt(e, BEAM_DAMAGE, knock, knock, 0);
            e->health = -1;
            blastAround(e->x, e->y, tank);
        }
    }
}

// The whole beam is laid in one frame, walls or not.
static void tankBeamFire()
{
    Boss* tank = selfBoss();
    if (heroGone()) {
        return;
    }
    setTimers(NEXT_SHOT_FRAMES, NEXT_SHOT_FRAMES);
    int greens[BEAM_GREENS];
    for (int k = 0; k < BEAM_GREENS; k++) {
        greens[k] = static_cast<int>(SDL_MapRGB(graphics.screen->format, 0, BEAM_GREEN_BASE + BEAM_GREEN_STEP * k, 0));
    }
    float mx = muzzleX(tank);
    float step = (tank->face == 1) ? -1.0f : 1.0f;
    for (int i = 0; i < BEAM_LENGTH_PX; i++) {
        float bx = mx + step * i;
        addBeamParticles(tank, bx, tank->y, greens);
        beamHits(tank, bx, tank->y);
    }
    setTimers(LONG_REST_FRAMES, REST_THINK_FRAMES);
    tank->flags &= ~ENT_IMMUNE;
    tank->action = cannonTankThink;
}

// V1.1's first action: it teleports from its bay into the yard.
static void cannonTankArrive()
{
    Boss* tank = selfBoss();
    teleportBoss(tank, static_cast<float>(rrand(ARRIVAL_MIN_X_PX, ARRIVAL_MAX_X_PX)), ARRIVAL_Y_PX);
    tank->action = cannonTankThink;
}

// ---------------------------------------------------------------------------
// V2.6: mortar and pistol

static void tankMortar();
static void tankPistol();

static void mortarTankAttack()
{
    Boss* tank = selfBoss();
    if (heroGone()) {
        return;
    }
    faceThePlayerSide(tank);
    int a = prand() % 10;
    if (a <= 4) {
        tank->flags &= ~ENT_AIMS;
        tank->currentWeapon = getWeaponByName("Mortor Shells");
        tank->action = tankMortar;
        setTimers(NEXT_SHOT_FRAMES, 0);
        tank->counter = rrand(2, 5);
    } else if (a <= 7) {
        tank->flags |= ENT_AIMS;
        tank->currentWeapon = getWeaponByName("Aimed Pistol");
        tank->counter = PISTOL_SHOTS;
        tank->action = tankPistol;
        setTimers(NEXT_SHOT_FRAMES, 0);
    } else {
        // a pause: the choice is made again two frames later
        setTimers(NEXT_SHOT_FRAMES, 0);
    }
}

static void mortarTankThink()
{
    tankThink(mortarTankJump, mortarTankAttack);
}

static void endMortarVolley(Boss* tank, int restFrames)
{
    tank->counter--;
    if (tank->counter <= 0) {
        tank->action = mortarTankThink;
        setTimers(restFrames, REST_THINK_FRAMES);
    }
}

// A shell lobbed at a random range towards the hero.
static void tankMortar()
{
    Boss* tank = selfBoss();
    if (heroGone()) {
        return;
    }
    faceThePlayer(tank);
    int s = rrand(3, 5);
    fireBullet(tank, static_cast<float>((tank->face == 1) ? -s : s), 0);
    setActionTime(MORTAR_GAP_FRAMES);
    endMortarVolley(tank, SHORT_REST_FRAMES);
}

static void tankPistol()
{
    Boss* tank = selfBoss();
    if (heroGone()) {
        return;
    }
    faceThePlayer(tank);
    fireBullet(tank, 0, 0);
    setActionTime(PISTOL_GAP_FRAMES);
    endMortarVolley(tank, LONG_REST_FRAMES);
}

// ---------------------------------------------------------------------------
// Set-up and the supply drops

static Boss* createTank(int slot, const char* name, const char* right, const char* left, int face)
{
    Boss* tank = new Boss();
    tank->setName(name);
    tank->health = tank->maxHealth = game.skill * TANK_HEALTH_PER_SKILL;
    // the wreck is what shows once it is beaten and breaking up
    Sprite* wreck = graphics.getSprite("ZorpTankWreck", true);
    tank->setSprites(graphics.getSprite(right, true), graphics.getSprite(left, true), wreck);
    tank->face = static_cast<unsigned char>(face);
    tank->active = false;
    tank->thinkTime = tank->actionTime = 1;
    tank->immune = 0;
    map.bosses[slot] = tank;
    return tank;
}

static void loadTankSound(int slot, const char* file)
{
    if (!audio.loadSound(slot, file)) {
        graphics.showErrorAndExit("A required file (%s) was not found in PAK file", file);
    }
}

void setUpTanks()
{
    Boss* cannon = createTank(CANNON_TANK_SLOT, "BioMech Tank V1.1", "ZorpTankCannonRight", "ZorpTankCannonLeft", 0);
    cannon->currentWeapon = &weapon[CANNON_TANK_WEAPON];
    cannon->flags |= ENT_AIMS;
    cannon->setPosition(CANNON_BAY_X_PX, BAY_Y_PX);
    cannon->action = cannonTankArrive;
    cannon->react = cannonTankReact;
    cannon->die = tankDie;
    loadTankSound(SND_BOSS_1, "sound/tankBeam.wav");
    loadTankSound(SND_BOSS_2, "sound/tankBeamFire.wav");
    setMainBossPart(cannon);

    Boss* mortar = createTank(MORTAR_TANK_SLOT, "BioMech Tank V2.6", "ZorpTankGrenadeRight", "ZorpTankGrenadeLeft", 1);
    mortar->currentWeapon = getWeaponByName("Mortor Shells");
    mortar->setPosition(MORTAR_BAY_X_PX, BAY_Y_PX);
    mortar->action = mortarTankThink;
    mortar->react = mortarTankReact;
    mortar->die = tankDie;
}

static void dropSupplies()
{
    int kind = SUPPLY_KINDS[prand() % 4];
    int x = SUPPLY_X_PX[prand() % 4];
    const Entity& definition = itemDefinition[kind];
    const char* spriteName = (definition.sprite[0] != nullptr) ? definition.sprite[0]->name : "";
    addItem(definition.id, definition.name, x, SUPPLY_Y_PX, spriteName, SUPPLY_LIFE_FRAMES, definition.value,
            ENT_DIES, true);
}

// Harder skills send troopers down from the gantry as well.
static void sendTroopers()
{
    if (game.skill >= SKILL_HARD && prand() % TROOPER_ODDS == 0) {
        createEnemy("Red Zorp", rrand(TROOPER_MIN_X_PX, TROOPER_MAX_X_PX), TROOPER_Y_PX, 0);
        if (game.skill == SKILL_EXTREME) {
            createEnemy("Red Zorp", rrand(TROOPER_MIN_X_PX, TROOPER_MAX_X_PX), TROOPER_Y_PX, 0);
        }
    }
    if (findEnemy("Red Zorp 1") == nullptr) {
        createEnemy("Red Zorp 1", GUARD_ONE_X_PX, GUARD_Y_PX, 0);
    }
    if (findEnemy("Red Zorp 2") == nullptr) {
        createEnemy("Red Zorp 2", GUARD_TWO_X_PX, GUARD_Y_PX, 0);
    }
}

void supplyDropHook()
{
    if (player.health <= 0) {
        return;
    }
    if (map.bossHookTimer > 0) {
        map.bossHookTimer--;
        return;
    }
    dropSupplies();
    sendTroopers();
    map.bossHookTimer = rrand(MIN_DROP_SECONDS, MAX_DROP_SECONDS) * FRAMES_PER_SECOND;
}
