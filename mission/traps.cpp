// Traps and obstacles. A trap runs a small cycle of phases: a crusher
// slams (0), waits (1), creeps back (2) and waits again (3); barriers and
// flame jets are on in phase 0 and off in phase 3; mines fall until they
// land; swinging balls swing whatever their phase.
#include "mission/traps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/globals.h"
#include "entities/effects.h"
#include "entities/entity.h"
#include "entities/movement.h"
#include "entities/weapons.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "resources/mathfuncs.h"
#include "world/map.h"
#include "world/objects.h"

namespace {
// Phases index a cycle of four, and waitInPhase advances with (phase + 1) % PHASES, so phase 3
// wraps back to 0.
const int PHASE_ACTIVE = 0;
const int PHASE_WAIT_AT_START = 1;
const int PHASE_RETURN = 2;
const int PHASE_WAIT_AT_END = 3;
const int PHASES = 4;
const int WAIT_FRAMES = 60;
const float CRUSHER_RETURN_SPEED_PX = 1.0f;
const float MINE_GRAVITY_PX = 0.5f;

const float SWING_SPEED_LIMIT = 2.5f;
const float SWING_ACCEL = 0.05f;
const float SWING_TURN_DEGREES = 10.0f;
const int SWING_SOUND_DEGREES = 2;
const float DEGREES_TO_RADIANS = 3.14159265f / 180.0f;

const int ON_SOUND_FRAMES = 3;       // barriers and jets crackle as they come on
const int ACTIVE_RANGE_X_PX = 800;
const int ACTIVE_RANGE_Y_PX = 600;
const int HEARING_RANGE_X_PX = 640;
const int HEARING_RANGE_Y_PX = 480;

const int CHAIN_STEP_PX = 7;
const int CHAIN_LINK_BOX_PX = 3;
const int BALL_CENTRE_BOX_PX = 4;
// Caps the links drawn for one chain, however long the chain is.
const int CHAIN_MAX_LINKS = 200;

const int KNOCK_LEFT = -5;
const int KNOCK_RIGHT = 5;
const int KNOCK_UP = -8;
const int DEADLY_DAMAGE = 10;        // kills the hero outright
const int MAX_IMMUNE_FRAMES = 120;   // above this the hero is only flashing
const int MINE_BLASTS = 10;
const int MINE_BLAST_SIZE = 50;
const int MINE_BLAST_SPREAD_PX = 15;

const int WEP_FLAME_JET = 7;
const int FLAME_OFFSET_PX = 8;
const float HUNDREDTHS = 0.01f;

const int SND_SWING = 31;
const int SND_ELECTRICITY_FIRST = 35;
const int SND_ELECTRICITY_LAST = 37;
const int SND_FIRE_CRACKLE = 39;
const int CH_TRAPS = 7;
}

// Every trap type flips its active flag. Only a mine also swaps between its armed and unarmed
// sprite, and takes the size of that sprite's first picture as its box, so that hits match what is
// shown.
void toggleTrap(Trap* trap)
{
    trap->active = !trap->active;
    if (trap->type != TRAP_MINE) {
        return;
    }
    trap->sprite = graphics.getSprite(trap->active ? "ActiveMine" : "InActiveMine", true);
    if (trap->sprite != nullptr && trap->sprite->image[0] != nullptr) {
        trap->width = trap->sprite->image[0]->w;
        trap->height = trap->sprite->image[0]->h;
    }
}

static bool switchesOnAndOff(const Trap* trap)
{
    return trap->type == TRAP_BARRIER || trap->type == TRAP_FLAMEJET;
}

// Counts down the wait phases 1 and 3. At zero the trap moves to the next phase. A barrier or
// flame jet then gets onTime for its on phase, and anything else gets WAIT_FRAMES. A crusher
// ignores this timer in phases 0 and 2, where it moves until it arrives.
static void waitInPhase(Trap* trap)
{
    trap->timer--;
    if (trap->timer != 0) {
        return;
    }
    trap->phase = static_cast<unsigned char>((trap->phase + 1) % PHASES);
    trap->timer = switchesOnAndOff(trap) ? trap->onTime : WAIT_FRAMES;
}

// Moves by step on both axes inside the crusher's box; true on arrival at
// (toX, toY).
static bool moveCrusher(Trap* trap, float step, int toX, int toY)
{
    // The same step is added to both axes, and each axis is clamped to the span between start and
    // end, so an axis whose two points match stays put. Example: start (100, 50), end (100, 150),
    // step -4: x stays at 100 while y drops 4 a frame, and the crusher arrives when y is clamped
    // at 50.
    int left = std::min(trap->startX, trap->endX), right = std::max(trap->startX, trap->endX);
    int top = std::min(trap->startY, trap->endY), bottom = std::max(trap->startY, trap->endY);
    trap->x = std::min(std::max(trap->x + step, static_cast<float>(left)), static_cast<float>(right));
    trap->y = std::min(std::max(trap->y + step, static_cast<float>(top)), static_cast<float>(bottom));
    return trap->x == toX && trap->y == toY;
}

