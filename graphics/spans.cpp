/*
 * Draws pictures by hand, row by row, in two cases: a 5-6-5 picture laid at half strength over the
 * screen, and an opaque picture already in the destination's format. It also converts opaque
 * 24/32-bit pictures through lookup tables. drawsByHalves and copiesPlainly decide whether a draw
 * qualifies. drawHalf and drawPlain then clip the picture into a Span against dest's clip
 * rectangle and walk its rows. halfRow is fixed at build time to the NEON, SSE2 or portable
 * blender, and the vector ones finish their tails with the portable one. convertTrueColour gives
 * nullptr for anything it does not handle.
 */
#include "graphics/spans.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__ARM_NEON)
#include <arm_neon.h>
#endif

#include "graphics/scaledown.h"

namespace {
// Every channel's lowest bit: (a + b) / 2 is (a & b) + ((a ^ b) >> 1)
// per channel, and the lowest bits are cleared before the shift so none
// slides into the channel below.
const uint16_t ABOVE_LOWEST_BITS = 0xF7DE;
// The same mask for two pixels in one word. Bit 16 is clear, so the shift moves nothing from the
// upper pixel into the lower one, and each half sums to at most 0xFFFF, so no carry crosses
// between them.
const uint32_t ABOVE_LOWEST_BITS_PAIR = 0xF7DEF7DE;
// SDL blends surface alpha in 32nds; these alphas all make 16/32.
const int HALF_ALPHA_32NDS = 16;

inline uint16_t halfPixel(uint32_t picture, uint32_t screen)
{
    // Picture 0xF800 (full red) over screen 0x001F (full blue): the AND is 0 and the XOR 0xF81F
    // masks to 0xF01E, which shifts to 0x780F. That is red 15 and blue 15, half of 31 rounded down
    // in each.
    return uint16_t((picture & screen) + (((picture ^ screen) & ABOVE_LOWEST_BITS) >> 1));
}

// The part of an image at x, y that lands inside dest's clip rectangle.
struct Span {
    int imageX, imageY;
    int destX, destY;
    int w, h;
};

// Intersects the picture's rectangle at x, y with the clip rectangle; imageX and imageY say how
// far the visible corner lies inside the picture. A 32-wide picture at x = -10, with a wider clip
// starting at 0, gives left 0, imageX 10 and w 22. A picture wholly outside gives w or h of 0 or
// less, and false.
bool clipToDest(const SDL_Surface* image, int x, int y, const SDL_Surface* dest, Span& span)
{
    const SDL_Rect& clip = dest->clip_rect;
    int left = (x > clip.x) ? x : clip.x;
    int top = (y > clip.y) ? y : clip.y;
    int right = (x + image->w < clip.x + clip.w) ? x + image->w : clip.x + clip.w;
    int bottom = (y + image->h < clip.y + clip.h) ? y + image->h : clip.y + clip.h;
    span = {left - x, top - y, left, top, right - left, bottom - top};
    return span.w > 0 && span.h > 0;
}

template <typename T>
const T* imageRow(const SDL_Surface* image, const Span& span, int row)
{
    const uint8_t* base = static_cast<const uint8_t*>(image->pixels) + (span.imageY + row) * image->pitch;
    return reinterpret_cast<const T*>(base) + span.imageX;
}

template <typename T>
T* destRow(SDL_Surface* dest, const Span& span, int row)
{
    uint8_t* base = static_cast<uint8_t*>(dest->pixels) + (span.destY + row) * dest->pitch;
    return reinterpret_cast<T*>(base) + span.destX;
}

// A whole row of a 32-pixel tile on the 16-bit screen: a copy of fixed
// size the compiler turns into a few moves instead of a memcpy call.
const size_t TILE_ROW_BYTES = 64;

template <size_t BYTES>
void copyRows(const uint8_t* from, int fromPitch, uint8_t* to, int toPitch, int rows)
{
    for (int row = 0; row < rows; row++) {
        memcpy(to + row * toPitch, from + row * fromPitch, BYTES);
    }
}

bool sameFormat(const SDL_PixelFormat* a, const SDL_PixelFormat* b)
{
    // Any palette makes the formats differ, so paletted surfaces never take the plain copy.
    return a->BitsPerPixel == b->BitsPerPixel && a->BytesPerPixel == b->BytesPerPixel && a->Rmask == b->Rmask &&
           a->Gmask == b->Gmask && a->Bmask == b->Bmask && a->Amask == b->Amask && a->palette == nullptr &&
           b->palette == nullptr;
}

// SDL asks a run-length encoded picture to be locked, but a keyed one
// keeps its plain pixels beside the encoding, and they are only read here.
bool readable(const SDL_Surface* s)
{
    // offset must be 0 so that pixels starts at the picture's first pixel; hardware and
    // asynchronous surfaces are refused.
    return s->pixels != nullptr && s->offset == 0 && !(s->flags & (SDL_HWSURFACE | SDL_ASYNCBLIT));
}

bool writable(const SDL_Surface* s)
{
    // A surface that would need locking is refused rather than locked here.
    return s->pixels != nullptr && !SDL_MUSTLOCK(s);
}
}

