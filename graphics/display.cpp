// The display: on the handheld the 320x240 screen the logical screen is
// halved onto; on a desktop a window of 1 to 4 times that size, or the whole
// desktop in full screen with the picture kept 4:3 between black borders.
#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "graphics/graphics.h"
#include "graphics/scaledown.h"
#include "graphics/scaleup.h"

namespace {
// Room kept free below a fitted window for the title bar and a panel.
const int WINDOW_FRAME_PX = 60;
const int LOW_COLOUR_BPP = 8;
const int HANDHELD_BPP = 16;
}

int fitScale(int desktopWidth, int desktopHeight)
{
    int best = 1;
    for (int scale = 2; scale <= MAX_WINDOW_SCALE; scale++) {
        if (VIDEO_WIDTH * scale <= desktopWidth && VIDEO_HEIGHT * scale <= desktopHeight - WINDOW_FRAME_PX) {
            best = scale;
        }
    }
    return best;
}

int chooseScale(int setting, int desktopWidth, int desktopHeight)
{
    if (setting >= 1 && setting <= MAX_WINDOW_SCALE) {
        return setting;
    }
    return fitScale(desktopWidth, desktopHeight);
}

// Read before the first video mode: afterwards SDL may report the window.
void Graphics::readDesktopSize()
{
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    desktopWidth = (info != nullptr) ? info->current_w : 0;
    desktopHeight = (info != nullptr) ? info->current_h : 0;
}

// The handheld's screen (and the headless dummy display, which reports no
// size) is never larger than one display: it keeps SDL's own full-screen
// switch and one fixed window.
bool Graphics::desktopIsRoomy() const
{
    return desktopWidth > VIDEO_WIDTH || desktopHeight > VIDEO_HEIGHT;
}

SDL_Surface* Graphics::display() const
{
    return (window != nullptr) ? window : video;
}

// The zoomed view and its compact heads-up display are drawn on a 320x240
// surface: the window itself at 1x, our own one above that.
void Graphics::placePicture()
{
    if (window->w == VIDEO_WIDTH && window->h == VIDEO_HEIGHT) {
        freeOwnVideo();
        video = window;
        picture = {0, 0, VIDEO_WIDTH, VIDEO_HEIGHT};
    } else {
        if (ownVideo == nullptr || ownVideo->format->BitsPerPixel != window->format->BitsPerPixel) {
            freeOwnVideo();
            const SDL_PixelFormat* f = window->format;
            ownVideo = SDL_CreateRGBSurface(SDL_SWSURFACE, VIDEO_WIDTH, VIDEO_HEIGHT, f->BitsPerPixel, f->Rmask,
                                            f->Gmask, f->Bmask, f->Amask);
        }
        video = ownVideo;
        if (window->flags & SDL_FULLSCREEN) {
            picture = fitPicture(window->w, window->h, SCREEN_WIDTH, SCREEN_HEIGHT);
        } else {
            picture = {0, 0, Uint16(window->w), Uint16(window->h)};
        }
    }
    if (engine != nullptr) {
        engine->displayArea = picture;
    }
    SDL_FillRect(window, nullptr, 0);
}

void Graphics::freeOwnVideo()
{
    if (ownVideo != nullptr) {
        if (video == ownVideo) {
            video = nullptr;
        }
        SDL_FreeSurface(ownVideo);
        ownVideo = nullptr;
    }
}

// The dummy driver of headless runs offers only 8 bits per pixel; the
// handheld's 16-bit 5-6-5 is asked for instead so they draw the same.
bool Graphics::openDisplay()
{
    scale = chooseScale(engine->windowScale, desktopWidth, desktopHeight);
    const bool roomy = desktopIsRoomy();
    int w = VIDEO_WIDTH * scale;
    int h = VIDEO_HEIGHT * scale;
    Uint32 flags = SDL_HWPALETTE;
    if (engine->fullscreen && roomy) {
        w = desktopWidth;
        h = desktopHeight;
        flags |= SDL_FULLSCREEN;
    }
    // a changed mode keeps the depth the logical screen was made in
    const int bpp = (screen != nullptr) ? screen->format->BitsPerPixel : 0;
    window = SDL_SetVideoMode(w, h, bpp, flags);
    if (window != nullptr && window->format->BitsPerPixel == LOW_COLOUR_BPP) {
        window = SDL_SetVideoMode(w, h, HANDHELD_BPP, flags);
    }
    if (window == nullptr) {
        return false;
    }
    if (engine->fullscreen && !roomy && !(window->flags & SDL_FULLSCREEN)) {
        SDL_WM_ToggleFullScreen(window);
    }
    placePicture();
    chooseScaleDown();
    return true;
}

void Graphics::setFullScreen(bool on)
{
    engine->fullscreen = on ? 1 : 0;
    if (!desktopIsRoomy()) {
        SDL_Surface* shown = display();
        bool isFull = (shown->flags & SDL_FULLSCREEN) != 0;
        if (isFull != on) {
            SDL_WM_ToggleFullScreen(shown);
        }
        return;
    }
    reopenDisplay();
}

void Graphics::setWindowScale(int setting)
{
    engine->windowScale = setting;
    if (!engine->fullscreen && window != nullptr) {
        reopenDisplay();
    }
}

// A failed change goes back to the 1x window every display can show.
void Graphics::reopenDisplay()
{
    if (!openDisplay()) {
        printf("Couldn't change the video mode: %s\n", SDL_GetError());
        engine->fullscreen = 0;
        engine->windowScale = 1;
        if (!openDisplay()) {
            printf("Couldn't set 320x240 video mode: %s\n", SDL_GetError());
            exit(1);
        }
    }
}

// Full screen's borders are drawn black every frame: a double-buffered
// display would otherwise show stale pictures in one of its buffers.
void Graphics::fillBorders()
{
    const int right = picture.x + picture.w;
    const int bottom = picture.y + picture.h;
    SDL_Rect bands[] = {
        {0, 0, Uint16(window->w), Uint16(picture.y)},
        {0, Sint16(bottom), Uint16(window->w), Uint16(window->h - bottom)},
        {0, Sint16(picture.y), Uint16(picture.x), picture.h},
        {Sint16(right), Sint16(picture.y), Uint16(window->w - right), picture.h},
    };
    for (SDL_Rect& band : bands) {
        if (band.w > 0 && band.h > 0) {
            SDL_FillRect(window, &band, 0);
        }
    }
}

void Graphics::enlargeOntoWindow(SDL_Surface* source)
{
    if (picture.w != window->w || picture.h != window->h) {
        fillBorders();
    }
    lock(source);
    lock(window);
    if (picture.x == 0 && picture.y == 0 && picture.w == 2 * source->w && picture.h == 2 * source->h) {
        scaleDouble(source, window);
    } else {
        scaleNearest(source, window, picture);
    }
    unlock(window);
    unlock(source);
}
