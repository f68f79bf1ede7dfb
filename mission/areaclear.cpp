// The area-clear screen at the end of a finished stage: the banner rises,
// the rescued MIAs line up, fireworks for a perfect stage, and on the
// player's word the books are closed and the game is saved.
#include <libintl.h>

#include <cstdio>

#include "campaign/gamedata.h"
#include "engine/globals.h"
#include "entities/effects.h"
#include "entities/entity.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "mission/missionloop.h"
#include "mission/objectives.h"
#include "mission/pending.h"
#include "resources/mathfuncs.h"
#include "world/map.h"

namespace {
const int PANEL_W = 550;
const int PANEL_H = 420;
// The panel's alpha out of 255; at 180 the background stays faintly visible through it.
const int PANEL_ALPHA = 180;
const int LABEL_X = 360;
const int VALUE_X = 380;
const int MIA_LINE_Y = 130;
const int FIRST_OBJECTIVE_Y = 150;
const int OBJECTIVE_STEP_Y = 20;
// Rescued MIAs start at x 700 and slide left 35 pixels a frame; each new row of eight sits 25
// pixels below the last.
const int LINEUP_START_X = 700;
const int LINEUP_Y = 335;
const int LINEUP_STEP_PX = 25;
const int LINEUP_COLUMNS = 8;
const int LINEUP_NARROW_PX = 176;
const int LINEUP_WIDE_LEFT = 232;
const int SLIDE_SPEED_PX = 35;
// The banner rises 5 pixels a frame from 520 to 70, which takes (520 - 70) / 5 = 90 frames before
// the MIAs begin to move.
const int BANNER_START_Y = 520;
const int BANNER_STOP_Y = 70;
const int BANNER_SPEED_PX = 5;
const int TIME_Y = 420;
const int FIREWORK_STARS = 50;
const int FRAME_MS = 16;
const int SND_POP_SLOT = 0;
const int SND_CHEER_SLOT = 1;
const int CH_POP = 0;
const int CH_CHEER = 1;
}

// A rescued MIA's place in the line-up, and how it gets there.
struct LineupPlace {
    // Points into map.mias, so moving a place moves the map's own entity.
    Entity* mia;
    // The x at which this MIA's slide stops.
    int targetX;
};

static void drawPanel()
{
    // A new surface on each call; it is framed, blended, blitted onto the background and freed
    // straight after.
    SDL_Surface* panel = graphics.createSurface(PANEL_W, PANEL_H);
    graphics.drawRect(0, 0, PANEL_W, PANEL_H, graphics.black, graphics.white, panel);
    SDL_SetAlpha(panel, SDL_SRCALPHA | SDL_RLEACCEL, PANEL_ALPHA);
    graphics.blit(panel, SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2, graphics.background, true);
    SDL_FreeSurface(panel);
}

// Red "current / target" while short, except a one-step target, which reads "Incomplete"; green
// "Completed" once reached. For example 2 of 5 shows "2 / 5", 0 of 1 shows "Incomplete", and 6 of
// 5 shows "Completed".
static void drawResult(int current, int target, int y)
{
    char text[64];
    if (current < target) {
        if (target == 1) {
            snprintf(text, sizeof(text), "%s", gettext("Incomplete"));
        } else {
            snprintf(text, sizeof(text), "%d / %d", current, target);
        }
        graphics.setFontColour(255, 0, 0, 0, 0, 0);
    } else {
        snprintf(text, sizeof(text), "%s", gettext("Completed"));
        graphics.setFontColour(0, 255, 0, 0, 0, 0);
    }
    graphics.drawString(text, VALUE_X, y, ALIGN_LEFT, graphics.background);
}

