// The hero: the nine controls turned into walking, jumping, swimming,
// jetpack flight and firing; falling out of the stage, drowning, dying and
// being put back at the respawn point.
#include "entities/player.h"

#include <libintl.h>

#include "engine/globals.h"
#include "entities/effects.h"
#include "entities/entity.h"
#include "entities/movement.h"
#include "entities/weapons.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "resources/mathfuncs.h"
#include "world/map.h"

namespace {
const int FULL_HEALTH = 10;
const int FALL_OUT_DEPTH_PX = 500;
const int STUNNED_IMMUNE = 121;      // from here on a hit hero has no control
const int DEATH_FRAMES = 60;         // from health 0 to the burst
const int FULL_OXYGEN = 7;
const int FULL_FUEL = 7;
const int JETPACK_MIN_FUEL = 4;
const int RESPAWN_IMMUNE = 120;
const int RESPAWN_STARS = 50;
const int SND_RESPAWN = 16;
const int SND_CHOKING = 27;
const int SND_SPLAT = 14;
const int SND_POP = 46;
const int CH_ANY = -1;
const int CHOKE_TIMER = 30;
const int WIND_CALM_FRAMES = 90;
const int HURT_FLASH_PERIOD = 5;

const float WALK_SPEED_PX = 4.0f;
const float ICE_STEP_PX = 0.1f;
const float ICE_MAX_SPEED_PX = 5.0f;
const float JETPACK_STEP_PX = 0.1f;
const float JETPACK_MAX_SPEED_PX = 8.0f;
const float JUMP_SPEED_PX = -10.25f;
const float SWIM_UP_SPEED_PX = -4.0f;
const float SWIM_DOWN_SPEED_PX = 2.0f;
const float WIND_FACTOR = 0.1f;
const float WIND_MAX_DRIFT_PX = 2.0f;
const int SPEED_CHEAT_FACTOR = 3;
const int JETPACK_CHEAT_CLIMB = 2;

// the hero's box is kept inside the stage's scroll limits and this bottom
const int RIGHT_MARGIN_PX = 608;
const int TOP_MARGIN_PX = 5;
const float LOWEST_Y_PX = 9664.0f;
const float LEFTMOST_X_PX = 10.0f;

const int BURST_BLOOD = 25;
const int BURST_DROPS = 150;
}

// Hands the three sprites to the hero in the order right-facing, left-facing, then the one used
// when he is hurt.
static void setSprites(const char* right, const char* left, const char* hurtSprite)
{
    player.setSprites(graphics.getSprite(right, true), graphics.getSprite(left, true),
                      graphics.getSprite(hurtSprite, true));
}

void setPlayerFootSprites()
{
    setSprites("BobRight", "BobLeft", "BobSpin");
}

void setPlayerJetpackSprites()
{
    setSprites("JPBobRight", "JPBobLeft", "BobSpin");
}

// Zeroes every field the hero uses. His owner points back at himself, which is the same value
// fireBullet copies into the owner of each of his shots. His sprites stay null until
// setPlayerFootSprites or setPlayerJetpackSprites is called.
void resetPlayer()
{
    player.next = nullptr;
    player.id = 0;
    player.referenced = 0;
    player.setName("");
    player.x = player.y = player.dx = player.dy = 0;
    player.tx = player.ty = player.width = player.height = 0;
    player.oxygen = FULL_OXYGEN;
    player.fuel = FULL_FUEL;
    player.immune = RESPAWN_IMMUNE;
    player.environment = ENV_AIR;
    player.damage = player.face = 0;
    player.environmentTimer = player.environmentPeriod = 0;
    player.health = player.reload = player.value = 0;
    player.flags = 0;
    player.currentFrame = player.frameTimer = 0;
    player.deathSound = -1;
    player.sprite[0] = player.sprite[1] = player.sprite[2] = nullptr;
    player.falling = 0;
    player.currentWeapon = nullptr;
    player.dead = 0;
    player.owner = &player;
}

