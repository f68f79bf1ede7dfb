// ===========================================================================
// The final battle: Tarvex
//
// "Tarvex" (slot 0) fights in three phases. In the upper arena no hit
// wears him down: every hit heals him and now and then one splits him into
// up to nine "MiniTarvex" copies (slots 1-9) while he waits off the map.
// When every copy is dead he drops the Reality Crystal and flees to the
// lower arena. Once the hero holds the crystal the hero is sent after him:
// Tarvex hides behind a shield, five "OrbBomb"s (slots 1-5), woken by the
// stage's spawn points, fly into him one by one and each costs him skill x
// 3 health, while "BlackDrod"s (slots 6-9) are brought back by the stage
// hook. With the shield down he can be shot; his death ends the game.
//
// Spare fields:
//   counter      Tarvex, copies: shots left in a volley;
//                black droids: shots left
//   health       copies: -1 while dead (kept for the next split);
//                black droids: -60 and below while waiting to be revived;
//                Tarvex: his phase, read against skill x 15/30/45
//   ENT_IMMUNE   Tarvex: while the orbs still have to break his shield
// ===========================================================================
#include "bosses/finalbattle.h"

#include <cstring>

#include "bosses/boss.h"
#include "bosses/tarvex.h"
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
const int TARVEX_SLOT = 0;
const int FIRST_COPY_SLOT = 1;
const int LAST_COPY_SLOT = 9;
const int FIRST_ORB_SLOT = 1;
const int LAST_ORB_SLOT = 5;
const int FIRST_DROID_SLOT = 6;
const int LAST_DROID_SLOT = 9;

const int TARVEX_HEALTH_PER_SKILL = 45;
const int CRYSTAL_HEALTH_PER_SKILL = 30;
const int SHIELD_DOWN_HEALTH_PER_SKILL = 15;
const int COPY_HEALTH_PER_SKILL = 10;
const int ORB_DAMAGE_PER_SKILL = 3;
const int DROID_HEALTH_PER_SKILL = 3;
const float TARVEX_START_X_PX = 480;
const float TARVEX_START_Y_PX = 576;
const float PARKED_PX = 9999;
const float VANISHED_PX = -9999;

// the arenas, in tiles
const int TILE_PX = 32;
const int UPPER_MIN_COL = 2;
const int UPPER_MAX_COL = 62;
const int UPPER_MIN_ROW = 2;
const int UPPER_MAX_ROW = 26;
const int LOWER_MIN_COL = 23;
const int LOWER_MAX_COL = 62;
const int LOWER_MIN_ROW = 42;
const int LOWER_MAX_ROW = 61;
const int REAPPEAR_RANGE_TILES = 10;
const int CRYSTAL_RANGE_TILES = 2;
const float CRYSTAL_WAIT_X_PX = 800;
const float CRYSTAL_WAIT_Y_PX = 1408;
const float HERO_ARRIVAL_X_PX = 1000;
const float HERO_ARRIVAL_Y_PX = 1408;

const int NEXT_STEP_FRAMES = 2;
const int THINK_FRAMES = 2;
const int VOLLEY_FRAMES = 9;
const int VANISH_FRAMES = 120;
const int COPY_START_FRAMES = 120;
const int SPLIT_ODDS = 5;
const int MIN_SPLIT_SECONDS = 10;
const int MAX_SPLIT_SECONDS = 15;
const int FRAMES_PER_SECOND = 60;
const int RETREAT_FRAMES = 140;
const int CRYSTAL_CHECK_FRAMES = 120;
const int ORB_PHASE_FRAMES = 60;
const int HURT_JUMP_FRAMES = 90;
const float JUMP_DX_PX = -3;
const float JUMP_DY_PX = -12;
const int VANISH_ODDS_SHIELD_DOWN = 12;

// effects and sounds
const int TELEPORT_STARS = 50;
const int SPLIT_STARS = 75;
const int SILENT = -1;
const int SND_TELEPORT_IN = 16;
const int SND_TELEPORT_OUT = 17;
const int CH_TARVEX = 6;
const float REGROUP_STAR_OFFSET_PX = 4;
const int COPY_BLAST = 5;
const int ORB_BLAST = 75;
const int DEATH_BLAST = 50;
const int DROID_BLAST = 35;