void halfRowPortable(const uint16_t* picture, uint16_t* screen, int count, uint32_t key)
{
    int i = 0;
    // two pixels a word while neither is keyed
    for (; i + 2 <= count; i += 2) {
        // The paired loop stops at the first pair holding a keyed pixel; the rest of the row,
        // keyed or not, goes pixel by pixel. NO_KEY is above 0xFFFF and never equals a pixel.
        if (picture[i] == key || picture[i + 1] == key) {
            break;
        }
        uint32_t p, s;
        // memcpy reads two pixels as one word without needing 4-byte alignment. Both halves of the
        // mask are equal, so byte order does not change the result.
        memcpy(&p, picture + i, sizeof(p));
        memcpy(&s, screen + i, sizeof(s));
        uint32_t half = (p & s) + (((p ^ s) & ABOVE_LOWEST_BITS_PAIR) >> 1);
        memcpy(screen + i, &half, sizeof(half));
    }
    for (; i < count; i++) {
        if (picture[i] != key) {
            screen[i] = halfPixel(picture[i], screen[i]);
        }
    }
}

#if defined(__SSE2__)
void halfRowSse2(const uint16_t* picture, uint16_t* screen, int count, uint32_t key)
{
    const __m128i above = _mm_set1_epi16(static_cast<short>(ABOVE_LOWEST_BITS));
    // with no key nothing compares equal to this mask of all zero
    const __m128i keyed = _mm_set1_epi16(static_cast<short>(key <= 0xFFFF ? 0xFFFF : 0));
    const __m128i keys = _mm_set1_epi16(static_cast<short>(key));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + i));
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(screen + i));
        __m128i half = _mm_add_epi16(_mm_and_si128(p, s), _mm_srli_epi16(_mm_and_si128(_mm_xor_si128(p, s), above), 1));
        // Lanes whose picture pixel equals the key are all ones, but only when a key is set (keyed
        // is all ones). Those lanes keep the screen pixel and the others take the blend.
        __m128i skip = _mm_and_si128(_mm_cmpeq_epi16(p, keys), keyed);
        half = _mm_or_si128(_mm_and_si128(skip, s), _mm_andnot_si128(skip, half));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(screen + i), half);
    }
    // The last fewer-than-eight pixels go through the portable path.
    halfRowPortable(picture + i, screen + i, count - i, key);
}
#endif

#if defined(__ARM_NEON)
void halfRowNeon(const uint16_t* picture, uint16_t* screen, int count, uint32_t key)
{
    const uint16x8_t above = vdupq_n_u16(ABOVE_LOWEST_BITS);
    const uint16x8_t keyed = vdupq_n_u16(key <= 0xFFFF ? 0xFFFF : 0);
    const uint16x8_t keys = vdupq_n_u16(static_cast<uint16_t>(key));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint16x8_t p = vld1q_u16(picture + i);
        uint16x8_t s = vld1q_u16(screen + i);
        uint16x8_t half = vaddq_u16(vandq_u16(p, s), vshrq_n_u16(vandq_u16(veorq_u16(p, s), above), 1));
        uint16x8_t skip = vandq_u16(vceqq_u16(p, keys), keyed);
        // vbslq takes the screen pixel where skip is set and the blend elsewhere, as the SSE2
        // and/or/andnot does.
        vst1q_u16(screen + i, vbslq_u16(skip, s, half));
    }
    halfRowPortable(picture + i, screen + i, count - i, key);
}
#endif

