// Teleporter pads and spawn points. A spawn point counts frames while it
// is switched on and acts when its random wait is up; hazards and bosses
// only near the hero, enemies and items only while the stage is in play.
#include "mission/teleporters.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bosses/boss.h"
#include "campaign/game.h"
#include "engine/globals.h"
#include "entities/effects.h"
#include "entities/enemies.h"
#include "entities/enemydefs.h"
#include "entities/entity.h"
#include "entities/weapons.h"
#include "graphics/graphics.h"
#include "mission/items.h"
#include "resources/mathfuncs.h"
#include "world/map.h"
#include "world/objects.h"

namespace {
// For a pad at (100, 200), the hit box runs from (116, 180) and is 32 wide and 25 high.
const int PAD_OFFSET_X_PX = 16;
const int PAD_OFFSET_Y_PX = -20;
const int PAD_WIDTH_PX = 32;
const int PAD_HEIGHT_PX = 25;
const int DEPARTURE_STARS = 50;
const int SND_TELEPORT_SPAWN = 16;
const int SND_TELEPORT_DEPART = 17;

const int DRAW_RANGE_X_PX = 800;
const int DRAW_RANGE_Y_PX = 600;
const int PAD_STAR_SPREAD_PX = 64;
// Turns rrand(-100, -10) into a rise of 1.00 to 0.10 pixels per turn.
const float HUNDREDTHS = 0.01f;

// hazard kinds of a spawn point
enum {
    // Compared with SpawnPoint::subtype in spawnHazard and shakeView.
    HAZARD_LAVABALLS,
    HAZARD_ROCKFALL,
    HAZARD_STALACTITES,
    HAZARD_BOMBARDMENT,
    HAZARD_BOULDERS,
    HAZARD_QUAKEROCKS
};
// Indexes into weapon[] that fireHazard uses for each hazard.
const int WEP_LAVA_BALL = 9;
const int WEP_FALLING_ROCKS = 14;
const int WEP_HURLED_STONE = 15;
const int WEP_ACID_DRIP = 16;
const int WEP_PLASMA_BOLT = 17;
const int BLAST_SIZE = 50;
const int BLAST_SPREAD_PX = 128;

const int QUAKE_RANGE_X_PX = 640;       // rock falls shake the view this far
// Quake rocks shake the view within half the rock-fall range.
const int QUAKEROCKS_RANGE_X_PX = 320;
const int QUAKE_RANGE_Y_PX = 480;
const int QUAKE_SHAKE_PX = 2;
// Hazards fire, and bosses wake, only when the hero is within these distances of the point, edges
// included.
const int HAZARD_RANGE_X_PX = 700;
const int HAZARD_RANGE_Y_PX = 500;

const int SPAWN_REACH_TILES = 10;       // around the hero's tile
const int ENEMY_STARS = 25;
const int ITEM_STARS = 5;
const int BURST_MAX_FRAMES = 30;        // the wait between enemies of one burst

// inLiftOrDoor sets a 20-pixel box at the tile's top-left corner against a 64-pixel box at each
// train's position.
const int SPAWN_BOX_PX = 20;
const int TRAIN_BOX_PX = 64;
// groundBelow looks at most this many rows under the spawn tile.
const int GROUND_SEARCH_ROWS = 30;
}

// The test uses the entity's next position. The first active pad that overlaps wins, and the walk
// stops there. The flight itself runs elsewhere, driven by ENT_TELEPORTING.
void checkTeleporters(Entity* e)
{
    for (GameObject* o = map.teleporters.getHead()->next; o != nullptr; o = o->next) {
        Teleporter* pad = static_cast<Teleporter*>(o);
        if (!pad->active || !boxesOverlap(e->x + e->dx, e->y + e->dy, e->width, e->height,
                                          static_cast<float>(pad->x + PAD_OFFSET_X_PX),
                                          static_cast<float>(pad->y + PAD_OFFSET_Y_PX), PAD_WIDTH_PX,
                                          PAD_HEIGHT_PX)) {
            continue;
        }
        // while teleporting, dx and dy hold where the flight ends
        e->dx = static_cast<float>(pad->destX);
        e->dy = static_cast<float>(pad->destY);
        e->flags |= ENT_TELEPORTING;
        addTeleportStars(e->x + e->width / 2, e->y + e->height / 2, DEPARTURE_STARS, SND_TELEPORT_DEPART);
        return;
    }
}

