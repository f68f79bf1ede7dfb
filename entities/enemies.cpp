// Ordinary enemies: they wander between random targets, stop at ledges,
// turn on whoever shoots them, watch for the hero in front of them and
// fire when they see him; killed ones fall, bounce, burst and drop loot.
#include "entities/enemies.h"

#include <libintl.h>

#include <SDL/SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/catalogue.h"
#include "engine/globals.h"
#include "entities/effects.h"
#include "entities/enemydefs.h"
#include "entities/entity.h"
#include "entities/movement.h"
#include "entities/weapons.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "mission/items.h"
#include "mission/objectives.h"
#include "resources/mathfuncs.h"
#include "world/map.h"

namespace {
const int ENEMY_ENVIRONMENT_PERIOD = 60;
// playerInReach refuses while reload is above zero, so a new enemy holds fire until its reload has
// run down from 120.
const int FIRST_SHOT_DELAY = 120;
// A flier near the camera is refilled to this every frame.
const int FULL_FUEL = 7;

// how far from the camera an enemy still thinks, and is still drawn
const int NEAR_X_PX = 800;
const int NEAR_Y_PX = 600;
const int DRAWN_X_PX = 700;
const int DRAWN_Y_PX = 500;
const int DISPOSE_X_PX = 1920;
const int DISPOSE_Y_PX = 1440;
// Setting this health passes the body's end at once: countDownBody makes it -101, so the enemy
// ends that frame. It gets no burst or loot, being far away, unless it has ENT_GIBS.
const int DISPOSED_HEALTH = -100;

// wandering
const int NEW_TARGET_CHANCE = 100;
const int WANDER_X_PX = 640;
const int WANDER_Y_PX = 320;
const int TARGET_MIN_PX = 15;
const int TARGET_MAX_X_PX = 12780;
const int TARGET_MAX_Y_PX = 9580;

// watching and firing
const int PLAYER_GONE_HEALTH = -59;
const int SIGHT_X_PX = 480;
const int SIGHT_Y_PX = 100;
// Each frame in reach, the owner is alerted with odds of 1 in (35 - skill); skill 3 gives 1 in 32.
const int ALERT_CHANCE_BASE = 35;
// An enemy fires when prand() % 850 <= skill * 5; at skill 2 that is 11 of 850 values.
const int FIRE_CHANCE = 850;
const int FIRE_CHANCE_PER_SKILL = 5;
const int SIGHT_BOX_PX = 3;
const int SIGHT_MAX_STEPS = 4000;
const int JUMP_CHANCE = 100;
const float JUMP_SPEED_PX = -12.0f;
const int HOP_CHANCE = 25;

// dying
const int BODY_END_HEALTH = -49;
const int SPECIAL_DEAD_HEALTH = -99;
const int BURN_FROM_HEALTH = -31;
// A gibbing body restarts its count here with a new random speed, so it tumbles again instead of
// ending.
const int GIBS_RESTART_HEALTH = -30;
const int BURST_BLOOD = 25;
// Without gore, a burst throws 150 coloured drops instead of 25 blood effects.
const int BURST_DROPS = 150;
const int SPECIAL_BURST_STARS = 75;
const int SND_DEATH_FIRST = 7;
const int SND_SPLAT = 14;
const int SND_TELEPORT_OUT = 17;
const int SND_POP = 46;
const int CH_DEATH = 4;
const int CH_ANY = -1;

// Tarvex as a stage enemy
// a quarter second to a second and a half between changes of his ways
const int TARVEX_MIN_PAUSE_FRAMES = 15;
const int TARVEX_MAX_PAUSE_FRAMES = 90;
const int TARVEX_TAUNT_CHANCE = 25;
const char* const TARVEX_TAUNTS[] = {
    N_("Tarvex: Stupid creature!! Give up and join us!"),
    N_("Tarvex: Why do you persist in fighting us?!"),
    N_("Tarvex: And this is the best the Zorp Army can offer?"),
    N_("Tarvex: We WILL have the crystals! NOTHING will stop us!!"),
    N_("Tarvex: You're mine now!!!"),
};
}

// ---------------------------------------------------------------------------
// Creation