#if defined(__ARM_NEON)
// NEON is chosen when both NEON and SSE2 are defined.
const HalfRowFunction halfRow = halfRowNeon;
#elif defined(__SSE2__)
const HalfRowFunction halfRow = halfRowSse2;
#else
const HalfRowFunction halfRow = halfRowPortable;
#endif

bool drawsByHalves(const SDL_Surface* image, const SDL_Surface* dest)
{
    const Uint32 encoded = SDL_RLEACCELOK | SDL_RLEACCEL;
    // A colour key is accepted only with one of the run-length flags set. The alpha test admits
    // 128 to 135: 135 >> 3 is 16, while 136 >> 3 is 17.
    bool keyOk = !(image->flags & SDL_SRCCOLORKEY) || (image->flags & encoded);
    return isFormat565(image->format) && isFormat565(dest->format) && image->format->Amask == 0 &&
           (image->flags & SDL_SRCALPHA) && (image->format->alpha >> 3) == HALF_ALPHA_32NDS && keyOk &&
           readable(image) && writable(dest);
}

bool copiesPlainly(const SDL_Surface* image, const SDL_Surface* dest)
{
    // image != dest keeps a surface from being copied onto itself, where memcpy's source and
    // target rows could overlap.
    return !(image->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA)) && sameFormat(image->format, dest->format) &&
           readable(image) && writable(dest) && image != dest;
}

void drawHalf(const SDL_Surface* image, int x, int y, SDL_Surface* dest)
{
    Span span;
    if (!clipToDest(image, x, y, dest, span)) {
        return;
    }
    // Only the key's low 16 bits can match a 16-bit pixel; without a key, NO_KEY lies above that
    // range.
    uint32_t key = (image->flags & SDL_SRCCOLORKEY) ? (image->format->colorkey & 0xFFFF) : NO_KEY;
    for (int row = 0; row < span.h; row++) {
        halfRow(imageRow<uint16_t>(image, span, row), destRow<uint16_t>(dest, span, row), span.w, key);
    }
}

void drawPlain(const SDL_Surface* image, int x, int y, SDL_Surface* dest)
{
    Span span;
    if (!clipToDest(image, x, y, dest, span)) {
        return;
    }
    const int bpp = image->format->BytesPerPixel;
    const size_t bytes = static_cast<size_t>(span.w) * bpp;
    const uint8_t* from = static_cast<const uint8_t*>(image->pixels) + span.imageY * image->pitch + span.imageX * bpp;
    uint8_t* to = static_cast<uint8_t*>(dest->pixels) + span.destY * dest->pitch + span.destX * bpp;
    // A span of exactly 64 bytes (32 pixels at 2 bytes) takes the fixed-size copy; every other
    // width takes the run-time-sized memcpy below.
    if (bytes == TILE_ROW_BYTES) {
        copyRows<TILE_ROW_BYTES>(from, image->pitch, to, dest->pitch, span.h);
        return;
    }
    for (int row = 0; row < span.h; row++) {
        memcpy(to + row * dest->pitch, from + row * image->pitch, bytes);
    }
}