// Health is not touched here. Clearing ENT_TELEPORTING ends the teleport branch of doPlayer. The
// stars start 10 px right of and below the new top-left corner.
void respawnPlayer()
{
    float x, y;
    game.getRespawnPoint(x, y);
    player.x = x;
    player.y = y;
    player.oxygen = FULL_OXYGEN;
    player.fuel = FULL_FUEL;
    player.immune = RESPAWN_IMMUNE;
    player.environment = ENV_AIR;
    player.dx = player.dy = 0;
    addTeleportStars(player.x + 10, player.y + 10, RESPAWN_STARS, SND_RESPAWN);
    player.flags &= ~(ENT_FLIES | ENT_TELEPORTING);
    setPlayerFootSprites();
    map.windChangeTime = WIND_CALM_FRAMES;
    map.windPower = 0;
}

// With gore on, 25 blood drops leave with dy between -15 and -5, so they all fly upward first.
// Without gore, 150 yellow drops spread in every direction at up to 5 px a frame.
void playerBurst()
{
    if (game.gore) {
        for (int i = 0; i < BURST_BLOOD; i++) {
            float x = player.x + rrand(-3, 3);
            float y = player.y + rrand(-3, 3);
            float dx = static_cast<float>(rrand(-5, 5));
            float dy = static_cast<float>(rrand(-15, -5));
            addEffectAt(x, y, dx, dy, EFF_BLOOD);
        }
        audio.playSound(SND_SPLAT, CH_ANY);
        return;
    }
    for (int i = 0; i < BURST_DROPS; i++) {
        float x = player.x + rrand(-3, 3);
        float y = player.y + rrand(-3, 3);
        float dx = static_cast<float>(rrand(-5, 5));
        float dy = static_cast<float>(rrand(-5, 5));
        addColouredDrop(x, y, dx, dy, static_cast<int>(graphics.yellow));
    }
    audio.playSound(SND_POP, CH_ANY);
}

// Standing on the ground the hero sinks half a pixel every other frame and
// reads as falling then, so for his picture the ground under his feet counts
// (a lift or a crate keeps him from falling outright).
static bool onFirmFooting()
{
    if (!player.falling) {
        return true;
    }
    // y + height is the first pixel row below the box, and x + width - 1 is the last pixel column
    // inside it. So only the tiles directly under the box's two bottom corners are tested.
    int row = static_cast<int>(player.y + player.height) >> TILE_SHIFT;
    int left = static_cast<int>(player.x) >> TILE_SHIFT;
    int right = static_cast<int>(player.x + player.width - 1) >> TILE_SHIFT;
    // Any part of that row lying outside the map counts as no footing.
    if (row < 0 || row >= MAP_HEIGHT || left < 0 || right >= MAP_WIDTH) {
        return false;
    }
    return map.isSolid(left, row) || map.isSolid(right, row);
}

// A hero at rest on his feet is shown in the at-ease pose (which blinks on
// its own clock) rather than the first stride of the walk. Only the picture
// changes: his box stays the walk sprite's first frame.
static SDL_Surface* restingImage(SDL_Surface* image)
{
    // The face value picks the sprite: steer sets 0 for right and 1 for left.
    Sprite* walk = player.sprite[player.face];
    // The at-ease pose is used only when all of these hold: the walk's first frame is showing,
    // horizontal speed is exactly zero and the hero stands on footing.
    if (walk == nullptr || image != walk->image[0] || player.dx != 0 || !onFirmFooting()) {
        return image;
    }
    bool facingRight = walk == graphics.getSprite("BobRight", false);
    // Jetpack sprites or any other pair keep their own picture.
    if (!facingRight && walk != graphics.getSprite("BobLeft", false)) {
        return image;
    }
    Sprite* rest = graphics.getSprite(facingRight ? "BobStand" : "BobStandLeft", false);
    return (rest != nullptr && rest->getCurrentFrame() != nullptr) ? rest->getCurrentFrame() : image;
}

static void drawPlayer()
{
    SDL_Surface* image = restingImage(player.currentImage());
    if (image != nullptr) {
        graphics.blit(image, static_cast<int>(player.x - engine.cameraX),
                      static_cast<int>(player.y - engine.cameraY), graphics.screen, false);
    }
}

