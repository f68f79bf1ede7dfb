// Halving the 640x480 logical screen onto the 320x240 display, against
// SDL_gfx's shrinkSurface (plus the blit back to the display format),
// SDL_SoftStretch, and kernels that only move the same bytes (reads
// 614,400, writes 153,600), scalar and vectorised, with warm and cold
// caches. Every row path the build has (portable, SSE2, NEON) is timed on
// its own. All work on the same buffers. Before timing, our output is
// checked against the plain per-channel (sum + 2) / 4.
//
// The desktop's present paths follow, on 32-bit pixels as desktops have
// them: the 2x window (a plain blit of the logical screen), the 3x and 4x
// windows, full screen on 1920x1080, and the zoomed view tripled. Their
// output is checked against the nearest-pixel picture first.
#include <benchmark/benchmark.h>

#include <SDL/SDL.h>
#include <SDL/SDL_rotozoom.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/scaledown.h"
#include "graphics/scaleup.h"

namespace {
const int SOURCE_W = 640;
const int SOURCE_H = 480;
const int DEST_W = 320;
const int DEST_H = 240;
const int64_t BYTES_READ = SOURCE_W * SOURCE_H * 2;
const int64_t BYTES_WRITTEN = DEST_W * DEST_H * 2;

SDL_Surface* source565 = nullptr;
SDL_Surface* dest565 = nullptr;
SDL_Surface* source8888 = nullptr;
SDL_Surface* dest8888 = nullptr;

SDL_Surface* make565(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

SDL_Surface* make8888(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
}

template <typename T>
T* row(SDL_Surface* s, int y)
{
    return reinterpret_cast<T*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
}

void fillRandom()
{
    std::mt19937 random(2026);
    for (int y = 0; y < SOURCE_H; y++) {
        for (int x = 0; x < SOURCE_W; x++) {
            row<uint16_t>(source565, y)[x] = uint16_t(random());
            row<uint32_t>(source8888, y)[x] = random() & 0x00FFFFFF;
        }
    }
}

uint32_t channelAverage(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t mask, int shift)
{
    uint32_t sum = ((a & mask) >> shift) + ((b & mask) >> shift) + ((c & mask) >> shift) + ((d & mask) >> shift);
    return (((sum + 2) / 4) << shift) & mask;
}

// Our output for both formats against the plain average; false on the
// first difference.
bool outputMatchesReference()
{
    scaleDown565(source565, dest565);
    scaleDown8888(source8888, dest8888);
    for (int y = 0; y < DEST_H; y++) {
        for (int x = 0; x < DEST_W; x++) {
            const uint16_t* t = row<uint16_t>(source565, 2 * y) + 2 * x;
            const uint16_t* b = row<uint16_t>(source565, 2 * y + 1) + 2 * x;
            uint32_t want = channelAverage(t[0], t[1], b[0], b[1], 0xF800, 11) |
                            channelAverage(t[0], t[1], b[0], b[1], 0x07E0, 5) |
                            channelAverage(t[0], t[1], b[0], b[1], 0x001F, 0);
            if (row<uint16_t>(dest565, y)[x] != want) {
                printf("5-6-5 output differs at (%d, %d): %04x, expected %04x\n", x, y,
                       row<uint16_t>(dest565, y)[x], want);
                return false;
            }
            const uint32_t* t32 = row<uint32_t>(source8888, 2 * y) + 2 * x;
            const uint32_t* b32 = row<uint32_t>(source8888, 2 * y + 1) + 2 * x;
            uint32_t want32 = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                want32 |= channelAverage(t32[0], t32[1], b32[0], b32[1], 0xFFu << shift, shift);
            }
            if ((row<uint32_t>(dest8888, y)[x] & 0x00FFFFFF) != want32) {
                printf("8-8-8 output differs at (%d, %d)\n", x, y);
                return false;
            }
        }
    }
    return true;
}

void countBytes(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * (BYTES_READ + BYTES_WRITTEN));
}

void ourScaleDown565(benchmark::State& state)
{
    for (auto _ : state) {
        scaleDown565(source565, dest565);
        benchmark::ClobberMemory();
    }
    countBytes(state);
}

void ourScaleDown8888(benchmark::State& state)
{
    for (auto _ : state) {
        scaleDown8888(source8888, dest8888);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 2 * (BYTES_READ + BYTES_WRITTEN));
}

void gfxShrinkSurface(benchmark::State& state)
{
    for (auto _ : state) {
        SDL_Surface* small = shrinkSurface(source565, 2, 2);
        SDL_BlitSurface(small, nullptr, dest565, nullptr);
        SDL_FreeSurface(small);
        benchmark::ClobberMemory();
    }
    countBytes(state);
}

