#pragma once

#include <SDL/SDL.h>

// Enlarging a picture onto the desktop window by pixel repetition: every
// window pixel is a copy of the source pixel it falls on, never a blend, so
// edges stay sharp. An area that is a whole multiple of the source repeats
// every pixel the same number of times (the zoomed view at 2x, 3x, 4x; the
// logical screen at 4x); other sizes repeat neighbouring pixels alternately
// once and twice (the logical screen at 3x, full screen). Both surfaces
// must share one pixel format; callers lock them when SDL asks for it.

// Fills `area` of dest (inside dest) with source enlarged to its size.
void scaleNearest(const SDL_Surface* source, SDL_Surface* dest, const SDL_Rect& area);
// Exact doubling of the whole source into the top-left of dest; the fast
// path of the 4x window.
void scaleDouble(const SDL_Surface* source, SDL_Surface* dest);

// The largest rectangle with the picture's shape that fits the window,
// centred; what is left is the black border of full screen.
SDL_Rect fitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);
