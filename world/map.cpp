// The stage grid, its name flags and the lists that own the stage's
// objects.
#include "world/map.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "entities/effects.h"
#include "entities/entity.h"
#include "entities/movement.h"
#include "graphics/sprite.h"
#include "resources/mathfuncs.h"

// The one global stage; its constructor runs clear() before any stage is loaded.
Map map;

namespace {
// Scroll limits in pixels that clear() restores when a stage sets none.
const int DEFAULT_LIMIT_RIGHT_PX = 11520;
const int DEFAULT_LIMIT_DOWN_PX = 8640;
const int LIFT_WIDTH_PX = 64;
const int LIFT_HEIGHT_PX = 16;
const int DOOR_THICKNESS_PX = 16;
const int DOOR_LENGTH_PX = 64;
const int FRAMES_PER_SECOND = 60;
// Each object visited in getRandomEntityPosition has a 1 in 5 chance of being picked.
const int RANDOM_PICK_ODDS = 5;
// the water rises one row every ten frames
const double WATER_RISE_ROWS_PER_FRAME = 0.1;
}

// snprintf truncates to size-1 characters and always terminates, and the "%s" keeps the text from
// being read as a format.
static void copyText(char* field, int size, const char* text)
{
    snprintf(field, size, "%s", text);
}

Map::Map()
{
    // clear() resets limits, counters, tiles, backdrop, spawn list and all object lists, then the
    // boss slots are set to null.
    clear();
    for (Boss*& boss : bosses) {
        boss = nullptr;
    }
}

Map::~Map()
{
    clear();
    persistentStages.clear();
}

bool Map::isSolid(int x, int y) const
{
    unsigned char t = getTile(x, y);
    // The solid, breakable and crumbling checks share range ends (TILE_BREAKABLE, TILE_SOLID_END),
    // so the tile numbering order decides how the groups overlap.
    return t >= TILE_BREAKABLE && t <= TILE_SOLID_END;
}

bool Map::isBreakable(int x, int y) const
{
    unsigned char t = getTile(x, y);
    return t >= TILE_BREAKABLE && t <= TILE_BREAKABLE_END;
}

bool Map::isCrumbling(int x, int y) const
{
    unsigned char t = getTile(x, y);
    return t >= TILE_CRUMBLING && t <= TILE_SOLID_END;
}

// The backdrop wall a neighbouring cell shows, or 0: a wall tile itself,
// a decoration painted on the wall, or a crate cell already knocked out.
static int wallOf(const Map& stage, int x, int y)
{
    // Neighbours off the map count as showing no wall.
    if (x < 0 || x >= MAP_WIDTH || y < 0 || y >= MAP_HEIGHT) {
        return 0;
    }
    int t = stage.getTile(x, y);
    if (t >= TILE_BACKGROUND && t <= TILE_BACKDROP_END) {
        return t;
    }
    if (t >= TILE_WALL_DECORATION && t <= TILE_WALL_DECORATION_END) {
        return TILE_BACKGROUND;
    }
    // An air cell reports the backdrop stored for it, so a wall recorded for a broken crate
    // carries over to a crate broken beside it later.
    return (t == TILE_AIR) ? stage.getBackdrop(x, y) : 0;
}

void Map::breakCrate(int x, int y)
{
    setTile(x, y, TILE_AIR);
    // Neighbours are tried left, right, above, below, and the first one showing a wall wins; if
    // none does, the backdrop becomes 0.
    const int around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    int wall = 0;
    for (int i = 0; i < 4 && wall == 0; i++) {
        wall = wallOf(*this, x + around[i][0], y + around[i][1]);
    }
    // The backdrop is stored column by column: cell (2, 3) is at 2*MAP_HEIGHT + 3.
    backdrop[x * MAP_HEIGHT + y] = static_cast<unsigned char>(wall);
}

static bool isLiquidValue(int t)
{
    // Liquid is two separate tile ranges: water through lava, and the surface through
    // TILE_LIQUID_END.
    return (t >= TILE_WATER && t <= TILE_LAVA) || (t >= TILE_WATER_SURFACE && t <= TILE_LIQUID_END);
}