namespace {
// A picture's channels as they lie in memory: one table per byte of a pixel
// gives that byte's share of the converted pixel.
struct ByteTables {
    // part[b][v] holds the converted bits that byte b of a stored pixel contributes when it is v.
    // ORing the entries of all bytes gives the converted pixel, and a byte that carries no channel
    // contributes nothing.
    uint32_t part[4][256];
};

// The byte of an 8-bit channel inside a stored 24- or 32-bit pixel.
int channelByte(uint32_t mask, int shift, int bytesPerPixel)
{
    // The channel's byte position in memory: shift / 8 on little-endian, counted from the other
    // end on big-endian. Gshift 8 in a 4-byte pixel is byte 1 little-endian and byte 2 big-endian.
    // A mask that is not exactly 8 bits at the shift gives -1.
    int byte = shift / 8;
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
    byte = bytesPerPixel - 1 - byte;
#else
    (void)bytesPerPixel;
#endif
    return (mask == (0xFFu << shift)) ? byte : -1;
}

bool fillTables(const SDL_PixelFormat* from, const SDL_PixelFormat* to, ByteTables& tables)
{
    // Zeroing leaves every table that no channel fills, such as a 32-bit pixel's spare byte,
    // adding nothing.
    memset(&tables, 0, sizeof(tables));
    const int bpp = from->BytesPerPixel;
    const int bytes[3] = {channelByte(from->Rmask, from->Rshift, bpp), channelByte(from->Gmask, from->Gshift, bpp),
                          channelByte(from->Bmask, from->Bshift, bpp)};
    const int loss[3] = {to->Rloss, to->Gloss, to->Bloss};
    const int shift[3] = {to->Rshift, to->Gshift, to->Bshift};
    for (int c = 0; c < 3; c++) {
        // A channel that is not one whole byte makes the picture unfit for the tables.
        if (bytes[c] < 0) {
            return false;
        }
        for (uint32_t v = 0; v < 256; v++) {
            // Drops the channel's low bits and moves the rest into place. On 5-6-5, a green byte
            // of 200 with Gloss 2 and Gshift 5 contributes (200 >> 2) << 5, which is 50 << 5.
            tables.part[bytes[c]][v] = (v >> loss[c]) << shift[c];
        }
    }
    return true;
}

template <typename T, int BYTES>
void convertRows(const SDL_Surface* image, SDL_Surface* out, const ByteTables& t)
{
    for (int y = 0; y < image->h; y++) {
        const uint8_t* s = static_cast<const uint8_t*>(image->pixels) + y * image->pitch;
        T* d = reinterpret_cast<T*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < image->w; x++, s += BYTES) {
            uint32_t v = t.part[0][s[0]] | t.part[1][s[1]] | t.part[2][s[2]];
            if (BYTES == 4) {
                // The fourth byte is read only for 4-byte input pixels.
                v |= t.part[3][s[3]];
            }
            d[x] = static_cast<T>(v);
        }
    }
}
}

SDL_Surface* convertTrueColour(SDL_Surface* image, const SDL_PixelFormat* to)
{
    const SDL_PixelFormat* from = image->format;
    const int inBytes = from->BytesPerPixel;
    const int outBytes = to->BytesPerPixel;
    bool plainIn = (inBytes == 3 || inBytes == 4) && from->palette == nullptr && from->Amask == 0 &&
                   !(image->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA)) && readable(image);
    bool plainOut = (outBytes == 2 || outBytes == 4) && to->palette == nullptr && to->Amask == 0;
    // SDL copies a picture already in the display's layout as it is
    bool sameLayout = inBytes == outBytes && from->Rmask == to->Rmask && from->Gmask == to->Gmask &&
                      from->Bmask == to->Bmask;
    ByteTables tables;
    // fillTables runs only once the formats have qualified, and its failure also sends the picture
    // back to SDL.
    if (!plainIn || !plainOut || sameLayout || !fillTables(from, to, tables)) {
        return nullptr;
    }
    SDL_Surface* out =
        SDL_CreateRGBSurface(SDL_SWSURFACE, image->w, image->h, to->BitsPerPixel, to->Rmask, to->Gmask, to->Bmask, 0);
    if (out == nullptr) {
        return nullptr;
    }
    // Output width (2 or 4 bytes) and input width (3 or 4 bytes) pick one of four row converters.
    if (outBytes == 2 && inBytes == 3) {
        convertRows<uint16_t, 3>(image, out, tables);
    } else if (outBytes == 2) {
        convertRows<uint16_t, 4>(image, out, tables);
    } else if (inBytes == 3) {
        convertRows<uint32_t, 3>(image, out, tables);
    } else {
        convertRows<uint32_t, 4>(image, out, tables);
    }
    return out;
}
