// Presenting a frame on the display, screenshots, the full-screen toggle
// and the fatal screen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "engine/engine.h"
#include "graphics/graphics.h"
#include "graphics/scaledown.h"
#include "resources/mathfuncs.h"

namespace {
const int SCREENSHOT_KEY = SDLK_F12;
// F10 and F11 switch full screen alone, Return and keypad Enter with
// either Alt key
const int FULLSCREEN_KEYS[] = {SDLK_F10, SDLK_F11};
const int FULLSCREEN_ENTER_KEYS[] = {SDLK_RETURN, SDLK_KP_ENTER};
const int FULLSCREEN_ALT_KEYS[] = {SDLK_LALT, SDLK_RALT};
const char SCREENSHOT_FOLDER[] = "screenshots";
const char SCREENSHOT_PREFIX[] = "screenshot";
const char SCREENSHOT_SUFFIX[] = ".bmp";
const Uint32 FATAL_FRAME_MS = 16;
const int FATAL_MARGIN_PX = 5;
const int FATAL_LINE_PX = 20;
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

// The zoomed view is drawn on the 320x240 display and, in a larger
// window, enlarged from there; the logical screen is halved onto the
// 320x240 window, copied whole onto the 2x one and enlarged onto larger
// ones.
void Graphics::presentFrame()
{
    SDL_Surface* shown = display();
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
        SDL_Rect zoomWindow = {Sint16(left), Sint16(top), VIDEO_WIDTH, VIDEO_HEIGHT};
        SDL_BlitSurface(screen, &zoomWindow, video, nullptr);
        if (drawZoomedHud != nullptr) {
            drawZoomedHud();
        }
        if (shown != video) {
            enlargeOntoWindow(video);
        }
        return;
    }
    if (shown == video) {
        lock(screen);
        lock(video);
        scaleDown(screen, video);
        unlock(video);
        unlock(screen);
    } else if (picture.w == SCREEN_WIDTH && picture.h == SCREEN_HEIGHT) {
        SDL_Rect at = picture;
        SDL_BlitSurface(screen, nullptr, shown, &at);
    } else {
        enlargeOntoWindow(screen);
    }
}

// One past the highest "screenshotNNN.bmp" in the folder (0 when there is
// none), so a new run never overwrites the shots of an earlier one.
int nextScreenshotNumber(const char* folder)
{
    DIR* dir = opendir(folder);
    if (dir == nullptr) {
        return 0;
    }
    const size_t prefix = strlen(SCREENSHOT_PREFIX);
    int next = 0;
    while (const struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (strncmp(name, SCREENSHOT_PREFIX, prefix) != 0) {
            continue;
        }
        char* end = nullptr;
        long number = strtol(name + prefix, &end, 10);
        if (end != name + prefix && name[prefix] >= '0' && name[prefix] <= '9' &&
            strcmp(end, SCREENSHOT_SUFFIX) == 0 && number >= next && number < 1000000) {
            next = static_cast<int>(number) + 1;
        }
    }
    closedir(dir);
    return next;
}

void Graphics::takeScreenshot()
{
    char folder[1100];
    engine->userPath(folder, sizeof(folder), SCREENSHOT_FOLDER);
    struct stat info;
    if (stat(folder, &info) != 0) {
        mkdir(folder, 0755);
    }
    int next = nextScreenshotNumber(folder);
    if (next > screenshotNumber) {
        screenshotNumber = next;
    }
    snprintf(screenshotPath, sizeof(screenshotPath), "%s/%s%.3d%s", folder, SCREENSHOT_PREFIX, screenshotNumber,
             SCREENSHOT_SUFFIX);
    SDL_SaveBMP(screen, screenshotPath);
    screenshotNumber++;
    engine->keyState[SCREENSHOT_KEY] = 0;
}