static void stepCrusher(Trap* trap)
{
    // The crusher slams towards its start point at its own speed only while active, then waits
    // onTime frames. The return towards the end point runs even when the crusher is switched off,
    // at one pixel a frame, and is followed by offTime frames of waiting.
    if (trap->phase == PHASE_ACTIVE && trap->active && moveCrusher(trap, -trap->speed, trap->startX, trap->startY)) {
        trap->phase = PHASE_WAIT_AT_START;
        trap->timer = trap->onTime;
    } else if (trap->phase == PHASE_RETURN && moveCrusher(trap, CRUSHER_RETURN_SPEED_PX, trap->endX, trap->endY)) {
        trap->phase = PHASE_WAIT_AT_END;
        trap->timer = trap->offTime;
    }
}

// startX and startY are the pivot, endX is the sideways reach and endY is the chain length. When
// switched off, the ball hangs straight below the pivot.
static bool stepSwing(Trap* trap)
{
    if (!trap->active) {
        trap->x = static_cast<float>(trap->startX);
        trap->y = static_cast<float>(trap->startY + trap->endY);
        return false;
    }
    float radians = trap->swingAngle * DEGREES_TO_RADIANS;
    trap->x = trap->startX + trap->endX * std::sin(-radians);
    trap->y = trap->startY + trap->endY * std::cos(radians);
    // Speed, in degrees a frame, is pushed by swingAccel and held within 2.5 either way. The
    // acceleration only flips once the angle passes 10 degrees, so the ball swings somewhat past
    // that angle before it turns back.
    trap->speed = std::min(std::max(trap->speed + trap->swingAccel, -SWING_SPEED_LIMIT), SWING_SPEED_LIMIT);
    trap->swingAngle += trap->speed;
    if (trap->swingAngle <= -SWING_TURN_DEGREES) {
        trap->swingAccel = SWING_ACCEL;
    } else if (trap->swingAngle >= SWING_TURN_DEGREES) {
        trap->swingAccel = -SWING_ACCEL;
    }
    int degrees = static_cast<int>(trap->swingAngle);
    // True while the truncated angle is within 2 degrees of zero, which is near the bottom of the
    // swing.
    return degrees >= -SWING_SOUND_DEGREES && degrees <= SWING_SOUND_DEGREES;
}

static bool stepOnPhase(Trap* trap)
{
    trap->timer--;
    // True for the first three frames after the timer was set to onTime. With onTime 60 the timer
    // reads 59, 58 and 57 here; 57 + 3 >= 60 still holds, while 56 + 3 does not.
    bool justCameOn = trap->timer + ON_SOUND_FRAMES >= trap->onTime;
    if (trap->timer == 0) {
        // With no off time the trap stays in phase 0 and its timer restarts, so it crackles again
        // every onTime frames. Otherwise it goes off for offTime frames.
        if (trap->offTime == 0) {
            trap->timer = trap->onTime;
        } else {
            trap->phase = PHASE_WAIT_AT_END;
            trap->timer = trap->offTime;
        }
    }
    return justCameOn;
}

bool stepTrap(Trap* trap)
{
    if (trap->type == TRAP_MINE) {
        // a mine keeps its falling speed in swingAngle
        trap->swingAngle += MINE_GRAVITY_PX;
        trap->y += trap->swingAngle;
        return false;
    }
    // Static hazards have no cycle to run.
    if (trap->type == TRAP_HAZARD) {
        return false;
    }
    // In a wait phase only the timer runs, except that a swinging ball keeps swinging.
    if (trap->phase == PHASE_WAIT_AT_START || trap->phase == PHASE_WAIT_AT_END) {
        waitInPhase(trap);
        if (trap->type != TRAP_SWING) {
            return false;
        }
    }
    switch (trap->type) {
    case TRAP_CRUSHER:
        stepCrusher(trap);
        return false;
    case TRAP_SWING:
        return stepSwing(trap);
    default:
        // Barriers and flame jets count down only while in phase 0.
        return trap->phase == PHASE_ACTIVE && stepOnPhase(trap);
    }
}

