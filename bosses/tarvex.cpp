// ===========================================================================
// Tarvex at BioMech HQ
//
// "Tarvex" (slot 0): the BioMech commander. He splits off copies of himself
// that fight beside him, fades half-transparent, vanishes and turns up near
// the hero, flies or walks, dashes, and changes weapons. When he is beaten
// his copies die with him and he teleports away.
// "Fake" (slots 1-9): a copy, parked and asleep until Tarvex splits it off;
// it shares his think but none of his tricks (no vanishing, fading,
// splitting or bursts). A beaten copy drops two pick-ups, blows up and
// goes back to its parking place to be split off again.
//
// Spare fields:
//   counter   shots left in a volley or burst, sparkle frames of a split
//   ENT_AIMS  aimed or straight fire
//   ENT_FLIES with ENT_FIRETRAIL: flying on his jetpack
// ===========================================================================
#include <SDL/SDL.h>

#include "bosses/tarvex.h"

#include "bosses/boss.h"
#include "campaign/game.h"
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
const int TARVEX_HEALTH_PER_SKILL = 45;
const int COPY_HEALTH_PER_SKILL = 4;
const float TARVEX_START_X_PX = 448;
const float TARVEX_START_Y_PX = 9024;
const float PARKED_PX = 9999;
const float VANISHED_PX = -9999;

const int TARVEX_WEAPON = 11;
const int SPREAD_WEAPON = 12;
const int BURST_WEAPON = 5;
const float SPREAD_EXTRA_DY_PX = 2;

const int NEXT_STEP_FRAMES = 2;
const int THINK_FRAMES = 2;
const int VOLLEY_FRAMES = 9;
const int BURST_FRAMES = 5;
const int DASH_FRAMES = 10;
const float DASH_SPEED_PX = 2;
const int VANISHED_FRAMES = 120;

// moving about
const int DRIFT_MAX_SPEED = 200;  // hundredths of a pixel per frame
const double DRIFT_SPEED_SCALE = 0.01;
const int DRIFT_MIN_FRAMES = 60;
const int DRIFT_MAX_FRAMES = 90;
const int WALK_MAX_LEAP_PX = 12;
const float WALK_SPEED_PX = 3;
const int WALK_FRAMES = 45;
const int LAND_ODDS = 5;  // a flying Tarvex lands one time in five

// teleporting within the arena
const int TELEPORT_STARS = 50;
const int FAREWELL_STARS = 75;
const int SND_TELEPORT = 16;
const int SND_FAREWELL = 17;
const int TILE_PX = 32;
const int REAPPEAR_RANGE_TILES = 10;
const int ARENA_LEFT_COLUMN = 1;
const int ARENA_RIGHT_COLUMN = 28;
const int ARENA_TOP_ROW = 259;
const int ARENA_BOTTOM_ROW = 283;

// splitting
const int CH_TARVEX = 6;
const float SPLIT_DRIFT_PX = 0.5f;
const int SPLIT_FRAMES = 60;
const int SPLIT_PARTICLES = 20;
const double PARTICLE_RISE_SCALE = 0.01;
const Uint8 SPARKLE_COLOURS[][3] = {
    {255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 153, 255}, {255, 255, 255},
};
const int SPARKLE_COLOUR_COUNT = 5;
const int REACT_ODDS = 10;
const int REACT_SPLIT_ODDS = 3;

// the half-transparent look
const Uint8 FADED_ALPHA = 100;

// dying
const int BEATEN_HEALTH = -99;
const int COPY_BLAST_SIZE = 50;
const int DEATH_BLAST_SIZE = 5;
const int DEATH_PUFF_EVERY = 5;
const int DEATH_FRAMES = 5;
const int DEATH_DRIFT_PX = 5;
const int DEBRIS_SPEED_PX = 4;
const int DEBRIS_COUNT = 2;

// pick-ups a beaten copy drops
const int DROP_LIFE_FRAMES = 240;
const int DROP_LAST_COMMON_KIND = 6;
const int DROP_RARE_KIND = 7;
const int DROP_RARE_ODDS = 10;
const int DROP_SKIPPED_KIND = 3;
const int DROP_SKIPPED_BECOMES = 2;
}

static bool isTarvex(const Boss* boss)
{
    return boss == bossInSlot(TARVEX_SLOT);
}

