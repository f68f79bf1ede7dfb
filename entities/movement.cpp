// The movement step shared by the player, enemies, items, MIAs and bosses:
// gravity, tile collision one axis at a time, the environment taken from
// the tile an entity is in, and the reaction to being struck.
#include "entities/movement.h"

#include <cmath>
#include <cstdlib>

#include "engine/globals.h"
#include "entities/effects.h"
#include "entities/entity.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "resources/mathfuncs.h"
#include "world/map.h"

namespace {
const float GRAVITY_PX = 0.5f;
const float MAX_FALL_SPEED_PX = 12.0f;
// speed of sinking in a liquid or floating down without weight
const float LIQUID_FALL_SPEED_PX = 1.0f;
// Only x is held between these; nothing here bounds y.
const float WORLD_LEFT_PX = 10.0f;
const float WORLD_RIGHT_PX = 12780.0f;
// Any upward speed on leaving a liquid becomes this leap.
const float WATER_LEAP_SPEED_PX = -10.25f;
// A blocked ENT_BOUNCES entity moving down at 3 or more reverses at half speed: dy 8 becomes -4,
// while dy 2 stops.
const float BOUNCE_FACTOR = -0.5f;
const float BOUNCE_MIN_SPEED_PX = 3.0f;
const float SLIDE_FACTOR = 0.98f;
// A teleport step is distance / 20 clamped to 3..30: 1000 pixels gives 30, 100 gives 5, 20 gives
// 3.
const int TELEPORT_STEP_DIVISOR = 20;
const int TELEPORT_MIN_STEP_PX = 3;
const int TELEPORT_MAX_STEP_PX = 30;
const int TELEPORT_TRAIL_STARS = 3;
const int TELEPORT_ARRIVAL_STARS = 25;
const int HURT_IMMUNE_FRAMES = 180;
const int SND_WATER_IN = 0;
const int SND_WATER_OUT = 1;
const int SND_DEATH_FIRST = 7;
const int SND_TELEPORT_ARRIVE = 17;
const int SND_PUNCH = 13;
const int SND_CLANG = 38;
const int CH_SPLASH = 5;
const int CH_PLAYER_DEATH = 4;
const int CH_ANY = -1;
const int BLOOD_SPURTS = 4;
}

// The integer pixel of a float position, through hundredths so that
// values a hair below a whole pixel count as that pixel.
static int pixelOf(float value)
{
    // Example: 31.996 becomes 3200 hundredths, so pixel 32 where a plain cast gives 31; the
    // division truncates toward zero, so -0.5 gives 0.
    return static_cast<int>(std::lround(value * 100.0f)) / 100;
}

// Tiles beyond the right and bottom of the grid read as air.
static int tileAt(int column, int row)
{
    // Negative indices are not checked here; callers reject them first, through boxCells or their
    // own test.
    if (column >= MAP_WIDTH || row >= MAP_HEIGHT) {
        return TILE_AIR;
    }
    return map.getTile(column, row);
}

static bool solidAt(int column, int row)
{
    int t = tileAt(column, row);
    return t >= TILE_BREAKABLE && t <= TILE_SOLID_END;
}

// The columns and rows of an entity's box at a pixel position.
struct Box {
    int cl, cr, rt, rb;
};

// Returns false when any cell index is negative, which callers treat as blocked. With a shift of
// 5, ix 40 and width 30 give cl 1 and cr 69 >> 5 = 2.
static bool boxCells(const Entity* e, int ix, int iy, Box* box)
{
    box->cl = ix >> TILE_SHIFT;
    box->cr = (ix + e->width - 1) >> TILE_SHIFT;
    box->rt = iy >> TILE_SHIFT;
    box->rb = (iy + e->height - 1) >> TILE_SHIFT;
    return box->cl >= 0 && box->cr >= 0 && box->rt >= 0 && box->rb >= 0;
}

static int roundDownToTile(int pixel)
{
    return (pixel >> TILE_SHIFT) << TILE_SHIFT;
}