static bool playerIsShielded()
{
    // Immunity between 1 and MAX_IMMUNE_FRAMES protects the hero; higher values do not.
    return player.immune >= 1 && player.immune <= MAX_IMMUNE_FRAMES;
}

static void explodeMine(const Trap* trap)
{
    for (int i = 0; i < MINE_BLASTS; i++) {
        float bx = trap->x + rrand(-MINE_BLAST_SPREAD_PX, MINE_BLAST_SPREAD_PX);
        float by = trap->y + rrand(-MINE_BLAST_SPREAD_PX, MINE_BLAST_SPREAD_PX);
        addExplosion(bx, by, MINE_BLAST_SIZE, &worldShooter);
    }
}

// Damages an overlapping hero unless the hero is shielded. DEADLY_DAMAGE also zeroes health
// whatever hurt left, and a mine that hits the hero blows up around itself.
static bool hurtsPlayer(Trap* trap)
{
    if (playerIsShielded() ||
        !boxesOverlap(trap->x, trap->y, trap->width, trap->height, player.x, player.y, player.width, player.height)) {
        return false;
    }
    hurt(&player, trap->damage, KNOCK_LEFT, KNOCK_RIGHT, KNOCK_UP);
    if (trap->damage == DEADLY_DAMAGE) {
        player.health = 0;
    }
    if (trap->type == TRAP_MINE) {
        explodeMine(trap);
    }
    return true;
}

bool trapContact(Trap* trap)
{
    // A crusher only hurts while slamming; during its waits and its slow return it is harmless.
    if (trap->type == TRAP_CRUSHER && trap->phase != PHASE_ACTIVE) {
        return false;
    }
    // Every overlapping enemy is hurt, not only the first, and the hero is tested after them.
    bool hit = false;
    for (GameObject* o = map.enemies.getHead()->next; o != nullptr; o = o->next) {
        Entity* e = static_cast<Entity*>(o);
        // the dying are left to fall, as bullets leave them
        if (e->dead == 1 ||
            !boxesOverlap(trap->x, trap->y, trap->width, trap->height, e->x, e->y, e->width, e->height)) {
            continue;
        }
        hurt(e, trap->damage, KNOCK_LEFT, KNOCK_RIGHT, KNOCK_UP);
        hit = true;
    }
    if (hurtsPlayer(trap)) {
        hit = true;
    }
    return hit;
}

static bool withinHearing(int sx, int sy)
{
    return std::abs(sx) <= HEARING_RANGE_X_PX && std::abs(sy) <= HEARING_RANGE_Y_PX;
}

static void playTrapSound(const Trap* trap, int sx, int sy)
{
    // A barrier picks one of the electricity sounds at random; the swing sound has no range test
    // of its own.
    if (trap->type == TRAP_SWING) {
        audio.playSound(SND_SWING, CH_TRAPS);
    } else if (trap->type == TRAP_BARRIER && withinHearing(sx, sy)) {
        audio.playSound(rrand(SND_ELECTRICITY_FIRST, SND_ELECTRICITY_LAST), CH_TRAPS);
    } else if (trap->type == TRAP_FLAMEJET && withinHearing(sx, sy)) {
        audio.playSound(SND_FIRE_CRACKLE, CH_TRAPS);
    }
}

// Checks the tile under where the mine will be after the next frame's fall, since swingAngle holds
// its falling speed. If that tile is solid, the mine is set on the tile's top edge (row *
// TILE_SIZE minus its height) and its speed goes back to zero. Outside the map the mine keeps
// falling.
static void landMine(Trap* trap)
{
    int column = static_cast<int>(trap->x) >> TILE_SHIFT;
    int row = static_cast<int>(trap->y + trap->swingAngle + trap->height) >> TILE_SHIFT;
    if (column < 0 || column >= MAP_WIDTH || row < 0 || row >= MAP_HEIGHT || !map.isSolid(column, row)) {
        return;
    }
    trap->y = static_cast<float>(row * TILE_SIZE - trap->height);
    trap->swingAngle = 0;
}

static void drawTrap(const Trap* trap, int sx, int sy, bool centred)
{
    if (trap->sprite != nullptr) {
        graphics.blit(trap->sprite->getCurrentFrame(), sx, sy, graphics.screen, centred);
    }
}