// dying: what shows once he is beaten (he sinks to his knees; a copy just
// keeps its pose while it blows up)
static void setBossSprites(Boss* boss, const char* right, const char* left, const char* dying)
{
    boss->setSprites(graphics.getSprite(right, true), graphics.getSprite(left, true), graphics.getSprite(dying, true));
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

void tarvexToggleFlight(Boss* boss)
{
    if (!boss->hasFlag(ENT_FLIES)) {
        boss->flags |= ENT_FLIES | ENT_FIRETRAIL;
    } else if (prand() % LAND_ODDS == 0) {
        boss->flags &= ~(ENT_FLIES | ENT_FIRETRAIL);
    }
}

// Whoever thinks it, the weapon change is always Tarvex's own.
static void changeTarvexWeapon()
{
    Boss* tarvex = bossInSlot(TARVEX_SLOT);
    Weapon* chosen = randomEnemyWeapon();
    if (tarvex != nullptr) {
        tarvex->currentWeapon = chosen;
    }
}

// The stars burst from the middle of him, whatever his size.
static void starBurst(const Boss* boss, int count, int sound)
{
    addTeleportStars(boss->x + boss->width / 2, boss->y + boss->height / 2, count, sound);
}

// He is taller and broader than a tile: turning up on an open tile he
// stands on its floor line, centred on it, so he is neither sunk into the
// ground below nor pushed into a wall beside it. Where his box would
// overlap solid ground he does not move and the caller tries again.
bool tarvexStandOnTile(Boss* boss, int column, int row)
{
    int x = column * TILE_PX + (TILE_PX - boxWidth(boss)) / 2;
    int y = (row + 1) * TILE_PX - boxHeight(boss);
    if (x < 0 || y < 0) {
        return false;
    }
    int lastColumn = (x + boxWidth(boss) - 1) / TILE_PX;
    int lastRow = (y + boxHeight(boss) - 1) / TILE_PX;
    if (lastColumn >= MAP_WIDTH || lastRow >= MAP_HEIGHT) {
        return false;
    }
    for (int c = x / TILE_PX; c <= lastColumn; c++) {
        for (int r = y / TILE_PX; r <= lastRow; r++) {
            if (map.isSolid(c, r)) {
                return false;
            }
        }
    }
    boss->setPosition(static_cast<float>(x), static_cast<float>(y));
    return true;
}

static void vanish(Boss* tarvex)
{
    starBurst(tarvex, TELEPORT_STARS, SND_TELEPORT);
    tarvex->setPosition(VANISHED_PX, VANISHED_PX);
    setTimers(VANISHED_FRAMES, THINK_FRAMES);
    tarvex->action = tarvexReappear;
}

// ---------------------------------------------------------------------------
// Thinking

// The tricks only Tarvex himself has: a copy that rolls one does nothing.
static void tarvexTrick(Boss* tarvex, int b)
{
    if (b <= 16) {
        vanish(tarvex);
    } else if (b <= 84) {
        tarvex->action = tarvexFade;
    } else if (b == 91) {
        tarvex->counter = rrand(4, 8);
        tarvex->action = tarvexBurst;
        tarvex->currentWeapon = &weapon[BURST_WEAPON];
    } else {
        tarvex->action = tarvexSpawnCopy;
    }
}

void tarvexThink()
{
    Boss* boss = selfBoss();
    if (player.health <= 0) {
        boss->dx = boss->dy = 0;
        return;
    }
    faceThePlayer(boss);
    boss->action = tarvexThink;
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    int b = prand() % 100;
    if (b <= 9) {
        boss->action = tarvexVolley;
        boss->counter = rrand(1, 8);
    } else if (b >= 17 && b <= 39) {
        boss->action = tarvexDash;
    } else if (b >= 40 && b <= 59) {
        boss->action = tarvexMove;
    } else if (b >= 60 && b <= 79) {
        tarvexToggleFlight(boss);
    } else if (b >= 85 && b <= 89) {
        changeTarvexWeapon();
    } else if (isTarvex(boss)) {
        tarvexTrick(boss, b);
    }
}

// ---------------------------------------------------------------------------
// Fighting and moving

// The spread plasma leaves in a fan of three.
void tarvexVolley()
{
    Boss* boss = selfBoss();
    faceThePlayer(boss);
    setTimers(VOLLEY_FRAMES, THINK_FRAMES);
    if (canSeePlayer(boss)) {
        float speed = boss->hasFlag(ENT_AIMS) ? 0.0f
                                               : static_cast<float>(getWeaponSpeed(boss->currentWeapon, boss->face));
        fireBullet(boss, speed, 0);
        if (boss->currentWeapon == &weapon[SPREAD_WEAPON]) {
            fireBullet(boss, speed, SPREAD_EXTRA_DY_PX);
            fireBullet(boss, speed, -SPREAD_EXTRA_DY_PX);
        }
    }
    boss->counter--;
    if (boss->counter <= 0) {
        boss->action = tarvexThink;
    }
}

// Waits, burst ready, until the hero shows himself.
void tarvexBurst()
{
    Boss* boss = selfBoss();
    faceThePlayer(boss);
    if (!canSeePlayer(boss)) {
        return;
    }
    setTimers(BURST_FRAMES, THINK_FRAMES);
    fireBullet(boss, 0, 0);
    boss->counter--;
    if (boss->counter <= 0) {
        boss->action = tarvexThink;
        boss->currentWeapon = randomEnemyWeapon();
    }
}

void tarvexDashThen(void (*next)())
{
    Boss* boss = selfBoss();
    faceThePlayer(boss);
    float sx = 0;
    float sy = 0;
    // middle to middle, so a boss of any size dashes at the hero's body
    getSlope(player.x + player.width / 2, player.y + player.height / 2, boss->x + boss->width / 2,
             boss->y + boss->height / 2, sx, sy);
    boss->dx = DASH_SPEED_PX * sx;
    boss->dy = DASH_SPEED_PX * sy;
    setTimers(DASH_FRAMES, DASH_FRAMES);
    boss->action = next;
}

void tarvexDash()
{
    tarvexDashThen(tarvexThink);
}

// Drifts about in the air, or leaps towards the hero on foot.
void tarvexMoveThen(void (*next)())
{
    Boss* boss = selfBoss();
    boss->action = next;
    if (boss->hasFlag(ENT_FLIES)) {
        boss->dx = static_cast<float>(rrand(-DRIFT_MAX_SPEED, DRIFT_MAX_SPEED) * DRIFT_SPEED_SCALE);
        boss->dy = static_cast<float>(rrand(-DRIFT_MAX_SPEED, DRIFT_MAX_SPEED) * DRIFT_SPEED_SCALE);
        boss->thinkTime = THINK_FRAMES;
        boss->actionTime = rrand(DRIFT_MIN_FRAMES, DRIFT_MAX_FRAMES);
        return;
    }
    boss->dy = static_cast<float>(rrand(-WALK_MAX_LEAP_PX, 0));
    boss->dx = (player.x < boss->x) ? -WALK_SPEED_PX : WALK_SPEED_PX;
    boss->actionTime = WALK_FRAMES;
}

void tarvexMove()
{
    tarvexMoveThen(tarvexThink);
}

void tarvexFade()
{
    Boss* tarvex = selfBoss();
    if (prand() & 1) {
        setBossSprites(tarvex, "TarvexInvsRight", "TarvexInvsLeft", "TarvexDie");
    } else {
        setBossSprites(tarvex, "TarvexRight", "TarvexLeft", "TarvexDie");
    }
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    tarvex->action = tarvexThink;
}

// Turns up on an open tile near the hero, inside the arena; where there is
// no room for him he tries again two frames later.
void tarvexReappear()
{
    Boss* tarvex = selfBoss();
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    int column = static_cast<int>(player.x) / TILE_PX + rrand(-REAPPEAR_RANGE_TILES, REAPPEAR_RANGE_TILES);
    int row = static_cast<int>(player.y) / TILE_PX + rrand(-REAPPEAR_RANGE_TILES, REAPPEAR_RANGE_TILES);
    limitInt(column, ARENA_LEFT_COLUMN, ARENA_RIGHT_COLUMN);
    limitInt(row, ARENA_TOP_ROW, ARENA_BOTTOM_ROW);
    if (map.getTile(column, row) != 0 || !tarvexStandOnTile(tarvex, column, row)) {
        return;
    }
    starBurst(tarvex, TELEPORT_STARS, SND_TELEPORT);
    tarvex->action = tarvexThink;
}

// ---------------------------------------------------------------------------
// Splitting

static Boss* parkedCopy()
{
    for (int slot = FIRST_COPY_SLOT; slot <= LAST_COPY_SLOT; slot++) {
        Boss* copy = bossInSlot(slot);
        if (copy != nullptr && !copy->active) {
            return copy;
        }
    }
    return nullptr;
}

// Half the copies fire straight, half aim.
static void armCopy(Boss* copy)
{
    if (prand() & 1) {
        copy->currentWeapon = randomStraightWeapon();
        copy->flags &= ~ENT_AIMS;
    } else {
        copy->currentWeapon = randomAimedWeapon();
        copy->flags |= ENT_AIMS;
    }
}

static void startSplit(Boss* boss)
{
    boss->action = tarvexSplit;
    boss->actionTime = boss->thinkTime = 1;
    boss->counter = SPLIT_FRAMES;
}

// With all nine copies out he keeps trying until one is beaten.
void tarvexSpawnCopy()
{
    Boss* tarvex = selfBoss();
    Boss* copy = parkedCopy();
    if (copy == nullptr) {
        return;
    }
    audio.playSound(SND_BOSS_1, CH_TARVEX);
    copy->health = copy->maxHealth = game.skill * COPY_HEALTH_PER_SKILL;
    copy->action = tarvexThink;
    copy->active = true;
    copy->setPosition(tarvex->x, tarvex->y);
    copy->flags = tarvex->flags;
    armCopy(copy);
    float drift = (prand() & 1) ? SPLIT_DRIFT_PX : -SPLIT_DRIFT_PX;
    tarvex->dx = drift;
    tarvex->dy = 0;
    copy->dx = -drift;
    copy->dy = 0;
    startSplit(tarvex);
    startSplit(copy);
}

// Sparkles of one colour a frame while the two drift apart; the weaker
// Tarvex is, the likelier he splits again at once.
void tarvexSplit()
{
    Boss* boss = selfBoss();
    faceThePlayer(boss);
    const Uint8* rgb = SPARKLE_COLOURS[prand() % SPARKLE_COLOUR_COUNT];
    int colour = static_cast<int>(SDL_MapRGB(graphics.screen->format, rgb[0], rgb[1], rgb[2]));
    for (int i = 0; i < SPLIT_PARTICLES; i++) {
        float px = boss->x + prand() % boxWidth(boss);
        float py = boss->y + prand() % boxHeight(boss);
        float rise = static_cast<float>(rrand(-150, -50) * PARTICLE_RISE_SCALE);
        map.addParticle(px, py, 0, rise, rrand(1, 60), colour, nullptr, 0);
    }
    setTimers(1, 1);
    boss->counter--;
    if (boss->counter > 0) {
        return;
    }
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    boss->action = tarvexThink;
    if (isTarvex(boss) && boss->health > 0 && prand() % boss->health == 0) {
        boss->action = tarvexSpawnCopy;
    }
}

// One hit in ten sends him off to turn up elsewhere, or to split.
void tarvexReact()
{
    Boss* tarvex = selfBoss();
    if (prand() % REACT_ODDS != 0) {
        return;
    }
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    tarvex->action = tarvexReappear;
    if (prand() % REACT_SPLIT_ODDS == 0) {
        tarvex->action = tarvexSpawnCopy;
    }
}

// ---------------------------------------------------------------------------
// Dying

void dropTwoRandomItems(float x, float y)
{
    for (int i = 0; i < 2; i++) {
        int kind = rrand(0, DROP_LAST_COMMON_KIND);
        if (prand() % DROP_RARE_ODDS == 0) {
            kind = DROP_RARE_KIND;
        } else if (kind == DROP_SKIPPED_KIND) {
            kind = DROP_SKIPPED_BECOMES;
        }
        const Entity& definition = itemDefinition[kind];
        const char* spriteName = (definition.sprite[0] != nullptr) ? definition.sprite[0]->name : "";
        addItem(definition.id, definition.name, static_cast<int>(x), static_cast<int>(y), spriteName,
                DROP_LIFE_FRAMES, definition.value, ENT_DIES, true);
    }
}

// The blast is the copy's own, so it hurts the hero; the copy waits in
// its slot to be split off again.
void tarvexCopyDie()
{
    Boss* copy = selfBoss();
    dropTwoRandomItems(copy->x, copy->y);
    addExplosion(copy->x, copy->y, COPY_BLAST_SIZE, copy);
    setTimers(NEXT_STEP_FRAMES, THINK_FRAMES);
    copy->face = 1;
    copy->active = false;
    copy->setPosition(PARKED_PX, PARKED_PX);
}

// Every copy still standing goes down with him.
static void fellCopies()
{
    for (int slot = FIRST_COPY_SLOT; slot <= LAST_COPY_SLOT; slot++) {
        Boss* copy = bossInSlot(slot);
        if (copy != nullptr && copy->health >= 0) {
            copy->health = -1;
        }
    }
}

// Shudders for a while, then teleports away.
void tarvexDie()
{
    Boss* tarvex = selfBoss();
    tarvex->health--;
    if (map.mainBossPart != nullptr) {
        setMainBossPart(nullptr);
        audio.playSound(SND_BOSS_2, CH_TARVEX);
    }
    if (tarvex->health % DEATH_PUFF_EVERY == 0) {
        setTimers(DEATH_FRAMES, THINK_FRAMES);
        tarvex->dx = static_cast<float>(rrand(-DEATH_DRIFT_PX, DEATH_DRIFT_PX));
        tarvex->dy = static_cast<float>(rrand(-DEATH_DRIFT_PX, DEATH_DRIFT_PX));
        addExplosion(tarvex->x, tarvex->y, DEATH_BLAST_SIZE, &player);
        float debrisDx = static_cast<float>(rrand(-DEBRIS_SPEED_PX, DEBRIS_SPEED_PX));
        float debrisDy = static_cast<float>(rrand(-DEBRIS_SPEED_PX, DEBRIS_SPEED_PX));
        addDebris(tarvex, debrisDx, debrisDy, DEBRIS_COUNT);
    }
    fellCopies();
    if (tarvex->health < BEATEN_HEALTH) {
        updateObjective("Tarvex", 0);
        starBurst(tarvex, FAREWELL_STARS, SND_FAREWELL);
    }
}

// ---------------------------------------------------------------------------
// Set-up

static void loadTarvexSound(int slot, const char* file)
{
    if (!audio.loadSound(slot, file)) {
        graphics.showErrorAndExit("A required file (%s) was not found in PAK file", file);
    }
}

// The first frame of each half-transparent sprite is blended at load, so
// fading costs nothing while he fights.
static void prepareFadedSprite(const char* name)
{
    Sprite* sprite = graphics.getSprite(name, true);
    if (sprite != nullptr && sprite->image[0] != nullptr) {
        SDL_SetAlpha(sprite->image[0], SDL_SRCALPHA | SDL_RLEACCEL, FADED_ALPHA);
    }
}

static void createCopy(int slot)
{
    Boss* copy = new Boss();
    copy->setName("Fake");
    setBossSprites(copy, "TarvexRight", "TarvexLeft", "TarvexLeft");
    copy->setPosition(PARKED_PX, PARKED_PX);
    copy->active = false;
    copy->action = tarvexThink;
    copy->die = tarvexCopyDie;
    map.bosses[slot] = copy;
}

void setUpTarvex()
{
    Boss* tarvex = new Boss();
    tarvex->setName("Tarvex");
    tarvex->health = tarvex->maxHealth = game.skill * TARVEX_HEALTH_PER_SKILL;
    setBossSprites(tarvex, "TarvexRight", "TarvexLeft", "TarvexDie");
    prepareFadedSprite("TarvexInvsRight");
    prepareFadedSprite("TarvexInvsLeft");
    tarvex->face = 0;
    tarvex->currentWeapon = &weapon[TARVEX_WEAPON];
    tarvex->setPosition(TARVEX_START_X_PX, TARVEX_START_Y_PX);
    tarvex->flags |= ENT_AIMS;
    tarvex->active = true;
    tarvex->thinkTime = tarvex->actionTime = NEXT_STEP_FRAMES;
    tarvex->action = tarvexSpawnCopy;
    tarvex->react = tarvexReact;
    tarvex->die = tarvexDie;
    tarvex->immune = 0;
    map.bosses[TARVEX_SLOT] = tarvex;
    for (int slot = FIRST_COPY_SLOT; slot <= LAST_COPY_SLOT; slot++) {
        createCopy(slot);
    }
    setMainBossPart(tarvex);
    loadTarvexSound(SND_BOSS_1, "sound/tarvexSplit.wav");
    loadTarvexSound(SND_BOSS_2, "sound/tarvexPain.wav");
}
