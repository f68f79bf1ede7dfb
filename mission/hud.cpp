// The heads-up display: gauges, weapon, info message or boss bar, the
// Extreme time limit; in full on the logical screen, compact on the
// zoomed display; and the statistics of the pause screen.
#include "mission/hud.h"

#include <libintl.h>

#include <cstdio>
#include <cstring>

#include "bosses/boss.h"
#include "engine/globals.h"
#include "entities/entity.h"
#include "entities/weapons.h"
#include "graphics/graphics.h"
#include "mission/objectives.h"
#include "world/map.h"

namespace {
// Health is drawn as 10 blocks, and oxygen or jetpack fuel as 7.
const int MAX_HEALTH = 10;
const int MAX_GAUGE = 7;
// Block i sits 15 pixels right of block i - 1, so 10 health blocks starting at x 80 end with one
// at x 215.
const int BLOCK_STEP_PX = 15;
// Warning blocks show only while engine.frameLoop is below 30, which makes them blink.
const int BLINK_HALF_FRAMES = 30;
// Health warns at 3 or below, oxygen at 3 or below, and fuel at 2 or below; the health test is
// strict and the other two are not.
const int HEALTH_WARNING_BELOW = 4;
const int OXYGEN_WARNING_AT = 3;
const int FUEL_WARNING_AT = 2;
// full layout
const int HEALTH_LABEL_X = 70;
const int HEALTH_BLOCKS_X = 80;
const int OXYGEN_LABEL_X = 340;
const int JETPACK_LABEL_X = 305;
const int GAUGE_BLOCKS_X = 350;
const int BLOCKS_Y = 7;
const int WEAPON_X = 630;
const int BOTTOM_BAR_Y = 455;
const int MESSAGE_Y = 466;
const int TIME_BAR_Y = 25;
const int TIME_Y = 35;
const int TIME_UP_Y = 220;
const int BOSS_NAME_X = 255;
const int BOSS_NAME_Y = 456;
const int BOSS_BAR_X = 264;
const int BOSS_BAR_Y = 462;
const int BOSS_FRAME_W = 202;
const int BOSS_FRAME_H = 12;
const int BOSS_BAR_W = 200;
const int BOSS_BAR_H = 10;
// compact layout on the 320x240 display
const int COMPACT_HEALTH_X = 10;
const int COMPACT_GAUGE_X = 210;
const int COMPACT_BLOCKS_Y = 4;
const int COMPACT_BAR_Y = 226;
const int COMPACT_BOSS_BAR_X = 59;
const int COMPACT_BOSS_BAR_Y = 227;
const int COMPACT_TEXT_Y = 233;
const int COMPACT_WEAPON_X = 8;
const int COMPACT_WEAPON_Y = 16;
const int COMPACT_TIME_UP_Y = 120;
const int COMPACT_FONT = 5;
// the weapon's name sits over the scene at full display size: the small
// font is a smudge there, the menu font with a dark ring reads at a glance
const int COMPACT_WEAPON_FONT = 0;
const int COMPACT_WEAPON_RING_PX = 1;
// pause screen
const int PAUSE_DARKEN = 130;
const int PAUSE_LABEL_X = 310;
const int PAUSE_VALUE_X = 330;
const int PAUSE_OPTIONAL_X = 450;
const int PAUSE_TITLE_Y = 50;
const int PAUSE_FIRST_Y = 80;
const int PAUSE_MIA_Y = 220;
const int PAUSE_OBJECTIVES_Y = 250;
const int PAUSE_STEP_Y = 30;
const int PAUSE_TIME_Y = 468;
// the mission time covers the message bar, whose text would show through
const int PAUSE_TIME_BAND_Y = 452;
const int PAUSE_TIME_BAND_H = 28;
const int RED_SECONDS = 10;
const int YELLOW_SECONDS = 30;
}

// Indexed by engine.infoType; drawInfoMessage falls back to the first entry, white, for any type
// outside 0 to 4.
static const SDL_Color MESSAGE_COLOURS[] = {
    {255, 255, 255, 0}, {0, 255, 0, 0}, {255, 170, 0, 0}, {0, 255, 255, 0}, {255, 0, 0, 0},
};

static void white()
{
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
}

static void red()
{
    graphics.setFontColour(255, 0, 0, 0, 0, 0);
}