static void drawObjectiveList()
{
    graphics.setFontSize(0);
    char text[128];
    // The MIA line appears only when the stage has MIAs; once enough are found, drawResult(1, 1)
    // gives the green "Completed".
    if (map.totalMIAs > 0) {
        graphics.setFontColour(255, 255, 255, 0, 0, 0);
        snprintf(text, sizeof(text), ngettext("Rescue %d MIA", "Rescue %d MIAs", map.requiredMIAs),
                 map.requiredMIAs);
        graphics.drawString(text, LABEL_X, MIA_LINE_Y, ALIGN_RIGHT, graphics.background);
        if (map.foundMIAs < map.requiredMIAs) {
            snprintf(text, sizeof(text), "%d / %d", map.foundMIAs, map.requiredMIAs);
            graphics.setFontColour(255, 0, 0, 0, 0, 0);
            graphics.drawString(text, VALUE_X, MIA_LINE_Y, ALIGN_LEFT, graphics.background);
        } else {
            drawResult(1, 1, MIA_LINE_Y);
        }
    }
    int y = FIRST_OBJECTIVE_Y;
    for (GameObject* o = map.objectives.getHead()->next; o != nullptr; o = o->next) {
        Objective* objective = static_cast<Objective*>(o);
        graphics.setFontColour(255, 255, 255, 0, 0, 0);
        // Hidden objectives show a fixed placeholder instead of their description, but their
        // result is still drawn.
        const char* description =
            objectiveHidden(objective) ? "???? ???????? ????" : gettext(objective->description);
        graphics.drawString(description, LABEL_X, y, ALIGN_RIGHT, graphics.background);
        drawResult(objective->currentValue, objective->targetValue, y);
        y += OBJECTIVE_STEP_Y;
    }
}

// Rescued MIAs wait off the right edge, eight to a row.
static int lineUpMias(LineupPlace* places, int capacity)
{
    int rescued = 0;
    for (GameObject* o = map.mias.getHead()->next; o != nullptr; o = o->next) {
        Entity* mia = static_cast<Entity*>(o);
        // Only MIAs with health below 1 are placed, and at most capacity of them; the integer
        // division puts the ninth one (rescued 8) on the second row, 25 pixels lower.
        if (mia->health < 1 && rescued < capacity) {
            mia->x = LINEUP_START_X;
            mia->y = static_cast<float>(LINEUP_Y + LINEUP_STEP_PX * (rescued / LINEUP_COLUMNS));
            places[rescued].mia = mia;
            rescued++;
        }
    }
    // Targets are worked out after counting because the row's left edge depends on how many were
    // placed: under 176 pixels wide it is based on the row's width, otherwise it is 232.
    int width = LINEUP_STEP_PX * rescued;
    int left = (width < LINEUP_NARROW_PX) ? (SCREEN_WIDTH - width) / 2 : LINEUP_WIDE_LEFT;
    for (int i = 0; i < rescued; i++) {
        // Column i % 8 repeats on every row, so the ninth MIA lines up under the first.
        places[i].targetX = left / 2 + LINEUP_STEP_PX * (i % LINEUP_COLUMNS);
    }
    return rescued;
}

// Moves the MIA that is on its way; returns the index of the next one to
// start once it has arrived.
static int slideMias(LineupPlace* places, int count, int moving)
{
    // MIAs after the moving one are not drawn; those before it have reached their targets and are
    // drawn there.
    for (int i = 0; i < count && i <= moving; i++) {
        Entity* mia = places[i].mia;
        if (i == moving) {
            // x equals 700 only on the first frame of a slide, so the pop plays once per MIA.
            if (mia->x == LINEUP_START_X) {
                audio.playSound(SND_POP_SLOT, CH_POP);
            }
            mia->x -= SLIDE_SPEED_PX;
            // Example: from 700 with a target of 100, after 17 steps x is 105 and the 18th step
            // gives 70, so it is clamped to 100 and the next MIA starts.
            if (mia->x <= places[i].targetX) {
                mia->x = static_cast<float>(places[i].targetX);
                moving++;
            }
        }
        graphics.blit(mia->currentImage(), static_cast<int>(mia->x), static_cast<int>(mia->y), graphics.screen,
                      false);
    }
    return moving;
}