// Links every few pixels from the pivot down to the ball's centre. Rounding
// can let a step slip past the centre, so the chain also ends where the
// ball is.
static void drawChain(const Trap* trap)
{
    // Looked up on each draw; without this sprite the loop still runs but draws nothing.
    Sprite* link = graphics.getSprite("ChainLink", true);
    float centreX = trap->x + trap->width / 2, centreY = trap->y + trap->height / 2;
    float dx, dy;
    getSlope(centreX, centreY, static_cast<float>(trap->startX), static_cast<float>(trap->startY), dx, dy);
    float x = static_cast<float>(trap->startX), y = static_cast<float>(trap->startY);
    float length = std::max(std::fabs(centreX - x), std::fabs(centreY - y));
    // One link per 7 pixels along the longer axis, plus one, capped: a ball 70 pixels below its
    // pivot gets 11 links.
    int links = std::min(static_cast<int>(length) / CHAIN_STEP_PX + 1, CHAIN_MAX_LINKS);
    for (int i = 0; i < links; i++) {
        // Stops once a link reaches the ball's centre, so no link is drawn beyond it.
        if (boxesOverlap(x, y, CHAIN_LINK_BOX_PX, CHAIN_LINK_BOX_PX, centreX, centreY, BALL_CENTRE_BOX_PX,
                         BALL_CENTRE_BOX_PX)) {
            return;
        }
        if (link != nullptr) {
            graphics.blit(link->getCurrentFrame(), static_cast<int>(x) - engine.cameraX,
                          static_cast<int>(y) - engine.cameraY, graphics.screen, true);
        }
        x += dx * CHAIN_STEP_PX;
        y += dy * CHAIN_STEP_PX;
    }
}

static void fireFlame(const Trap* trap)
{
    // Here startX and startY hold the jet's direction as -1, 0 or 1, and the flame starts
    // FLAME_OFFSET_PX out along it.
    worldShooter.setPosition(trap->x + FLAME_OFFSET_PX * trap->startX, trap->y + FLAME_OFFSET_PX * trap->startY);
    worldShooter.currentWeapon = &weapon[WEP_FLAME_JET];
    int dx = 0, dy = 0;
    // The random speeds are in hundredths of a pixel and mostly point along the jet: a jet facing
    // left fires at 1 to 5 pixels a frame with a small spread.
    if (trap->startX == -1) {
        dx = rrand(-500, -100);
        dy = rrand(-20, 20);
    } else if (trap->startX == 1) {
        dx = rrand(100, 500);
        dy = rrand(-2, 20);
    } else if (trap->startY == -1) {
        dx = rrand(-20, 20);
        dy = rrand(-500, -100);
    } else if (trap->startY == 1) {
        dx = rrand(-20, 20);
        dy = rrand(100, 500);
    }
    fireBullet(&worldShooter, dx * HUNDREDTHS, dy * HUNDREDTHS);
}

// Barriers and flame jets run everywhere, so their on and off cycle keeps time off screen. Other
// traps run only within 800 by 600 pixels of the camera; for a swinging ball, its endX and endY
// are first subtracted from its screen offset.
static bool isProcessed(const Trap* trap, int sx, int sy)
{
    if (switchesOnAndOff(trap)) {
        return true;
    }
    if (trap->type == TRAP_SWING) {
        sx -= trap->endX;
        sy -= trap->endY;
    }
    return std::abs(sx) < ACTIVE_RANGE_X_PX && std::abs(sy) < ACTIVE_RANGE_Y_PX;
}

// Draws the trap and hurts what it touches; true when a mine went off.
static bool workTrap(Trap* trap, int sx, int sy)
{
    // on means switched on and in phase 0. A barrier is drawn and hurts only then. A flame jet is
    // always drawn but fires only then, and only within hearing range. Other active traps hurt
    // whatever their phase, and a crusher filters by phase inside trapContact. Only a mine that
    // hits reports true, which removes it.
    bool on = trap->active && trap->phase == PHASE_ACTIVE;
    switch (trap->type) {
    case TRAP_BARRIER:
        if (on) {
            drawTrap(trap, sx, sy, false);
            trapContact(trap);
        }
        return false;
    case TRAP_FLAMEJET:
        drawTrap(trap, sx, sy, true);
        if (on && withinHearing(sx, sy)) {
            fireFlame(trap);
        }
        return false;
    default:
        drawTrap(trap, sx, sy, false);
        return trap->active && trapContact(trap) && trap->type == TRAP_MINE;
    }
}

// Runs one trap; true when it is used up and leaves the stage.
static bool runTrap(Trap* trap)
{
    int sx = static_cast<int>(trap->x - engine.cameraX);
    int sy = static_cast<int>(trap->y - engine.cameraY);
    if (!isProcessed(trap, sx, sy)) {
        return false;
    }
    // The sound plays only when stepTrap asks for it and the trap is switched on.
    if (stepTrap(trap) && trap->active) {
        playTrapSound(trap, sx, sy);
    }
    // The mine lands after its fall step, so its position is corrected before drawing and contact
    // in the same frame.
    if (trap->type == TRAP_MINE) {
        landMine(trap);
    }
    if (trap->type == TRAP_SWING) {
        drawChain(trap);
    }
    return workTrap(trap, sx, sy);
}