static bool hasJetpack()
{
    return game.hasJetpack || engine.cheatExtras;
}

static bool hasBreathingGear()
{
    return game.hasAquaLung || engine.cheatExtras;
}

static void toggleJetpack()
{
    // The key is consumed at once, so holding it toggles the jetpack only once.
    config.resetControl(CONTROL_JETPACK);
    if (!hasJetpack()) {
        engine.setInfoMessage(gettext("Don't have jetpack!"), 0, 0);
        return;
    }
    if (player.hasFlag(ENT_FLIES)) {
        player.flags &= ~ENT_FLIES;
        setPlayerFootSprites();
        return;
    }
    // One message covers both low fuel and any environment that is neither air nor water. Below 4
    // fuel the jetpack will not start, but a flight already going is not stopped by this check.
    if (player.fuel < JETPACK_MIN_FUEL || player.environment != ENV_AIR) {
        if (player.environment == ENV_WATER) {
            engine.setInfoMessage(gettext("Jetpack cannot be used underwater"), 0, 0);
        } else {
            engine.setInfoMessage(gettext("Jetpack is recharging..."), 0, 0);
        }
        return;
    }
    player.flags |= ENT_FLIES;
    setPlayerJetpackSprites();
}

// One frame of left or right: dir is -1 or 1.
static void steer(int dir)
{
    player.face = (dir < 0) ? 1 : 0;
    if (player.hasFlag(ENT_FLIES)) {
        // Flight speeds up 0.1 px per frame in the pressed direction and is capped at 8. Starting
        // from rest, the cap is reached after 80 frames.
        player.dx += dir * JETPACK_STEP_PX;
        limitFloat(player.dx, -JETPACK_MAX_SPEED_PX, JETPACK_MAX_SPEED_PX);
    } else {
        // On ice, control() leaves dx alone between frames, so speed builds 0.1 px per frame up to
        // 5 and carries on when the key is released.
        if (map.isIce) {
            player.dx += dir * ICE_STEP_PX;
            limitFloat(player.dx, -ICE_MAX_SPEED_PX, ICE_MAX_SPEED_PX);
        } else {
            // On normal ground the speed is set rather than added. With the speed cheat on it
            // becomes 4 × 3 = 12 px.
            player.dx = dir * WALK_SPEED_PX;
        }
        player.animate();
    }
    if (engine.cheatSpeed) {
        player.dx *= SPEED_CHEAT_FACTOR;
    }
}

static void walk()
{
    bool left = config.isControl(CONTROL_LEFT);
    bool right = config.isControl(CONTROL_RIGHT);
    // Wind only nudges a hero who presses neither direction and drifts slower than 2 px. Each such
    // frame adds a tenth of map.windPower to dx.
    if (map.isArctic && !left && !right && player.dx > -WIND_MAX_DRIFT_PX && player.dx < WIND_MAX_DRIFT_PX) {
        player.dx += map.windPower * WIND_FACTOR;
    }
    if (left) {
        steer(-1);
    } else if (right) {
        steer(1);
    } else if (!player.hasFlag(ENT_FLIES)) {
        // Frame 0 while idle is what lets restingImage swap in the at-ease pose.
        player.currentFrame = 0;
    }
}

static void keepInsideStage()
{
    // The position is clamped before the move as well as after it (keepBelowRightAndTop), so a
    // respawn or a push outside the limits is pulled back first.
    limitFloat(player.x, LEFTMOST_X_PX, static_cast<float>(map.limitRight + RIGHT_MARGIN_PX));
    limitFloat(player.y, static_cast<float>(map.limitUp + TOP_MARGIN_PX), LOWEST_Y_PX);
}

