// Presenting a frame on the display, screenshots, the full-screen toggle
// and the fatal screen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "engine/engine.h"
#include "graphics/graphics.h"
#include "graphics/scaledown.h"
#include "resources/mathfuncs.h"

namespace {
const int SCREENSHOT_KEY = SDLK_F12;
const int FULLSCREEN_KEY = SDLK_F10;
const int FULLSCREEN_RETURN_KEY = SDLK_RETURN;
const int FULLSCREEN_ALT_KEY = SDLK_LALT;
const char SCREENSHOT_FOLDER[] = "screenshots";
const Uint32 FATAL_FRAME_MS = 16;
}

void Graphics::chooseScaleDown()
{
    const SDL_PixelFormat* f = video->format;
    if (isFormat565(f)) {
        scaleDown = scaleDown565;
    } else if (isFormat8888(f)) {
        scaleDown = scaleDown8888;
    } else {
        scaleDown = scaleDownAny;
    }
}

// The window follows the hero but lags behind him by half his distance
// from the view's nearer edge, so he is not always dead centre.
void getZoomWindow(int px, int py, int& left, int& top)
{
    left = (px <= VIDEO_WIDTH) ? px - px / 2 : px - (SCREEN_WIDTH - px) / 2;
    top = (py <= VIDEO_HEIGHT) ? py - py / 2 : py - (SCREEN_HEIGHT - py) / 2;
    limitInt(left, 0, SCREEN_WIDTH - VIDEO_WIDTH);
    limitInt(top, 0, SCREEN_HEIGHT - VIDEO_HEIGHT);
}

void Graphics::presentFrame()
{
    if (engine->zoom && engine->missionView && getZoomFocus != nullptr) {
        int x;
        int y;
        // a dead hero leaves the display as it was
        if (!getZoomFocus(x, y)) {
            return;
        }
        int left;
        int top;
        getZoomWindow(x - engine->cameraX, y - engine->cameraY, left, top);
        SDL_Rect window = {Sint16(left), Sint16(top), VIDEO_WIDTH, VIDEO_HEIGHT};
        SDL_BlitSurface(screen, &window, video, nullptr);
        if (drawZoomedHud != nullptr) {
            drawZoomedHud();
        }
        return;
    }
    lock(screen);
    lock(video);
    scaleDown(screen, video);
    unlock(video);
    unlock(screen);
}

void Graphics::takeScreenshot()
{
    struct stat info;
    if (stat(SCREENSHOT_FOLDER, &info) != 0) {
        mkdir(SCREENSHOT_FOLDER, 0755);
    }
    snprintf(screenshotPath, sizeof(screenshotPath), "%s/screenshot%.3d.bmp", SCREENSHOT_FOLDER,
             screenshotNumber);
    SDL_SaveBMP(screen, screenshotPath);
    screenshotNumber++;
    engine->keyState[SCREENSHOT_KEY] = 0;
}

void Graphics::toggleFullScreen()
{
    SDL_WM_ToggleFullScreen(video);
    engine->fullscreen = !engine->fullscreen;
    engine->keyState[FULLSCREEN_KEY] = 0;
    engine->keyState[FULLSCREEN_RETURN_KEY] = 0;
    engine->keyState[FULLSCREEN_ALT_KEY] = 0;
}

void Graphics::updateScreen()
{
    if (medalMessageTimer > 0) {
        medalMessageTimer--;
        drawMedalBanner();
    }
    presentFrame();
    SDL_Flip(video);
    if (engine->keyState[SCREENSHOT_KEY]) {
        takeScreenshot();
    }
    const unsigned char* keys = engine->keyState;
    if (keys[FULLSCREEN_KEY] || (keys[FULLSCREEN_RETURN_KEY] && keys[FULLSCREEN_ALT_KEY])) {
        toggleFullScreen();
    }
}

void Graphics::drawFatalText()
{
    setFontSize(0);
    setFontColour(255, 255, 255, 0, 0, 0);
    const char* const steps[] = {
        "1) Try reinstalling the game.",
        "2) Ensure you have SDL 1.2.5 or greater installed.",
        "3) Ensure you have the latest versions of additional required SDL libraries.",
        "4) Install using an RPM if you originally built the game from source",
        "or try building from source if you installed using an RPM.",
        "5) Visit the Quarrow : Ironmire project page and check for updates.",
    };
    int y = 190;
    for (const char* line : steps) {
        drawString(line, 75, y, ALIGN_LEFT, screen);
        y += 20;
    }
    setFontSize(1);
    drawString("If problems persist the Quarrow : Ironmire developers will help,", 320, 360, ALIGN_CENTRE,
               screen);
    drawString("but not with modified code or data.", 320, 380, ALIGN_CENTRE, screen);
    drawString("Quarrow : Ironmire will now exit", 320, 420, ALIGN_CENTRE, screen);
    drawString("Press Escape to continue", 320, 450, ALIGN_CENTRE, screen);
}

// Nothing can be shown before the fonts exist, and nobody can press Escape
// on the dummy display of a headless run: both end straight away.
void Graphics::showErrorAndExit(const char* format, const char* argument)
{
    char message[512];
    snprintf(message, sizeof(message), format, argument);
    fprintf(stderr, "%s\n", message);
    if (screen == nullptr || fonts[0] == nullptr || fonts[1] == nullptr || fonts[3] == nullptr) {
        printf("%s\n", message);
        exit(1);
    }
    SDL_FillRect(screen, nullptr, black);
    setFontSize(3);
    setFontColour(255, 0, 0, 0, 0, 0);
    drawString("An unforseen error has occurred", 320, 50, ALIGN_CENTRE, screen);
    setFontSize(1);
    setFontColour(255, 255, 255, 0, 0, 0);
    drawString(message, 320, 90, ALIGN_CENTRE, screen);
    drawString("You may wish to try the following,", 50, 150, ALIGN_LEFT, screen);
    drawFatalText();

    char driver[32] = {};
    bool headless = SDL_VideoDriverName(driver, sizeof(driver)) != nullptr && strcmp(driver, "dummy") == 0;
    engine->flushInput();
    while (true) {
        updateScreen();
        engine->getInput();
        if (engine->keyState[SDLK_ESCAPE] || headless) {
            break;
        }
        SDL_Delay(FATAL_FRAME_MS);
    }
    exit(1);
}