static void green()
{
    graphics.setFontColour(0, 255, 0, 0, 0, 0);
}

static bool blinkOn()
{
    return engine.frameLoop < BLINK_HALF_FRAMES;
}

static bool hasAquaLung()
{
    // engine.cheatExtras counts as having both the aqua lung and the jetpack.
    return game.hasAquaLung || engine.cheatExtras;
}

static bool hasJetpack()
{
    return game.hasJetpack || engine.cheatExtras;
}

static SDL_Surface* blockImage(const char* name)
{
    // Null when no sprite has that name, and drawBlock then draws nothing for that block.
    Sprite* sprite = graphics.getSprite(name, false);
    return (sprite != nullptr) ? sprite->image[0] : nullptr;
}

static void drawBlock(SDL_Surface* image, int x, int y, bool compact)
{
    if (image == nullptr) {
        return;
    }
    if (compact) {
        graphics.blitZoomed(image, x, y, false);
    } else {
        graphics.blit(image, x, y, graphics.screen, false);
    }
}

// A row of blocks, full up to `value`, warning blocks over the full ones
// when `warn` is set; onto the logical screen or, compact, the display.
static void drawBlocks(int x, int y, int count, int value, const char* full, const char* empty, bool warn,
                       bool compact)
{
    SDL_Surface* fullImage = blockImage(full);
    SDL_Surface* emptyImage = blockImage(empty);
    SDL_Surface* warningImage = blockImage("WarningBlock");
    // Example: count 10 and value 3 draws full blocks 0 to 2 and empty blocks 3 to 9; with warn
    // set, only blocks 0 to 2 get the blinking overlay, drawn on top at the same spot.
    for (int i = 0; i < count; i++) {
        drawBlock((i < value) ? fullImage : emptyImage, x + BLOCK_STEP_PX * i, y, compact);
        if (warn && i < value && blinkOn()) {
            drawBlock(warningImage, x + BLOCK_STEP_PX * i, y, compact);
        }
    }
}

static void drawHealth(int x, int y, bool compact)
{
    drawBlocks(x, y, MAX_HEALTH, player.health, "HealthBlock", "HealthBlockEmpty",
               player.health < HEALTH_WARNING_BELOW, compact);
}

static void drawOxygen(int x, int y, bool compact)
{
    drawBlocks(x, y, MAX_GAUGE, player.oxygen, "OxygenBlock", "OxygenBlockEmpty", player.oxygen <= OXYGEN_WARNING_AT,
               compact);
}

static void drawFuel(int x, int y, bool compact)
{
    // No fuel warning while the player has ENT_FLIES; the fuel gauge reuses the oxygen block
    // images.
    bool warn = player.fuel <= FUEL_WARNING_AT && !player.hasFlag(ENT_FLIES);
    drawBlocks(x, y, MAX_GAUGE, player.fuel, "OxygenBlock", "OxygenBlockEmpty", warn, compact);
}

static void drawSecondGauge()
{
    // Without the aqua lung the oxygen gauge takes this place; with it, jetpack fuel is shown only
    // if the jetpack is also held, and with the aqua lung alone nothing is drawn here.
    if (!hasAquaLung()) {
        graphics.drawString(gettext("Oxygen"), OXYGEN_LABEL_X, 0, ALIGN_RIGHT, graphics.screen);
        drawOxygen(GAUGE_BLOCKS_X, BLOCKS_Y, false);
    } else if (hasJetpack()) {
        graphics.drawString(gettext("Jetpack"), JETPACK_LABEL_X, 0, ALIGN_RIGHT, graphics.screen);
        drawFuel(GAUGE_BLOCKS_X, BLOCKS_Y, false);
    }
}

// The bar of the boss in charge of the stage, while no message about the
// aqua lung or the jetpack needs the line.
static bool showsBossBar()
{
    if (map.mainBossPart == nullptr) {
        return false;
    }
    // At MISSION_GAMECOMPLETE the boss bar shows whatever the message says.
    if (game.missionStatus == MISSION_GAMECOMPLETE) {
        return true;
    }
    // strstr is case-sensitive, so only text containing "Aqua" or "Jet" written exactly so gives
    // the line to the message.
    return strstr(engine.infoText, "Aqua") == nullptr && strstr(engine.infoText, "Jet") == nullptr;
}

