// The actor record: construction, sprites and animation, placement, the
// per-frame timers and the box tests.
#include "entities/entity.h"

#include <cstdio>

#include "graphics/sprite.h"
#include "resources/mathfuncs.h"

Entity player;
// Stays null until the boss pass points it at a boss.
Entity* self = nullptr;

namespace {
const int MAX_OXYGEN = 7;
const int MAX_FUEL = 7;
const int MAX_RELOAD_FRAMES = 255;
// immune at or above this shows the hurt sprite
const int HURT_SPRITE_IMMUNE = 121;
const int DROWN_DELAY_FRAMES = 30;
const int SWITCH_WIDTH_PX = 64;
const int SWITCH_HEIGHT_PX = 16;
}

void Entity::setName(const char* text)
{
    snprintf(name, sizeof(name), "%s", text);
}

// Slots are right, left and hurt; face picks between the first two. The start frame is random
// within the right sprite so copies need not animate in step; the size comes from its first image,
// and frameTimer 1 makes the next animate advance.
void Entity::setSprites(Sprite* right, Sprite* left, Sprite* hurt)
{
    sprite[0] = right;
    sprite[1] = left;
    sprite[2] = hurt;
    currentFrame = 0;
    if (right != nullptr && right->maxFrame > 0) {
        currentFrame = static_cast<unsigned char>(prand() % (right->maxFrame + 1));
    }
    if (right != nullptr && right->image[0] != nullptr) {
        width = right->image[0]->w;
        height = right->image[0]->h;
    }
    frameTimer = 1;
}

// At zero the frame moves on and the facing sprite's getFrame receives frame and timer; with no
// sprite for that facing it rests on frame 0 and tries again next frame.
void Entity::animate()
{
    frameTimer--;
    if (frameTimer != 0) {
        return;
    }
    currentFrame++;
    Sprite* facing = sprite[face];
    if (facing != nullptr) {
        facing->getFrame(currentFrame, frameTimer);
    } else {
        currentFrame = 0;
        frameTimer = 1;
    }
}

// Dead, or within about 60 frames of a hit, the hurt sprite's own current frame is shown rather
// than this entity's frame.
SDL_Surface* Entity::currentImage() const
{
    if (health > 0 && immune < HURT_SPRITE_IMMUNE) {
        const Sprite* facing = sprite[face];
        return (facing != nullptr) ? facing->image[currentFrame] : nullptr;
    }
    return (sprite[2] != nullptr) ? sprite[2]->getCurrentFrame() : nullptr;
}

void Entity::setPosition(float px, float py)
{
    x = px;
    y = py;
    tx = static_cast<int>(px);
    ty = static_cast<int>(py);
}

void Entity::setVelocity(float vx, float vy)
{
    dx = vx;
    dy = vy;
}

void Entity::applySpeed()
{
    x += dx;
    y += dy;
}

// Pickups thrown out of a defeated enemy.
void Entity::setRandomVelocity()
{
    // dx is at most 2 pixels either way in 0.02 steps; dy is never downward.
    dx = rrand(-100, 100) * 0.02f;
    dy = static_cast<float>(rrand(-15, 0));
}

bool boxesOverlap(float x1, float y1, int w1, int h1, float x2, float y2, int w2, int h2)
{
    // Edges that only touch count: a box at x 0 of width 10 overlaps one at x 10.
    return x2 <= x1 + w1 && x1 <= x2 + w2 && y2 <= y1 + h1 && y1 <= y2 + h2;
}

bool Entity::collides(const Entity* other) const
{
    if (hasFlag(ENT_NOCOLLIDE) || other->hasFlag(ENT_NOCOLLIDE)) {
        return false;
    }
    return boxesOverlap(x, y, width, height, other->x, other->y, other->width, other->height);
}

bool Entity::touchesSwitch(int switchX, int switchY) const
{
    return boxesOverlap(x, y, width, height, static_cast<float>(switchX), static_cast<float>(switchY),
                        SWITCH_WIDTH_PX, SWITCH_HEIGHT_PX);
}

// Oxygen, slime and lava act once every environmentPeriod + 1 frames.
static void environmentStep(Entity* e)
{
    // Works on an int copy so the clamp happens before the store into signed char. Air adds 2;
    // water without ENT_SWIMS takes 1, and at zero costs 1 health and sets the timer to 30; slime
    // and lava cost 1 or 2 health only while not immune.
    int oxygen = e->oxygen;
    switch (e->environment) {
    case ENV_AIR:
        oxygen += 2;
        break;
    case ENV_WATER:
        if (e->hasFlag(ENT_SWIMS)) {
            break;
        }
        oxygen--;
        if (oxygen <= 0) {
            oxygen = 0;
            e->health--;
            e->environmentTimer = DROWN_DELAY_FRAMES;
        }
        break;
    case ENV_SLIME:
        if (e->immune == 0) {
            e->health--;
        }
        break;
    case ENV_LAVA:
        if (e->immune == 0) {
            e->health -= 2;
        }
        break;
    default:
        break;
    }
    limitInt(oxygen, 0, MAX_OXYGEN);
    e->oxygen = static_cast<signed char>(oxygen);
}

static void fuelStep(Entity* e)
{
    // Runs only on frames when the environment timer is 0; a full tank of 7 lasts 7 such steps.
    if (e->environmentTimer != 0) {
        return;
    }
    int fuel = e->fuel;
    if (e->hasFlag(ENT_FLIES)) {
        fuel--;
        if (fuel <= 0) {
            e->flags &= ~ENT_FLIES;
        }
    } else {
        fuel++;
    }
    limitInt(fuel, 0, MAX_FUEL);
    e->fuel = static_cast<signed char>(fuel);
}

void Entity::tick()
{
    if (immune > 0) {
        immune--;
        // a hit entity keeps its hurt sprite until it lands
        if (immune == HURT_SPRITE_IMMUNE && falling && environment == ENV_AIR) {
            // Held at 122 so the next decrement lands on 121 again, keeping the hurt sprite.
            immune = HURT_SPRITE_IMMUNE + 1;
        }
    }
    environmentTimer--;
    wrapInt(environmentTimer, 0, environmentPeriod);
    reload--;
    limitInt(reload, 0, MAX_RELOAD_FRAMES);
    if (hasFlag(ENT_DIES)) {
        health--;
    }
    // Fuel is stepped before the early return, so it also runs for ENT_NOENVIRONMENT entities.
    fuelStep(this);
    if (environmentTimer != 0 || hasFlag(ENT_NOENVIRONMENT)) {
        return;
    }
    environmentStep(this);
}

// Called by the movement step when an entity leaves a liquid.
void runEnvironmentStep(Entity* e)
{
    // Skips the timer and ENT_NOENVIRONMENT checks of tick and acts at once.
    environmentStep(e);
}