static bool isAirLike(int tile)
{
    switch (tile) {
    case TILE_AIR:
    case TILE_BG_AIR_A:
    case TILE_BG_AIR_B:
    case TILE_FG_AIR_A:
    case TILE_FG_AIR_B:
        return true;
    case TILE_CAVES_AIR:
        return map.isCavesTileset;
    case TILE_MIXED:
        return map.isGrasslandsTileset;
    default:
        return false;
    }
}

// The liquid a tile stands for, or TILE_AIR when it is none.
static int liquidOf(int tile)
{
    if (tile == TILE_WATER || tile == TILE_SLIME || tile == TILE_LAVA) {
        return tile;
    }
    if (tile == TILE_CAVES_WATER && map.isCavesTileset) {
        return TILE_WATER;
    }
    if (tile == TILE_MIXED && map.isCavesTileset && !map.isGrasslandsTileset) {
        return TILE_WATER;
    }
    return TILE_AIR;
}

static bool hasBreathingGear()
{
    return game.hasAquaLung || engine.cheatExtras;
}

static void setPlayerSprites(const char* right, const char* left, const char* hurtSprite)
{
    player.setSprites(graphics.getSprite(right, true), graphics.getSprite(left, true),
                      graphics.getSprite(hurtSprite, true));
}

// Environment is set to air before the step runs, so that immediate step refills oxygen. The
// splash plays only when rising.
static void leaveLiquid(Entity* e)
{
    if (e->dy < 0) {
        e->dy = WATER_LEAP_SPEED_PX;
    }
    if (e == &player && hasBreathingGear()) {
        setPlayerSprites("BobRight", "BobLeft", "BobSpin");
    }
    e->environment = ENV_AIR;
    if (e->dy < 0) {
        audio.playSound(SND_WATER_OUT, CH_SPLASH);
    }
    runEnvironmentStep(e);
}

static void enterWater(Entity* e)
{
    if (map.isIce) {
        // ice stages have freezing water: it burns like lava
        e->environmentTimer = 1;
        e->environment = ENV_LAVA;
        return;
    }
    e->environment = ENV_WATER;
    if (e != &player || !hasBreathingGear()) {
        return;
    }
    // set once on entering, so the animation is not restarted every frame
    if (player.sprite[0] != graphics.getSprite("AquaBobRight", true)) {
        setPlayerSprites("AquaBobRight", "AquaBobLeft", "AquaBobSpin");
    }
}

// Air-like tiles take the entity out of a liquid unless it has ENT_NOENVIRONMENT or ENT_SWIMS;
// solid and other tiles change nothing. The caller passes one corner cell, so the environment
// follows that cell alone.
void checkEnvironment(Entity* e, int tile)
{
    if (isAirLike(tile)) {
        if (e->environment != ENV_AIR && !e->hasFlag(ENT_NOENVIRONMENT) && !e->hasFlag(ENT_SWIMS)) {
            leaveLiquid(e);
        }
        e->falling = 1;
        return;
    }
    int liquid = liquidOf(tile);
    if (liquid == TILE_AIR) {
        return;
    }
    e->falling = 0;
    if (e->environment == ENV_AIR) {
        audio.playSound(SND_WATER_IN, CH_SPLASH);
        if (liquid != TILE_WATER) {
            // the first burn comes on the next frame
            e->environmentTimer = 1;
        }
    }
    if (liquid == TILE_WATER) {
        enterWater(e);
    } else {
        e->environment = (liquid == TILE_SLIME) ? ENV_SLIME : ENV_LAVA;
    }
}

// In a liquid or weightless, dy is set to 1, replacing any upward speed; otherwise it grows 0.5 a
// frame up to 12, reached from rest after 24 frames.
void applyGravity(Entity* e)
{
    if (e->environment == ENV_AIR && !e->hasFlag(ENT_WEIGHTLESS)) {
        e->dy += GRAVITY_PX;
    } else {
        e->dy = LIQUID_FALL_SPEED_PX;
    }
    limitFloat(e->dy, -MAX_FALL_SPEED_PX, MAX_FALL_SPEED_PX);
}