bool Map::isLiquid(int x, int y) const
{
    return isLiquidValue(getTile(x, y));
}

void Map::clearBosses()
{
    // Each live boss goes through deleteBoss, and every slot and mainBossPart is set to null, so a
    // second call deletes nothing.
    for (Boss*& boss : bosses) {
        if (boss != nullptr) {
            deleteBoss(boss);
        }
        boss = nullptr;
    }
    mainBossPart = nullptr;
}

void Map::clear()
{
    limitLeft = limitUp = 0;
    limitRight = DEFAULT_LIMIT_RIGHT_PX;
    limitDown = DEFAULT_LIMIT_DOWN_PX;
    foundItems = totalItems = foundMIAs = totalMIAs = requiredMIAs = 0;
    remainingMinutes = remainingSeconds = 0;
    hasTimeLimit = false;
    bossStage = false;

    name[0] = '\0';
    memset(data, 0, sizeof(data));
    memset(backdrop, 0, sizeof(backdrop));
    for (Entity*& definition : spawnableEnemy) {
        definition = nullptr;
    }
    spawnableEnemyCount = 0;

    List* lists[] = {&trains, &items, &bullets, &enemies, &mias, &obstacles, &particles,
                     &switches, &spawnPoints, &effects, &objectives, &teleporters, &lineDefs, &traps};
    for (List* list : lists) {
        list->clear();
    }

    // Both water levels at -1 make raiseWater return at once, so no water rises.
    requiredWaterLevel = -1;
    waterLevel = -1;
    bossHook = nullptr;
    // These flags are reset here because setName and setTilesetFlags only ever set them true.
    isIce = isArctic = isCavesTileset = isGrasslandsTileset = spawnsSuspended = false;
    bossHookTimer = 0;
    clearBosses();
    windChangeTime = 0;
    windPower = 0;
}

void Map::setName(const char* text)
{
    copyText(name, sizeof(name), text);
    // The check runs on the copied, possibly truncated, name: it holds for names containing
    // "BioMech" or equal to "Tarvex" or "Final Battle". "Arctic" also sets isIce.
    bossStage = strstr(name, "BioMech") != nullptr || strcmp(name, "Tarvex") == 0 ||
                strcmp(name, "Final Battle") == 0;
    if (strstr(name, "Ice") != nullptr) {
        isIce = true;
    }
    if (strstr(name, "Arctic") != nullptr) {
        isArctic = true;
        isIce = true;
    }
}

void Map::setTilesetFlags(const char* tilesetName)
{
    // Only the first match is taken, so a name containing both "caves" and "grasslands" counts as
    // caves.
    if (strstr(tilesetName, "caves") != nullptr) {
        isCavesTileset = true;
    } else if (strstr(tilesetName, "grasslands") != nullptr) {
        isGrasslandsTileset = true;
    }
}

void Map::setClipping(int left, int right, int up, int down)
{
    // -1 keeps the current limit for that side, and any other value, 0 included, replaces it.
    if (left != -1) {
        limitLeft = left;
    }
    if (right != -1) {
        limitRight = right;
    }
    if (up != -1) {
        limitUp = up;
    }
    if (down != -1) {
        limitDown = down;
    }
}

// One pixel a frame along the longer axis, from the end towards the start.
void Train::setDirection()
{
    // The end-to-start vector is divided by its longer axis, so the larger component becomes ±1;
    // for example, start (100,50) and end (0,0) give dx 1 and dy 0.5. Equal points give no motion.
    float gx = static_cast<float>(startX - endX);
    float gy = static_cast<float>(startY - endY);
    int length = static_cast<int>(abs(startX - endX) > abs(startY - endY) ? abs(startX - endX)
                                                                             : abs(startY - endY));
    dx = (length == 0) ? 0 : gx / length;
    dy = (length == 0) ? 0 : gy / length;
}

static Train* newTrain(const char* trainName, int startX, int startY, int endX, int endY)
{
    // Only the name, end points and direction are set here; the callers set the type, size,
    // position and timing.
    Train* train = new Train();
    copyText(train->name, sizeof(train->name), trainName);
    train->startX = startX;
    train->startY = startY;
    train->endX = endX;
    train->endY = endY;
    train->setDirection();
    return train;
}

