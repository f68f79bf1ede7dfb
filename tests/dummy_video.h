#pragma once
// The handheld's 16-bit display on SDL's dummy drivers, for the unit tests
// and the fuzz harnesses alike (no gtest here: the harnesses link without
// it). Starts once per process; later calls find it running.
#include <SDL/SDL.h>

#include <cstdlib>

#include "engine/globals.h"
#include "graphics/graphics.h"

namespace headless {

inline void startVideo()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
    }
    if (graphics.video == nullptr) {
        graphics.video = SDL_SetVideoMode(VIDEO_WIDTH, VIDEO_HEIGHT, 16, SDL_SWSURFACE);
        SDL_Surface* frame =
            SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, 16, 0xF800, 0x07E0, 0x001F, 0);
        graphics.screen = SDL_DisplayFormat(frame);
        SDL_FreeSurface(frame);
        graphics.engine = &engine;
        graphics.chooseScaleDown();
        graphics.mapColours();
    }
}

}  // namespace headless