void sdlSoftStretch(benchmark::State& state)
{
    for (auto _ : state) {
        SDL_SoftStretch(source565, nullptr, dest565, nullptr);
        benchmark::ClobberMemory();
    }
    countBytes(state);
}

// The frame halved through one row path, so each path this build has is
// timed on its own.
void scaleWith(ScaleRow565Function scaleRow)
{
    for (int y = 0; y < DEST_H; y++) {
        scaleRow(row<uint16_t>(source565, 2 * y), row<uint16_t>(source565, 2 * y + 1), row<uint16_t>(dest565, y),
                 DEST_W);
    }
}

// Cold cache: the source and display lines are flushed from every cache
// level before each frame, as the handheld finds them after drawing a
// frame much larger than its caches.
void flushFrame()
{
#if defined(__SSE2__)
    const int line = 64;
    for (SDL_Surface* s : {source565, dest565}) {
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels);
        for (int i = 0; i < s->h * s->pitch; i += line) {
            _mm_clflush(p + i);
        }
    }
    _mm_mfence();
#endif
}

void scalePath(benchmark::State& state, ScaleRow565Function scaleRow, bool cold)
{
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            flushFrame();
            state.ResumeTiming();
        }
        scaleWith(scaleRow);
        benchmark::ClobberMemory();
    }
    countBytes(state);
}

// The honest yardstick: the same 614,400 bytes read and 153,600 written,
// sixteen bytes at a time (four loads, three ORs and a store per eight
// display pixels), so it measures the memory and not scalar arithmetic.
#if defined(__SSE2__)
void vectorTrafficFrame()
{
    for (int y = 0; y < DEST_H; y++) {
        const __m128i* top = reinterpret_cast<const __m128i*>(row<uint16_t>(source565, 2 * y));
        const __m128i* bottom = reinterpret_cast<const __m128i*>(row<uint16_t>(source565, 2 * y + 1));
        __m128i* out = reinterpret_cast<__m128i*>(row<uint16_t>(dest565, y));
        for (int x = 0; x < DEST_W / 8; x++) {
            __m128i a = _mm_or_si128(_mm_loadu_si128(top + 2 * x), _mm_loadu_si128(top + 2 * x + 1));
            __m128i b = _mm_or_si128(_mm_loadu_si128(bottom + 2 * x), _mm_loadu_si128(bottom + 2 * x + 1));
            _mm_storeu_si128(out + x, _mm_or_si128(a, b));
        }
    }
}

void vectorTraffic(benchmark::State& state, bool cold)
{
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            flushFrame();
            state.ResumeTiming();
        }
        vectorTrafficFrame();
        benchmark::ClobberMemory();
    }
    countBytes(state);
}
#endif

