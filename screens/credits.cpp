// The credits roll at 25 pixels a second whatever the frame rate; no key
// cuts them short. When the last line has risen to its place the screen
// holds, the music fades and the game goes back to the title.
#include "screens/credits.h"

#include <libintl.h>

#include <cstdio>
#include <cstring>

#include "engine/catalogue.h"
#include "engine/globals.h"
#include "engine/states.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "screens/scenes.h"
#include "world/map.h"

namespace {
const char CREDITS_FILE[] = "data/credits";
const char BACKGROUND_FILE[] = "gfx/main/creditsBack.png";
const char DEVICE_FILE[] = "gfx/main/creditsDevice.png";
const char CREDITS_MUSIC[] = "music/autumnsDawning.s3m";
const int LINE_SIZE = 256;
const int MAX_CREDIT_LINES = 1000;
const int MAX_FONT = 5;
// every line starts below the bottom of the screen
const double FIRST_Y = 520;
// the device rises this far above the line seven from the end
const int DEVICE_LINES_FROM_END = 7;
const double DEVICE_ABOVE_PX = 50;
const double SCROLL_PER_HUNDREDTH_PX = 0.25;
const double REST_Y = 350;
const double VISIBLE_FROM_Y = 10;
const double VISIBLE_TO_Y = 470;
const int BAND_HEIGHT = 30;
const int BACKGROUND_Y = 365;
const int CENTRE_X = 320;
const int FRAME_MS = 16;
const int HOLD_MS = 12000;
}

bool parseCredits(const char* text, CreditsRoll& roll)
{
    TextLines lines(text);
    char line[LINE_SIZE];
    int count = 0;
    if (!lines.read(line, sizeof(line)) || sscanf(line, "%d", &count) != 1 || count < 0 ||
        count > MAX_CREDIT_LINES) {
        return false;
    }
    delete[] roll.lines;
    roll.lines = new CreditLine[count];
    roll.count = count;
    double y = FIRST_Y;
    for (int i = 0; i < count; i++) {
        CreditLine& credit = roll.lines[i];
        int gap = 0;
        if (!lines.read(line, sizeof(line)) ||
            sscanf(line, "%d %d %99[^\n\r]", &gap, &credit.font, credit.text) < 2) {
            // a roll cut short is no roll at all
            roll.count = 0;
            return false;
        }
        if (credit.font < 0 || credit.font > MAX_FONT) {
            credit.font = 0;
        }
        y += gap;
        credit.y = y;
    }
    // with fewer lines than that the device leads the roll
    int below = (count >= DEVICE_LINES_FROM_END) ? count - DEVICE_LINES_FROM_END : 0;
    roll.deviceY = ((count > 0) ? roll.lines[below].y : FIRST_Y) - DEVICE_ABOVE_PX;
    return true;
}

void scrollCredits(CreditsRoll& roll, float delta)
{
    double step = static_cast<double>(delta) * SCROLL_PER_HUNDREDTH_PX;
    roll.deviceY -= step;
    for (int i = 0; i < roll.count; i++) {
        roll.lines[i].y -= step;
    }
}

bool creditsRolling(const CreditsRoll& roll)
{
    return roll.count > 0 && roll.lines[roll.count - 1].y > REST_Y;
}

static bool onScreen(double y)
{
    return y > VISIBLE_FROM_Y && y < VISIBLE_TO_Y;
}

static void makeCreditPictures(CreditsRoll& roll)
{
    graphics.setFontColour(0xff, 0xff, 0xff, 0x00, 0x00, 0x00);
    for (int i = 0; i < roll.count; i++) {
        CreditLine& credit = roll.lines[i];
        graphics.setFontSize(credit.font);
        credit.picture = graphics.addSprite("credit", graphics.getString(translate(credit.text), true));
    }
    roll.device = graphics.addSprite("credit", graphics.loadImage(DEVICE_FILE));
}

static void drawCredits(const CreditsRoll& roll, SDL_Surface* background)
{
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    graphics.blit(background, 0, BACKGROUND_Y, graphics.screen, false);
    if (onScreen(roll.deviceY)) {
        graphics.blit(roll.device, CENTRE_X, static_cast<int>(roll.deviceY), graphics.screen, true);
    }
    for (int i = 0; i < roll.count; i++) {
        if (onScreen(roll.lines[i].y)) {
            graphics.blit(roll.lines[i].picture, CENTRE_X, static_cast<int>(roll.lines[i].y), graphics.screen,
                          true);
        }
    }
    // lines are never seen in the top and bottom bands
    graphics.drawRect(0, 0, SCREEN_WIDTH, BAND_HEIGHT, graphics.black, graphics.screen);
    graphics.drawRect(0, SCREEN_HEIGHT - BAND_HEIGHT, SCREEN_WIDTH, BAND_HEIGHT, graphics.black, graphics.screen);
}

// Once the credits have rolled to their end, a later roll may be cut short
// with Escape, Return, Space, Ctrl or a pad button.
static void rollCredits(CreditsRoll& roll, SDL_Surface* background)
{
    audio.loadMusic(CREDITS_MUSIC);
    audio.playMusic();
    engine.resetTimer();
    const bool skippable = (engine.endingsSeen & ENDING_CREDITS) != 0;
    engine.clearInput();
    while (creditsRolling(roll)) {
        graphics.updateScreen();
        engine.getInput();
        if (skippable && engine.userAccepts()) {
            engine.clearInput();
            return;
        }
        engine.doTimeDifference();
        scrollCredits(roll, engine.timeDifference);
        drawCredits(roll, background);
        SDL_Delay(FRAME_MS);
    }
}

void doCredits()
{
    map.clear();
    SDL_Surface* background = graphics.addSprite("CreditsBackGround", graphics.loadImage(BACKGROUND_FILE));
    const char* file = gettext(CREDITS_FILE);
    CreditsRoll roll;
    if (!engine.loadData(file) || !parseCredits(reinterpret_cast<char*>(engine.dataBuffer), roll)) {
        // the game is already won; without its credits it goes back to the title
        printf("Warning: the credits (%s) are missing or malformed\n", file);
        return;
    }
    makeCreditPictures(roll);
    rollCredits(roll, background);
    engine.endingsSeen |= ENDING_CREDITS;
    graphics.delay(HOLD_MS);
    audio.fadeMusic();
    graphics.fadeToBlack();
    graphics.freeSprites();
}