// Tests the position after dx and returns true when the move is blocked, having already snapped x
// against the wall. Only the top and bottom rows of the leading column are tested.
bool checkHorizontal(Entity* e)
{
    int ix = pixelOf(e->x + e->dx);
    int iy = pixelOf(e->y);
    Box b;
    if (!boxCells(e, ix, iy, &b)) {
        return true;
    }
    int tile = tileAt(b.cl, b.rb);
    checkEnvironment(e, tile);
    // Sideways a swimmer is stopped only by plain TILE_AIR, but vertically by every air tile.
    if (e->hasFlag(ENT_SWIMS) && tile == TILE_AIR) {
        return true;
    }
    if (e->dx > 0 && (solidAt(b.cr, b.rt) || solidAt(b.cr, b.rb))) {
        // The right edge is placed on the wall: with 32-pixel tiles and width 20, ix 50 gives
        // pixel 69, rounded to 64, so x becomes 44.
        e->x = static_cast<float>(roundDownToTile(ix + e->width - 1) - e->width);
        return true;
    }
    if (e->dx < 0 && (solidAt(b.cl, b.rt) || solidAt(b.cl, b.rb))) {
        e->x = static_cast<float>(b.cl * TILE_SIZE + TILE_SIZE);
        return true;
    }
    return false;
}

static bool blocksSwimmer(int tile)
{
    if (tile == TILE_AIR || tile == TILE_BG_AIR_A || tile == TILE_BG_AIR_B || tile == TILE_FG_AIR_A ||
        tile == TILE_FG_AIR_B) {
        return true;
    }
    return (tile == TILE_CAVES_AIR && map.isCavesTileset) || (tile == TILE_MIXED && map.isGrasslandsTileset);
}

// A landing on firm ground (not breakable, not crumbling) moves the
// player's respawn point there.
static void markRespawnPoint(int column, int row)
{
    int t = tileAt(column, row);
    // Firm means solid, above the breakable range and below TILE_CRUMBLING; the respawn point is
    // one tile above that cell.
    if (t < TILE_BREAKABLE || t > TILE_SOLID_END || t <= TILE_BREAKABLE_END || t >= TILE_CRUMBLING) {
        return;
    }
    game.setRespawnPoint(static_cast<float>(column * TILE_SIZE), static_cast<float>(row * TILE_SIZE - TILE_SIZE));
    if (inTrainingMission()) {
        game.reachCheckpoint();
    }
}

bool checkVertical(Entity* e)
{
    int ix = pixelOf(e->x);
    int iy = pixelOf(e->y + e->dy);
    Box b;
    if (!boxCells(e, ix, iy, &b)) {
        return true;
    }
    // The environment tile is the top-left cell when rising and the bottom-left one otherwise.
    int tile = (e->dy < 0) ? tileAt(b.cl, b.rt) : tileAt(b.cl, b.rb);
    checkEnvironment(e, tile);
    if (e->hasFlag(ENT_SWIMS) && blocksSwimmer(tile)) {
        return true;
    }
    if (e->dy < 0) {
        if (solidAt(b.cl, b.rt) || solidAt(b.cr, b.rt)) {
            e->falling = 0;
            e->y = static_cast<float>(b.rt * TILE_SIZE + TILE_SIZE);
            return true;
        }
        return false;
    }
    if (e->dy == 0) {
        return false;
    }
    // Set before the floor test and cleared on landing, so only a fall with no floor below leaves
    // it at 1.
    e->falling = 1;
    if (!solidAt(b.cl, b.rb) && !solidAt(b.cr, b.rb)) {
        return false;
    }
    e->falling = 0;
    e->y = static_cast<float>(roundDownToTile(iy + e->height - 1) - e->height);
    // Both bottom corners are tried; a second firm one overrides the first.
    if (e == &player && e->environment == ENV_AIR) {
        markRespawnPoint(b.cl, b.rb);
        markRespawnPoint(b.cr, b.rb);
    }
    return true;
}