// items
const int ITEM_REALITY_CRYSTAL = 101;
const int CRYSTAL_LIFE_FRAMES = 100;
const int ITEM_RED_KEYCARD = 100;
const int DROP_LIFE_FRAMES = 240;

// dying
const int GONE_HEALTH = -99;
const int THROES_START_HEALTH = -35;
const int THROES_MAX_HEALTH = -41;
const int DROID_SCATTER_HEALTH = -10;
const int DROID_GONE_HEALTH = -60;
const int DROID_DORMANT_HEALTH = -90;
const int DROID_REVIVE_BELOW = -59;
const int DROID_THINK_FRAMES = 120;
const int WINNER_HEALTH = 10;
}

static Boss* tarvex()
{
    return bossInSlot(TARVEX_SLOT);
}

static void setBossSprites(Boss* boss, const char* right, const char* left, const char* hurt)
{
    boss->setSprites(graphics.getSprite(right, true), graphics.getSprite(left, true), graphics.getSprite(hurt, true));
}

static void setNormalSprites(Boss* boss)
{
    setBossSprites(boss, "TarvexRight", "TarvexLeft", "TarvexDie");
}

static void setPainSprites(Boss* boss)
{
    setBossSprites(boss, "TarvexPain", "TarvexPain", "TarvexPain");
}

static void setShieldSprites(Boss* boss)
{
    setBossSprites(boss, "TarvexShieldRight", "TarvexShieldLeft", "TarvexShieldLeft");
}

static void park(Boss* boss)
{
    boss->setPosition(PARKED_PX, PARKED_PX);
    boss->dx = boss->dy = 0;
}

static void centreBurst(Boss* boss, int sound)
{
    addTeleportStars(boss->x + boss->width / 2, boss->y + boss->height / 2, TELEPORT_STARS, sound);
}

static bool tileIsEmpty(int col, int row)
{
    return map.getTile(col, row) == 0;
}

// The big gun, the spread, the rifle or the pistol again.
static Weapon* randomTarvexWeapon()
{
    const int kinds[] = {11, 12, 18, 6};
    return &weapon[kinds[prand() % 4]];
}

static Weapon* randomCopyWeapon()
{
    const int kinds[] = {11, 12, 18};
    return &weapon[kinds[prand() % 3]];
}

// Two items at the point, now and then a rare one.
static bool shieldPhase()
{
    Boss* t = tarvex();
    return t->health > game.skill * SHIELD_DOWN_HEALTH_PER_SKILL &&
           t->health <= game.skill * CRYSTAL_HEALTH_PER_SKILL;
}

// ---------------------------------------------------------------------------
// Thinking, firing, dashing, moving

static void vanish(Boss* boss)
{
    centreBurst(boss, SND_TELEPORT_IN);
    boss->setPosition(VANISHED_PX, VANISHED_PX);
    setTimers(VANISH_FRAMES, THINK_FRAMES);
    boss->action = finalReappear;
}

void finalThink()
{
    Boss* boss = selfBoss();
    if (player.health < 1) {
        boss->dx = boss->dy = 0;
        return;
    }
    faceThePlayer(boss);
    boss->action = finalThink;
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    int c = prand() % 100;
    if (c <= 9) {
        boss->action = finalVolley;
        boss->counter = rrand(1, 8);
    } else if (c <= 14) {
        vanish(boss);
    } else if (c <= 79) {
        boss->action = finalDash;
    } else if (c <= 89) {
        boss->action = finalMove;
    } else {
        tarvexToggleFlight(boss);
    }
}

// A volley waits while a wall hides the hero.
static void fireVolley(void (*done)())
{
    Boss* boss = selfBoss();
    faceThePlayer(boss);
    if (!canSeePlayer(boss)) {
        return;
    }
    setTimers(VOLLEY_FRAMES, THINK_FRAMES);
    fireBullet(boss, 0, 0);
    boss->counter--;
    if (boss->counter < 1) {
        boss->action = done;
    }
}