static void climb()
{
    if (player.hasFlag(ENT_FLIES)) {
        player.dy -= JETPACK_STEP_PX;
        limitFloat(player.dy, -JETPACK_MAX_SPEED_PX, JETPACK_MAX_SPEED_PX);
        if (engine.cheatSpeed) {
            player.dy *= JETPACK_CHEAT_CLIMB;
        }
    } else if (player.environment == ENV_AIR) {
        // Setting falling at once stops a second jump on the next frame, even before gravity has
        // acted.
        if (!player.falling) {
            player.dy = JUMP_SPEED_PX;
            player.falling = 1;
            // one jump per press: holding the button does not jump again
            config.resetControl(CONTROL_UP);
            config.resetControl(CONTROL_JUMP);
        }
    } else {
        // Every environment other than air swims upward at a fixed 4 px per frame.
        player.dy = SWIM_UP_SPEED_PX;
        player.animate();
        if (engine.cheatSpeed) {
            player.dy *= SPEED_CHEAT_FACTOR;
        }
    }
}

static void descend()
{
    if (player.hasFlag(ENT_FLIES)) {
        player.dy += JETPACK_STEP_PX;
        limitFloat(player.dy, -JETPACK_MAX_SPEED_PX, JETPACK_MAX_SPEED_PX);
    } else if (player.environment != ENV_AIR) {
        player.dy = SWIM_DOWN_SPEED_PX;
        player.animate();
    } else {
        // On foot in air, down does nothing, and the speed cheat is skipped too.
        return;
    }
    if (engine.cheatSpeed) {
        player.dy *= SPEED_CHEAT_FACTOR;
    }
}

// This runs after moveEntity. It also cancels any speed still pushing against the right edge or
// the top, so the hero does not press into the limit on the next frame.
static void keepBelowRightAndTop()
{
    float right = static_cast<float>(map.limitRight + RIGHT_MARGIN_PX);
    float top = static_cast<float>(map.limitUp + TOP_MARGIN_PX);
    if (player.x > right) {
        player.x = right;
        if (player.dx > 0) {
            player.dx = 0;
        }
    }
    if (player.y < top) {
        player.y = top;
        if (player.dy < 0) {
            player.dy = 0;
        }
    }
    if (player.y > LOWEST_Y_PX) {
        player.y = LOWEST_Y_PX;
    }
}

static void fire()
{
    Weapon* w = player.currentWeapon;
    // Nothing is fired without a weapon, without the fire control, or while reload is still
    // counting.
    if (w == nullptr || !config.isControl(CONTROL_FIRE) || player.reload != 0) {
        return;
    }
    // The weapon's dx is used as the shot speed, negated when the hero faces left.
    float speed = static_cast<float>(getWeaponSpeed(w, player.face));
    fireBullet(&player, speed, 0);
    // The spread weapon adds two more shots with a vertical offset of 2 and -2 on top of the
    // weapon's own dy.
    if (w->id == WEAPON_KIND_SPREAD) {
        fireBullet(&player, speed, 2);
        fireBullet(&player, speed, -2);
    }
}

// Once the jetpack is off, the flying pictures go (the swimming ones stay).
static void takeOffJetpackSprites()
{
    // Only the right-facing picture is compared, since setPlayerJetpackSprites always sets the
    // pair together.
    if (player.sprite[0] == graphics.getSprite("JPBobRight", false)) {
        setPlayerFootSprites();
    }
}

static void breatheUnderWater()
{
    if (player.environment != ENV_WATER) {
        return;
    }
    // Water switches flight off every frame the hero is in it.
    player.flags &= ~ENT_FLIES;
    takeOffJetpackSprites();
    addBubble(player.x, player.y);
    // The choking sound plays only in the single frame where the environment timer equals 30 and
    // oxygen has run out.
    if (player.environmentTimer == CHOKE_TIMER && player.oxygen == 0) {
        audio.playSound(SND_CHOKING, CH_ANY);
    }
}

static void tickPlayer()
{
    player.tick();
    // With no fuel left the jetpack pictures are taken off.
    if (player.fuel == 0) {
        takeOffJetpackSprites();
    }
    if (hasBreathingGear()) {
        player.oxygen = FULL_OXYGEN;
    }
    if (engine.cheatFuel) {
        player.fuel = FULL_FUEL;
    }
}

