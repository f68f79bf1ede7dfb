// Lifts and doors: lifts shuttle between their two points (or sleep at
// home until the hero steps on), doors slide open and shut, and every
// mover that meets one is stopped, carried, let through or told what key
// it lacks.
#include "mission/trains.h"

#include <libintl.h>

#include <cstdlib>

#include "engine/catalogue.h"
#include "engine/globals.h"
#include "entities/entity.h"
#include "entities/movement.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "graphics/sprite.h"
#include "mission/items.h"
#include "resources/mathfuncs.h"
#include "world/map.h"

namespace {
const int HOME_WAIT_FRAMES = 60;       // a sleeping lift waits this long at its far end
const int BUMP_FRAMES = 2;             // a door keeps quiet while touched within this many frames
const int MAX_DOOR_TIMER = 9999;
const int DRAW_RANGE_X_PX = 800;
const int DRAW_RANGE_Y_PX = 600;
const int SND_DOOR_LOCKED = 23;
const int SND_DOOR_OPEN = 24;
const int SND_DOOR_OPENED = 33;
const int CH_DOOR = 5;
const int MESSAGE_PRIORITY = 1;
const int MESSAGE_WHITE = 0;

const char* const TRAIN_SPRITE[] = {"Platform",      "NormalDoor",      "NormalDoor",      "GoldDoor",
                                    "SilverDoor",    "BronzeDoor",      "SlideDoor",       "SlideDoor",
                                    "GoldSlideDoor", "SilverSlideDoor", "BronzeSlideDoor"};

// The key a key door takes, what it says without it and when it is used.
struct DoorKey {
    const char* item;
    const char* required;
    const char* used;
};

const DoorKey DOOR_KEY[] = {
    {"Gold Key", N_("Gold Key Required"), N_("Used Gold Key")},
    {"Silver Key", N_("Silver Key Required"), N_("Used Silver Key")},
    {"Bronze Key", N_("Bronze Key Required"), N_("Used Bronze Key")},
};
}

static bool isSlideDoor(const Train* door)
{
    return door->type > DOOR_BRONZE;
}

// The key of a gold, silver or bronze door, upright or sliding.
static const DoorKey* doorKey(const Train* door)
{
    int kind = isSlideDoor(door) ? door->type - DOOR_SLIDE_GOLD : door->type - DOOR_GOLD;
    if (door->type == TRAIN_LIFT || kind < 0 || kind > 2) {
        return nullptr;
    }
    return &DOOR_KEY[kind];
}

static bool isLockedDoor(const Train* door)
{
    return door->type == DOOR_LOCKED || door->type == DOOR_SLIDE_LOCKED;
}

float liftCarryX(const Train* lift)
{
    return (lift->active && lift->timer == 0) ? lift->dx : 0;
}

float liftCarryY(const Train* lift)
{
    return (lift->active && lift->timer == 0) ? lift->dy : 0;
}

void openDoor(Train* door)
{
    if (door->active) {
        return;
    }
    const DoorKey* key = doorKey(door);
    if (key != nullptr) {
        engine.setInfoMessage(gettext(key->used), MESSAGE_PRIORITY, MESSAGE_WHITE);
    }
    if (!isLockedDoor(door)) {
        door->type = isSlideDoor(door) ? DOOR_SLIDE : DOOR_NORMAL;
    }
    door->active = 1;
    audio.playSound(SND_DOOR_OPEN, CH_DOOR);
}

// At either end the lift turns and waits; a lift without a pause goes back
// to sleep once it is home again.
static void liftArrives(Train* lift, bool atStart)
{
    lift->dx = -lift->dx;
    lift->dy = -lift->dy;
    lift->timer = lift->pause;
    if (lift->pause != 0) {
        return;
    }
    lift->timer = HOME_WAIT_FRAMES;
    if (atStart == (lift->startsAtStart != 0)) {
        lift->active = 0;
        lift->timer = 0;
    }
}

// The start point lies up and left of the end point.
static void stepLift(Train* lift)
{
    if (lift->timer > 0) {
        lift->timer--;
        return;
    }
    lift->x -= lift->dx;
    lift->y -= lift->dy;
    if (lift->x >= lift->endX && lift->y >= lift->endY) {
        liftArrives(lift, false);
    } else if (lift->x <= lift->startX && lift->y <= lift->startY) {
        liftArrives(lift, true);
    }
}

// An open door slides towards its start point, a shut one back to its end
// point; true when it gets there this frame.
static bool slideDoor(Train* door)
{
    door->timer--;
    limitInt(door->timer, 0, MAX_DOOR_TIMER);
    if (door->active) {
        if (door->x > door->startX || door->y > door->startY) {
            door->x += door->dx;
            door->y += door->dy;
            return door->x == door->startX && door->y == door->startY;
        }
    } else if (door->x < door->endX || door->y < door->endY) {
        door->x -= door->dx;
        door->y -= door->dy;
        return door->x == door->endX && door->y == door->endY;
    }
    return false;
}

// A sliding door is tested a pixel lower, so what stands on it does not
// hold it up.
static bool doorMeetsSomeone(const Train* door)
{
    float y = door->y + (isSlideDoor(door) ? 1 : 0);
    if (boxesOverlap(door->x, y, door->width, door->height, player.x, player.y, player.width, player.height)) {
        return true;
    }
    for (GameObject* o = map.enemies.getHead()->next; o != nullptr; o = o->next) {
        const Entity* enemy = static_cast<Entity*>(o);
        if (boxesOverlap(door->x, y, door->width, door->height, enemy->x, enemy->y, enemy->width, enemy->height)) {
            return true;
        }
    }
    return false;
}