void finalVolley()
{
    fireVolley(finalThink);
}

void finalDash()
{
    tarvexDashThen(finalThink);
}

void finalMove()
{
    tarvexMoveThen(finalThink);
}

// Comes back somewhere near the hero; once the crystal is gone Tarvex
// stays in the lower arena and keeps changing guns.
void finalReappear()
{
    Boss* boss = selfBoss();
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    int col = static_cast<int>(player.x) / TILE_PX + rrand(-REAPPEAR_RANGE_TILES, REAPPEAR_RANGE_TILES);
    int row = static_cast<int>(player.y) / TILE_PX + rrand(-REAPPEAR_RANGE_TILES, REAPPEAR_RANGE_TILES);
    // one hall or the other: clamped into the upper hall first, every row
    // would end up as the lower hall's top row, where he never fits
    if (boss == tarvex() && boss->health < game.skill * TARVEX_HEALTH_PER_SKILL) {
        limitInt(col, LOWER_MIN_COL, LOWER_MAX_COL);
        limitInt(row, LOWER_MIN_ROW, LOWER_MAX_ROW);
        boss->currentWeapon = randomTarvexWeapon();
    } else {
        limitInt(col, UPPER_MIN_COL, UPPER_MAX_COL);
        limitInt(row, UPPER_MIN_ROW, UPPER_MAX_ROW);
    }
    if (!tileIsEmpty(col, row) || !tarvexStandOnTile(boss, col, row)) {
        return;
    }
    centreBurst(boss, SND_TELEPORT_IN);
    boss->action = finalThink;
}

// ---------------------------------------------------------------------------
// Phase one: the copies

void finalPhaseOneReact()
{
    Boss* t = tarvex();
    t->health = game.skill * TARVEX_HEALTH_PER_SKILL;
    if (prand() % SPLIT_ODDS == 0) {
        setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
        t->action = finalSplit;
    }
}

static Boss* copyInSlot(int slot)
{
    Boss* copy = bossInSlot(slot);
    if (copy != nullptr) {
        return copy;
    }
    copy = new Boss();
    copy->setName("MiniTarvex");
    copy->health = copy->maxHealth = game.skill * COPY_HEALTH_PER_SKILL;
    map.bosses[slot] = copy;
    return copy;
}

// Dead copies stay dead; the living ones keep the health they had.
static void sendOutCopy(Boss* copy, const Boss* t)
{
    setBossSprites(copy, "TarvexMiniRight", "TarvexMiniLeft", "TarvexMiniLeft");
    copy->currentWeapon = randomCopyWeapon();
    copy->face = 0;
    copy->active = copy->health >= 1;
    if (copy->active) {
        copy->dx = static_cast<float>(rrand(-2, 2));
        copy->dy = static_cast<float>(rrand(-2, 2));
        copy->setPosition(t->x, t->y);
    }
    copy->immune = 0;
    copy->thinkTime = THINK_FRAMES;
    copy->actionTime = COPY_START_FRAMES;
    copy->action = finalThink;
    copy->react = finalMiniReact;
    copy->die = finalMiniDie;
    copy->flags |= ENT_AIMS | ENT_FLIES | ENT_FIRETRAIL;
    addTeleportStars(copy->x + copy->dx + copy->width / 2, copy->y + copy->dy + copy->height / 2, SPLIT_STARS,
                     SILENT);
}

void finalSplit()
{
    Boss* t = tarvex();
    for (int slot = FIRST_COPY_SLOT; slot <= LAST_COPY_SLOT; slot++) {
        sendOutCopy(copyInSlot(slot), t);
    }
    park(t);
    t->thinkTime = THINK_FRAMES;
    t->actionTime = rrand(MIN_SPLIT_SECONDS, MAX_SPLIT_SECONDS) * FRAMES_PER_SECOND;
    t->active = true;
    t->action = finalRegroup;
    audio.playSound(SND_BOSS_1, CH_TARVEX);
    map.mainBossPart = nullptr;
}

void finalMiniReact()
{
    Boss* copy = selfBoss();
    setMainBossPart((copy->health > 0) ? copy : nullptr);
}

