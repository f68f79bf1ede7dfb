#pragma once

#include <cstdint>

struct Entity;
struct Sprite;

const int MAX_WEAPONS = 25;
const int WEAPON_NAME_SIZE = 52;

// Weapon slots the code names by number.
enum {
    WEP_PISTOL = 0,
    WEP_MACHINEGUN = 1,
    WEP_LASER = 2,
    WEP_GRENADES = 3,
    WEP_SPREAD = 4,
    WEP_ALIEN_SPREAD = 12
};

// Weapon kinds (`id`) with behaviour of their own.
const int WEAPON_KIND_LASER = 2;   // passes through, keeps its speed on a bounce
const int WEAPON_KIND_SPREAD = 4;  // the hero fires three at once
const int WEAPON_KIND_STONE = 15;  // breaks with a stone sound and splinters

// One slot of the weapon table: what every bullet it fires starts with.
struct Weapon {
    char name[WEAPON_NAME_SIZE] = {};
    int id = 0;
    int damage = 0;
    int dx = 0;          // speed; for aimed shots the horizontal multiplier
    int dy = 0;          // added to the firing offset; aimed: vertical multiplier
    int reload = 0;
    int health = 0;      // bullet lifetime in frames
    uint32_t flags = 0;
    int fireSound = 1;   // -1 silent, which also means no ricochet sound
    Sprite* sprite[2] = {};
};

extern Weapon weapon[MAX_WEAPONS];
// Traps and spawn points place this and fire from it; its bullets start
// at its position and hit enemies.
extern Entity worldShooter;

void loadWeapons();
// One line of the weapon file; false when it cannot be read.
bool readWeaponLine(const char* line);
int getWeaponSpeed(const Weapon* w, int face);
Weapon* getWeaponByName(const char* name);
Weapon* randomStraightWeapon();
Weapon* randomAimedWeapon();
Weapon* randomEnemyWeapon();
int weaponSlot(const Weapon* w);

// One shot of the shooter's weapon: horizontal speed, and an offset added
// to the weapon's vertical speed.
void fireBullet(Entity* shooter, float dx, float dyOffset);
void doBullets();
void addExplosion(float x, float y, int radius, Entity* owner);
void killBullet(Entity* bullet);
