/*
 * Enlarges a source surface into a rectangle of the destination by pixel repetition, and works out
 * the centred rectangle a picture of a given shape takes in a window. scaleNearest builds a column
 * table once, mapping each output column to its source column. It then walks the output rows,
 * stretching a source row through the table only when that row differs from the one just written,
 * and otherwise copying the row above. scaleDouble handles exact doubling of 2- and 4-byte pixels
 * directly and sends other widths to scaleNearest. Surfaces whose bytes per pixel differ are left
 * untouched.
 */
#include "graphics/scaleup.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
// Upper bound on area.w, checked before the column table is allocated.
const int MAX_AREA_WIDTH = 8192;

template <typename Pixel>
inline const Pixel* sourceRow(const SDL_Surface* s, int y)
{
    return reinterpret_cast<const Pixel*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
}

inline uint8_t* destRow(SDL_Surface* s, int y, int x, int bytesPerPixel)
{
    return static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * bytesPerPixel;
}

// One enlarged row through the column table.
template <typename Pixel>
void stretchRow(const Pixel* in, Pixel* out, const std::vector<int>& columns)
{
    const int width = static_cast<int>(columns.size());
    for (int x = 0; x < width; x++) {
        out[x] = in[columns[x]];
    }
}

void stretchRow24(const uint8_t* in, uint8_t* out, const std::vector<int>& columns)
{
    const int width = static_cast<int>(columns.size());
    for (int x = 0; x < width; x++) {
        memcpy(out + 3 * x, in + 3 * columns[x], 3);
    }
}
}

// Rows that come from the same source row are copied from the one made
// just before, so each source row is stretched only once.
void scaleNearest(const SDL_Surface* source, SDL_Surface* dest, const SDL_Rect& area)
{
    const int bpp = dest->format->BytesPerPixel;
    if (area.w <= 0 || area.h <= 0 || area.w > MAX_AREA_WIDTH || bpp != source->format->BytesPerPixel) {
        return;
    }
    std::vector<int> columns(area.w);
    for (int x = 0; x < area.w; x++) {
        // Integer division rounds down: a 320-wide source in an 800-wide area gives x * 0.4, so
        // columns 0 to 2 read source 0 and columns 3 and 4 read source 1, repeating pixels
        // alternately three and two times.
        columns[x] = x * source->w / area.w;
    }
    // Starts at -1 so the first row is always stretched; afterwards it holds the source row of the
    // previous output row.
    int madeFrom = -1;
    for (int y = 0; y < area.h; y++) {
        int from = y * source->h / area.h;
        uint8_t* out = destRow(dest, area.y + y, area.x, bpp);
        // Source rows never decrease as y grows, so a match means the row just above already holds
        // this exact stretch.
        if (from == madeFrom) {
            memcpy(out, destRow(dest, area.y + y - 1, area.x, bpp), size_t(area.w) * bpp);
            continue;
        }
        madeFrom = from;
        if (bpp == 2) {
            stretchRow(sourceRow<uint16_t>(source, from), reinterpret_cast<uint16_t*>(out), columns);
        } else if (bpp == 4) {
            stretchRow(sourceRow<uint32_t>(source, from), reinterpret_cast<uint32_t*>(out), columns);
        } else if (bpp == 3) {
            stretchRow24(sourceRow<uint8_t>(source, from), out, columns);
        } else {
            // Any remaining width is copied one byte per pixel.
            stretchRow(sourceRow<uint8_t>(source, from), out, columns);
        }
    }
}

namespace {
template <typename Pixel>
void doubleRows(const SDL_Surface* source, SDL_Surface* dest)
{
    const int bpp = sizeof(Pixel);
    for (int y = 0; y < source->h; y++) {
        const Pixel* in = sourceRow<Pixel>(source, y);
        Pixel* out = reinterpret_cast<Pixel*>(destRow(dest, 2 * y, 0, bpp));
        for (int x = 0; x < source->w; x++) {
            out[2 * x] = in[x];
            out[2 * x + 1] = in[x];
        }
        // The odd row is a byte copy of the even row just built, so each source row is read once
        // for two output rows.
        memcpy(destRow(dest, 2 * y + 1, 0, bpp), out, size_t(2 * source->w) * bpp);
    }
}
}

void scaleDouble(const SDL_Surface* source, SDL_Surface* dest)
{
    const int bpp = dest->format->BytesPerPixel;
    // dest needs room for twice the source in both directions.
    if (bpp != source->format->BytesPerPixel || dest->w < 2 * source->w || dest->h < 2 * source->h) {
        return;
    }
    if (bpp == 2) {
        doubleRows<uint16_t>(source, dest);
    } else if (bpp == 4) {
        doubleRows<uint32_t>(source, dest);
    } else {
        // Three-byte and other pixels take the general path with a full-size area at the origin.
        SDL_Rect all = {0, 0, Uint16(2 * source->w), Uint16(2 * source->h)};
        scaleNearest(source, dest, all);
    }
}

SDL_Rect fitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight)
{
    int w = windowWidth;
    // Tries the full window width first; if the height that keeps the shape overflows, width is
    // derived from the full height instead. Window 1920x1080 with a 640x480 picture: h = 1440 >
    // 1080, so h = 1080, w = 1440, x = 240, y = 0.
    int h = w * pictureHeight / pictureWidth;
    if (h > windowHeight) {
        h = windowHeight;
        w = h * pictureWidth / pictureHeight;
    }
    SDL_Rect rect;
    rect.x = Sint16((windowWidth - w) / 2);
    rect.y = Sint16((windowHeight - h) / 2);
    rect.w = Uint16(w);
    rect.h = Uint16(h);
    return rect;
}