// A door never closes (or opens) onto anyone: it stays where it was.
static void stepDoor(Train* door)
{
    float oldX = door->x;
    float oldY = door->y;
    bool arrived = slideDoor(door);
    if (static_cast<int>(oldX) == static_cast<int>(door->x) && static_cast<int>(oldY) == static_cast<int>(door->y)) {
        return;
    }
    if (doorMeetsSomeone(door)) {
        door->x = static_cast<float>(static_cast<int>(oldX));
        door->y = static_cast<float>(static_cast<int>(oldY));
    } else if (arrived) {
        audio.playSound(SND_DOOR_OPENED, CH_DOOR);
    }
}

static void drawTrain(Train* train, int sx, int sy)
{
    if (train->sprite == nullptr && train->type >= TRAIN_LIFT && train->type <= DOOR_SLIDE_BRONZE) {
        train->sprite = graphics.getSprite(TRAIN_SPRITE[train->type], true);
    }
    if (train->sprite == nullptr || abs(sx) > DRAW_RANGE_X_PX || abs(sy) > DRAW_RANGE_Y_PX) {
        return;
    }
    graphics.blit(train->sprite->getCurrentFrame(), sx, sy, graphics.screen, false);
}

void doTrains()
{
    for (GameObject* o = map.trains.getHead()->next; o != nullptr; o = o->next) {
        Train* train = static_cast<Train*>(o);
        int sx = static_cast<int>(train->x) - engine.cameraX;
        int sy = static_cast<int>(train->y) - engine.cameraY;
        if (train->type == TRAIN_LIFT) {
            if (train->active) {
                stepLift(train);
            }
        } else {
            stepDoor(train);
        }
        drawTrain(train, sx, sy);
    }
}

// Standing on a lift: the mover takes the lift's step (not on ice) and
// rests on its top. The hero wakes a lift that sleeps at home.
static void rideLift(Entity* e, Train* lift)
{
    if (e == &player && !lift->active && lift->pause == 0) {
        lift->active = 1;
    }
    int column = static_cast<int>(e->x + e->dx) >> TILE_SHIFT;
    int row = static_cast<int>(e->y + e->height - 1) >> TILE_SHIFT;
    if (column >= 0 && row >= 0 && column < MAP_WIDTH && row < MAP_HEIGHT) {
        checkEnvironment(e, map.getTile(column, row));
    }
    if (e->dy < 0) {
        return;
    }
    if (lift->active && !map.isIce) {
        e->x -= liftCarryX(lift);
    }
    e->dy = 1.0f;
    e->y = lift->y - e->height;
    e->falling = 0;
}

static int doorSpriteWidth(const Train* door)
{
    if (door->sprite != nullptr && door->sprite->image[0] != nullptr) {
        return door->sprite->image[0]->w;
    }
    return door->width;
}

// A door that will not open: the hero hears about it once per contact, and
// a mover that lifts and doors stop is put flush against it.
static void bumpDoor(Entity* e, Train* door, const char* message, int vertical)
{
    if (e == &player) {
        if (door->timer == 0 && !door->active) {
            engine.setInfoMessage(message, MESSAGE_PRIORITY, MESSAGE_WHITE);
            audio.playSound(SND_DOOR_LOCKED, CH_DOOR);
        }
        door->timer = BUMP_FRAMES;
    }
    if (!vertical && e->hasFlag(ENT_TRAINBIT) && !e->hasFlag(ENT_BOUNCES)) {
        if (e->dx < 0) {
            e->x = door->x + doorSpriteWidth(door);
        } else if (e->dx > 0) {
            e->x = door->x - e->width;
        }
    }
    if (vertical && e->dy >= 0 && isSlideDoor(door)) {
        e->falling = 0;
        e->dy = 0;
    }
}

// Every door stops the mover; on the way it may open or complain.
static void touchDoor(Entity* e, Train* door, int vertical)
{
    const DoorKey* key = doorKey(door);
    if (key != nullptr) {
        if (e == &player && removeCarriedItem(key->item)) {
            openDoor(door);
        } else {
            bumpDoor(e, door, gettext(key->required), vertical);
        }
    } else if (isLockedDoor(door)) {
        bumpDoor(e, door, gettext("Door is locked"), vertical);
    } else {
        if (!e->hasFlag(ENT_TRAINBIT)) {
            openDoor(door);
        }
        if (vertical) {
            e->falling = 0;
            e->dy = 0;
        }
    }
}

bool checkTrains(Entity* e, int vertical)
{
    float x = vertical ? e->x : e->x + e->dx;
    float y = vertical ? e->y + e->dy : e->y;
    for (GameObject* o = map.trains.getHead()->next; o != nullptr; o = o->next) {
        Train* train = static_cast<Train*>(o);
        if (!boxesOverlap(x, y, e->width, e->height - 1, train->x, train->y, train->width, train->height)) {
            continue;
        }
        if (train->type != TRAIN_LIFT) {
            touchDoor(e, train, vertical);
            return true;
        }
        if (e->hasFlag(ENT_TRAINBIT)) {
            return true;
        }
        if (e->hasFlag(ENT_FLIES)) {
            return false;
        }
        rideLift(e, train);
    }
    return false;
}