bool fullScreenKeysHeld(const unsigned char* keys)
{
    bool enter = false;
    bool alt = false;
    for (int key : FULLSCREEN_ENTER_KEYS) {
        enter = enter || keys[key];
    }
    for (int key : FULLSCREEN_ALT_KEYS) {
        alt = alt || keys[key];
    }
    bool function = false;
    for (int key : FULLSCREEN_KEYS) {
        function = function || keys[key];
    }
    return function || (enter && alt);
}

// The keys are used up, so holding them does not switch back next frame.
void Graphics::toggleFullScreen()
{
    setFullScreen(!engine->fullscreen);
    for (int key : FULLSCREEN_KEYS) {
        engine->keyState[key] = 0;
    }
    for (int key : FULLSCREEN_ENTER_KEYS) {
        engine->keyState[key] = 0;
    }
    for (int key : FULLSCREEN_ALT_KEYS) {
        engine->keyState[key] = 0;
    }
}

void Graphics::updateScreen()
{
    if (medalMessageTimer > 0) {
        medalMessageTimer--;
        drawMedalBanner();
    }
    presentFrame();
    SDL_Flip(display());
    if (engine->keyState[SCREENSHOT_KEY]) {
        takeScreenshot();
    }
    if (fullScreenKeysHeld(engine->keyState)) {
        toggleFullScreen();
    }
}

// A long file name can make the message wider than the screen: it then
// drops to the smaller font, and if that is still too wide, it is split
// into two lines at the space nearest its middle.
void Graphics::drawFatalMessage(const char* message, int y)
{
    const int room = SCREEN_WIDTH - 2 * FATAL_MARGIN_PX;
    for (int size = 1; size >= 0; size--) {
        setFontSize(size);
        SDL_Surface* text = getString(message, true);
        int width = text->w;
        SDL_FreeSurface(text);
        if (width <= room) {
            drawString(message, SCREEN_WIDTH / 2, y, ALIGN_CENTRE, screen);
            return;
        }
    }
    char first[512];
    snprintf(first, sizeof(first), "%s", message);
    int middle = static_cast<int>(strlen(first)) / 2;
    int split = -1;
    for (int d = 0; d <= middle && split < 0; d++) {
        if (first[middle - d] == ' ') {
            split = middle - d;
        } else if (first[middle + d] == ' ') {
            split = middle + d;
        }
    }
    if (split < 0) {
        drawString(message, SCREEN_WIDTH / 2, y, ALIGN_CENTRE, screen);
        return;
    }
    first[split] = '\0';
    drawString(first, SCREEN_WIDTH / 2, y - FATAL_LINE_PX / 2, ALIGN_CENTRE, screen);
    drawString(first + split + 1, SCREEN_WIDTH / 2, y + FATAL_LINE_PX / 2, ALIGN_CENTRE, screen);
}

// How far a left-aligned line at x runs past the right edge (0 if not).
int Graphics::fatalOverflow(const char* text, int x)
{
    SDL_Surface* rendered = getString(text, true);
    int overflow = x + rendered->w - (SCREEN_WIDTH - FATAL_MARGIN_PX);
    SDL_FreeSurface(rendered);
    return overflow > 0 ? overflow : 0;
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
    // the list keeps one left edge, moved left as far as its widest line
    // needs
    int x = 75;
    int shift = 0;
    for (const char* line : steps) {
        int overflow = fatalOverflow(line, x);
        shift = overflow > shift ? overflow : shift;
    }
    x = (x - shift > FATAL_MARGIN_PX) ? x - shift : FATAL_MARGIN_PX;
    int y = 190;
    for (const char* line : steps) {
        drawString(line, x, y, ALIGN_LEFT, screen);
        y += FATAL_LINE_PX;
    }
    setFontSize(1);
    drawString("The Quarrow : Ironmire developers can help you,", 320, 360, ALIGN_CENTRE, screen);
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
    setFontColour(255, 255, 255, 0, 0, 0);
    drawFatalMessage(message, 90);
    setFontSize(1);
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
