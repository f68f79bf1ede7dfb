#pragma once

#include <SDL/SDL.h>

#include <cstdint>

// Pictures drawn row by row by our own code where SDL's blit is slow, with
// exactly the pixels SDL's blit would give.

// A row of `count` 5-6-5 picture pixels laid half over the screen: each
// channel (picture + screen) / 2 rounded down. That is what SDL's blit
// makes of a surface alpha of 128 to 135 on 5-6-5 (it blends in 32nds, and
// those alphas are 16/32). Picture pixels equal to `key` are left out;
// NO_KEY leaves nothing out.
typedef void (*HalfRowFunction)(const uint16_t* picture, uint16_t* screen, int count, uint32_t key);
const uint32_t NO_KEY = 0x10000;

void halfRowPortable(const uint16_t* picture, uint16_t* screen, int count, uint32_t key);
#if defined(__SSE2__)
void halfRowSse2(const uint16_t* picture, uint16_t* screen, int count, uint32_t key);
#endif
#if defined(__ARM_NEON)
void halfRowNeon(const uint16_t* picture, uint16_t* screen, int count, uint32_t key);
#endif
// The fastest of the above this build has.
extern const HalfRowFunction halfRow;

// True when `image` drawn on `dest` is a half blend halfRow reproduces:
// both 5-6-5 in memory, surface alpha 128-135 without alpha channel, and
// a colour key only where SDL run-length encodes the picture (its plain
// keyed blend rounds otherwise).
bool drawsByHalves(const SDL_Surface* image, const SDL_Surface* dest);
// True when `image` is an opaque picture in dest's own format.
bool copiesPlainly(const SDL_Surface* image, const SDL_Surface* dest);

// `image` with its top left corner at x, y on dest, clipped to dest's
// clip rectangle as SDL clips.
void drawHalf(const SDL_Surface* image, int x, int y, SDL_Surface* dest);
void drawPlain(const SDL_Surface* image, int x, int y, SDL_Surface* dest);

// An opaque 24- or 32-bit picture with 8-bit channels converted into `to`
// (16 or 32 bits, no alpha) with the pixels SDL's conversion gives, each
// channel's top bits, at a fraction of its cost: nullptr for any other
// picture, which SDL is left to convert.
SDL_Surface* convertTrueColour(SDL_Surface* image, const SDL_PixelFormat* to);