static bool allCopiesDead()
{
    for (int slot = FIRST_COPY_SLOT; slot <= LAST_COPY_SLOT; slot++) {
        Boss* copy = bossInSlot(slot);
        if (copy == nullptr || copy->health >= 1) {
            return false;
        }
    }
    return true;
}

void finalMiniDie()
{
    Boss* copy = selfBoss();
    addExplosion(copy->x, copy->y, COPY_BLAST, copy);
    dropTwoRandomItems(copy->x, copy->y);
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    copy->active = false;
    park(copy);
    copy->health = -1;
    if (allCopiesDead()) {
        Boss* t = tarvex();
        t->action = finalDropCrystal;
        t->actionTime = NEXT_STEP_FRAMES;
        t->thinkTime = THINK_FRAMES;
    }
}

void finalRegroup()
{
    Boss* t = tarvex();
    for (int slot = FIRST_COPY_SLOT; slot <= LAST_COPY_SLOT; slot++) {
        Boss* copy = bossInSlot(slot);
        if (copy == nullptr) {
            continue;
        }
        addTeleportStars(copy->x + REGROUP_STAR_OFFSET_PX, copy->y + REGROUP_STAR_OFFSET_PX, SPLIT_STARS, SILENT);
        if (prand() % (game.skill + 2) == 0) {
            dropTwoRandomItems(copy->x, copy->y);
        }
        park(copy);
        copy->active = false;
    }
    setTimers(VANISH_FRAMES, THINK_FRAMES);
    t->action = finalReappear;
    t->currentWeapon = randomTarvexWeapon();
    audio.playSound(SND_BOSS_1, CH_TARVEX);
    setMainBossPart(t);
}

// ---------------------------------------------------------------------------
// Phase two: the crystal, the shield and the orbs

void finalDropCrystal()
{
    Boss* t = tarvex();
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    int col = static_cast<int>(player.x) / TILE_PX + rrand(-CRYSTAL_RANGE_TILES, CRYSTAL_RANGE_TILES);
    int row = static_cast<int>(player.y) / TILE_PX + rrand(-CRYSTAL_RANGE_TILES, CRYSTAL_RANGE_TILES);
    limitInt(col, UPPER_MIN_COL, UPPER_MAX_COL);
    limitInt(row, UPPER_MIN_ROW, UPPER_MAX_ROW);
    if (!tileIsEmpty(col, row) || !tarvexStandOnTile(t, col, row)) {
        return;
    }
    centreBurst(t, SND_TELEPORT_IN);
    addItem(ITEM_REALITY_CRYSTAL, "Reality Crystal", static_cast<int>(t->x), static_cast<int>(t->y),
            "RealityCrystal", CRYSTAL_LIFE_FRAMES, 1, 0, true);
    t->action = finalPainJump;
    t->react = finalPhaseTwoReact;
    t->flags &= ~(ENT_FLIES | ENT_FIRETRAIL);
    map.mainBossPart = nullptr;
    t->health = game.skill * CRYSTAL_HEALTH_PER_SKILL;
    setPainSprites(t);
    engine.setInfoMessage(gettext("Tarvex has dropped the crystal! Quick! Get it!!"), 99, 2);
    audio.playSound(SND_BOSS_2, CH_TARVEX);
}

void finalPhaseTwoReact()
{
    tarvex()->health = game.skill * CRYSTAL_HEALTH_PER_SKILL;
}

void finalPainJump()
{
    Boss* t = selfBoss();
    t->dx = JUMP_DX_PX;
    t->dy = JUMP_DY_PX;
    t->action = finalRetreat;
    setTimers(RETREAT_FRAMES, THINK_FRAMES);
}

void finalRetreat()
{
    Boss* t = selfBoss();
    centreBurst(t, SND_TELEPORT_OUT);
    teleportBoss(t, CRYSTAL_WAIT_X_PX, CRYSTAL_WAIT_Y_PX);
    t->flags |= ENT_FLIES | ENT_FIRETRAIL;
    t->action = finalWaitForCrystal;
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
}

