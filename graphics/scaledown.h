#pragma once

#include <SDL/SDL.h>

// Halving the 640x480 logical screen onto the 320x240 display: every
// display pixel is the (sum + 2) / 4 average of the 2x2 block it covers, in
// each channel. Both surfaces must be in the same pixel format; source is
// twice dest's size. Callers lock the surfaces when SDL asks for it.

// 16-bit RGB 5-6-5 (the handheld).
void scaleDown565(const SDL_Surface* source, SDL_Surface* dest);
// 32 bits with 8-bit channels in any order (desktop displays).
void scaleDown8888(const SDL_Surface* source, SDL_Surface* dest);
// Any other format, through SDL_GetRGB/SDL_MapRGB: slow but correct.
void scaleDownAny(const SDL_Surface* source, SDL_Surface* dest);

// True when the format is one scaleDown565 / scaleDown8888 handles.
bool isFormat565(const SDL_PixelFormat* format);
bool isFormat8888(const SDL_PixelFormat* format);
