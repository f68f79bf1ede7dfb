#include "graphics/scaledown.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace {
// One 5-6-5 pixel widened to 32 bits: green moves to bits 21-26, red and
// blue stay at 11-15 and 0-4, so four of them add up without one channel
// carrying into the next.
const uint32_t WIDE_MASK_565 = 0x07E0F81F;
// 2 in each widened channel (blue at bit 0, red at bit 11, green at bit
// 21), so that the shift rounds halves upwards.
const uint32_t ROUNDING_565 = 0x00401002;
// Red and blue (or alpha and green) of an 8-8-8-8 pixel, each with eight
// spare bits above it.
const uint32_t WIDE_MASK_8888 = 0x00FF00FF;
const uint32_t ROUNDING_8888 = 0x00020002;
const int OUTPUT_BLOCK = 8;

// The two neighbouring pixels of a row, read as one 32-bit word, each
// widened on its own: the left one sits in the low half on little-endian
// machines.
inline void widenPair565(uint32_t pair, uint32_t& left, uint32_t& right)
{
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
    pair = (pair >> 16) | (pair << 16);
#endif
    left = ((pair & 0xFFFF) | (pair << 16)) & WIDE_MASK_565;
    right = ((pair >> 16) | (pair & 0xFFFF0000)) & WIDE_MASK_565;
}

// The 2x2 block whose top pixels are `top` and bottom pixels `bottom`.
inline uint16_t average565(uint32_t top, uint32_t bottom)
{
    uint32_t a, b, c, d;
    widenPair565(top, a, b);
    widenPair565(bottom, c, d);
    uint32_t v = a + b + c + d + ROUNDING_565;
    v = (v >> 2) & WIDE_MASK_565;
    return uint16_t(v | (v >> 16));
}

inline uint32_t loadPair(const uint16_t* pixels)
{
    uint32_t pair;
    memcpy(&pair, pixels, sizeof(pair));
    return pair;
}

inline uint32_t average8888(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    uint32_t low = (a & WIDE_MASK_8888) + (b & WIDE_MASK_8888) + (c & WIDE_MASK_8888) +
                   (d & WIDE_MASK_8888) + ROUNDING_8888;
    uint32_t high = ((a >> 8) & WIDE_MASK_8888) + ((b >> 8) & WIDE_MASK_8888) +
                    ((c >> 8) & WIDE_MASK_8888) + ((d >> 8) & WIDE_MASK_8888) + ROUNDING_8888;
    return ((low >> 2) & WIDE_MASK_8888) | (((high >> 2) & WIDE_MASK_8888) << 8);
}

}

// One output row from an input row pair: eight output pixels per step (a
// fixed count the compiler unrolls and vectorises), then the remainder.
// The rows never overlap; saying so lets the compiler vectorise without
// a run-time aliasing check.
void scaleRow565Portable(const uint16_t* __restrict top, const uint16_t* __restrict bottom, uint16_t* __restrict out,
                         int width)
{
    int x = 0;
    for (; x + OUTPUT_BLOCK <= width; x += OUTPUT_BLOCK) {
        for (int i = 0; i < OUTPUT_BLOCK; i++) {
            int s = 2 * (x + i);
            out[x + i] = average565(loadPair(top + s), loadPair(bottom + s));
        }
    }
    for (; x < width; x++) {
        int s = 2 * x;
        out[x] = average565(loadPair(top + s), loadPair(bottom + s));
    }
}