// The name of the boss in charge and what is left of its health.
static void drawBossBar(bool compact, SDL_Surface* dest)
{
    int rectX = compact ? COMPACT_BOSS_BAR_X : BOSS_BAR_X;
    int rectY = compact ? COMPACT_BOSS_BAR_Y : BOSS_BAR_Y;
    const Boss* boss = map.mainBossPart;
    graphics.drawInfoBar(compact ? COMPACT_BAR_Y : BOTTOM_BAR_Y, dest);
    // The compact name is centred at a quarter of SCREEN_WIDTH; the full layout ends the name at x
    // 255, just left of the bar at 264.
    if (compact) {
        graphics.drawString(gettext(boss->name), SCREEN_WIDTH / 4, COMPACT_TEXT_Y, ALIGN_CENTRE, dest);
    } else {
        graphics.drawString(gettext(boss->name), BOSS_NAME_X, BOSS_NAME_Y, ALIGN_RIGHT, dest);
    }
    graphics.drawRect(rectX, rectY, BOSS_FRAME_W, BOSS_FRAME_H, graphics.white, dest);
    // The 200 by 10 black bar sits 1 pixel inside the 202 by 12 white frame, leaving a 1-pixel
    // outline.
    graphics.drawRect(rectX + 1, rectY + 1, BOSS_BAR_W, BOSS_BAR_H, graphics.black, dest);
    if (boss->health > 0) {
        // Health times map.bossBarScale gives pixels; with a scale of 2, health 50 fills 100 of
        // the 200 pixels. Nothing red is drawn at zero health or below.
        int width = static_cast<int>(boss->health * map.bossBarScale);
        graphics.drawRect(rectX + 1, rectY + 1, width, BOSS_BAR_H, graphics.red, dest);
    }
}

// Shows the info message and ages it: a message set for 180 frames is
// on screen for 181.
static void drawInfoMessage(int barY, int x, int y, SDL_Surface* dest)
{
    const SDL_Color& c = MESSAGE_COLOURS[(engine.infoType >= 0 && engine.infoType <= 4) ? engine.infoType : 0];
    graphics.setFontColour(c.r, c.g, c.b, 0, 0, 0);
    graphics.drawInfoBar(barY, dest);
    graphics.drawString(engine.infoText, x, y, ALIGN_CENTRE, dest);
    // The text is cleared on the frame the timer is 0, after it has been drawn, and the decrement
    // to -1 then makes drawBottomLine stop calling this; infoPriority is reset to -1 at the same
    // time.
    if (engine.infoTimer == 0) {
        engine.infoPriority = -1;
        engine.infoText[0] = '\0';
    }
    engine.infoTimer--;
    white();
}

static void drawBottomLine(bool compact)
{
    // Compact drawing goes to graphics.video, and the full HUD goes to graphics.screen.
    SDL_Surface* dest = compact ? graphics.video : graphics.screen;
    int barY = compact ? COMPACT_BAR_Y : BOTTOM_BAR_Y;
    // The boss bar takes precedence; while it shows, drawInfoMessage is not called, so the
    // message's timer does not count down.
    if (showsBossBar()) {
        drawBossBar(compact, dest);
    } else if (engine.infoTimer >= 0) {
        drawInfoMessage(barY, SCREEN_WIDTH / (compact ? 4 : 2), compact ? COMPACT_TEXT_Y : MESSAGE_Y, dest);
    }
}

static const char* weaponName()
{
    // With no weapon an empty string is drawn.
    return (player.currentWeapon != nullptr) ? gettext(player.currentWeapon->name) : "";
}