void Map::addTrain(const char* trainName, int startX, int startY, int endX, int endY, int pause,
                   bool fromStart, bool active)
{
    Train* train = newTrain(trainName, startX, startY, endX, endY);
    train->type = TRAIN_LIFT;
    train->width = LIFT_WIDTH_PX;
    train->height = LIFT_HEIGHT_PX;
    train->pause = pause;
    train->active = active;
    train->startsAtStart = fromStart;
    // A lift that starts at its end point gets the negated direction.
    if (fromStart) {
        train->x = static_cast<float>(startX);
        train->y = static_cast<float>(startY);
    } else {
        train->x = static_cast<float>(endX);
        train->y = static_cast<float>(endY);
        train->dx = -train->dx;
        train->dy = -train->dy;
    }
    trains.add(train);
}

// A door starts closed, at its end point.
void Map::addDoor(const char* doorName, int type, int startX, int startY, int endX, int endY, bool active)
{
    Train* door = newTrain(doorName, startX, startY, endX, endY);
    door->type = type;
    door->pause = 0;
    door->active = active;
    door->x = static_cast<float>(endX);
    door->y = static_cast<float>(endY);
    // Door types above DOOR_BRONZE lie flat at 64 by 16, and the others stand at 16 by 64.
    bool lying = type > DOOR_BRONZE;
    door->width = lying ? DOOR_LENGTH_PX : DOOR_THICKNESS_PX;
    door->height = lying ? DOOR_THICKNESS_PX : DOOR_LENGTH_PX;
    trains.add(door);
}

void Map::addSwitch(const char* switchName, const char* linkName, const char* requiredObject,
                    const char* activateMessage, int type, int x, int y, bool on)
{
    Switch* item = new Switch();
    copyText(item->name, sizeof(item->name), switchName);
    copyText(item->linkName, sizeof(item->linkName), linkName);
    copyText(item->requiredObject, sizeof(item->requiredObject), requiredObject);
    copyText(item->activateMessage, sizeof(item->activateMessage), activateMessage);
    item->type = type;
    item->x = x;
    item->y = y;
    item->on = on;
    switches.add(item);
}

// A line that is not active starts spent.
void Map::addLineDef(const char* message, const char* lineName, const char* linkName, int x, int y,
                     int width, int height, bool active)
{
    LineDef* line = new LineDef();
    copyText(line->activateMessage, sizeof(line->activateMessage), message);
    copyText(line->name, sizeof(line->name), lineName);
    copyText(line->linkName, sizeof(line->linkName), linkName);
    line->x = x;
    line->y = y;
    line->width = width;
    line->height = height;
    line->activated = !active;
    lineDefs.add(line);
}

void Map::addObjective(const char* description, const char* target, int targetValue, bool required)
{
    Objective* objective = new Objective();
    copyText(objective->description, sizeof(objective->description), description);
    copyText(objective->target, sizeof(objective->target), target);
    objective->targetValue = targetValue;
    objective->required = required;
    objectives.add(objective);
}

void Map::addTeleporter(const char* teleporterName, int x, int y, int destX, int destY, bool active)
{
    Teleporter* teleporter = new Teleporter();
    copyText(teleporter->name, sizeof(teleporter->name), teleporterName);
    teleporter->x = x;
    teleporter->y = y;
    teleporter->destX = destX;
    teleporter->destY = destY;
    teleporter->active = active;
    teleporters.add(teleporter);
}

void Map::addSpawnPoint(const char* pointName, int x, int y, int type, int subtype, int minSeconds,
                        int maxSeconds, bool active)
{
    SpawnPoint* point = new SpawnPoint();
    copyText(point->name, sizeof(point->name), pointName);
    point->x = x;
    point->y = y;
    point->type = type;
    point->subtype = subtype;
    // Seconds become frames at 60 a frame-second, and the first interval is drawn between them;
    // for example, 2 and 5 seconds give rrand(120, 300).
    point->minInterval = minSeconds * FRAMES_PER_SECOND;
    point->maxInterval = maxSeconds * FRAMES_PER_SECOND;
    point->interval = rrand(point->minInterval, point->maxInterval);
    point->active = active;
    spawnPoints.add(point);
}