static void sparklePad(const Teleporter* pad)
{
    Sprite* star = graphics.getSprite("TeleportStar", true);
    // Each active pad adds one star per turn, somewhere in its leftmost 64 pixels, rising at 0.10
    // to 1.00 pixels per turn and lasting 30 to 60 turns.
    float x = static_cast<float>(pad->x + prand() % PAD_STAR_SPREAD_PX);
    float dy = rrand(-100, -10) * HUNDREDTHS;
    int life = rrand(30, 60);
    map.addParticle(x, static_cast<float>(pad->y), 0, dy, life, static_cast<int>(graphics.white), star, PAR_WEIGHTLESS);
}

void doTeleporters()
{
    for (GameObject* o = map.teleporters.getHead()->next; o != nullptr; o = o->next) {
        Teleporter* pad = static_cast<Teleporter*>(o);
        int sx = pad->x - engine.cameraX, sy = pad->y - engine.cameraY;
        if (std::abs(sx) > DRAW_RANGE_X_PX || std::abs(sy) > DRAW_RANGE_Y_PX) {
            continue;
        }
        // The sprite is fetched on first draw and kept on the pad. If the lookup fails it is tried
        // again on the next draw, and the pad is not drawn meanwhile.
        if (pad->sprite == nullptr) {
            pad->sprite = graphics.getSprite("Teleporter", true);
        }
        if (pad->sprite != nullptr) {
            graphics.blit(pad->sprite->getCurrentFrame(), sx, sy, graphics.screen, false);
        }
        // Pads outside the draw range have already been skipped, so they give off no stars either.
        if (pad->active) {
            sparklePad(pad);
        }
    }
}

static bool heroWithin(const SpawnPoint* point, int rangeX, int rangeY)
{
    // The hero's position is truncated to whole pixels, and the limits count as inside.
    return std::abs(static_cast<int>(player.x) - point->x) <= rangeX &&
           std::abs(static_cast<int>(player.y) - point->y) <= rangeY;
}

// doSpawnPoints calls this on every turn for every active point, not only when a point acts. Only
// rock-fall and quake-rock hazards shake. The hero's position, moved by up to 2 pixels each way,
// is passed to engine.setPlayerPosition with the map limits.
static void shakeView(const SpawnPoint* point)
{
    if (point->type != SPW_HAZARD) {
        return;
    }
    int rangeX = 0;
    if (point->subtype == HAZARD_ROCKFALL) {
        rangeX = QUAKE_RANGE_X_PX;
    } else if (point->subtype == HAZARD_QUAKEROCKS) {
        rangeX = QUAKEROCKS_RANGE_X_PX;
    } else {
        return;
    }
    if (heroWithin(point, rangeX, QUAKE_RANGE_Y_PX)) {
        int x = static_cast<int>(player.x) + rrand(-QUAKE_SHAKE_PX, QUAKE_SHAKE_PX);
        int y = static_cast<int>(player.y) + rrand(-QUAKE_SHAKE_PX, QUAKE_SHAKE_PX);
        engine.setPlayerPosition(x, y, map.limitLeft, map.limitRight, map.limitUp, map.limitDown);
    }
}

static void fireHazard(const SpawnPoint* point, int weaponSlot, float dx, float dy)
{
    // worldShooter is shared by every hazard, so each shot sets its position and weapon
    // immediately before firing.
    worldShooter.setPosition(static_cast<float>(point->x), static_cast<float>(point->y));
    worldShooter.currentWeapon = &weapon[weaponSlot];
    fireBullet(&worldShooter, dx, dy);
}

// The fall speed is drawn before the drift, in its own statement: argument
// order is left open by C++, and every recorded replay expects this order.
static void fireDrawnHazard(const SpawnPoint* point, int weaponSlot, int dxMin, int dxMax, int dyMin, int dyMax)
{
    // This is the fall speed from the existing comment. For lava balls at skill 2 it ranges from
    // -7 to -4, so they are thrown higher at higher skill.
    float dy = static_cast<float>(rrand(dyMin, dyMax));
    float dx = static_cast<float>(rrand(dxMin, dxMax));
    fireHazard(point, weaponSlot, dx, dy);
}