// The Extreme clock; at 0:00 the mission is lost and no continue is left.
static void drawTimeLimit(bool compact)
{
    SDL_Surface* dest = compact ? graphics.video : graphics.screen;
    graphics.drawInfoBar(compact ? COMPACT_BAR_Y : TIME_BAR_Y, dest);
    // Time is up only when both minutes and seconds are 0 or below; continuesLeft is set to 0 on
    // every frame this is drawn, and the caller's font size is put back afterwards.
    if (map.remainingMinutes <= 0 && map.remainingSeconds <= 0) {
        int font = graphics.fontSize;
        graphics.setFontSize(compact ? 2 : 3);
        red();
        graphics.drawString(gettext("Mission Failed! Time Up!"), compact ? VIDEO_WIDTH / 2 : SCREEN_WIDTH / 2,
                            compact ? COMPACT_TIME_UP_Y : TIME_UP_Y, ALIGN_CENTRE, dest);
        graphics.setFontSize(font);
        game.continuesLeft = 0;
        white();
        return;
    }
    white();
    // The red test runs after the yellow one and overrides it: 1:05 is white, 0:25 yellow and 0:08
    // red.
    if (map.remainingMinutes == 0 && map.remainingSeconds <= YELLOW_SECONDS) {
        graphics.setFontColour(255, 255, 0, 0, 0, 0);
    }
    if (map.remainingMinutes == 0 && map.remainingSeconds <= RED_SECONDS) {
        red();
    }
    char text[64];
    snprintf(text, sizeof(text), gettext("Time Remaining: %.2d:%.2d"), map.remainingMinutes, map.remainingSeconds);
    graphics.drawString(text, compact ? VIDEO_WIDTH / 2 : SCREEN_WIDTH / 2, compact ? COMPACT_TEXT_Y : TIME_Y,
                        ALIGN_CENTRE, dest);
    white();
}

void drawHud()
{
    // While zoomed in mission view, nothing is drawn to the logical screen.
    if (engine.zoom && engine.missionView) {
        return;
    }
    graphics.setFontSize(0);
    white();
    graphics.drawInfoBar(0, graphics.screen);
    graphics.drawString(gettext("Health"), HEALTH_LABEL_X, 0, ALIGN_RIGHT, graphics.screen);
    drawHealth(HEALTH_BLOCKS_X, BLOCKS_Y, false);
    drawSecondGauge();
    drawBottomLine(false);
    white();
    graphics.drawString(weaponName(), WEAPON_X, 0, ALIGN_RIGHT, graphics.screen);
    // The time limit is shown only on Extreme and only on maps that have one.
    if (game.skill == SKILL_EXTREME && map.hasTimeLimit) {
        drawTimeLimit(false);
    }
}

void drawCompactHud()
{
    // The caller's font size is saved and restored at the end, since this switches between the
    // compact font and font 0.
    int font = graphics.fontSize;
    graphics.setFontSize(COMPACT_FONT);
    white();
    drawHealth(COMPACT_HEALTH_X, COMPACT_BLOCKS_Y, true);
    // With both items the jetpack fuel is shown, without the aqua lung the oxygen, and with the
    // aqua lung alone no second gauge.
    if (hasAquaLung() && hasJetpack()) {
        drawFuel(COMPACT_GAUGE_X, COMPACT_BLOCKS_Y, true);
    } else if (!hasAquaLung()) {
        // player.oxygen < 4 warns at oxygen 3 or below, the same point drawOxygen uses.
        drawBlocks(COMPACT_GAUGE_X, COMPACT_BLOCKS_Y, MAX_GAUGE, player.oxygen, "OxygenBlock", "OxygenBlockEmpty",
                   player.oxygen < HEALTH_WARNING_BELOW, true);
    }
    drawBottomLine(true);
    white();
    // The weapon name switches to font 0 with a 1-pixel ring, then back to the compact font before
    // the time limit.
    graphics.setFontSize(COMPACT_WEAPON_FONT);
    graphics.drawOutlinedString(weaponName(), COMPACT_WEAPON_X, COMPACT_WEAPON_Y, ALIGN_LEFT, COMPACT_WEAPON_RING_PX,
                                graphics.video);
    graphics.setFontSize(COMPACT_FONT);
    if (game.skill == SKILL_EXTREME && map.hasTimeLimit) {
        drawTimeLimit(true);
    }
    graphics.setFontSize(font);
}

static void drawPauseLine(const char* label, const char* value, int y)
{
    white();
    graphics.drawString(label, PAUSE_LABEL_X, y, ALIGN_RIGHT, graphics.screen);
    graphics.drawString(value, PAUSE_VALUE_X, y, ALIGN_LEFT, graphics.screen);
}

static void drawPauseStatistics()
{
    char value[64];
    // Shows the MIAs still unfound, which is the total minus those found.
    snprintf(value, sizeof(value), "%d", map.totalMIAs - map.foundMIAs);
    drawPauseLine(gettext("MIAs in Area"), value, PAUSE_FIRST_Y);
    snprintf(value, sizeof(value), "%d", game.missionEnemiesDefeated);
    drawPauseLine(gettext("Enemies Defeated"), value, PAUSE_FIRST_Y + PAUSE_STEP_Y);
    snprintf(value, sizeof(value), "%d / %d", map.foundItems, map.totalItems);
    drawPauseLine(gettext("Items Collected"), value, PAUSE_FIRST_Y + 2 * PAUSE_STEP_Y);
    snprintf(value, sizeof(value), gettext("%d Hits"), game.bestCombo);
    drawPauseLine(gettext("Best Combo"), value, PAUSE_FIRST_Y + 3 * PAUSE_STEP_Y);
}