Entity* createEnemy(const char* definitionName, int x, int y, int extraFlags)
{
    // An unknown name gives null and adds nothing.
    Entity* definition = findEnemyDefinition(definitionName);
    if (definition == nullptr) {
        return nullptr;
    }
    Entity* e = new Entity();
    e->setName(definition->name);
    e->setSprites(definition->sprite[0], definition->sprite[1], definition->sprite[2]);
    e->currentWeapon = definition->currentWeapon;
    e->value = definition->value;
    e->health = definition->health;
    e->flags = definition->flags;
    e->setPosition(static_cast<float>(x), static_cast<float>(y));
    e->setVelocity(0, 0);
    e->environmentPeriod = ENEMY_ENVIRONMENT_PERIOD;
    e->reload = FIRST_SHOT_DELAY;
    e->flags += static_cast<uint32_t>(extraFlags);
    // The start tile decides the environment: an enemy placed in water begins in ENV_WATER, which
    // steer needs before a swimmer moves vertically.
    int column = x >> TILE_SHIFT, row = y >> TILE_SHIFT;
    if (column >= 0 && row >= 0 && column < MAP_WIDTH && row < MAP_HEIGHT && map.getTile(column, row) == TILE_WATER) {
        e->environment = ENV_WATER;
    }
    map.addEnemy(e);
    return e;
}

