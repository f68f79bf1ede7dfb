#pragma once

#include <SDL/SDL.h>

#include "resources/list.h"

const int MAX_SPRITE_FRAMES = 8;

// A named animation of up to eight pictures, each shown for its own number
// of frames; a frame time of 0 ends the sequence. The sprite owns its
// pictures. animate() steps the shared phase (items and other things that
// all show the same frame); entities and particles keep their own frame
// and timer and step them with getFrame().
struct Sprite : GameObject {
    char name[51] = {};
    SDL_Surface* image[MAX_SPRITE_FRAMES] = {};
    unsigned char frameTime[MAX_SPRITE_FRAMES] = {};
    unsigned char currentFrame = 0;
    // frames left on the current picture; 8-bit, so a time of 0 lasts 256
    unsigned char currentTime = 0;
    unsigned char maxFrame = 0;

    ~Sprite() override;

    // Stores the picture (the sprite takes it over) and restarts the
    // animation at frame 0.
    void setFrame(int index, SDL_Surface* picture, int time);
    void animate();
    SDL_Surface* getCurrentFrame() const;
    // For outside counters: a frame past 7 or past the end of the sequence
    // becomes 0, and timer is loaded with that frame's time.
    void getFrame(unsigned char& frame, unsigned char& timer) const;
    void getFrame(int& frame, int& timer) const;
};

// The sprite list API lives on Graphics (graphics/graphics.h):
//   Sprite* addSprite(const char* name);
//   SDL_Surface* addSprite(const char* name, SDL_Surface* picture);
//   Sprite* getSprite(const char* name, bool required);
//   GameObject* getSpriteHead();
//   void freeSprites();