void doTraps()
{
    // previous trails o so that a used-up trap can be unlinked. After a removal, the next trap is
    // read from previous, which stays where it was.
    GameObject* previous = map.traps.getHead();
    for (GameObject* o = previous->next; o != nullptr; o = previous->next) {
        if (runTrap(static_cast<Trap*>(o))) {
            map.traps.remove(previous, o);
        } else {
            previous = o;
        }
    }
}

void addObstacle(const char* name, int x, int y, const char* spriteName)
{
    // One sprite fills all three sprite slots. On an ice stage the block slides on instead of
    // stopping after each push.
    Entity* obstacle = new Entity();
    obstacle->setName(name);
    obstacle->setPosition(static_cast<float>(x), static_cast<float>(y));
    Sprite* sprite = graphics.getSprite(spriteName, true);
    obstacle->setSprites(sprite, sprite, sprite);
    if (map.isIce) {
        obstacle->flags |= ENT_SLIDES;
    }
    map.addObstacle(obstacle);
}

static bool sameFloor(const Entity* e, const Entity* obstacle)
{
    // Bottoms are compared as truncated integers: a mover whose feet are level with the block's
    // base can push it, while one standing on top cannot.
    return static_cast<int>(e->y + e->height) == static_cast<int>(obstacle->y + obstacle->height);
}

static void pushObstacle(Entity* e, Entity* obstacle)
{
    // The block takes half the pusher's speed, and the pusher is put flush against the side it
    // came from.
    obstacle->dx = e->dx / 2;
    if (e->dx < 0) {
        e->x = obstacle->x + obstacle->width;
    } else {
        e->x = obstacle->x - e->width;
    }
}

// Boxes that only touch do not count here: a hero pushed flush against a
// block's side must still be able to jump, and one walking along its top
// must not snag on it.
static bool boxesCross(float x1, float y1, int w1, int h1, float x2, float y2, int w2, int h2)
{
    // Strict comparisons, so boxes that share an edge do not cross.
    return x2 < x1 + w1 && x1 < x2 + w2 && y2 < y1 + h1 && y1 < y2 + h2;
}

bool checkObstacles(Entity* e, int vertical)
{
    float nx = vertical ? e->x : e->x + e->dx;
    float ny = vertical ? e->y + e->dy : e->y;
    for (GameObject* o = map.obstacles.getHead()->next; o != nullptr; o = o->next) {
        Entity* obstacle = static_cast<Entity*>(o);
        // The entity itself and teleporting blocks are passed over. The mover's height is cut by
        // one pixel so that its own floor contact is not a hit.
        if (obstacle == e || obstacle->hasFlag(ENT_TELEPORTING) ||
            !boxesCross(nx, ny, e->width, e->height - 1, obstacle->x, obstacle->y, obstacle->width,
                        obstacle->height)) {
            continue;
        }
        // A vertical hit stops falling. From the side, only a pusher on the same floor or a
        // player-owned ENT_TRAINBIT entity shoves the block, but either way the step is blocked.
        if (vertical) {
            e->dy = 0;
            e->falling = 0;
        } else if (sameFloor(e, obstacle) || (e->hasFlag(ENT_TRAINBIT) && e->owner == &player)) {
            pushObstacle(e, obstacle);
        }
        return true;
    }
    return false;
}

void doObstacles()
{
    for (GameObject* o = map.obstacles.getHead()->next; o != nullptr; o = o->next) {
        Entity* obstacle = static_cast<Entity*>(o);
        // A teleporting block is only moved: it is neither stopped nor drawn.
        if (obstacle->hasFlag(ENT_TELEPORTING)) {
            moveEntity(obstacle);
            continue;
        }
        // the movement step brings gravity unless the block is weightless
        moveEntity(obstacle);
        // After the move the block loses its push speed unless it slides, so a pushed block moves
        // only on frames when something pushes it.
        if (!obstacle->hasFlag(ENT_TELEPORTING) && !obstacle->hasFlag(ENT_SLIDES)) {
            obstacle->dx = 0;
        }
        int sx = static_cast<int>(obstacle->x) - engine.cameraX;
        int sy = static_cast<int>(obstacle->y) - engine.cameraY;
        // a sprite without pictures shows nothing rather than ending the game
        SDL_Surface* image = obstacle->currentImage();
        if (image != nullptr) {
            graphics.blit(image, sx, sy, graphics.screen, false);
        }
    }
}
