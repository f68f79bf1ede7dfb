// ===========================================================================
// The BioMech Communications aqua boss
//
// "BioMech Aqua Zorp" (slot 0): a big armoured fish in the flooded core of
// the base. It drifts about, sweeps to the top or bottom of the pool and
// fires a straight volley while it turns, fires aimed bursts, now and then
// raises a shield after a hit, and heals by eating the small Aqua Zorps that
// the stage hook keeps sending in from the right.
//
// Spare fields:
//   counter     shots left in a burst or volley; for a sweep, 1 = heading
//               down and 0 = heading up; set but not read by feeding
//   ENT_IMMUNE  the shield is up: no damage; each hit keeps it up longer
//   ENT_AIMS    only during an aimed burst
// ===========================================================================
#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>

#include "bosses/aqua.h"
#include "bosses/boss.h"
#include "campaign/game.h"
#include "engine/catalogue.h"
#include "entities/effects.h"
#include "entities/enemies.h"
#include "entities/weapons.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "mission/objectives.h"
#include "resources/mathfuncs.h"
#include "world/map.h"

namespace {
const int AQUA_SLOT = 0;
const int AQUA_HEALTH_PER_SKILL = 45;
const int VOLLEY_WEAPON = 17;
const int BURST_WEAPON = 11;
const float HOME_X_PX = 1072;
const float HOME_Y_PX = 740;

// the pool: the band the boss returns to for a sweep, and the turn lines
const float BAND_LEFT_PX = 1150;
const float BAND_RIGHT_PX = 1170;
const float TOP_TURN_PX = 490;
const float BOTTOM_TURN_PX = 940;
const float SWEEP_DX_PX = 3;
const float SWEEP_DY_PX = 2;
const float VOLLEY_DY_PX = 3;

// thinking
const int THINK_ODDS_BASE = 15;
const int DRIFT_MIN_FRAMES = 60;
const int DRIFT_MAX_FRAMES = 120;
const int SHOT_GAP_FRAMES = 5;
const int NEXT_THINK_FRAMES = 2;
const int VOLLEY_REST_FRAMES = 90;

// feeding: only on Zorps that have come well into the pool
const float FEED_LIMIT_X_PX = 1490;
const float FEED_REACH_X_PX = 160;
const float FEED_REACH_Y_PX = 120;
const int FEED_GAP_FRAMES = 5;
const int BLOOD_PARTICLES = 25;
const int BLOOD_OFFSET_PX = 10;
const int SND_DEATH_FIRST = 7;
const int CH_DEATH = 4;

// the shield
const int SHIELD_ODDS = 12;
const int SHIELD_MIN_FRAMES = 90;
const int SHIELD_MAX_FRAMES = 120;

// dying
const int DEATH_REST_FRAMES = 30;
const int DEATH_EXPLOSION_SIZE = 50;
const int BEATEN_HEALTH = -99;

// the Zorps the hook sends in from the right
const int ZORP_X_PX = 1600;
const int ZORP_Y_PX[] = {530, 690, 820, 940};
const int ZORP_MIN_SECONDS = 5;
const int ZORP_MAX_SECONDS = 10;
const int ZORP_HARD_MIN_SECONDS = 2;
const int ZORP_HARD_MAX_SECONDS = 6;
const int FRAMES_PER_SECOND = 60;
}

void aquaThink();
static void aquaBurst();
static void aquaSweep();
static void aquaVolley();
void aquaFeed();
static void aquaLowerShield();

static void showNormalSprites(Boss* boss)
{
    Sprite* left = graphics.getSprite("AquaBossLeft", true);
    boss->setSprites(graphics.getSprite("AquaBossRight", true), left, left);
}

static void showShieldSprites(Boss* boss)
{
    Sprite* left = graphics.getSprite("AquaBossProtectLeft", true);
    boss->setSprites(graphics.getSprite("AquaBossProtectRight", true), left, left);
}

// ---------------------------------------------------------------------------
// Thinking, bursts and sweeps