void Map::addSpawnableEnemy(Entity* definition)
{
    // The definition takes the first empty slot and the count becomes that index plus one; when
    // all MAX_SPAWNABLE_ENEMIES slots are full it is dropped without notice.
    for (int i = 0; i < MAX_SPAWNABLE_ENEMIES; i++) {
        if (spawnableEnemy[i] == nullptr) {
            spawnableEnemy[i] = definition;
            spawnableEnemyCount = i + 1;
            return;
        }
    }
}

const char* Map::getSpawnableEnemyName(int i) const
{
    return (spawnableEnemy[i] != nullptr) ? spawnableEnemy[i]->name : nullptr;
}

const char* Map::getRandomSpawnableEnemy() const
{
    // An empty spawn list ends the program; otherwise prand() modulo the count picks a slot.
    if (spawnableEnemyCount == 0) {
        printf("ERROR: No enemy spawn list defined for map '%s'!! Please report this Error!\n", name);
        exit(1);
    }
    return spawnableEnemy[prand() % spawnableEnemyCount]->name;
}

void Map::killAllEnemies()
{
    // Lists begin with a head node, so walking starts at getHead()->next; setting health to -1
    // marks every enemy.
    for (GameObject* object = enemies.getHead()->next; object != nullptr; object = object->next) {
        static_cast<Entity*>(object)->health = -1;
    }
}

void Map::getRandomEntityPosition(int* x, int* y)
{
    List* lists[] = {&mias, &enemies, &items};
    for (List* list : lists) {
        for (GameObject* object = list->getHead()->next; object != nullptr; object = object->next) {
            // MIAs are tried first, then enemies, then items; the first object to win its 1 in 5
            // draw gives the position, so earlier objects are favoured. If none wins, *x and *y
            // keep their old values.
            if (prand() % RANDOM_PICK_ODDS == 0) {
                *x = static_cast<int>(static_cast<Entity*>(object)->x);
                *y = static_cast<int>(static_cast<Entity*>(object)->y);
                return;
            }
        }
    }
}

StageState* Map::findStageState(const char* stageName)
{
    for (GameObject* object = persistentStages.getHead()->next; object != nullptr; object = object->next) {
        StageState* state = static_cast<StageState*>(object);
        if (strcmp(state->name, stageName) == 0) {
            return state;
        }
    }
    return nullptr;
}

StageState* Map::createStageState(const char* stageName)
{
    // The stage's existing record is returned if there is one, so each name gets at most one
    // record from here.
    StageState* state = findStageState(stageName);
    if (state == nullptr) {
        state = new StageState();
        copyText(state->name, sizeof(state->name), stageName);
        persistentStages.add(state);
    }
    return state;
}

void Map::forgetStageState(const char* stageName)
{
    StageState* state = findStageState(stageName);
    if (state != nullptr) {
        // The record stays in persistentStages but is renamed "@none@" and emptied, so its old
        // name no longer finds it.
        copyText(state->name, sizeof(state->name), "@none@");
        state->clearLines();
    }
}

void StageState::addLine(const char* line)
{
    LineText* entry = new LineText();
    // The text is truncated to the field size, and `lines` counts the entries added.
    copyText(entry->text, sizeof(entry->text), line);
    stateLines.add(entry);
    lines++;
}

void StageState::clearLines()
{
    stateLines.clear();
    lines = 0;
}

