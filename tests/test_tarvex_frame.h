#pragma once
// Tarvex's hit box is the frame of his pictures, so the fight tests take
// his size from the built picture rather than a made-up one: a bigger or
// smaller Tarvex is checked against the arenas as he really is.
#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <gtest/gtest.h>

struct TarvexFrame {
    int w = 0, h = 0;
};

inline TarvexFrame realTarvexFrame()
{
    TarvexFrame frame;
    SDL_Surface* picture = IMG_Load(QUARROW_STAGE_DIR "/gfx/sprites/tarvex/walk1.png");
    EXPECT_NE(nullptr, picture) << "his first walking frame is built";
    if (picture != nullptr) {
        frame.w = picture->w;
        frame.h = picture->h;
        SDL_FreeSurface(picture);
    }
    return frame;
}
