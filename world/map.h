#pragma once

#include <cstdint>

#include "entities/entity.h"
#include "resources/list.h"
#include "world/objects.h"

struct Boss;

const int MAP_WIDTH = 400;   // columns
const int MAP_HEIGHT = 300;  // rows
const int TILE_SIZE = 32;    // pixels
const int TILE_SHIFT = 5;    // pixel >> TILE_SHIFT is the tile
const int MAX_BOSSES = 10;
const int MAX_SPAWNABLE_ENEMIES = 10;
const int MAP_NAME_SIZE = 255;

// Tile values. The byte is unsigned; classes are ranges of it.
enum {
    TILE_AIR = 0,
    TILE_WATER = 1,
    TILE_SLIME = 2,
    TILE_LAVA = 3,
    TILE_BREAKABLE = 4,          // 4-8 bullets knock out
    TILE_BREAKABLE_END = 8,
    TILE_SOLID_END = 119,        // 4-119 solid
    TILE_CRUMBLING = 115,        // 115-119 set no respawn point
    TILE_BACKGROUND = 120,       // 120-199 background decoration
    TILE_BG_AIR_A = 127,         // background tiles that count as air
    TILE_BG_AIR_B = 129,
    TILE_BACKDROP_END = 129,     // 120-129 the backdrop wall
    TILE_WALL_DECORATION = 150,  // 150-157 decorations painted on the wall
    TILE_WALL_DECORATION_END = 157,
    TILE_WATER_SURFACE = 200,
    TILE_LIQUID_END = 214,       // 200-214 liquid-like for flyers
    TILE_LAVA_SURFACE = 214,     // 214-220 animated lava surface
    TILE_LAVA_SURFACE_END = 220,
    TILE_FOREGROUND = 221,       // 221-255 foreground decoration
    TILE_FG_AIR_A = 242,         // foreground tiles that count as air
    TILE_FG_AIR_B = 243,
    TILE_CAVES_AIR = 244,        // air on a caves tileset
    TILE_CAVES_WATER = 246,      // water on a caves tileset
    TILE_MIXED = 247             // air on grasslands, water on caves
};

// The stage being played: its tile grid, name flags, limits, counters,
// water and wind, boss slots and the lists owning every object in it.
class Map {
public:
    Map();
    ~Map();
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    Entity* spawnableEnemy[MAX_SPAWNABLE_ENEMIES] = {};
    int spawnableEnemyCount = 0;
    char name[MAP_NAME_SIZE] = {};
    // column by column: tile (x, y) is data[x * MAP_HEIGHT + y]
    unsigned char data[MAP_WIDTH * MAP_HEIGHT] = {};
    // The backdrop wall painted in an air cell where a crate stood against
    // one, laid out like data; 0 lets the background picture show. Only
    // drawing reads it: to everything that moves the cell is plain air.
    unsigned char backdrop[MAP_WIDTH * MAP_HEIGHT] = {};
    int offsetX = 0, offsetY = 0;
    int limitLeft = 0, limitRight = 0, limitUp = 0, limitDown = 0;
    int foundItems = 0, totalItems = 0;
    int foundMIAs = 0, totalMIAs = 0, requiredMIAs = 0;
    int remainingMinutes = 0, remainingSeconds = 0;
    // Only a stage with a TIMELIMIT line runs the Extreme clock.
    bool hasTimeLimit = false;
    bool isIce = false;
    float waterLevel = -1;
    int requiredWaterLevel = -1;
    bool isArctic = false;
    int windChangeTime = 0;
    float windPower = 0;
    bool isCavesTileset = false, isGrasslandsTileset = false;
    bool spawnsSuspended = false;
    bool bossStage = false;
    int bossHookTimer = 0;
    void (*bossHook)() = nullptr;
    Boss* bosses[MAX_BOSSES] = {};
    Boss* mainBossPart = nullptr;
    float bossBarScale = 0;

    List persistentStages;
    List trains;
    List items;
    List bullets;
    List enemies;
    List mias;
    List obstacles;
    List particles;
    List switches;
    List spawnPoints;
    List effects;
    List objectives;
    List teleporters;
    List lineDefs;
    List traps;

    // tile queries; callers pass cells inside the grid
    unsigned char getTile(int x, int y) const { return data[x * MAP_HEIGHT + y]; }
    void setTile(int x, int y, int value) { data[x * MAP_HEIGHT + y] = static_cast<unsigned char>(value); }
    bool isSolid(int x, int y) const;
    bool isBreakable(int x, int y) const;
    bool isCrumbling(int x, int y) const;
    bool isLiquid(int x, int y) const;
    unsigned char getBackdrop(int x, int y) const { return backdrop[x * MAP_HEIGHT + y]; }
    // Knocks out the crate at a cell: air to the simulation, drawn as the
    // backdrop wall beside it so a cave keeps its wall, not a hole of sky.
    void breakCrate(int x, int y);

    void clear();
    void setName(const char* text);
    void setTilesetFlags(const char* tilesetName);
    void setClipping(int left, int right, int up, int down);

    void addTrain(const char* trainName, int startX, int startY, int endX, int endY, int pause,
                  bool fromStart, bool active);
    void addDoor(const char* doorName, int type, int startX, int startY, int endX, int endY, bool active);
    void addSwitch(const char* switchName, const char* linkName, const char* requiredObject,
                   const char* activateMessage, int type, int x, int y, bool on);
    void addLineDef(const char* message, const char* lineName, const char* linkName, int x, int y,
                    int width, int height, bool active);
    void addObjective(const char* description, const char* target, int targetValue, bool required);
    void addTrap(const char* trapName, int type, int damage, int speed, int startX, int startY,
                 int endX, int endY, int onTime, int offTime, Sprite* sprite, bool active);
    void addTeleporter(const char* teleporterName, int x, int y, int destX, int destY, bool active);
    void addSpawnPoint(const char* pointName, int x, int y, int type, int subtype, int minSeconds,
                       int maxSeconds, bool active);
    void addItem(Entity* item) { items.add(item); }
    void addBullet(Entity* bullet) { bullets.add(bullet); }
    void addEnemy(Entity* enemy) { enemies.add(enemy); }
    void addMIA(Entity* mia) { mias.add(mia); }
    void addObstacle(Entity* obstacle) { obstacles.add(obstacle); }
    void addEffect(GameObject* effect) { effects.add(effect); }
    void addParticle(float x, float y, float dx, float dy, int health, int colour, Sprite* sprite,
                     int flags);

    void addSpawnableEnemy(Entity* definition);
    const char* getSpawnableEnemyName(int i) const;
    const char* getRandomSpawnableEnemy() const;
    void killAllEnemies();
    void getRandomEntityPosition(int* x, int* y);

    StageState* findStageState(const char* stageName);
    StageState* createStageState(const char* stageName);
    void forgetStageState(const char* stageName);
    void setMainBossPart(Boss* boss) { mainBossPart = boss; }

    void raiseWater();

private:
    void clearBosses();
};

extern Map map;

// The boss framework owns the boss record; the map only hands finished
// bosses back to it for deletion.
void deleteBoss(Boss* boss);