static int teleportStep(float from, float to)
{
    int step = abs(static_cast<int>(from) - static_cast<int>(to)) / TELEPORT_STEP_DIVISOR;
    limitInt(step, TELEPORT_MIN_STEP_PX, TELEPORT_MAX_STEP_PX);
    return step;
}

static void arriveFromTeleport(Entity* e)
{
    // dx and dy are zeroed below because until now they held the destination. If the feet end
    // inside solid ground, y is lifted to stand on that row.
    e->flags &= ~ENT_TELEPORTING;
    addTeleportStars(e->x + e->width / 2, e->y + e->height / 2, TELEPORT_ARRIVAL_STARS, SND_TELEPORT_ARRIVE);
    e->dx = e->dy = 0;
    e->environment = ENV_AIR;
    if (e == &player) {
        if (player.hasFlag(ENT_FLIES)) {
            setPlayerSprites("JPBobRight", "JPBobLeft", "BobSpin");
        } else {
            setPlayerSprites("BobRight", "BobLeft", "BobSpin");
        }
    }
    int ix = static_cast<int>(e->x);
    int bottomRow = static_cast<int>(e->y + e->height - 1) >> TILE_SHIFT;
    int left = ix >> TILE_SHIFT;
    int right = (ix + e->width - 1) >> TILE_SHIFT;
    if (left >= 0 && bottomRow >= 0 && (solidAt(left, bottomRow) || solidAt(right, bottomRow))) {
        e->y = static_cast<float>(bottomRow * TILE_SIZE - e->height);
    }
}

// While teleporting, dx and dy hold the destination: the entity flies
// there in steps without touching anything.
static void flyTeleport(Entity* e)
{
    int sx = teleportStep(e->x, e->dx);
    int sy = teleportStep(e->y, e->dy);
    int spreadX = (e->width > 0) ? prand() % e->width : 0;
    int spreadY = (e->height > 0) ? prand() % e->height : 0;
    addTeleportStars(e->x + spreadX, e->y + spreadY, TELEPORT_TRAIL_STARS, -1);
    // Each axis moves by its own step and may pass the target, stepping back on the next frame.
    if (e->x > e->dx) {
        e->x -= sx;
    }
    if (e->x < e->dx) {
        e->x += sx;
    }
    if (e->y > e->dy) {
        e->y -= sy;
    }
    if (e->y < e->dy) {
        e->y += sy;
    }
    // Arrival is when the box overlaps the same-sized box at the destination, that is within a
    // width and a height of it.
    if (boxesOverlap(e->x, e->y, e->width, e->height, e->dx, e->dy, e->width, e->height)) {
        arriveFromTeleport(e);
    }
}

static bool playerHoldsSwimControl()
{
    return config.isControl(CONTROL_UP) || config.isControl(CONTROL_JUMP) || config.isControl(CONTROL_DOWN);
}

// The player sinks in a liquid only while not holding up, jump or down, and never with the jetpack
// on.
static bool feelsGravity(const Entity* e)
{
    if (e == &player) {
        if (e->hasFlag(ENT_FLIES)) {
            return false;
        }
        return e->environment == ENV_AIR || !playerHoldsSwimControl();
    }
    return !e->hasFlag(ENT_WEIGHTLESS) && !e->hasFlag(ENT_FLIES) && !e->hasFlag(ENT_SWIMS);
}

static void moveHorizontally(Entity* e)
{
    // Checks run in the order tiles, trains, obstacles and stop at the first that blocks;
    // checkHorizontal may already have snapped x before dx is zeroed.
    if (e->dx != 0 && (checkHorizontal(e) || checkTrains(e, 0) || checkObstacles(e, 0))) {
        e->dx = 0;
    }
    e->x += e->dx;
    if (e->hasFlag(ENT_SLIDES)) {
        e->dx *= SLIDE_FACTOR;
    }
}