void aquaThink()
{
    Boss* boss = selfBoss();
    if (player.health <= 0) {
        boss->dx = 0;
        return;
    }
    faceThePlayer(boss);
    // the harder the skill, the more often it goes feeding
    int r = prand() % (game.skill + THINK_ODDS_BASE);
    if (r <= 4) {
        boss->dx = static_cast<float>(rrand(-2, 2));
        boss->dy = static_cast<float>(rrand(-2, 2));
        setThinkTime(rrand(DRIFT_MIN_FRAMES, DRIFT_MAX_FRAMES));
    } else if (r <= 7) {
        boss->dx = boss->dy = 0;
        boss->counter = rrand(5, 8);
        boss->currentWeapon = &weapon[BURST_WEAPON];
        boss->flags |= ENT_AIMS;
        boss->action = aquaBurst;
    } else if (r == 8) {
        boss->action = aquaSweep;
        boss->counter = prand() % 2;
    } else if (r >= 10) {
        boss->action = aquaFeed;
        boss->counter = rrand(10, 25) * game.skill;
    }
}

static void aquaBurst()
{
    Boss* boss = selfBoss();
    faceThePlayer(boss);
    setTimers(SHOT_GAP_FRAMES, NEXT_THINK_FRAMES);
    fireBullet(boss, 0, 0);
    boss->counter--;
    if (boss->counter <= 0) {
        boss->flags &= ~ENT_AIMS;
        boss->currentWeapon = &weapon[VOLLEY_WEAPON];
        boss->action = aquaThink;
    }
}

// Back to the home band, then up or down to a turn line; the volley is
// fired while it turns, so the shots fan over the height of the pool.
static void aquaSweep()
{
    Boss* boss = selfBoss();
    faceThePlayer(boss);
    boss->dx = 0;
    if (boss->x < BAND_LEFT_PX) {
        boss->dx = SWEEP_DX_PX;
    }
    if (boss->x > BAND_RIGHT_PX) {
        boss->dx = -SWEEP_DX_PX;
    }
    float volleyDy;
    if (boss->counter != 0) {
        if (boss->y < BOTTOM_TURN_PX) {
            boss->dy = SWEEP_DY_PX;
            return;
        }
        volleyDy = -VOLLEY_DY_PX;
    } else {
        if (boss->y > TOP_TURN_PX) {
            boss->dy = -SWEEP_DY_PX;
            return;
        }
        volleyDy = VOLLEY_DY_PX;
    }
    boss->action = aquaVolley;
    boss->dy = volleyDy;
    boss->counter = rrand(8, 16);
}

static void aquaVolley()
{
    Boss* boss = selfBoss();
    faceThePlayer(boss);
    setTimers(SHOT_GAP_FRAMES, NEXT_THINK_FRAMES);
    fireBullet(boss, static_cast<float>(getWeaponSpeed(boss->currentWeapon, boss->face)), 0);
    boss->counter--;
    if (boss->counter <= 0) {
        boss->action = aquaThink;
        setActionTime(VOLLEY_REST_FRAMES);
    }
}

// ---------------------------------------------------------------------------
// Feeding

// Red drops flow from the eaten Zorp to the boss's mouth.
static void bloodStream(Entity* zorp, const Boss* boss)
{
    float ddx = boss->x - zorp->x;
    float ddy = boss->y - zorp->y;
    float larger = std::max(std::fabs(ddx), std::fabs(ddy));
    if (larger > 0) {
        ddx /= larger;
        ddy /= larger;
    }
    ddx *= rrand(1, 2);
    ddy *= rrand(1, 2);
    int red = static_cast<int>(SDL_MapRGB(graphics.screen->format, 255, 0, 0));
    Sprite* drop = graphics.getSprite("RedBloodParticle", true);
    for (int i = 0; i < BLOOD_PARTICLES; i++) {
        float px = zorp->x + rrand(-2, 2) + BLOOD_OFFSET_PX;
        float py = zorp->y + rrand(-2, 2) + BLOOD_OFFSET_PX;
        map.addParticle(px, py, ddx, ddy, rrand(1, 60), red, drop, 0);
    }
    addBlood(zorp, 0, 0, 1);
}

static bool withinBite(const Entity* e, const Boss* boss)
{
    return e->x < FEED_LIMIT_X_PX && std::fabs(e->x - boss->x) <= FEED_REACH_X_PX &&
           std::fabs(e->y - boss->y) <= FEED_REACH_Y_PX && e->health >= BEATEN_HEALTH;
}