static bool shownThisFrame()
{
    // While immune, the hero is drawn only when immune is a multiple of 5. For example, at 120 he
    // is shown, from 119 to 116 he is hidden, and at 115 he is shown again. At 0 he is always
    // shown.
    if (player.immune % HURT_FLASH_PERIOD != 0 || player.hasFlag(ENT_TELEPORTING)) {
        return false;
    }
    // In any other mission status the hero is not drawn by this path.
    int status = game.missionStatus;
    return status == MISSION_PLAYING || status == MISSION_COMPLETE || status == MISSION_GAMECOMPLETE;
}

static void drawInControl()
{
    if (!shownThisFrame()) {
        return;
    }
    if (player.hasFlag(ENT_FLIES)) {
        player.animate();
        // The flame sits at the hero's left edge when facing right and 16 px in when facing left,
        // 10 px down, with 1 px of jitter.
        float x = player.x + 16 * player.face + rrand(-1, 1);
        float y = player.y + rrand(-1, 1) + 10;
        addFlame(x, y);
    }
    drawPlayer();
}

static void control()
{
    // On foot and off ice, speed is cleared each frame before the controls are read, so releasing
    // the key stops the hero at once.
    if (!player.hasFlag(ENT_FLIES) && !map.isIce) {
        player.dx = 0;
    }
    if (config.isControl(CONTROL_JETPACK)) {
        toggleJetpack();
    }
    walk();
    keepInsideStage();
    if (config.isControl(CONTROL_UP) || config.isControl(CONTROL_JUMP)) {
        climb();
    }
    if (config.isControl(CONTROL_DOWN)) {
        descend();
    }
    // The order matters. Controls set dx and dy, then the move applies them, then the limits are
    // applied to the result. Firing follows, so shots leave from the new position, and drawing
    // comes last.
    moveEntity(&player);
    keepBelowRightAndTop();
    fire();
    breatheUnderWater();
    tickPlayer();
    drawInControl();
}

// Dead or stunned: the body moves on its own; a dead hero bursts after a
// second.
static void drift()
{
    // While drifting, oxygen is refilled by the aqua lung alone.
    player.tick();
    if (game.hasAquaLung) {
        player.oxygen = FULL_OXYGEN;
    }
    moveEntity(&player);
    drawPlayer();
    // From 0, health drops one per frame, so the burst comes in the frame it reaches -60. After
    // that, doPlayer skips the hero entirely.
    if (player.health < 1) {
        player.health--;
        if (player.health == -DEATH_FRAMES) {
            playerBurst();
        }
    }
}

static void checkFallenOut()
{
    // The hero is out only once his y passes 500 px below the stage's lower limit.
    if (player.y <= map.limitDown + FALL_OUT_DEPTH_PX) {
        return;
    }
    // Health is lost only while game.statusTimer is zero.
    if (game.statusTimer == 0) {
        player.health--;
    }
    // With health gone the mission becomes MISSION_DEAD, otherwise MISSION_PLAYEROUT.
    game.setMissionStatus(player.health < 1 ? MISSION_DEAD : MISSION_PLAYEROUT);
}

void doPlayer()
{
    // The health cheat refills health at the start of every frame, before any check below can see
    // it low.
    if (engine.cheatHealth) {
        player.health = FULL_HEALTH;
    }
    if (game.missionStatus == MISSION_ESCAPED) {
        return;
    }
    // The fall-out test runs before every other branch, so it also applies while teleporting or
    // dying.
    checkFallenOut();
    if (player.hasFlag(ENT_TELEPORTING)) {
        moveEntity(&player);
        return;
    }
    // A hero who has fallen out is still drawn and moved, but takes no controls.
    if (game.missionStatus == MISSION_PLAYEROUT) {
        drawPlayer();
        moveEntity(&player);
        return;
    }
    if (player.health <= -DEATH_FRAMES) {
        return;
    }
    // An immune value of 121 or more means stunned, so the body drifts without control. The 120
    // given by a respawn or a bullet hit stays below that and keeps control.
    if (player.health < 1 || player.immune >= STUNNED_IMMUNE) {
        drift();
        return;
    }
    control();
}
