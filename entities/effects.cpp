// Eye candy: particles and effects, the named bursts, and the snow and
// wind of arctic stages.
#include "entities/effects.h"

#include "engine/globals.h"
#include "entities/entity.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "resources/mathfuncs.h"
#include "world/map.h"

namespace {
// Each effect made by addEffectAt starts with this life. Leaving the view's top or left edge, or
// touching a solid tile, ends it sooner.
const int EFFECT_LIFE_FRAMES = 120;
const float EFFECT_GRAVITY_PX = 0.5f;
// Added to a weighted particle's dy each frame, a fifth of the pull on effects.
const double PARTICLE_GRAVITY_PX = 0.1;
const int CH_TELEPORT = 7;
const int BUBBLE_ODDS = 50;
const int BUBBLE_DROP_PX = 19;
const int SNOW_FLAKES_PER_FRAME = 50;
const int SNOW_LIFE_FRAMES = 120;
const int FLAME_LIFE_FRAMES = 12;
const int MAX_WIND = 3;
}

static Sprite* effectSprite(const char* name)
{
    return graphics.getSprite(name, true);
}

// The start frame is random so a cloud of one sprite does not animate in step; maxFrame 3 gives a
// start of 0 to 3. A frameTimer of 1 makes the first draw step the frame. The frame index is
// stored in one byte.
void Map::addParticle(float x, float y, float dx, float dy, int health, int colour, Sprite* sprite, int flags)
{
    Particle* particle = new Particle();
    particle->x = x;
    particle->y = y;
    particle->dx = dx;
    particle->dy = dy;
    particle->health = health;
    particle->colour = colour;
    particle->sprite = sprite;
    // Flags are kept in one byte; only PAR_WEIGHTLESS and PAR_DIES_ON_SOLID are read.
    particle->flags = static_cast<unsigned char>(flags);
    if (sprite != nullptr) {
        particle->currentFrame = static_cast<unsigned char>(prand() % (sprite->maxFrame + 1));
        particle->frameTimer = 1;
    }
    particles.add(particle);
}

void addEffectAt(float x, float y, float dx, float dy, int kind)
{
    Effect* effect = new Effect();
    effect->x = x;
    effect->y = y;
    effect->dx = dx;
    effect->dy = dy;
    effect->flags = kind;
    effect->health = EFFECT_LIFE_FRAMES;
    map.addEffect(effect);
}

void addColouredDrop(float x, float y, float dx, float dy, int colour)
{
    Effect* effect = new Effect();
    effect->x = x;
    effect->y = y;
    effect->dx = dx;
    effect->dy = dy;
    // The two kinds share no bit, so adding them equals OR-ing them: 0x10 + 8 = 0x18. A weightless
    // drop flies straight.
    effect->flags = EFF_COLOURED + EFF_WEIGHTLESS;
    effect->colour = colour;
    // Drops live 60 to 90 frames instead of the fixed EFFECT_LIFE_FRAMES.
    effect->health = rrand(60, 90);
    map.addEffect(effect);
}

static float randomInBox(float start, int size)
{
    // A size of zero or less puts the piece at the start corner instead of taking a remainder by
    // zero; for a 20-pixel-wide entity the offset is prand() % 20.
    return start + ((size > 0) ? prand() % size : 0);
}

void addBlood(Entity* e, float dx, float dy, int count)
{
    // With gore off there is no blood at all; enemyDeathBurst throws coloured drops instead.
    if (!game.gore) {
        return;
    }
    // The blood cheat triples the count, so 4 becomes 12.
    if (engine.cheatBlood) {
        count *= 3;
    }
    for (int i = 0; i < count; i++) {
        float bx = randomInBox(e->x, e->width);
        float by = randomInBox(e->y, e->height);
        addEffectAt(bx, by, dx, dy, EFF_BLOOD);
    }
}

void addDebris(Entity* e, float dx, float dy, int count)
{
    for (int i = 0; i < count; i++) {
        float bx = randomInBox(e->x, e->width);
        float by = randomInBox(e->y, e->height);
        // Three values of prand() % 4 give fire and one gives smoke.
        int kind = (prand() % 4 != 0) ? EFF_FIRE : EFF_SMOKE;
        addEffectAt(bx, by, dx, dy, kind);
    }
}

static Uint32 sparkColour()
{
    // The table is rebuilt on each call from graphics' current colours; it has five entries,
    // matched by % 5.
    const Uint32 colours[] = {graphics.white, graphics.grey, graphics.blue, graphics.cyan, graphics.red};
    return colours[prand() % 5];
}

