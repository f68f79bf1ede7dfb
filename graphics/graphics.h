#pragma once

#include <SDL/SDL.h>

class Engine;

// The display and the 640x480 logical screen every frame is drawn on.
class Graphics {
public:
    Engine* engine = nullptr;
    // the 320x240 display surface
    SDL_Surface* screen = nullptr;
    // the 640x480 off-screen frame, in the display's format
    SDL_Surface* offscreen = nullptr;

    void destroy();
};

extern Graphics graphics;