// Row `row` fills with water and the row above it becomes the surface.
static void floodRows(Map& stage, int row)
{
    // In each column, air, liquid, tiles from TILE_BACKGROUND through the surface, and foreground
    // tiles become water. Any tile under a foreground tile also becomes water. Then an open row
    // above becomes surface. Row 0 has no row above, so only the first test applies there.
    for (int x = 0; x < MAP_WIDTH; x++) {
        int t = stage.getTile(x, row);
        if (t == TILE_AIR || isLiquidValue(t) || (t >= TILE_BACKGROUND && t <= TILE_WATER_SURFACE) ||
            t >= TILE_FOREGROUND) {
            stage.setTile(x, row, TILE_WATER);
        }
        if (row >= 1 && stage.getTile(x, row - 1) >= TILE_FOREGROUND) {
            stage.setTile(x, row, TILE_WATER);
        }
        if (row < 1) {
            continue;
        }
        int above = stage.getTile(x, row - 1);
        if (above == TILE_AIR || isLiquidValue(above) || (above >= TILE_BACKGROUND && above <= TILE_WATER_SURFACE)) {
            stage.setTile(x, row - 1, TILE_WATER_SURFACE);
        }
    }
}

void Map::raiseWater()
{
    // waterLevel is a fractional row that drops by 0.1 a call, so the flooded row moves up about
    // once every ten calls. It stops once the level, exact or truncated, reaches
    // requiredWaterLevel; that row is only turned into surface while the row under it floods.
    int level = static_cast<int>(waterLevel);
    if (waterLevel == static_cast<float>(requiredWaterLevel) || level == requiredWaterLevel) {
        return;
    }
    if (level >= 0 && level < MAP_HEIGHT) {
        floodRows(*this, level);
    }
    waterLevel = static_cast<float>(static_cast<double>(waterLevel) - WATER_RISE_ROWS_PER_FRAME);

    // The player's cell is taken from the position plus dx for the column and the bottom pixel for
    // the row; if it has just become water while the player is still in air, checkEnvironment is
    // given the water tile.
    int column = static_cast<int>(player.x + player.dx) >> TILE_SHIFT;
    int row = static_cast<int>(player.y + player.height - 1) >> TILE_SHIFT;
    if (column >= 0 && column < MAP_WIDTH && row >= 0 && row < MAP_HEIGHT &&
        getTile(column, row) == TILE_WATER && player.environment == ENV_AIR) {
        checkEnvironment(&player, TILE_WATER);
    }
}

// -1 for a trap time means a random one.
static int trapTime(int frames)
{
    // rrand(10, 60) picks the random time.
    return (frames == -1) ? rrand(10, 60) : frames;
}

void Map::addTrap(const char* trapName, int type, int damage, int speed, int startX, int startY, int endX,
                  int endY, int onTime, int offTime, Sprite* sprite, bool active)
{
    Trap* trap = new Trap();
    copyText(trap->name, sizeof(trap->name), trapName);
    trap->type = static_cast<unsigned char>(type);
    trap->damage = static_cast<unsigned char>(damage);
    trap->speed = static_cast<float>(speed);
    trap->startX = startX;
    trap->startY = startY;
    trap->endX = endX;
    trap->endY = endY;
    trap->sprite = sprite;
    // Traps start in phase 3 at their end point, while swing traps start at their start point with
    // a random speed and angle.
    trap->phase = 3;
    trap->active = active;
    trap->x = static_cast<float>(endX);
    trap->y = static_cast<float>(endY);
    if (type == TRAP_SWING) {
        trap->x = static_cast<float>(startX);
        trap->y = static_cast<float>(startY);
        trap->speed = static_cast<float>(rrand(-2, 2));
        trap->swingAccel = 0.05f;
        trap->swingAngle = static_cast<float>(rrand(0, 45));
    }
    // The times are stored in unsigned chars, so values above 255 wrap; barriers start in phase 0
    // with a timer of at least 1.
    trap->onTime = static_cast<unsigned char>(trapTime(onTime));
    trap->offTime = static_cast<unsigned char>(trapTime(offTime));
    trap->timer = trap->onTime;
    if (type == TRAP_BARRIER) {
        trap->phase = 0;
        trap->timer = (trap->onTime == 0) ? 1 : trap->onTime;
    }
    // The size comes from the sprite's first frame when there is one; otherwise it is left unset.
    if (sprite != nullptr && sprite->image[0] != nullptr) {
        trap->width = sprite->image[0]->w;
        trap->height = sprite->image[0]->h;
    }
    traps.add(trap);
}