// colour -1 gives every spark its own colour
void addSparks(float x, float y, int count, int colour)
{
    for (int i = 0; i < count; i++) {
        // Each speed component lies between -1 and 1 in steps of 1/30 pixel per frame.
        float dx = rrand(-30, 30) / 30.0f;
        float dy = rrand(-30, 30) / 30.0f;
        int life = rrand(5, 30);
        int c = (colour == -1) ? static_cast<int>(sparkColour()) : colour;
        map.addParticle(x, y, dx, dy, life, c, nullptr, 0);
    }
}

void addFlame(float x, float y)
{
    map.addParticle(x, y, 0, 0, FLAME_LIFE_FRAMES, static_cast<int>(graphics.red),
                    effectSprite("SmallExplosion"), PAR_WEIGHTLESS);
}

void addSmoke(float x, float y)
{
    float sx = x + rrand(-2, 2);
    float sy = y + rrand(-2, 2);
    map.addParticle(sx, sy, 0, 1, rrand(5, 30), static_cast<int>(graphics.red), effectSprite("Explosion"),
                    PAR_DIES_ON_SOLID);
}

void addBubble(float x, float y)
{
    // A bubble is made only when prand() % 50 is zero, so on one call in fifty.
    if (prand() % BUBBLE_ODDS != 0) {
        return;
    }
    // The bubble spreads over 32 pixels across and starts 19 below y. It rises 1 to 3 pixels a
    // frame and pops on a solid tile.
    float bx = x + prand() % 32;
    float dy = static_cast<float>(rrand(-3, -1));
    map.addParticle(bx, y + BUBBLE_DROP_PX, 0, dy, rrand(30, 90), 0, effectSprite("Bubble"),
                    PAR_WEIGHTLESS | PAR_DIES_ON_SOLID);
}

static void addPieces(float x, float y, int count, int maxUp, const char* spriteName)
{
    Sprite* sprite = effectSprite(spriteName);
    for (int i = 0; i < count; i++) {
        float dx = static_cast<float>(rrand(-2, 2));
        // rrand(maxUp, -1) gives an upward start, -3 to -1 for stalagmite pieces and -4 to -1 for
        // wall pieces. The pieces are weighted, so they then fall.
        float dy = static_cast<float>(rrand(maxUp, -1));
        map.addParticle(x, y, dx, dy, rrand(5, 30), 0, sprite, 0);
    }
}

void addStalagPieces(float x, float y)
{
    addPieces(x, y, rrand(3, 6), -3, "StalagPiece");
}

void addWallPieces(float x, float y)
{
    addPieces(x, y, rrand(4, 8), -4, "WallPiece");
}

void addTeleportStars(float x, float y, int count, int sound)
{
    Sprite* sprite = effectSprite("TeleportStar");
    for (int i = 0; i < count; i++) {
        // Stars move up to 1.5 pixels a frame on each axis, since 30 * 0.05 is 1.5.
        float dx = rrand(-30, 30) * 0.05f;
        float dy = rrand(-30, 30) * 0.05f;
        map.addParticle(x, y, dx, dy, rrand(30, 60), 0, sprite, PAR_WEIGHTLESS);
    }
    // A sound of -1 means silent.
    if (sound != -1) {
        audio.playSound(sound, CH_TELEPORT);
    }
}

static bool solidAtPixel(float x, float y)
{
    // Pixels become tile indexes by the shift. Anything off the map counts as open, so effects and
    // particles are not stopped at the map's edge here.
    int column = static_cast<int>(x) >> TILE_SHIFT;
    int row = static_cast<int>(y) >> TILE_SHIFT;
    if (column < 0 || row < 0 || column >= MAP_WIDTH || row >= MAP_HEIGHT) {
        return false;
    }
    return map.isSolid(column, row);
}

static void leaveTrail(const Effect* effect)
{
    // Each frame of flight drops one particle with 5 to 10 frames of life and a slight fall. The
    // kinds are tested in the order blood, fire, smoke, coloured, so the first matching flag picks
    // the look.
    int life = rrand(5, 10);
    int red = static_cast<int>(graphics.red);
    if (effect->flags & EFF_BLOOD) {
        map.addParticle(effect->x, effect->y, 0, 1, life, red, effectSprite("RedBloodParticle"), PAR_DIES_ON_SOLID);
    } else if (effect->flags & EFF_FIRE) {
        map.addParticle(effect->x, effect->y, 0, 1, life, red, effectSprite("SmallExplosion"), PAR_DIES_ON_SOLID);
    } else if (effect->flags & EFF_SMOKE) {
        map.addParticle(effect->x, effect->y, 0, 1, life, red, effectSprite("Smoke"), PAR_DIES_ON_SOLID);
    } else if (effect->flags & EFF_COLOURED) {
        map.addParticle(effect->x, effect->y, 0, 1, life, effect->colour, nullptr, PAR_DIES_ON_SOLID);
    }
}