// A blast that also knocks a hole in solid rock; the hole floods when it
// is at or below the stage's water line.
static void blastRock(const SpawnPoint* point)
{
    // The blast may land up to 128 pixels from the point. If the spot is off the map or not solid,
    // only the explosion happens.
    int x = point->x + rrand(-BLAST_SPREAD_PX, BLAST_SPREAD_PX);
    int y = point->y + rrand(-BLAST_SPREAD_PX, BLAST_SPREAD_PX);
    addExplosion(static_cast<float>(x), static_cast<float>(y), BLAST_SIZE, &worldShooter);
    int column = x >> TILE_SHIFT, row = y >> TILE_SHIFT;
    if (column < 0 || column >= MAP_WIDTH || row < 0 || row >= MAP_HEIGHT || !map.isSolid(column, row)) {
        return;
    }
    // A waterLevel of -1 means the stage has no water, so the hole becomes air. With the water at
    // row 40, a hole at row 38 becomes air, one at row 40 becomes surface water and one at row 45
    // becomes water.
    int waterRow = static_cast<int>(map.waterLevel);
    if (map.waterLevel == -1 || row < waterRow) {
        map.setTile(column, row, TILE_AIR);
    } else if (row == waterRow) {
        map.setTile(column, row, TILE_WATER_SURFACE);
    } else {
        map.setTile(column, row, TILE_WATER);
    }
}

static void spawnHazard(const SpawnPoint* point)
{
    int skill = game.skill;
    switch (point->subtype) {
    case HAZARD_LAVABALLS:
        fireDrawnHazard(point, WEP_LAVA_BALL, -5, 5, -skill - 5, -skill - 2);
        break;
    case HAZARD_ROCKFALL:
        fireDrawnHazard(point, WEP_FALLING_ROCKS, -2, 2, 0, 2);
        break;
    case HAZARD_STALACTITES:
        fireDrawnHazard(point, WEP_ACID_DRIP, -2, 2, 0, 2);
        break;
    case HAZARD_BOMBARDMENT:
        blastRock(point);
        break;
    case HAZARD_BOULDERS:
        // face is 1 when the hero is left of the point. The stone flies level at the speed
        // getWeaponSpeed gives for that face.
        worldShooter.face = (player.x < point->x) ? 1 : 0;
        fireHazard(point, WEP_HURLED_STONE, getWeaponSpeed(&weapon[WEP_HURLED_STONE], worldShooter.face), 0);
        break;
    case HAZARD_QUAKEROCKS:
        fireHazard(point, WEP_PLASMA_BOLT, 0, 2);
        break;
    default:
        printf("Spawn Subtype is unknown!\n");
        break;
    }
}

static bool insideMap(int column, int row)
{
    return column >= 0 && column < MAP_WIDTH && row >= 0 && row < MAP_HEIGHT;
}

// The hero's tile plus up to 10 tiles on each axis. The result can fall outside the map, so
// callers check insideMap.
static void pickTileNearHero(int* column, int* row)
{
    *column = (static_cast<int>(player.x) >> TILE_SHIFT) + rrand(-SPAWN_REACH_TILES, SPAWN_REACH_TILES);
    *row = (static_cast<int>(player.y) >> TILE_SHIFT) + rrand(-SPAWN_REACH_TILES, SPAWN_REACH_TILES);
}

static void spawnEnemy()
{
    // The enemy is chosen before the tile. A refused tile means no spawn on this turn, but
    // doSpawnPoints still resets the wait.
    const char* name = map.getRandomSpawnableEnemy();
    int column, row;
    pickTileNearHero(&column, &row);
    if (!insideMap(column, row)) {
        return;
    }
    int tile = map.getTile(column, row);
    if ((tile != TILE_AIR && tile != TILE_WATER) || !canSpawnEnemyAt(name, column, row)) {
        return;
    }
    Entity* e = createEnemy(name, column * TILE_SIZE, row * TILE_SIZE, 0);
    if (e == nullptr) {
        return;
    }
    // Enemies made here get ENT_DISPOSABLE.
    e->flags |= ENT_DISPOSABLE;
    addTeleportStars(e->x + e->width / 2, e->y + e->height / 2, ENEMY_STARS, SND_TELEPORT_SPAWN);
}

static void spawnItems()
{
    int column, row;
    pickTileNearHero(&column, &row);
    // Items need a plain air tile. The stars appear at the tile's corner, not its centre.
    if (!insideMap(column, row) || map.getTile(column, row) != TILE_AIR) {
        return;
    }
    dropRandomItems(column * TILE_SIZE, row * TILE_SIZE);
    addTeleportStars(static_cast<float>(column * TILE_SIZE), static_cast<float>(row * TILE_SIZE), ITEM_STARS,
                     SND_TELEPORT_SPAWN);
}

