// Painting the review picture: rectangles, lines, scaled tiles, labels, and
// writing it out through libpng.
#include "viewimage.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const unsigned SHADOW = 0x000000;

// Blends each 8-bit channel (shifts 0, 8 and 16) on its own as a weighted average with integer
// division, so alpha 0 keeps `under` and 255 gives `over`; for example, red 0 under red 255 at
// alpha 128 gives (0*127 + 255*128)/255 = 128. The top byte of the result is always zero.
unsigned mix(unsigned under, unsigned over, int alpha) {
    unsigned out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int a = (under >> shift) & 0xff, b = (over >> shift) & 0xff;
        out |= static_cast<unsigned>((a * (255 - alpha) + b * alpha) / 255) << shift;
    }
    return out;
}

}  // namespace

// Pixels are stored row by row, so pixel (x, y) is at index y*width + x, and every pixel starts as
// the background colour.
Canvas::Canvas(int w, int h, unsigned background) : width(w), height(h), px(w * h, background) {}

Canvas::~Canvas() {
    if (font != nullptr) {
        TTF_CloseFont(font);
    }
    if (TTF_WasInit()) {
        TTF_Quit();
    }
}

// Every drawing call goes through here, and points off the canvas are dropped, so shapes may lie
// partly outside it; alpha 255 or more replaces the pixel without mixing.
void Canvas::blend(int x, int y, unsigned colour, int alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    unsigned& p = px[y * width + x];
    p = alpha >= 255 ? colour : mix(p, colour, alpha);
}

// A zero or negative width or height draws nothing.
void Canvas::fillRect(int x, int y, int w, int h, unsigned colour, int alpha) {
    for (int j = y; j < y + h; j++) {
        for (int i = x; i < x + w; i++) {
            blend(i, j, colour, alpha);
        }
    }
}

// A one-pixel opaque border; the corners are written twice, which is harmless because the colour
// is the same.
void Canvas::outline(int x, int y, int w, int h, unsigned colour) {
    for (int i = x; i < x + w; i++) {
        blend(i, y, colour, 255);
        blend(i, y + h - 1, colour, 255);
    }
    for (int j = y; j < y + h; j++) {
        blend(x, j, colour, 255);
        blend(x + w - 1, j, colour, 255);
    }
}

// The step count is the longer axis, so each step moves at most one pixel on either axis; for
// example, (0,0) to (4,2) gives 4 steps and y = 2*i/4, that is 0, 0, 1, 1, 2, with division
// truncating.
void Canvas::line(int x0, int y0, int x1, int y1, unsigned colour) {
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; i++) {
        int x = steps == 0 ? x0 : x0 + (x1 - x0) * i / steps;
        int y = steps == 0 ? y0 : y0 + (y1 - y0) * i / steps;
        blend(x, y, colour, 255);
    }
}

void Canvas::drawPicture(const Picture& pic, int x, int y, int w, int h) {
    for (int dy = 0; dy < h; dy++) {
        for (int dx = 0; dx < w; dx++) {
            if (x + dx < 0 || y + dy < 0 || x + dx >= width || y + dy >= height) {
                continue;
            }
            // Each target pixel covers source columns [sx0, sx1), and there is at least one when
            // enlarging; shrinking 16 to 8 gives dx=3 the columns 6..7, and enlarging 16 to 32
            // gives dx=5 only column 2.
            int sx0 = dx * pic.w / w, sx1 = std::max(sx0 + 1, (dx + 1) * pic.w / w);
            int sy0 = dy * pic.h / h, sy1 = std::max(sy0 + 1, (dy + 1) * pic.h / h);
            unsigned r = 0, g = 0, b = 0, count = 0, total = 0;
            for (int sy = sy0; sy < sy1; sy++) {
                for (int sx = sx0; sx < sx1; sx++) {
                    unsigned c = pic.px[sy * pic.w + sx];
                    total++;
                    // In a keyed picture, pure black counts toward the covered total but adds no
                    // colour.
                    if (pic.keyed && c == 0) {
                        continue;
                    }
                    r += c >> 16;
                    g += (c >> 8) & 0xff;
                    b += c & 0xff;
                    count++;
                }
            }
            // The pixel is drawn only when at least half of the covered source pixels are opaque
            // (2 of 4 draws, 1 of 4 does not), using the average of the opaque ones at the
            // picture's alpha.
            if (count * 2 >= total && count > 0) {
                blend(x + dx, y + dy, (r / count) << 16 | (g / count) << 8 | (b / count), pic.alpha);
            }
        }
    }
}

// An empty font or a failed TTF_Init leaves the font unset, so text() then draws nothing. The
// bytes are kept in a member because SDL_RWFromConstMem only points at them, and passing 1 makes
// the font close the RWops.
void Canvas::setFont(const std::string& ttfBytes, int points) {
    if (ttfBytes.empty() || (!TTF_WasInit() && TTF_Init() != 0)) {
        return;
    }
    fontBytes = ttfBytes;
    SDL_RWops* rw = SDL_RWFromConstMem(fontBytes.data(), static_cast<int>(fontBytes.size()));
    font = TTF_OpenFontRW(rw, 1, points);
}

// Labels have a dark shadow so they read on any tile.
void Canvas::text(int x, int y, const std::string& text, unsigned colour) {
    SDL_Color white = {255, 255, 255, 0};
    // Solid rendering gives an 8-bit surface whose index 0 is background, so the colour passed
    // here only decides which bytes are nonzero; the real colour is applied when blending.
    SDL_Surface* s = font == nullptr || text.empty() ? nullptr : TTF_RenderUTF8_Solid(font, text.c_str(), white);
    if (s == nullptr) {
        return;
    }
    SDL_LockSurface(s);
    // Pass 0 draws the shadow one pixel right and down, and pass 1 then draws the label over it at
    // (x, y).
    for (int pass = 0; pass < 2; pass++) {
        for (int j = 0; j < s->h; j++) {
            const Uint8* row = static_cast<const Uint8*>(s->pixels) + j * s->pitch;
            for (int i = 0; i < s->w; i++) {
                if (row[i] != 0) {
                    blend(x + i + (pass == 0), y + j + (pass == 0), pass == 0 ? SHADOW : colour, 255);
                }
            }
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
}

bool Canvas::writePng(const std::string& path) const {
    FILE* f = fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    // libpng jumps back to this setjmp when a later call fails, which takes this cleanup branch
    // and returns false; a failed fopen or failed struct creation ends up here too.
    if (f == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info == nullptr ? nullptr : &info);
        if (f != nullptr) {
            fclose(f);
        }
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows go top first as 8-bit RGB, and the unused high byte of each pixel is dropped.
    std::vector<png_byte> row(width * 3);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            unsigned c = px[y * width + x];
            row[x * 3] = c >> 16;
            row[x * 3 + 1] = (c >> 8) & 0xff;
            row[x * 3 + 2] = c & 0xff;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A failing fclose, for example a failed final flush, also counts as failure.
    return fclose(f) == 0;
}