// Every enemy in reach is eaten; each heals one point.
static int eatNearbyEnemies(Boss* boss)
{
    int eaten = 0;
    for (GameObject* o = map.enemies.getHead()->next; o != nullptr; o = o->next) {
        Entity* e = static_cast<Entity*>(o);
        if (!withinBite(e, boss)) {
            continue;
        }
        e->dx = 0;
        e->health = -1;
        audio.playSound(SND_DEATH_FIRST + prand() % 3, CH_DEATH);
        boss->health = std::min(std::max(boss->health + 1, 0), boss->maxHealth);
        bloodStream(e, boss);
        eaten++;
    }
    return eaten;
}

// Feeds only while hurt, and for as long as there is something to eat.
void aquaFeed()
{
    Boss* boss = selfBoss();
    if (boss->health != boss->maxHealth) {
        int eaten = eatNearbyEnemies(boss);
        setActionTime(FEED_GAP_FRAMES);
        if (eaten > 0) {
            return;
        }
    }
    boss->action = aquaThink;
    boss->flags &= ~ENT_IMMUNE;
    showNormalSprites(boss);
}

// ---------------------------------------------------------------------------
// The shield and dying

static void aquaReact()
{
    Boss* boss = selfBoss();
    if (boss->hasFlag(ENT_IMMUNE)) {
        setThinkTime(rrand(SHIELD_MIN_FRAMES, SHIELD_MAX_FRAMES));
        return;
    }
    if (prand() % SHIELD_ODDS == 0) {
        boss->flags |= ENT_IMMUNE;
        boss->action = aquaLowerShield;
        setThinkTime(rrand(SHIELD_MIN_FRAMES, SHIELD_MAX_FRAMES));
        showShieldSprites(boss);
    }
}

static void aquaLowerShield()
{
    Boss* boss = selfBoss();
    boss->flags &= ~ENT_IMMUNE;
    boss->action = aquaThink;
    showNormalSprites(boss);
}

static void aquaDie()
{
    Boss* boss = selfBoss();
    boss->health -= rrand(1, 2);
    setTimers(DEATH_REST_FRAMES, NEXT_THINK_FRAMES);
    boss->dx = static_cast<float>(rrand(-3, 3));
    boss->dy = static_cast<float>(rrand(-3, 3));
    addExplosion(boss->x, boss->y, DEATH_EXPLOSION_SIZE, &player);
    float sparkDx = static_cast<float>(rrand(-5, 5));
    float sparkDy = static_cast<float>(rrand(-5, 5));
    addDebris(boss, sparkDx, sparkDy, 2);
    float bloodDx = static_cast<float>(rrand(-5, 5));
    float bloodDy = static_cast<float>(rrand(-5, 5));
    addBlood(boss, bloodDx, bloodDy, 3);
    if (boss->health < BEATEN_HEALTH) {
        updateObjective(boss->name, 0);
        setMainBossPart(nullptr);
    }
}

// ---------------------------------------------------------------------------
// Set-up and the Zorps

void setUpAquaBoss()
{
    Boss* boss = new Boss();
    boss->setName(N_("BioMech Aqua Zorp"));
    boss->health = boss->maxHealth = game.skill * AQUA_HEALTH_PER_SKILL;
    showNormalSprites(boss);
    boss->face = 0;
    boss->currentWeapon = &weapon[VOLLEY_WEAPON];
    boss->setPosition(HOME_X_PX, HOME_Y_PX);
    boss->flags |= ENT_SWIMS;
    boss->active = false;
    boss->thinkTime = boss->actionTime = 1;
    boss->action = aquaThink;
    boss->react = aquaReact;
    boss->die = aquaDie;
    boss->immune = 0;
    map.bosses[AQUA_SLOT] = boss;
    setMainBossPart(boss);
}

// Zorps swim in from the right for as long as the hero lives, before the
// boss wakes and after it is gone too.
void aquaSpawnHook()
{
    if (player.health <= 0) {
        return;
    }
    if (map.bossHookTimer > 0) {
        map.bossHookTimer--;
        return;
    }
    createEnemy("Aqua Zorp", ZORP_X_PX, ZORP_Y_PX[prand() % 4], 0);
    map.bossHookTimer = rrand(ZORP_MIN_SECONDS, ZORP_MAX_SECONDS) * FRAMES_PER_SECOND;
    if (game.skill >= SKILL_HARD) {
        map.bossHookTimer = rrand(ZORP_HARD_MIN_SECONDS, ZORP_HARD_MAX_SECONDS) * FRAMES_PER_SECOND;
    }
}