static bool crystalTaken()
{
    for (GameObject* o = map.objectives.getHead()->next; o != nullptr; o = o->next) {
        const Objective* objective = static_cast<Objective*>(o);
        if (strstr(objective->target, "Reality") != nullptr && objective->completed) {
            return true;
        }
    }
    return false;
}

void finalWaitForCrystal()
{
    Boss* t = selfBoss();
    setTimers(CRYSTAL_CHECK_FRAMES, THINK_FRAMES);
    if (!crystalTaken()) {
        return;
    }
    player.dx = HERO_ARRIVAL_X_PX;
    player.dy = HERO_ARRIVAL_Y_PX;
    player.flags |= ENT_TELEPORTING;
    t->action = finalOrbPhase;
    setShieldSprites(t);
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    setMainBossPart(t);
}

static void createOrb(int slot, float x, float y)
{
    // a copy's record is taken over rather than deleted: a shot it fired
    // may still be in flight and point at it
    Boss* orb = bossInSlot(slot);
    if (orb == nullptr) {
        orb = new Boss();
    }
    orb->setName("OrbBomb");
    orb->flags = ENT_BOSS;
    orb->react = nullptr;
    orb->die = nullptr;
    orb->dx = orb->dy = 0;
    setBossSprites(orb, "DroidOrb", "DroidOrb", "DroidOrb");
    orb->health = 999999;
    orb->maxHealth = 99999;
    orb->immune = 0;
    orb->active = false;
    orb->thinkTime = orb->actionTime = NEXT_STEP_FRAMES;
    orb->action = finalOrbSeek;
    orb->flags |= ENT_FLIES;
    orb->setPosition(x, y);
    map.bosses[slot] = orb;
}

static void setUpBlackDroid(int slot)
{
    Boss* droid = bossInSlot(slot);
    if (droid == nullptr) {
        droid = new Boss();
        map.bosses[slot] = droid;
    }
    droid->setName("BlackDrod");
    droid->health = droid->maxHealth = DROID_DORMANT_HEALTH;
    setBossSprites(droid, "BlackDroidRight", "BlackDroidLeft", "BlackDroidDie");
    droid->face = 0;
    droid->currentWeapon = &weapon[6];
    droid->active = false;
    park(droid);
    droid->immune = 0;
    droid->thinkTime = THINK_FRAMES;
    droid->actionTime = DROID_THINK_FRAMES;
    droid->action = finalBlackDroidThink;
    droid->react = nullptr;
    droid->die = finalBlackDroidDie;
    droid->flags |= ENT_FLIES | ENT_AIMS;
    droid->flags &= ~ENT_FIRETRAIL;
}

void finalOrbPhase()
{
    const float orbX[] = {864, 864, 1856, 1888, 1408};
    const float orbY[] = {1536, 1792, 1792, 1440, 1472};
    Boss* t = tarvex();
    setTimers(ORB_PHASE_FRAMES, ORB_PHASE_FRAMES);
    t->react = nullptr;
    t->action = finalThink;
    t->flags |= ENT_IMMUNE;
    for (int slot = FIRST_ORB_SLOT; slot <= LAST_ORB_SLOT; slot++) {
        createOrb(slot, orbX[slot - FIRST_ORB_SLOT], orbY[slot - FIRST_ORB_SLOT]);
    }
    for (int slot = FIRST_DROID_SLOT; slot <= LAST_DROID_SLOT; slot++) {
        setUpBlackDroid(slot);
    }
}