static void actSpawnPoint(const SpawnPoint* point)
{
    // Hazards ignore the mission status, enemies and items ignore distance, and a boss needs both.
    // For a boss point, the subtype is passed to wakeBossSlot.
    bool nearHero = heroWithin(point, HAZARD_RANGE_X_PX, HAZARD_RANGE_Y_PX);
    bool playing = game.missionStatus == MISSION_PLAYING;
    switch (point->type) {
    case SPW_HAZARD:
        if (nearHero) {
            spawnHazard(point);
        }
        break;
    case SPW_ENEMY:
        if (playing) {
            spawnEnemy();
        }
        break;
    case SPW_ITEM:
        if (playing) {
            spawnItems();
        }
        break;
    case SPW_BOSS:
        if (nearHero && playing) {
            wakeBossSlot(point->subtype);
        }
        break;
    default:
        break;
    }
}

static void resetSpawnPoint(SpawnPoint* point)
{
    point->counter = 0;
    // The wait is drawn again after every act. For enemy points, (skill+1) in (skill+2) draws are
    // replaced by 1 to 30 turns: half of them at skill 0 and three in four at skill 2.
    point->interval = rrand(point->minInterval, point->maxInterval);
    // enemies come in bursts, more often at higher skill
    if (point->type == SPW_ENEMY && prand() % (game.skill + 2) != 0) {
        point->interval = rrand(1, BURST_MAX_FRAMES);
    }
}

void doSpawnPoints()
{
    for (GameObject* o = map.spawnPoints.getHead()->next; o != nullptr; o = o->next) {
        SpawnPoint* point = static_cast<SpawnPoint*>(o);
        // An inactive point keeps its counter, so it resumes from there when switched back on.
        if (!point->active) {
            continue;
        }
        // The counter is kept within 0 to maxInterval. With maxInterval 100, a counter at 100
        // stays at 100.
        point->counter = std::min(std::max(point->counter + 1, 0), point->maxInterval);
        shakeView(point);
        if (point->counter >= point->interval) {
            actSpawnPoint(point);
            resetSpawnPoint(point);
        }
    }
}

static bool inLiftOrDoor(int column, int row)
{
    // Every train is checked, whatever its type or whether it is active.
    for (GameObject* o = map.trains.getHead()->next; o != nullptr; o = o->next) {
        const Train* train = static_cast<const Train*>(o);
        if (boxesOverlap(static_cast<float>(column * TILE_SIZE), static_cast<float>(row * TILE_SIZE), SPAWN_BOX_PX,
                         SPAWN_BOX_PX, train->x, train->y, TRAIN_BOX_PX, TRAIN_BOX_PX)) {
            return true;
        }
    }
    return false;
}

// A walker needs solid ground not far below, with no liquid on the way.
static bool groundBelow(int column, int row)
{
    // The scan stops at 30 rows, at map.limitDown or at the map's bottom. From row 10, rock at row
    // 14 passes, but water at row 12 fails first.
    for (int r = row + 1; r <= row + GROUND_SEARCH_ROWS && r <= map.limitDown && r < MAP_HEIGHT; r++) {
        if (map.isLiquid(column, r)) {
            return false;
        }
        if (map.isSolid(column, r)) {
            return true;
        }
    }
    return false;
}

bool canSpawnEnemyAt(const char* name, int column, int row)
{
    // The checks run in order: suspended spawns or a train overlap refuse the spawn, and so does
    // an enemy name with no definition. On a liquid tile only swimmers may spawn. On a dry tile
    // swimmers are refused, fliers are accepted and walkers need groundBelow.
    if (map.spawnsSuspended || inLiftOrDoor(column, row)) {
        return false;
    }
    const Entity* definition = findEnemyDefinition(name);
    if (definition == nullptr) {
        return false;
    }
    if (map.isLiquid(column, row)) {
        return definition->hasFlag(ENT_SWIMS);
    }
    if (definition->hasFlag(ENT_SWIMS)) {
        return false;
    }
    if (definition->hasFlag(ENT_FLIES)) {
        return true;
    }
    return groundBelow(column, row);
}
