#pragma once

#include "resources/list.h"

struct Entity;
struct Sprite;

// Particle flags.
const int PAR_WEIGHTLESS = 1;    // no gravity
const int PAR_DIES_ON_SOLID = 2; // ends on a solid tile

// A short-lived speck: one pixel of `colour`, or a sprite with its own
// animation phase. A tank's beam keeps twenty thousand of them alive, so
// the bytes come first: they sit in the record header's spare room (on a
// 64-bit build a particle takes 56 bytes instead of 64).
struct Particle : GameObject {
    unsigned char currentFrame = 0;
    unsigned char frameTimer = 0;
    unsigned char flags = 0;
    float x = 0, y = 0;
    float dx = 0, dy = 0;
    Sprite* sprite = nullptr;
    int health = 0;
    int colour = 0;
};

// Effect kinds (flags); EFF_WEIGHTLESS may be added to any of them.
const int EFF_BLOOD = 1;
const int EFF_FIRE = 2;
const int EFF_SMOKE = 4;
const int EFF_WEIGHTLESS = 8;
const int EFF_COLOURED = 0x10;

// A heavier piece that flies under gravity and leaves a particle behind
// it every frame.
struct Effect : GameObject {
    float x = 0, y = 0;
    float dx = 0, dy = 0;
    int colour = 0;
    int health = 120;
    int flags = 0;
};

void addEffectAt(float x, float y, float dx, float dy, int kind);
void addColouredDrop(float x, float y, float dx, float dy, int colour);
void addBlood(Entity* e, float dx, float dy, int count);
void addDebris(Entity* e, float dx, float dy, int count);
void addSparks(float x, float y, int count, int colour);
void addFlame(float x, float y);
void addSmoke(float x, float y);
void addBubble(float x, float y);
void addStalagPieces(float x, float y);
void addWallPieces(float x, float y);
void addTeleportStars(float x, float y, int count, int sound);

void doEffects();
void doParticles();
void doWeather();