// An effect that leaves the view to the left or top is gone; to the
// right or bottom it flies on until its life ends.
static void updateEffect(Effect* effect)
{
    effect->x += effect->dx;
    effect->y += effect->dy;
    // Gravity is added after the move, so it bends the next frame's path.
    if (!(effect->flags & EFF_WEIGHTLESS)) {
        effect->dy += EFFECT_GRAVITY_PX;
    }
    effect->health--;
    // The trail is laid at the new position before the death test, so an effect leaves a last
    // particle even on the frame it ends.
    leaveTrail(effect);
    if (effect->x - engine.cameraX < 0 || effect->y - engine.cameraY < 0 || solidAtPixel(effect->x, effect->y)) {
        effect->health = 0;
    }
}

void doEffects()
{
    // The walk keeps the node before the current one so remove can be given both. previous
    // advances only when the effect is kept; after a removal, previous->next is read again to
    // reach the following one.
    GameObject* previous = map.effects.getHead();
    while (previous->next != nullptr) {
        Effect* effect = static_cast<Effect*>(previous->next);
        updateEffect(effect);
        if (effect->health <= 0) {
            map.effects.remove(previous, effect);
        } else {
            previous = effect;
        }
    }
}

static void drawParticle(Particle* particle)
{
    // Positions are truncated to whole pixels before the camera offset is subtracted.
    int sx = static_cast<int>(particle->x) - engine.cameraX;
    int sy = static_cast<int>(particle->y) - engine.cameraY;
    if (particle->sprite == nullptr) {
        graphics.putPixel(sx, sy, static_cast<Uint32>(particle->colour), graphics.screen);
        return;
    }
    particle->frameTimer--;
    if (particle->frameTimer == 0) {
        particle->currentFrame++;
        particle->sprite->getFrame(particle->currentFrame, particle->frameTimer);
    }
    SDL_Surface* image = particle->sprite->image[particle->currentFrame];
    if (image != nullptr) {
        graphics.blit(image, sx, sy, graphics.screen, false);
    }
}

static void updateParticle(Particle* particle)
{
    // The particle is drawn before it moves, so it shows where it stood at the start of the frame;
    // doParticles both updates and draws.
    drawParticle(particle);
    particle->health--;
    particle->x += particle->dx;
    particle->y += particle->dy;
    if (!(particle->flags & PAR_WEIGHTLESS)) {
        particle->dy = static_cast<float>(particle->dy + PARTICLE_GRAVITY_PX);
    }
    if ((particle->flags & PAR_DIES_ON_SOLID) && solidAtPixel(particle->x, particle->y)) {
        particle->health = 0;
    }
}

void doParticles()
{
    GameObject* previous = map.particles.getHead();
    while (previous->next != nullptr) {
        Particle* particle = static_cast<Particle*>(previous->next);
        updateParticle(particle);
        if (particle->health < 1) {
            map.particles.remove(previous, particle);
        } else {
            previous = particle;
        }
    }
}

static void changeWind()
{
    // When the countdown reaches zero, the wind becomes calm on half the calls and otherwise takes
    // rrand(-3, 3). That power then holds for 60 to 600 frames.
    map.windChangeTime--;
    if (map.windChangeTime >= 1) {
        return;
    }
    map.windPower = 0;
    if (rrand(0, 1) == 0) {
        map.windPower = static_cast<float>(rrand(-MAX_WIND, MAX_WIND));
    }
    map.windChangeTime = rrand(60, 600);
}

void doWeather()
{
    if (!map.isArctic) {
        return;
    }
    changeWind();
    const Uint32 colours[] = {graphics.white, graphics.lightGrey, graphics.grey, graphics.darkGrey};
    // With the hero under x 320, flakes start anywhere from -100 to 700; otherwise they start
    // within 450 pixels of him. This x is drawn once per call, so all fifty flakes of a frame
    // share it and differ only in height.
    float sx = (player.x < 320) ? rrand(-100, 700) : player.x + rrand(-450, 450);
    for (int i = 0; i < SNOW_FLAKES_PER_FRAME; i++) {
        float sy = player.y + rrand(-450, 450);
        // Drift follows the wind: at power 3 a flake moves 0.03 to 3 pixels a frame sideways, and
        // in calm it falls straight at 0.1 to 1 pixel a frame.
        float dx = rrand(1, 100) * map.windPower * 0.01f;
        float dy = rrand(1, 10) * 0.1f;
        int colour = static_cast<int>(colours[prand() % 4]);
        map.addParticle(sx, sy, dx, dy, SNOW_LIFE_FRAMES, colour, nullptr, PAR_WEIGHTLESS);
    }
}
