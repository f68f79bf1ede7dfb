#pragma once
// Shared set-up of the hero, weapon, enemy and boss tests: the dummy
// display, boxes of known sizes as sprites, an empty stage and a weapon
// table built in code; for the bosses, a silent boss stage.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bosses/boss.h"
#include "engine/globals.h"
#include "entities/enemydefs.h"
#include "entities/entity.h"
#include "entities/player.h"
#include "entities/weapons.h"
#include "graphics/graphics.h"
#include "graphics/sprite.h"
#include "resources/mathfuncs.h"
#include "test_graphics_fixture.h"
#include "world/map.h"

namespace enttest {

const int SOLID = 20;
const int HERO_W = 20, HERO_H = 40;
const int ZORP_W = 24, ZORP_H = 32;

// A sprite whose every frame is a w by h box; an existing sprite without
// pictures (other tests make those) gets one.
inline Sprite* box(const char* name, int w, int h)
{
    Sprite* sprite = graphics.getSprite(name, false);
    if (sprite == nullptr) {
        sprite = graphics.addSprite(name);
    }
    if (sprite->image[0] == nullptr) {
        SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
        sprite->setFrame(0, picture, 60);
    }
    return sprite;
}

inline void makeSprites()
{
    const char* hero[] = {"BobRight", "BobLeft", "BobSpin", "JPBobRight", "JPBobLeft",
                          "AquaBobRight", "AquaBobLeft", "AquaBobSpin"};
    for (const char* name : hero) {
        box(name, HERO_W, HERO_H);
    }
    const char* zorp[] = {"ZorpRight", "ZorpLeft", "ZorpHurt"};
    for (const char* name : zorp) {
        box(name, ZORP_W, ZORP_H);
    }
    const char* small[] = {"Shot", "LaserShot", "Grenade", "TeleportStar", "Explosion", "SmallExplosion",
                           "Smoke", "RedBloodParticle", "Bubble", "StalagPiece", "WallPiece"};
    for (const char* name : small) {
        box(name, 8, 6);
    }
}

inline void setWeapon(int slot, const char* name, int id, int damage, int health, int dx, int dy, int reload,
                      uint32_t flags, const char* sprite = "Shot")
{
    Weapon& w = weapon[slot];
    w = Weapon();
    snprintf(w.name, sizeof(w.name), "%s", name);
    w.id = id;
    w.damage = damage;
    w.health = health;
    w.dx = dx;
    w.dy = dy;
    w.reload = reload;
    w.flags = flags;
    w.fireSound = 3;
    w.sprite[0] = w.sprite[1] = graphics.getSprite(sprite, true);
}

// The hero's five weapons and the enemies' ones the tests name.
inline void makeWeapons()
{
    for (Weapon& w : weapon) {
        w = Weapon();
    }
    setWeapon(0, "Pistol", 0, 1, 100, 12, 0, 20, ENT_WEIGHTLESS);
    setWeapon(1, "Machine Gun", 1, 1, 100, 12, 0, 8, ENT_WEIGHTLESS);
    setWeapon(2, "Laser Cannon", 2, 1, 120, 12, 0, 25, ENT_WEIGHTLESS | ENT_BOUNCES, "LaserShot");
    setWeapon(3, "Grenades", 3, 25, 90, 6, -6, 35, ENT_BOUNCES | ENT_EXPLODES, "Grenade");
    setWeapon(4, "Spread Gun", 4, 1, 100, 12, 0, 12, ENT_WEIGHTLESS);
    setWeapon(5, "Alien Pistol", 5, 1, 120, 7, 0, 60, ENT_WEIGHTLESS);
    setWeapon(11, "Aimed Pistol", 11, 1, 150, 5, 5, 40, ENT_WEIGHTLESS);
    for (int slot : {6, 12, 17, 18}) {
        char name[32];
        snprintf(name, sizeof(name), "Slot %d", slot);
        setWeapon(slot, name, slot, 1, 100, 8, 0, 30, ENT_WEIGHTLESS);
    }
}

// An empty stage with the camera at the top left, Normal skill, gore on,
// no cheats, the mission playing.
inline void setUpWorld()
{
    gfxtest::startVideo();
    config.engine = &engine;
    makeSprites();
    makeWeapons();
    map.clear();
    map.limitLeft = map.limitUp = 0;
    map.limitRight = 12160;
    map.limitDown = 9120;
    engine.cameraX = engine.cameraY = 0;
    engine.cheatHealth = engine.cheatExtras = engine.cheatFuel = engine.cheatBlood = 0;
    engine.cheatInvulnerable = engine.cheatReload = engine.cheatSpeed = 0;
    engine.infoPriority = 0;
    engine.infoText[0] = '\0';
    for (int& control : config.control) {
        control = 0;
    }
    game.missionStatus = MISSION_PLAYING;
    game.statusTimer = 0;
    game.skill = SKILL_NORMAL;
    game.gore = 1;
    game.hasAquaLung = game.hasJetpack = 0;
    game.currentCombo = game.bestCombo = 0;
    game.comboTimer = 0;
    game.score = 0;
    game.selectedWeapon = 0;
    clearEnemyDefinitions();
    seedRandom(4321);
}

// The hero standing with his feet on a floor at tile row `floorRow`.
inline void placeHero(float x, int floorRow)
{
    resetPlayer();
    setPlayerFootSprites();
    player.health = 10;
    player.environmentPeriod = 60;
    player.currentWeapon = &weapon[0];
    player.immune = 0;
    player.setPosition(x, static_cast<float>(floorRow * 32 - HERO_H));
    player.falling = 0;
}

inline void floor(int row, int fromColumn = 0, int toColumn = 60)
{
    for (int x = fromColumn; x <= toColumn; x++) {
        map.setTile(x, row, SOLID);
    }
}

// An enemy built in code (no definition needed): a Zorp-sized box.
inline Entity* zorp(float x, float y, int health)
{
    Entity* e = new Entity();
    e->setName("Test Zorp");
    e->setSprites(graphics.getSprite("ZorpRight", true), graphics.getSprite("ZorpLeft", true),
                  graphics.getSprite("ZorpHurt", true));
    e->setPosition(x, y);
    e->health = health;
    e->value = 10;
    e->environmentPeriod = 60;
    e->currentWeapon = &weapon[5];
    map.addEnemy(e);
    return e;
}

// A boss fight's world: the stage above, silent (the bosses' sounds come
// from the archive, which no test opens). Each boss fixture adds its own
// sprites, weapons, floor and hero, then enters its stage.
class BossTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUpWorld();
        savedChannels = engine.audioChannels;
        engine.audioChannels = 0;
    }
    void TearDown() override
    {
        map.clear();
        clearEnemyDefinitions();
        engine.audioChannels = savedChannels;
    }

    // Names the stage and runs its row of the boss table.
    static void enterBossStage(const char* name)
    {
        map.setName(name);
        loadBosses(map.name);
    }

    // Runs the boss's current state once, as the boss pass would.
    static void act(Boss* boss)
    {
        self = boss;
        boss->action();
    }

    static void act(Boss* boss, void (*state)())
    {
        self = boss;
        state();
    }

    // A shot of the hero's of weapon kind `kind`, flying right.
    static Entity* playerShot(float x, float y, int kind, int damage, uint32_t flags)
    {
        Entity* b = new Entity();
        b->setSprites(graphics.getSprite("Shot", true), graphics.getSprite("Shot", true), nullptr);
        b->setPosition(x, y);
        b->dx = 12;
        b->id = kind;
        b->damage = static_cast<unsigned char>(damage);
        b->health = 50;
        b->owner = &player;
        b->flags = flags;
        map.addBullet(b);
        return b;
    }

    // The tiles of a real stage from the built data (data/<file>); call it
    // under ASSERT_NO_FATAL_FAILURE.
    static void loadRealStageTiles(const char* file)
    {
        std::ifstream stage(std::string(QUARROW_STAGE_DIR "/data/") + file);
        ASSERT_TRUE(stage.good()) << file;
        for (int row = 0; row < MAP_HEIGHT; row++) {
            std::string line;
            std::getline(stage, line);
            std::istringstream cells(line);
            for (int column = 0; column < MAP_WIDTH; column++) {
                int tile = 0;
                ASSERT_TRUE(static_cast<bool>(cells >> tile)) << "row " << row;
                map.setTile(column, row, tile);
            }
        }
    }

    int savedChannels = 0;
};

}  // namespace enttest
