#pragma once

#include <SDL/SDL.h>

#include <cstdint>

// Halving the 640x480 logical screen onto the 320x240 display: every
// display pixel is the (sum + 2) / 4 average of the 2x2 block it covers, in
// each channel. Both surfaces must be in the same pixel format; source is
// twice dest's size. Callers lock the surfaces when SDL asks for it.

// 16-bit RGB 5-6-5 (the handheld).
void scaleDown565(const SDL_Surface* source, SDL_Surface* dest);

// One 5-6-5 output row of `width` pixels from the two input rows it halves:
// the portable path, and the vector paths the compiler offers, of which
// the build uses the fastest (`scaleRow565`). All give the same pixels.
typedef void (*ScaleRow565Function)(const uint16_t* top, const uint16_t* bottom, uint16_t* out, int width);
void scaleRow565Portable(const uint16_t* top, const uint16_t* bottom, uint16_t* out, int width);
#if defined(__SSE2__)
void scaleRow565Sse2(const uint16_t* top, const uint16_t* bottom, uint16_t* out, int width);
#endif
#if defined(__ARM_NEON)
void scaleRow565Neon(const uint16_t* top, const uint16_t* bottom, uint16_t* out, int width);
#endif
extern const ScaleRow565Function scaleRow565;
// 32 bits with 8-bit channels in any order (desktop displays).
void scaleDown8888(const SDL_Surface* source, SDL_Surface* dest);
// Any other format, through SDL_GetRGB/SDL_MapRGB: slow but correct.
void scaleDownAny(const SDL_Surface* source, SDL_Surface* dest);

// True when the format is one scaleDown565 / scaleDown8888 handles.
bool isFormat565(const SDL_PixelFormat* format);
bool isFormat8888(const SDL_PixelFormat* format);