#if defined(__SSE2__)
// Eight output pixels from sixteen of each row: every channel taken out
// into its own 16-bit lanes, the rows added, neighbouring lanes added by
// multiplying with ones, then rounded and put back together.
void scaleRow565Sse2(const uint16_t* top, const uint16_t* bottom, uint16_t* out, int width)
{
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i greenMask = _mm_set1_epi16(0x07E0);
    const __m128i blueMask = _mm_set1_epi16(0x001F);
    const __m128i two = _mm_set1_epi16(2);
    const __m128i greenTwo = _mm_set1_epi16(2 << 5);
    int x = 0;
    for (; x + OUTPUT_BLOCK <= width; x += OUTPUT_BLOCK) {
        const __m128i* t = reinterpret_cast<const __m128i*>(top + 2 * x);
        const __m128i* b = reinterpret_cast<const __m128i*>(bottom + 2 * x);
        __m128i t0 = _mm_loadu_si128(t), t1 = _mm_loadu_si128(t + 1);
        __m128i b0 = _mm_loadu_si128(b), b1 = _mm_loadu_si128(b + 1);
        __m128i red = _mm_packs_epi32(
            _mm_madd_epi16(_mm_add_epi16(_mm_srli_epi16(t0, 11), _mm_srli_epi16(b0, 11)), ones),
            _mm_madd_epi16(_mm_add_epi16(_mm_srli_epi16(t1, 11), _mm_srli_epi16(b1, 11)), ones));
        __m128i green = _mm_packs_epi32(
            _mm_madd_epi16(_mm_add_epi16(_mm_and_si128(t0, greenMask), _mm_and_si128(b0, greenMask)), ones),
            _mm_madd_epi16(_mm_add_epi16(_mm_and_si128(t1, greenMask), _mm_and_si128(b1, greenMask)), ones));
        __m128i blue = _mm_packs_epi32(
            _mm_madd_epi16(_mm_add_epi16(_mm_and_si128(t0, blueMask), _mm_and_si128(b0, blueMask)), ones),
            _mm_madd_epi16(_mm_add_epi16(_mm_and_si128(t1, blueMask), _mm_and_si128(b1, blueMask)), ones));
        red = _mm_slli_epi16(_mm_srli_epi16(_mm_add_epi16(red, two), 2), 11);
        green = _mm_and_si128(_mm_srli_epi16(_mm_add_epi16(green, greenTwo), 2), greenMask);
        blue = _mm_srli_epi16(_mm_add_epi16(blue, two), 2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_or_si128(red, green), blue));
    }
    scaleRow565Portable(top + 2 * x, bottom + 2 * x, out + x, width - x);
}
#endif

#if defined(__ARM_NEON)
// Eight output pixels from sixteen of each row, loaded with the even and
// odd pixels apart; the rounding shift is the (sum + 2) / 4.
void scaleRow565Neon(const uint16_t* top, const uint16_t* bottom, uint16_t* out, int width)
{
    const uint16x8_t greenMask = vdupq_n_u16(0x07E0);
    const uint16x8_t blueMask = vdupq_n_u16(0x001F);
    int x = 0;
    for (; x + OUTPUT_BLOCK <= width; x += OUTPUT_BLOCK) {
        uint16x8x2_t t = vld2q_u16(top + 2 * x);
        uint16x8x2_t b = vld2q_u16(bottom + 2 * x);
        uint16x8_t red = vshrq_n_u16(t.val[0], 11);
        red = vsraq_n_u16(red, t.val[1], 11);
        red = vsraq_n_u16(red, b.val[0], 11);
        red = vsraq_n_u16(red, b.val[1], 11);
        uint16x8_t green = vaddq_u16(vaddq_u16(vandq_u16(t.val[0], greenMask), vandq_u16(t.val[1], greenMask)),
                                     vaddq_u16(vandq_u16(b.val[0], greenMask), vandq_u16(b.val[1], greenMask)));
        uint16x8_t blue = vaddq_u16(vaddq_u16(vandq_u16(t.val[0], blueMask), vandq_u16(t.val[1], blueMask)),
                                    vaddq_u16(vandq_u16(b.val[0], blueMask), vandq_u16(b.val[1], blueMask)));
        red = vrshrq_n_u16(red, 2);
        green = vrshrq_n_u16(vshrq_n_u16(green, 5), 2);
        blue = vrshrq_n_u16(blue, 2);
        vst1q_u16(out + x, vsliq_n_u16(vsliq_n_u16(blue, green, 5), red, 11));
    }
    scaleRow565Portable(top + 2 * x, bottom + 2 * x, out + x, width - x);
}
#endif