static void moveVertically(Entity* e)
{
    // With dy 0 no vertical tile test runs, so a still entity's environment comes only from the
    // horizontal test, and only if it moves sideways.
    if (e->dy == 0) {
        return;
    }
    if (checkVertical(e) || checkTrains(e, 1) || checkObstacles(e, 1)) {
        bool bounce = e->hasFlag(ENT_BOUNCES) && e->dy >= BOUNCE_MIN_SPEED_PX;
        e->dy = bounce ? e->dy * BOUNCE_FACTOR : 0;
    }
    e->y += e->dy;
}

static void keepInsideWorld(Entity* e)
{
    if (e->x < WORLD_LEFT_PX) {
        e->x = WORLD_LEFT_PX;
        if (e->dx < 0) {
            e->dx = 0;
        }
    }
    if (e->x > WORLD_RIGHT_PX) {
        e->x = WORLD_RIGHT_PX;
        if (e->dx > 0) {
            e->dx = 0;
        }
    }
}

void moveEntity(Entity* e)
{
    // The owner's flag is tested, so an entity owned by a teleporting one flies by its own dx and
    // dy too.
    if (e->owner->hasFlag(ENT_TELEPORTING)) {
        flyTeleport(e);
        return;
    }
    if (e->owner != e) {
        return;
    }
    // Preset to 1; the tile tests clear it on landing, on hitting a ceiling or in a liquid.
    e->falling = 1;
    if (feelsGravity(e)) {
        applyGravity(e);
    }
    // X then y, each against the tiles on its own, so a diagonal move into a corner is resolved
    // one axis at a time.
    moveHorizontally(e);
    moveVertically(e);
    checkSwitchContact(e);
    checkTeleporters(e);
    keepInsideWorld(e);
}

static void bleed(Entity* e)
{
    // Mechanical enemies clang and give rrand(25, 75) sparks instead of blood.
    if (e->hasFlag(ENT_EXPLODES)) {
        audio.playSound(SND_CLANG, CH_ANY);
        addSparks(e->x + e->width / 2, e->y + e->height / 2, rrand(25, 75), -1);
        return;
    }
    audio.playSound(SND_PUNCH, CH_ANY);
    for (int count = 0; count < BLOOD_SPURTS; count++) {
        float bx = static_cast<float>(rrand(-5, 5));
        float by = static_cast<float>(rrand(-6, -3));
        addBlood(e, bx, by, count);
    }
}

// Returns false when the player takes no knock-back.
static bool hurtPlayer(int damage)
{
    // Under the invulnerability cheat damage still lands at immune 0, but immune is not raised and
    // there is no knock-back. Otherwise an immune player takes no damage yet is still knocked
    // back.
    if (engine.cheatInvulnerable) {
        if (player.immune == 0) {
            player.health -= damage;
        }
        return false;
    }
    if (player.immune != 0) {
        return true;
    }
    // A real hit gives 180 immune frames, clamps health at 0 with one of three death sounds, and
    // drops the jetpack with the plain sprites.
    player.health -= damage;
    player.immune = HURT_IMMUNE_FRAMES;
    if (player.health <= 0) {
        audio.playSound(SND_DEATH_FIRST + prand() % 3, CH_PLAYER_DEATH);
        player.health = 0;
    }
    player.flags &= ~ENT_FLIES;
    setPlayerSprites("BobRight", "BobLeft", "BobSpin");
    return true;
}

void hurt(Entity* e, int damage, int speedA, int speedB, int upSpeed)
{
    // During the status timer the player is untouched. Otherwise blood or sparks come first, even
    // for an immune player; enemies lose health with no immunity test here.
    if (e == &player && game.statusTimer != 0) {
        return;
    }
    bleed(e);
    if (e != &player) {
        e->health -= damage;
    } else if (!hurtPlayer(damage)) {
        return;
    }
    // Knock-back picks speedA or speedB at random; dy keeps its direction: dy -3 with upSpeed 5
    // gives -5, and dy 0 or more gives +5.
    e->dx = static_cast<float>((prand() % 2 == 0) ? speedA : speedB);
    e->dy = static_cast<float>((e->dy < 0) ? -upSpeed : upSpeed);
}