static void drawPauseMias()
{
    char text[64];
    white();
    snprintf(text, sizeof(text), ngettext("Rescue %d MIA", "Rescue %d MIAs", map.requiredMIAs),
             map.requiredMIAs);
    graphics.drawString(text, PAUSE_LABEL_X, PAUSE_MIA_Y, ALIGN_RIGHT, graphics.screen);
    // Meeting or passing the required count gives a green "Completed"; otherwise it is red found /
    // required.
    if (map.foundMIAs >= map.requiredMIAs) {
        green();
        snprintf(text, sizeof(text), "%s", gettext("Completed"));
    } else {
        red();
        snprintf(text, sizeof(text), "%d / %d", map.foundMIAs, map.requiredMIAs);
    }
    graphics.drawString(text, PAUSE_VALUE_X, PAUSE_MIA_Y, ALIGN_LEFT, graphics.screen);
}

static void drawPauseObjective(const Objective* objective, int y)
{
    white();
    const char* description = objectiveHidden(objective) ? "???? ???????? ????" : gettext(objective->description);
    graphics.drawString(description, PAUSE_LABEL_X, y, ALIGN_RIGHT, graphics.screen);
    char text[64];
    // A targetValue of -1 can never count as finished.
    bool finished = objective->targetValue != -1 && objective->currentValue >= objective->targetValue;
    // Cases in order: a -1 target, or an unfinished one-step target, is a red "Incomplete"; a met
    // target is a green "Completed"; anything else is a red "current / target", so 2 of 5 reads "2
    // / 5".
    if (objective->targetValue == -1 || (!finished && objective->targetValue == 1)) {
        red();
        snprintf(text, sizeof(text), "%s", gettext("Incomplete"));
    } else if (finished) {
        green();
        snprintf(text, sizeof(text), "%s", gettext("Completed"));
    } else {
        red();
        snprintf(text, sizeof(text), "%d / %d", objective->currentValue, objective->targetValue);
    }
    graphics.drawString(text, PAUSE_VALUE_X, y, ALIGN_LEFT, graphics.screen);
    // "(optional)" is added only to objectives that are neither required nor finished.
    if (!objective->required && !finished) {
        white();
        graphics.drawString(gettext("(optional)"), PAUSE_OPTIONAL_X, y, ALIGN_LEFT, graphics.screen);
    }
}

void drawPauseScreen()
{
    graphics.darkenScreen(PAUSE_DARKEN);
    graphics.setFontSize(1);
    white();
    graphics.drawString(gettext("*** PAUSED ***"), SCREEN_WIDTH / 2, PAUSE_TITLE_Y, ALIGN_CENTRE, graphics.screen);
    drawPauseStatistics();
    // The MIA line appears only when the map has MIAs; objectives always start at y 250 and are 30
    // pixels apart.
    if (map.totalMIAs > 0) {
        drawPauseMias();
    }
    int y = PAUSE_OBJECTIVES_Y;
    for (GameObject* o = map.objectives.getHead()->next; o != nullptr; o = o->next) {
        drawPauseObjective(static_cast<Objective*>(o), y);
        y += PAUSE_STEP_Y;
    }
    white();
    // The band runs from y 452 for 28 pixels, down to 480, and holds the time line at y 468.
    graphics.drawRect(0, PAUSE_TIME_BAND_Y, SCREEN_WIDTH, PAUSE_TIME_BAND_H, graphics.black, graphics.screen);
    char text[128];
    snprintf(text, sizeof(text), "%s - %.2d:%.2d:%.2d", gettext("Mission Time"), game.missionHours,
             game.missionMinutes, game.missionSeconds);
    graphics.drawString(text, SCREEN_WIDTH / 2, PAUSE_TIME_Y, ALIGN_CENTRE, graphics.screen);
    // Font size is left at 0 for the caller.
    graphics.setFontSize(0);
}