namespace {
void scaleRow8888(const uint32_t* __restrict top, const uint32_t* __restrict bottom, uint32_t* __restrict out,
                  int width)
{
    int x = 0;
    for (; x + OUTPUT_BLOCK <= width; x += OUTPUT_BLOCK) {
        for (int i = 0; i < OUTPUT_BLOCK; i++) {
            int s = 2 * (x + i);
            out[x + i] = average8888(top[s], top[s + 1], bottom[s], bottom[s + 1]);
        }
    }
    for (; x < width; x++) {
        int s = 2 * x;
        out[x] = average8888(top[s], top[s + 1], bottom[s], bottom[s + 1]);
    }
}

template <typename T>
const T* sourceRow(const SDL_Surface* surface, int y)
{
    return reinterpret_cast<const T*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
}

template <typename T>
T* destRow(SDL_Surface* surface, int y)
{
    return reinterpret_cast<T*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
}

Uint32 readPixel(const SDL_Surface* surface, int x, int y)
{
    const uint8_t* p = sourceRow<uint8_t>(surface, y) + x * surface->format->BytesPerPixel;
    switch (surface->format->BytesPerPixel) {
    case 1:
        return *p;
    case 2:
        return *reinterpret_cast<const uint16_t*>(p);
    case 3:
        return p[0] | (p[1] << 8) | (p[2] << 16);
    default:
        return *reinterpret_cast<const uint32_t*>(p);
    }
}

void writePixel(SDL_Surface* surface, int x, int y, Uint32 colour)
{
    uint8_t* p = destRow<uint8_t>(surface, y) + x * surface->format->BytesPerPixel;
    switch (surface->format->BytesPerPixel) {
    case 1:
        *p = uint8_t(colour);
        break;
    case 2:
        *reinterpret_cast<uint16_t*>(p) = uint16_t(colour);
        break;
    case 3:
        p[0] = uint8_t(colour);
        p[1] = uint8_t(colour >> 8);
        p[2] = uint8_t(colour >> 16);
        break;
    default:
        *reinterpret_cast<uint32_t*>(p) = colour;
        break;
    }
}
}

bool isFormat565(const SDL_PixelFormat* format)
{
    return format->BitsPerPixel == 16 && format->Rmask == 0xF800 && format->Gmask == 0x07E0 &&
           format->Bmask == 0x001F;
}

bool isFormat8888(const SDL_PixelFormat* format)
{
    if (format->BytesPerPixel != 4) {
        return false;
    }
    // every channel a whole byte, so no channel straddles the two halves
    const Uint32 masks[] = {format->Rmask, format->Gmask, format->Bmask};
    for (Uint32 mask : masks) {
        if (mask != 0xFF && mask != 0xFF00 && mask != 0xFF0000 && mask != 0xFF000000) {
            return false;
        }
    }
    return true;
}

#if defined(__ARM_NEON)
const ScaleRow565Function scaleRow565 = scaleRow565Neon;
#elif defined(__SSE2__)
const ScaleRow565Function scaleRow565 = scaleRow565Sse2;
#else
const ScaleRow565Function scaleRow565 = scaleRow565Portable;
#endif

void scaleDown565(const SDL_Surface* source, SDL_Surface* dest)
{
    for (int y = 0; y < dest->h; y++) {
        scaleRow565(sourceRow<uint16_t>(source, 2 * y), sourceRow<uint16_t>(source, 2 * y + 1),
                    destRow<uint16_t>(dest, y), dest->w);
    }
}

void scaleDown8888(const SDL_Surface* source, SDL_Surface* dest)
{
    for (int y = 0; y < dest->h; y++) {
        scaleRow8888(sourceRow<uint32_t>(source, 2 * y), sourceRow<uint32_t>(source, 2 * y + 1),
                     destRow<uint32_t>(dest, y), dest->w);
    }
}

void scaleDownAny(const SDL_Surface* source, SDL_Surface* dest)
{
    for (int y = 0; y < dest->h; y++) {
        for (int x = 0; x < dest->w; x++) {
            int sum[3] = {2, 2, 2};
            for (int k = 0; k < 4; k++) {
                Uint8 c[3];
                SDL_GetRGB(readPixel(source, 2 * x + (k & 1), 2 * y + (k >> 1)), source->format,
                           &c[0], &c[1], &c[2]);
                for (int i = 0; i < 3; i++) {
                    sum[i] += c[i];
                }
            }
            writePixel(dest, x, y, SDL_MapRGB(dest->format, sum[0] / 4, sum[1] / 4, sum[2] / 4));
        }
    }
}