// The C library's copy of the whole logical screen: the fastest the
// machine moves the frame's bytes at all (it writes four times as many).
std::vector<uint8_t> screenCopy(SOURCE_W * SOURCE_H * 2);
void libcCopy(benchmark::State& state)
{
    for (auto _ : state) {
        memcpy(screenCopy.data(), source565->pixels, screenCopy.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 2 * BYTES_READ);
}

// Reads every source pixel and writes every display pixel once, with the
// least arithmetic that keeps all the reads alive. The compiler keeps it
// scalar, so it measures arithmetic more than memory: kept for comparison
// with earlier figures.
void memoryTraffic(benchmark::State& state)
{
    for (auto _ : state) {
        for (int y = 0; y < DEST_H; y++) {
            const uint16_t* top = row<uint16_t>(source565, 2 * y);
            const uint16_t* bottom = row<uint16_t>(source565, 2 * y + 1);
            uint16_t* out = row<uint16_t>(dest565, y);
            for (int x = 0; x < DEST_W; x++) {
                out[x] = top[2 * x] | top[2 * x + 1] | bottom[2 * x] | bottom[2 * x + 1];
            }
        }
        benchmark::ClobberMemory();
    }
    countBytes(state);
}

// ---- the desktop's present paths -------------------------------------------

SDL_Surface* window2x = nullptr;
SDL_Surface* window3x = nullptr;
SDL_Surface* window4x = nullptr;
SDL_Surface* fullScreen = nullptr;
SDL_Surface* zoomDisplay = nullptr;
const SDL_Rect AREA_3X = {0, 0, 960, 720};
const SDL_Rect AREA_FULL = {240, 0, 1440, 1080};

bool nearestMatches(SDL_Surface* source, SDL_Surface* dest, const SDL_Rect& area)
{
    for (int y = 0; y < area.h; y++) {
        for (int x = 0; x < area.w; x++) {
            uint32_t want = row<uint32_t>(source, y * source->h / area.h)[x * source->w / area.w];
            if (row<uint32_t>(dest, area.y + y)[area.x + x] != want) {
                printf("enlarged output differs at (%d, %d) of a %dx%d area\n", x, y, area.w, area.h);
                return false;
            }
        }
    }
    return true;
}

bool enlargedMatchReference()
{
    scaleNearest(source8888, window3x, AREA_3X);
    scaleDouble(source8888, window4x);
    scaleNearest(source8888, fullScreen, AREA_FULL);
    scaleNearest(zoomDisplay, window3x, AREA_3X);
    const SDL_Rect area4x = {0, 0, 1280, 960};
    bool ok = nearestMatches(zoomDisplay, window3x, AREA_3X) && nearestMatches(source8888, window4x, area4x) &&
              nearestMatches(source8888, fullScreen, AREA_FULL);
    scaleNearest(source8888, window3x, AREA_3X);
    return ok && nearestMatches(source8888, window3x, AREA_3X);
}

void countEnlarged(benchmark::State& state, int64_t pixelsWritten)
{
    state.SetBytesProcessed(state.iterations() * (SOURCE_W * SOURCE_H * 4 + pixelsWritten * 4));
}

void window2xBlit(benchmark::State& state)
{
    for (auto _ : state) {
        SDL_BlitSurface(source8888, nullptr, window2x, nullptr);
        benchmark::ClobberMemory();
    }
    countEnlarged(state, 640 * 480);
}

void window3xNearest(benchmark::State& state)
{
    for (auto _ : state) {
        scaleNearest(source8888, window3x, AREA_3X);
        benchmark::ClobberMemory();
    }
    countEnlarged(state, 960 * 720);
}

void window4xDouble(benchmark::State& state)
{
    for (auto _ : state) {
        scaleDouble(source8888, window4x);
        benchmark::ClobberMemory();
    }
    countEnlarged(state, 1280 * 960);
}

void fullScreen1080(benchmark::State& state)
{
    for (auto _ : state) {
        scaleNearest(source8888, fullScreen, AREA_FULL);
        benchmark::ClobberMemory();
    }
    countEnlarged(state, 1440 * 1080);
}

void zoomedView3x(benchmark::State& state)
{
    for (auto _ : state) {
        scaleNearest(zoomDisplay, window3x, AREA_3X);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (DEST_W * DEST_H * 4 + 960 * 720 * 4));
}

void softStretch3x(benchmark::State& state)
{
    SDL_Rect area = AREA_3X;
    for (auto _ : state) {
        SDL_SoftStretch(source8888, nullptr, window3x, &area);
        benchmark::ClobberMemory();
    }
    countEnlarged(state, 960 * 720);
}
}

BENCHMARK(ourScaleDown565);
BENCHMARK_CAPTURE(scalePath, portable_warm, scaleRow565Portable, false);
BENCHMARK_CAPTURE(scalePath, portable_cold, scaleRow565Portable, true);
#if defined(__SSE2__)
BENCHMARK_CAPTURE(scalePath, sse2_warm, scaleRow565Sse2, false);
BENCHMARK_CAPTURE(scalePath, sse2_cold, scaleRow565Sse2, true);
BENCHMARK_CAPTURE(vectorTraffic, warm, false);
BENCHMARK_CAPTURE(vectorTraffic, cold, true);
#endif
#if defined(__ARM_NEON)
BENCHMARK_CAPTURE(scalePath, neon_warm, scaleRow565Neon, false);
#endif
BENCHMARK(libcCopy);
BENCHMARK(ourScaleDown8888);
BENCHMARK(gfxShrinkSurface);
BENCHMARK(sdlSoftStretch);
BENCHMARK(memoryTraffic);
BENCHMARK(window2xBlit);
BENCHMARK(window3xNearest);
BENCHMARK(window4xDouble);
BENCHMARK(fullScreen1080);
BENCHMARK(zoomedView3x);
BENCHMARK(softStretch3x);

int main(int argc, char** argv)
{
    source565 = make565(SOURCE_W, SOURCE_H);
    dest565 = make565(DEST_W, DEST_H);
    source8888 = make8888(SOURCE_W, SOURCE_H);
    dest8888 = make8888(DEST_W, DEST_H);
    fillRandom();
    if (!outputMatchesReference()) {
        return 1;
    }
    puts("scale-down output matches the per-channel (sum + 2) / 4 average");
    window2x = make8888(640, 480);
    window3x = make8888(960, 720);
    window4x = make8888(1280, 960);
    fullScreen = make8888(1920, 1080);
    zoomDisplay = make8888(DEST_W, DEST_H);
    SDL_BlitSurface(source8888, nullptr, zoomDisplay, nullptr);
    if (!enlargedMatchReference()) {
        return 1;
    }
    puts("enlarged output matches the nearest-pixel picture");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
