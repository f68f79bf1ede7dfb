#pragma once

#include <cstdint>

#include "resources/list.h"

struct Sprite;
struct Weapon;
struct SDL_Surface;

// Entity flags. Data files name them through the define table, so the bit
// values are part of the data format.
const uint32_t ENT_NOENVIRONMENT = 0x1;       // no oxygen, slime or lava step, no leap out of water
const uint32_t ENT_BURNS = 0x2;               // a killed enemy throws explosions while it dies
const uint32_t ENT_DIES = 0x4;                // health falls by one every frame
const uint32_t ENT_WEIGHTLESS = 0x8;          // no gravity; a bullet flies straight
const uint32_t ENT_NOCOLLIDE = 0x10;          // never touches another entity
const uint32_t ENT_BOUNCES = 0x20;            // bounces off tiles
const uint32_t ENT_AIMS = 0x40;               // its bullets are aimed at the player
const uint32_t ENT_DISPOSABLE = 0x80;         // removed when far outside the view
const uint32_t ENT_RAPIDFIRE = 0x100;         // fires whenever reloaded; reload always 10
const uint32_t ENT_FLIES = 0x200;             // flies; for the player, the jetpack is on
const uint32_t ENT_ITEMBIT = 0x400;           // an item without it cannot be picked up
const uint32_t ENT_EXPLODES = 0x800;          // bullet explodes; enemy is mechanical
const uint32_t ENT_FIRETRAIL = 0x1000;        // leaves flames behind
const uint32_t ENT_PARTICLETRAIL = 0x2000;    // a bullet leaves particles; cleared on a hit
const uint32_t ENT_HITMARK = 0x4000;          // cleared with the particle trail on a hit
const uint32_t ENT_SMOKETRAIL = 0x8000;       // leaves smoke behind
const uint32_t ENT_HOPS = 0x10000;            // hops about at random
const uint32_t ENT_STATIC = 0x20000;          // horizontal speed zeroed every frame
const uint32_t ENT_SWIMS = 0x40000;           // lives in water; air blocks it
const uint32_t ENT_TRAINBIT = 0x80000;        // lifts and doors block it
const uint32_t ENT_TELEPORTING = 0x100000;    // flies to the destination held in dx, dy
const uint32_t ENT_IMMUNE = 0x200000;         // no damage from bullets and explosions
const uint32_t ENT_INERT = 0x400000;          // does not think or tick; still takes damage
const uint32_t ENT_SLIDES = 0x800000;         // horizontal speed decays every frame
const uint32_t ENT_BURSTFIRE = 0x1000000;     // rapid fire switches on and off at random
const uint32_t ENT_EXPLOSIONPROOF = 0x2000000; // not hurt by explosions
const uint32_t ENT_ALWAYSCHASE = 0x4000000;   // heads for the player whenever it sees him
const uint32_t ENT_NOJUMP = 0x8000000;        // never jumps
const uint32_t ENT_SPECIAL = 0x10000000;      // Tarvex as a stage enemy
const uint32_t ENT_SPARKTRAIL = 0x20000000;   // leaves sparks behind
const uint32_t ENT_BOSS = 0x40000000;         // boss; its bullets also hit enemies
const uint32_t ENT_GIBS = 0x80000000;         // a killed enemy is thrown about first

// Where an entity is standing; set from the tile it is in.
enum {
    ENV_AIR,
    ENV_WATER,
    ENV_SLIME,
    ENV_LAVA
};

const int ENTITY_NAME_SIZE = 50;

// Every actor of a stage: the player, enemies and their definitions,
// bullets, items, MIAs, obstacles and the base of the bosses.
//
// Rules: the list an entity is in owns it. `owner` points at the entity
// itself unless another entity carries or fired it; an entity owned by
// another never moves itself. `referenced` (from GameObject) is set each
// frame by every flying bullet of this shooter, so a dead enemy is only
// deleted once nothing points at it. While ENT_TELEPORTING is set on the
// owner, dx and dy hold the destination rather than a speed.
struct Entity : GameObject {
    char name[ENTITY_NAME_SIZE] = {};
    float x = 0, y = 0;
    float dx = 0, dy = 0;
    int tx = 0, ty = 0;
    int width = 0, height = 0;
    signed char oxygen = 7;
    signed char fuel = 7;
    unsigned char immune = 120;
    unsigned char environment = ENV_AIR;
    unsigned char damage = 0;
    unsigned char face = 0;
    int environmentTimer = 0;
    int environmentPeriod = 0;
    int health = 0;
    int reload = 0;
    int value = 0;
    uint32_t flags = 0;
    unsigned char currentFrame = 0;
    unsigned char frameTimer = 0;
    int deathSound = -1;
    Sprite* sprite[3] = {};
    unsigned char falling = 0;
    Weapon* currentWeapon = nullptr;
    int dead = 0;
    Entity* owner = this;

    Entity() = default;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    void setName(const char* text);
    void setSprites(Sprite* right, Sprite* left, Sprite* hurt);
    void animate();
    SDL_Surface* currentImage() const;
    void setPosition(float px, float py);
    void setVelocity(float vx, float vy);
    void applySpeed();
    void setRandomVelocity();
    bool collides(const Entity* other) const;
    bool touchesSwitch(int switchX, int switchY) const;
    void tick();
    bool hasFlag(uint32_t flag) const { return (flags & flag) != 0; }
};

bool boxesOverlap(float x1, float y1, int w1, int h1, float x2, float y2, int w2, int h2);

// The hero, and the boss being updated by the boss pass.
extern Entity player;
extern Entity* self;

// The oxygen, slime and lava step on its own, for an entity leaving a
// liquid.
void runEnvironmentStep(Entity* e);