static int nextFireworkDelay()
{
    // Gives 0, 10, 20, 30, 40 or 50 frames.
    return (prand() % 6) * 10;
}

static void launchFirework()
{
    Sprite* star = graphics.getSprite("TeleportStar", true);
    float x = static_cast<float>(rrand(50, 585));
    float y = static_cast<float>(rrand(55, 85));
    for (int i = 0; i < FIREWORK_STARS; i++) {
        // Life, then rise, then drift: one draw per statement keeps the
        // order every compiler's build and every replay shares.
        int life = rrand(30, 60);
        // Each roll is scaled by 0.05, so a roll of 30 gives a speed of 1.5.
        float dy = rrand(-30, 30) * 0.05f;
        float dx = rrand(-30, 30) * 0.05f;
        map.addParticle(x, y, dx, dy, life, graphics.red, star, PAR_WEIGHTLESS);
    }
}

static void drawMissionTime()
{
    char text[128];
    // %.2d pads to two digits, so 1 hour 5 minutes 3 seconds reads 01:05:03.
    snprintf(text, sizeof(text), "%s - %.2d:%.2d:%.2d", gettext("Mission Time"), game.missionHours,
             game.missionMinutes, game.missionSeconds);
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
    graphics.drawString(text, SCREEN_WIDTH / 2, TIME_Y, ALIGN_CENTRE, graphics.screen);
}

void showAreaClear()
{
    bool perfect = stagePerfect();
    SDL_Surface* banner = graphics.loadImage(perfect ? "gfx/main/areaPerfect.png" : "gfx/main/areaClear.png");
    graphics.loadBackground("gfx/main/areaClearBackGround.jpg");
    // The panel and the objective list are drawn once onto graphics.background; the loop repaints
    // that surface each frame and redraws only the banner, MIAs, particles and time over it.
    drawPanel();
    audio.loadSound(SND_POP_SLOT, "sound/pop1.wav");
    audio.loadSound(SND_CHEER_SLOT, "sound/cheer.wav");
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    graphics.updateScreen();

    // One place per MIA on the map is enough, since lineUpMias never places more than capacity.
    const int capacity = map.mias.size();
    LineupPlace* places = new LineupPlace[capacity + 1];
    int rescued = lineUpMias(places, capacity);
    drawObjectiveList();

    engine.setPlayerPosition(0, 0, -1, -1, -1, -1);
    // Input is flushed and cleared before the wait so that input left over from the stage does not
    // accept the screen at once.
    engine.flushInput();
    engine.clearInput();
    if (perfect) {
        audio.playSound(SND_CHEER_SLOT, CH_CHEER);
    }
    // Particles left from the stage are cleared, so doParticles draws only this screen's
    // fireworks.
    map.particles.clear();
    int bannerY = BANNER_START_Y;
    int moving = 0;
    int fireworkTimer = nextFireworkDelay();
    while (!engine.userAccepts()) {
        engine.getInput();
        graphics.drawBackground();
        graphics.blit(banner, SCREEN_WIDTH / 2, bannerY, graphics.screen, true);
        // The MIAs slide only once the banner has stopped.
        if (bannerY > BANNER_STOP_Y) {
            bannerY -= BANNER_SPEED_PX;
        } else {
            moving = slideMias(places, rescued, moving);
        }
        // The timer is decremented before the test, so a delay of 0 fires on the next frame just
        // as 1 would, while 10 waits ten frames.
        if (perfect && --fireworkTimer <= 0) {
            launchFirework();
            fireworkTimer = nextFireworkDelay();
        }
        doParticles();
        drawMissionTime();
        graphics.updateScreen();
        SDL_Delay(FRAME_MS);
    }
    // Freed only after the loop, because slideMias keeps reading places until the player accepts.
    delete[] places;
    SDL_FreeSurface(banner);
    audio.haltMusic();
    // Bookkeeping runs before the save in every case; a training mission skips only the save.
    endStageBookkeeping();
    if (!trainingMission) {
        saveGame();
    }
}