// An orb woken by a spawn point flies into Tarvex and costs him a piece
// of his shield; its blast spares the hero.
void finalOrbSeek()
{
    Boss* orb = selfBoss();
    Boss* t = tarvex();
    faceThePlayer(orb);
    // it flies at the middle of him, not at the corner of his frame
    float aimX = t->x + (t->width - orb->width) / 2;
    float aimY = t->y + (t->height - orb->height) / 2;
    float sx = 0;
    float sy = 0;
    getSlope(aimX, aimY, orb->x, orb->y, sx, sy);
    orb->dx = (game.skill + 1) * sx;
    orb->dy = (game.skill + 1) * sy;
    setTimers(5, THINK_FRAMES);
    // it goes off on touching him: it looks only every seven frames and
    // covers up to 28 pixels between looks, so a test of its distance from
    // one point could let it swing across him for ever
    if (!boxesOverlap(orb->x, orb->y, orb->width, orb->height, t->x, t->y, t->width, t->height)) {
        return;
    }
    orb->active = false;
    // spent for good: its spawn point can no longer wake it (that needs
    // health), so each orb breaks one piece of the shield only
    orb->health = 0;
    setTimers(ORB_PHASE_FRAMES, ORB_PHASE_FRAMES);
    addExplosion(orb->x, orb->y, ORB_BLAST, &player);
    park(orb);
    setPainSprites(t);
    t->action = finalHurtJump;
    t->health -= game.skill * ORB_DAMAGE_PER_SKILL;
    t->flags &= ~(ENT_FLIES | ENT_FIRETRAIL);
    audio.playSound(SND_BOSS_2, CH_TARVEX);
}

void finalHurtJump()
{
    Boss* t = selfBoss();
    t->dx = JUMP_DX_PX;
    t->dy = JUMP_DY_PX;
    t->action = finalShieldCheck;
    setTimers(HURT_JUMP_FRAMES, THINK_FRAMES);
}

void finalShieldCheck()
{
    Boss* t = selfBoss();
    setShieldSprites(t);
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    centreBurst(t, SND_TELEPORT_OUT);
    t->action = finalReappear;
    if (t->health > game.skill * SHIELD_DOWN_HEALTH_PER_SKILL) {
        return;
    }
    setNormalSprites(t);
    t->flags &= ~ENT_IMMUNE;
    t->react = finalPhaseThreeReact;
}

void finalPhaseThreeReact()
{
    Boss* t = tarvex();
    if (t->health < 1 || prand() % VANISH_ODDS_SHIELD_DOWN != 0) {
        return;
    }
    centreBurst(t, SND_TELEPORT_OUT);
    t->actionTime = NEXT_STEP_FRAMES;
    t->thinkTime = THINK_FRAMES;
    t->action = finalReappear;
}

// ---------------------------------------------------------------------------
// The black droids

void finalBlackDroidThink()
{
    Boss* droid = selfBoss();
    droid->action = finalBlackDroidThink;
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    int a = prand() % 15;
    if (a <= 2) {
        droid->action = finalBlackDroidFire;
        droid->counter = rrand(2, 4) * game.skill;
    } else if (a <= 4) {
        droid->action = finalBlackDroidDash;
    } else {
        droid->action = finalBlackDroidMove;
    }
}

void finalBlackDroidFire()
{
    fireVolley(finalBlackDroidThink);
}

void finalBlackDroidDash()
{
    tarvexDashThen(finalBlackDroidThink);
}

void finalBlackDroidMove()
{
    tarvexMoveThen(finalBlackDroidThink);
}

// Half of them leave a red keycard, the rest a handful of items.
static void blackDroidGone(Boss* droid)
{
    if (prand() & 1) {
        addItem(ITEM_RED_KEYCARD, "Red Keycard", static_cast<int>(droid->x), static_cast<int>(droid->y),
                "RedKeyCard", DROP_LIFE_FRAMES, 1, ENT_DIES, true);
    } else {
        dropTwoRandomItems(droid->x, droid->y);
        dropTwoRandomItems(droid->x, droid->y);
    }
    droid->active = false;
    park(droid);
}

void finalBlackDroidDie()
{
    Boss* droid = selfBoss();
    droid->health--;
    droid->flags &= ~ENT_FLIES;
    if (droid->health < DROID_SCATTER_HEALTH && droid->health % 3 == 0) {
        addExplosion(droid->x, droid->y, DROID_BLAST, droid);
        // Rise before drift, in separate statements: replays rely on the order.
        float dy = static_cast<float>(rrand(-15, 15));
        float dx = static_cast<float>(rrand(-15, 15));
        addDebris(droid, dx, dy, 2);
    }
    if (droid->health == DROID_GONE_HEALTH) {
        blackDroidGone(droid);
    }
}