Entity* findEnemy(const char* name)
{
    // The walk starts after the list's head node; with duplicate names, the first in list order is
    // returned.
    for (GameObject* o = map.enemies.getHead()->next; o != nullptr; o = o->next) {
        Entity* e = static_cast<Entity*>(o);
        if (strcmp(e->name, name) == 0) {
            return e;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Thinking

static bool solidTile(int x, int y)
{
    // Takes pixels, and negative pixels are tested before the shift, so they count as open.
    int column = x >> TILE_SHIFT, row = y >> TILE_SHIFT;
    if (x < 0 || y < 0 || column >= MAP_WIDTH || row >= MAP_HEIGHT) {
        return false;
    }
    return map.isSolid(column, row);
}

static bool liquidTile(int x, int y)
{
    int column = x >> TILE_SHIFT, row = y >> TILE_SHIFT;
    if (x < 0 || y < 0 || column >= MAP_WIDTH || row >= MAP_HEIGHT) {
        return false;
    }
    return map.isLiquid(column, row);
}

static bool floatsFree(const Entity* e)
{
    return e->hasFlag(ENT_FLIES) || e->hasFlag(ENT_SWIMS);
}

// Now and then a standing enemy picks a new place to head for.
static void chooseTarget(Entity* e)
{
    // One call in 100 picks a target up to 640 pixels left or right. Fliers and swimmers also get
    // up to 320 up or down; walkers keep their height.
    if (prand() % NEW_TARGET_CHANCE != 0) {
        return;
    }
    int ix = static_cast<int>(e->x), iy = static_cast<int>(e->y);
    e->tx = static_cast<int>(e->x + rrand(-WANDER_X_PX, WANDER_X_PX));
    e->ty = iy;
    if (floatsFree(e)) {
        e->ty = static_cast<int>(e->y + rrand(-WANDER_Y_PX, WANDER_Y_PX));
    }
    limitInt(e->tx, TARGET_MIN_PX, TARGET_MAX_X_PX);
    limitInt(e->ty, TARGET_MIN_PX, TARGET_MAX_Y_PX);
    // A target inside a solid tile is dropped, and the enemy's own position becomes the target, so
    // it stays put.
    if (solidTile(e->tx, e->ty)) {
        e->tx = ix;
        e->ty = iy;
    }
}

static int verticalStep(int iy, int ty)
{
    if (iy < ty) {
        return 1;
    }
    return (iy > ty) ? -1 : 0;
}

static void toggleFlight(Entity* e)
{
    if (e->hasFlag(ENT_FLIES)) {
        e->flags &= ~(ENT_FLIES | ENT_FIRETRAIL);
    } else {
        e->flags |= ENT_FLIES | ENT_FIRETRAIL;
    }
}

// Tarvex met as an ordinary stage enemy: no enemy spawns while he lives,
// and now and then he changes his ways and taunts the hero.
static void tarvexStageThink(Entity* e)
{
    // Set on every frame he thinks. doEnemies clears it at the start of each pass, so spawns
    // resume the frame after he stops thinking, because he has died or is out of reach.
    map.spawnsSuspended = true;
    // counted in mission frames, so a replay and a slow machine see him
    // change at the same moments
    if (map.bossHookTimer > 0) {
        map.bossHookTimer--;
        return;
    }
    // He waits 15 to 90 frames between changes. For prand() % 4: 1 toggles hopping, 2 swaps the
    // weapon, 3 toggles burst fire, and 0 toggles flight on one time in five.
    map.bossHookTimer = rrand(TARVEX_MIN_PAUSE_FRAMES, TARVEX_MAX_PAUSE_FRAMES);
    switch (prand() % 4) {
    case 1:
        e->flags ^= ENT_HOPS;
        break;
    case 2:
        e->currentWeapon = randomEnemyWeapon();
        break;
    case 3:
        e->flags ^= ENT_BURSTFIRE;
        break;
    default:
        if (prand() % 5 == 0) {
            toggleFlight(e);
        }
        break;
    }
    if (prand() % TARVEX_TAUNT_CHANCE == 0) {
        // % 5 matches the five taunts; gettext translates the marked text when it is shown.
        engine.setInfoMessage(gettext(TARVEX_TAUNTS[prand() % 5]), 0, 2);
    }
}

// Where to head for: a new target now and then, and never off a ledge.
static void wander(Entity* e, int ix, int frontX)
{
    // An enemy standing still takes its own x as target, which lets chooseTarget pick a new one.
    if (e->dx == 0) {
        e->tx = ix;
    }
    if (ix == e->tx) {
        chooseTarget(e);
    }
    // a walker stops at the edge of its platform instead of walking off
    if (!floatsFree(e) && ix != e->tx && !solidTile(frontX, static_cast<int>(e->y) + e->height)) {
        e->tx = ix;
        chooseTarget(e);
    }
}

// The speed that takes it toward its target.
static void steer(Entity* e, int ix, int iy, int frontX)
{
    if (e->ty == iy) {
        e->y = static_cast<float>(e->ty);
        e->dx = 0;
    }
    // flyers keep out of water
    if (e->hasFlag(ENT_FLIES) && iy < e->ty && liquidTile(frontX, iy + e->height)) {
        e->ty = iy;
    }
    if (!e->falling) {
        e->dx = 0;
    }
    // Fliers and swimmers move one pixel a frame toward the target height.
    if (floatsFree(e)) {
        e->dx = e->dy = 0;
        e->dy = static_cast<float>(verticalStep(iy, e->ty));
    }
    // The horizontal speed is one pixel a frame toward tx; face 0 means facing right and 1 means
    // facing left.
    if (ix == e->tx) {
        e->dx = 0;
    } else if (ix < e->tx) {
        e->dx = 1;
        e->face = 0;
    } else {
        e->dx = -1;
        e->face = 1;
    }
    if (e->hasFlag(ENT_SWIMS) && e->environment == ENV_WATER) {
        e->dy = static_cast<float>(verticalStep(iy, e->ty));
    }
}

void enemyThink(Entity* e)
{
    // A special enemy runs Tarvex's hook and then thinks as usual; a boss without ENT_SPECIAL gets
    // no thinking here.
    if (e->hasFlag(ENT_SPECIAL)) {
        tarvexStageThink(e);
    } else if (e->hasFlag(ENT_BOSS)) {
        return;
    }
    int ix = static_cast<int>(e->x), iy = static_cast<int>(e->y);
    // The leading edge is the right side when moving right, and the left side otherwise, including
    // when standing.
    int frontX = (e->dx > 0) ? ix + e->width : ix;
    wander(e, ix, frontX);
    steer(e, ix, iy, frontX);
    enemyAttack(e);
}

// The walk from the enemy toward the hero, one pixel along the longer
// axis at a time, until it meets a wall or his box.
static bool sightWalk(const Entity* e)
{
    float sx, sy;
    getSlope(player.x, player.y, e->x, e->y, sx, sy);
    // A slope of zero on both axes counts as seen.
    if (sx == 0 && sy == 0) {
        return true;
    }
    float px = e->x, py = e->y;
    // The hero's box is taken at whole pixels.
    float playerX = static_cast<float>(static_cast<int>(player.x));
    float playerY = static_cast<float>(static_cast<int>(player.y));
    // The walk takes at most 4000 steps. A negative coordinate or a solid tile on the way blocks
    // sight, and the 3-pixel probe meeting the hero's box ends it as seen.
    for (int step = 0; step < SIGHT_MAX_STEPS; step++) {
        if (px < 0 || py < 0 || solidTile(static_cast<int>(px), static_cast<int>(py))) {
            return false;
        }
        if (boxesOverlap(px, py, SIGHT_BOX_PX, SIGHT_BOX_PX, playerX, playerY, player.width, player.height)) {
            return true;
        }
        px += sx;
        py += sy;
    }
    return false;
}

bool canSeePlayer(Entity* e)
{
    return sightWalk(e);
}

static void fireAtPlayer(Entity* e)
{
    Weapon* w = e->currentWeapon;
    if (w == nullptr) {
        return;
    }
    // One bullet goes straight ahead; the spread weapon adds two more, with 2 and -2 as the third
    // argument.
    float speed = static_cast<float>(getWeaponSpeed(w, e->face));
    fireBullet(e, speed, 0);
    if (w == &weapon[WEP_ALIEN_SPREAD]) {
        fireBullet(e, speed, 2);
        fireBullet(e, speed, -2);
    }
}

static void switchBurstFire(Entity* e)
{
    if (!e->hasFlag(ENT_RAPIDFIRE)) {
        // Burst fire turns rapid fire on with odds of skill*2 in 50, and off when prand() % 25
        // exceeds skill*3. At skill 2 that is on for 4 in 50 and off for 18 in 25.
        if (prand() % 50 < game.skill * 2) {
            e->flags |= ENT_RAPIDFIRE;
        }
    } else if (prand() % 25 > game.skill * 3) {
        e->flags &= ~ENT_RAPIDFIRE;
    }
}

static void jumpOrHop(Entity* e)
{
    if (e->hasFlag(ENT_FLIES) || e->hasFlag(ENT_SWIMS) || e->hasFlag(ENT_NOJUMP) || e->falling) {
        return;
    }
    if (!e->hasFlag(ENT_HOPS)) {
        // A non-hopper jumps only while the hero's y is less than 5 pixels below its own, on one
        // frame in 100.
        if (player.y - 5 < e->y && prand() % JUMP_CHANCE == 0) {
            e->dy = JUMP_SPEED_PX;
        }
        return;
    }
    // A hopper leaps on one frame in 25, 1 to 4 pixels toward its facing and 10 to 12 up.
    if (prand() % HOP_CHANCE == 0) {
        int r = rrand(1, 4);
        float hopX = static_cast<float>(e->face == 0 ? r : -r);
        float hopY = static_cast<float>(rrand(-12, -10));
        e->setVelocity(hopX, hopY);
    }
}

static bool playerInReach(const Entity* e)
{
    // There is no attack while the hero is gone, the mission is complete or reload is above zero.
    // Reach is 480 pixels to either side and 100 up or down.
    if (player.health < PLAYER_GONE_HEALTH || game.missionStatus == MISSION_COMPLETE || e->reload > 0) {
        return false;
    }
    int distanceX = abs(static_cast<int>(player.x) - static_cast<int>(e->x));
    int distanceY = abs(static_cast<int>(player.y) - static_cast<int>(e->y));
    return distanceX <= SIGHT_X_PX && distanceY <= SIGHT_Y_PX;
}

static bool facesPlayer(const Entity* e)
{
    if (e->face == 0) {
        return player.x >= e->x;
    }
    return player.x <= e->x;
}

void enemyAttack(Entity* e)
{
    if (!playerInReach(e)) {
        return;
    }
    // Alerting points the owner's target at the hero; when the owner is the enemy itself, this is
    // its own target.
    if (e->hasFlag(ENT_ALWAYSCHASE) || prand() % (ALERT_CHANCE_BASE - game.skill) == 0) {
        e->owner->tx = static_cast<int>(player.x);
        e->owner->ty = static_cast<int>(player.y);
    }
    if (!facesPlayer(e)) {
        return;
    }
    bool seen = sightWalk(e);
    // Losing sight ends a burst, so the next sighting starts again at the normal odds.
    if (!seen && e->hasFlag(ENT_BURSTFIRE)) {
        e->flags &= ~ENT_RAPIDFIRE;
    }
    // With rapid fire on, every frame it sees the hero and passes playerInReach, it shoots.
    if (seen && (e->hasFlag(ENT_RAPIDFIRE) || prand() % FIRE_CHANCE <= game.skill * FIRE_CHANCE_PER_SKILL)) {
        fireAtPlayer(e);
    }
    if (e->hasFlag(ENT_BURSTFIRE)) {
        switchBurstFire(e);
    }
    jumpOrHop(e);
}

// ---------------------------------------------------------------------------
// Dying

void enemyDeathBurst(Entity* e)
{
    // Tarvex leaves in stars and updates his objective; the burst then follows the usual rules.
    if (e->hasFlag(ENT_SPECIAL)) {
        addTeleportStars(e->x, e->y, SPECIAL_BURST_STARS, SND_TELEPORT_OUT);
        updateObjective("Tarvex", 1);
    }
    if (e->hasFlag(ENT_EXPLODES)) {
        // skill*20+10 is passed, 50 at skill 2, and an exploding enemy throws no blood.
        addExplosion(e->x + e->width / 2, e->y + e->height / 2, game.skill * 20 + 10, e);
        float ddx = static_cast<float>(rrand(-5, 5));
        float ddy = static_cast<float>(rrand(-5, 5));
        addDebris(e, ddx, ddy, 2);
        return;
    }
    int count = game.gore ? BURST_BLOOD : BURST_DROPS;
    // Without gore, the drop colour comes from the enemy's name.
    int colour = game.gore ? 0 : enemyBloodColour(e->name);
    for (int i = 0; i < count; i++) {
        float x = e->x + rrand(-3, 3);
        float y = e->y + rrand(-3, 3);
        float dx = static_cast<float>(rrand(-5, 5));
        if (game.gore) {
            float dy = static_cast<float>(rrand(-15, -5));
            addEffectAt(x, y, dx, dy, EFF_BLOOD);
        } else {
            float dy = static_cast<float>(rrand(-5, 5));
            addColouredDrop(x, y, dx, dy, colour);
        }
    }
    audio.playSound(game.gore ? SND_SPLAT : SND_POP, CH_ANY);
}

// A killed enemy becomes a body that falls and bounces.
static void turnIntoBody(Entity* e)
{
    e->flags &= ~(ENT_WEIGHTLESS | ENT_SWIMS | ENT_FLIES);
    e->flags |= ENT_NOENVIRONMENT | ENT_BOUNCES;
    // The count starts at -1 to -25, so a body lasts 25 to 49 frames before it passes -49.
    e->health = -1 - prand() % 25;
}

static void bleedWhileDying(Entity* e)
{
    // This runs only with the blood cheat, and never for exploders. Blood comes on counts
    // divisible by four, and a death cry on counts divisible by ten but not four, when gore is on.
    if (!engine.cheatBlood || e->hasFlag(ENT_EXPLODES)) {
        return;
    }
    if (e->health % 4 == 0) {
        float bdx = static_cast<float>(rrand(-2, 2));
        float bdy = static_cast<float>(rrand(-6, -3));
        addBlood(e, bdx, bdy, 1);
    } else if (e->health % 10 == 0 && game.gore) {
        audio.playSound(SND_DEATH_FIRST + prand() % 3, CH_DEATH);
    }
}

static void burnWhileDying(Entity* e)
{
    // Burning starts once the count is -31 or lower. From then on, every third count gives an
    // explosion within 25 pixels and two debris pieces.
    if (!e->hasFlag(ENT_BURNS) || e->health > BURN_FROM_HEALTH || e->health % 3 != 0) {
        return;
    }
    float x = e->x + prand() % 25;
    float y = e->y + prand() % 25;
    addExplosion(x, y, game.skill * 20 + 10, e);
    float ddx = static_cast<float>(rrand(-5, 5));
    float ddy = static_cast<float>(rrand(-5, 5));
    addDebris(e, ddx, ddy, 2);
}

// The dying count of a killed enemy; returns whether it may be deleted.
static bool countDownBody(Entity* e, bool near)
{
    // Tarvex never becomes a body: held at -99, his count drops to -100 and he ends this frame.
    if (e->hasFlag(ENT_SPECIAL)) {
        e->health = SPECIAL_DEAD_HEALTH;
    } else if (e->health == 0) {
        turnIntoBody(e);
    }
    bleedWhileDying(e);
    e->health--;
    burnWhileDying(e);
    if (e->health >= BODY_END_HEALTH) {
        return false;
    }
    if (e->hasFlag(ENT_GIBS)) {
        e->health = GIBS_RESTART_HEALTH;
        e->dx = static_cast<float>(rrand(-10, 10));
        e->dy = static_cast<float>(rrand(-10, 10));
        return false;
    }
    // The burst and loot come once, and only near the camera. An enemy still marked referenced is
    // kept; doEnemies clears the mark, so it is deleted on a later frame unless it is marked
    // again.
    if (!e->dead) {
        if (near) {
            enemyDeathBurst(e);
            if (e->value != 0) {
                dropBonus(static_cast<int>(e->x), static_cast<int>(e->y));
            }
        }
        e->dead = 1;
    }
    return !e->referenced;
}

// Returns whether the enemy may be deleted.
static bool checkHealth(Entity* e, bool near)
{
    // Slime or lava kills at once. Health -1 starts the dying count below zero, so turnIntoBody
    // never runs for it.
    if (e->health > 0 && (e->environment == ENV_SLIME || e->environment == ENV_LAVA)) {
        updateObjective(e->name, 0);
        e->health = -1;
    }
    if (e->health > 0) {
        return false;
    }
    return countDownBody(e, near);
}

static void drawEnemy(Entity* e, int sx, int sy)
{
    if (e->hasFlag(ENT_FIRETRAIL)) {
        // The flame sits at x + 16 when face is 1 and at x when face is 0, jittered by a pixel.
        float fx = e->x + 16 * e->face + rrand(-1, 1);
        float fy = e->y + rrand(-1, 1);
        addFlame(fx, fy);
    }
    SDL_Surface* image = e->currentImage();
    if (image != nullptr) {
        graphics.blit(image, sx, sy, graphics.screen, false);
    }
    // Walkers animate only while moving; fliers and inert enemies animate always.
    if (e->dx != 0 || e->hasFlag(ENT_FLIES) || e->hasFlag(ENT_INERT)) {
        e->animate();
    }
}

static void moveNearEnemy(Entity* e)
{
    if (e->hasFlag(ENT_FLIES)) {
        e->fuel = FULL_FUEL;
    }
    // While its owner teleports, it only moves: no thinking, no wind and no static hold.
    if (e->owner->hasFlag(ENT_TELEPORTING)) {
        moveEntity(e);
        return;
    }
    if (e->health > 0 && !e->hasFlag(ENT_INERT)) {
        e->tick();
        if (e->owner == e) {
            enemyThink(e);
        } else {
            enemyAttack(e);
        }
    }
    if (map.isArctic) {
        // Arctic wind adds a tenth of its power each frame, so power 3 adds 0.3 to dx.
        e->dx = static_cast<float>(e->dx + map.windPower * 0.1);
    }
    if (e->hasFlag(ENT_STATIC)) {
        e->dx = 0;
    }
    moveEntity(e);
}

// One enemy's frame; returns whether it may be deleted.
static bool doEnemy(Entity* e)
{
    // Without the blood cheat, dead enemies are neither moved nor drawn, and only wait for their
    // reference mark to clear.
    if (e->dead == 1 && !engine.cheatBlood) {
        return !e->referenced;
    }
    int sx = static_cast<int>(e->x) - engine.cameraX;
    int sy = static_cast<int>(e->y) - engine.cameraY;
    // Beyond 800 pixels across or 600 down from the camera, nothing moves. Disposable enemies
    // farther than 1920 or 1440 are ended.
    bool near = abs(sx) < NEAR_X_PX && abs(sy) < NEAR_Y_PX;
    if (!near) {
        if (e->hasFlag(ENT_DISPOSABLE) && (abs(sy) > DISPOSE_Y_PX || abs(sx) > DISPOSE_X_PX)) {
            e->health = DISPOSED_HEALTH;
        }
    } else {
        moveNearEnemy(e);
        if (abs(sx) < DRAWN_X_PX && abs(sy) < DRAWN_Y_PX) {
            drawEnemy(e, sx, sy);
        }
    }
    return checkHealth(e, near);
}

void doEnemies()
{
    // Cleared before the pass; Tarvex's think sets it again while he lives and is near.
    map.spawnsSuspended = false;
    GameObject* previous = map.enemies.getHead();
    while (previous->next != nullptr) {
        Entity* e = static_cast<Entity*>(previous->next);
        if (doEnemy(e)) {
            map.enemies.remove(previous, e);
        } else {
            // Kept enemies lose their reference mark; it must be set again before the next pass to
            // keep a dead enemy from deletion.
            e->referenced = 0;
            previous = e;
        }
    }
}