// Revives at most one dormant droid at a time somewhere in the lower arena.
static void reviveBlackDroid()
{
    for (int slot = FIRST_DROID_SLOT; slot <= LAST_DROID_SLOT; slot++) {
        Boss* droid = bossInSlot(slot);
        if (droid == nullptr || droid->health >= DROID_REVIVE_BELOW) {
            continue;
        }
        int col = rrand(LOWER_MIN_COL, LOWER_MAX_COL);
        int row = rrand(LOWER_MIN_ROW, LOWER_MAX_ROW);
        if (!tileIsEmpty(col, row)) {
            return;
        }
        droid->active = true;
        droid->setPosition(static_cast<float>(col * TILE_PX), static_cast<float>(row * TILE_PX));
        droid->health = droid->maxHealth = game.skill * DROID_HEALTH_PER_SKILL;
        droid->dx = droid->dy = 0;
        droid->flags |= ENT_FLIES;
        centreBurst(droid, SND_TELEPORT_IN);
        return;
    }
}

void finalBattleHook()
{
    if (player.health <= 0) {
        return;
    }
    if (map.bossHookTimer > 0) {
        map.bossHookTimer--;
        return;
    }
    map.bossHookTimer = rrand(MIN_SPLIT_SECONDS, MAX_SPLIT_SECONDS) * FRAMES_PER_SECOND;
    if (tarvex() != nullptr && shieldPhase()) {
        reviveBlackDroid();
    }
}

// ---------------------------------------------------------------------------
// Tarvex's end

static void tarvexBeaten(Boss* t)
{
    game.missionStatus = MISSION_GAMECOMPLETE;
    audio.haltMusic();
    audio.playSound(SND_BOSS_3, CH_TARVEX);
    t->dx = 5;
    t->dy = -6;
    t->react = nullptr;
    player.health = WINNER_HEALTH;
    t->flags &= ~(ENT_FLIES | ENT_FIRETRAIL);
}

// He never leaves his slot: the throes go on until the stage ends.
void finalDie()
{
    Boss* t = selfBoss();
    if (game.missionStatus == MISSION_PLAYING) {
        tarvexBeaten(t);
    }
    setTimers(1, 1);
    t->health--;
    if (t->health > THROES_START_HEALTH) {
        return;
    }
    if (t->health == GONE_HEALTH) {
        updateObjective("Tarvex", 0);
    }
    limitInt(t->health, GONE_HEALTH, THROES_MAX_HEALTH);
    if (t->health % 3 != 0) {
        return;
    }
    setTimers(5, THINK_FRAMES);
    t->dx = static_cast<float>(rrand(-5, 5));
    t->dy = static_cast<float>(rrand(-5, 5));
    addExplosion(t->x, t->y, DEATH_BLAST, &player);
    // Rise before drift, in separate statements: replays rely on the order.
    float debrisDy = static_cast<float>(rrand(-5, 5));
    float debrisDx = static_cast<float>(rrand(-5, 5));
    addDebris(t, debrisDx, debrisDy, 2);
}

// ---------------------------------------------------------------------------
// Set-up

static void loadFinalSound(int slot, const char* file)
{
    if (!audio.loadSound(slot, file)) {
        graphics.showErrorAndExit("A required file (%s) was not found in PAK file", file);
    }
}

void setUpFinalBattle()
{
    Boss* t = new Boss();
    t->setName("Tarvex");
    t->health = t->maxHealth = game.skill * TARVEX_HEALTH_PER_SKILL;
    setNormalSprites(t);
    t->face = 0;
    t->currentWeapon = &weapon[11];
    t->setPosition(TARVEX_START_X_PX, TARVEX_START_Y_PX);
    t->flags |= ENT_AIMS;
    t->active = true;
    t->thinkTime = t->actionTime = NEXT_STEP_FRAMES;
    t->action = finalThink;
    t->react = finalPhaseOneReact;
    t->die = finalDie;
    t->immune = 0;
    map.bosses[TARVEX_SLOT] = t;
    loadFinalSound(SND_BOSS_1, "sound/tarvexSplit.wav");
    loadFinalSound(SND_BOSS_2, "sound/tarvexPain.wav");
    loadFinalSound(SND_BOSS_3, "sound/tarvexDie.wav");
    setMainBossPart(t);
}
