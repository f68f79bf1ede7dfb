// Pictures, tiles, rectangles, pixels, the loading bar and the liquid
// tile animation: everything that draws into the logical screen.
#include "graphics/graphics.h"

#include <SDL/SDL_image.h>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "graphics/scaledown.h"
#include "graphics/spans.h"
#include "resources/mathfuncs.h"

namespace {
// loadImage reports all three of its failures with this one message: an entry the pak cannot
// unpack, bytes the image loader rejects, and a picture that cannot be converted to the display
// format.
const char MISSING_FILE[] = "A required file (%s) was not found in PAK file";
// loadMapTiles compares the folder with this exact string; only that folder gets the shaded alpha
// treatment instead of the stage rule about colour keys.
const char COMMON_TILES[] = "gfx/common";
// stage tiles below this number are solid ground, drawn without a key
const int FIRST_KEYED_STAGE_TILE = 120;
// the common tiles that stay fully opaque
const int FIRST_OPAQUE_COMMON_TILE = 196;
const int LAST_OPAQUE_COMMON_TILE = 199;

// The red fill starts at x 121 inside a black interior that spans x 120 to 519, so 398 pixels is
// the widest fill that stays inside it. A limit of 100 percent gives 400, which is clamped down to
// 398.
const int LOAD_BAR_MAX_PX = 398;
const int LOAD_BAR_PX_PER_PERCENT = 4;
const Uint32 LOAD_BAR_SHOW_MS = 33;
const int LOAD_BAR_SHOW_STEP_PX = 16;
// The picture held by delay() is shown again this often, for a display
// that lost it (a double-buffered full screen flips between two buffers).
const Uint32 HOLD_SHOW_MS = 100;
// These persist across calls. When a new load starts lower than the last bar shown, grown turns
// negative, and that counts as a reason to show the bar again at once.
Uint32 loadBarShownAt = 0;
int loadBarShownPx = 0;

// Each liquid counter steps by one on every eighth value of engine->frameLoop. getLavaAnim uses
// the same interval, so randomly chosen lava frames change in step with the counters.
const int LIQUID_FRAME_INTERVAL = 8;
const int WATER_FIRST_TILE = 201;
const int WATER_LAST_TILE = 204;
const int SLIME_FIRST_TILE = 207;
const int SLIME_LAST_TILE = 212;
const int LAVA_FIRST_TILE = 214;
const int LAVA_LAST_TILE = 220;

// Each step lays fadeBlack over whatever is already on the screen, so the darkening builds up.
// Fifty steps of at least 60 ms each make a fade of at least three seconds.
const int FADE_STEPS = 50;
const Uint32 FADE_STEP_MS = 60;
const int INFO_BAR_HEIGHT = 25;

struct Hsv {
    float h;  // degrees 0-360, -1 when undefined (black)
    float s;  // 0-1
    float v;  // 0-255
};

// The hexcone conversion, with hue in degrees. For example, (255, 0, 128) gives max 255 and delta
// 255, so s is 1 and v is 255. Red is the maximum, so h = (0 - 128) / 255 * 60, about -30.1, which
// is then raised to about 329.9.
Hsv rgbToHsv(float r, float g, float b)
{
    float max = fmaxf(r, fmaxf(g, b));
    float min = fminf(r, fminf(g, b));
    float delta = max - min;
    // Black gives hue -1 and saturation 0. A positive saturation shift later takes it into the
    // six-sector branch, with whatever hue the shift leaves.
    if (max == 0) {
        return {-1, 0, 0};
    }
    Hsv hsv = {0, delta / max, max};
    // A grey has no spread between its channels: its saturation is 0 and its hue stays 0.
    if (delta == 0) {
        return hsv;
    }
    if (r == max) {
        hsv.h = (g - b) / delta;
    } else if (g == max) {
        hsv.h = 2 + (b - r) / delta;
    } else {
        hsv.h = 4 + (r - g) / delta;
    }
    hsv.h *= 60;
    if (hsv.h < 0) {
        hsv.h += 360;
    }
    return hsv;
}

// The six-sector conversion. The shifted values are not clamped: a hue past
// 360 lands in the last sector, and a value past 255 wraps when stored.
SDL_Color hsvToRgb(Hsv hsv)
{
    float r;
    float g;
    float b;
    if (hsv.s == 0) {
        r = g = b = hsv.v;
    } else {
        // The fractional part f places the colour within its sector. For example, hue 90 gives h =
        // 1.5, so the colour is in sector 1 with f = 0.5. A negative hue floors to a negative
        // sector, which also reaches the default case.
        float h = hsv.h / 60;
        int sector = static_cast<int>(floorf(h));
        float f = h - sector;
        float p = hsv.v * (1 - hsv.s);
        float q = hsv.v * (1 - hsv.s * f);
        float t = hsv.v * (1 - hsv.s * (1 - f));
        switch (sector) {
        case 0: r = hsv.v; g = t; b = p; break;
        case 1: r = q; g = hsv.v; b = p; break;
        case 2: r = p; g = hsv.v; b = t; break;
        case 3: r = p; g = q; b = hsv.v; break;
        case 4: r = t; g = p; b = hsv.v; break;
        default: r = hsv.v; g = p; b = q; break;
        }
    }
    // Values are truncated toward zero before the narrowing cast, so a v of 300 is stored as 44.
    SDL_Color colour = {Uint8(int(r)), Uint8(int(g)), Uint8(int(b)), 0};
    return colour;
}

// Entry 0 is the transparent colour and keeps its black.
void shiftPalette(SDL_Surface* image, int hue, int saturation, int value)
{
    // The palette is copied into a local array of at most 256 entries, so that SDL_SetColors can
    // write all of them back, entry 0 included, in a single call.
    SDL_Palette* palette = image->format->palette;
    SDL_Color colours[256];
    int count = palette->ncolors < 256 ? palette->ncolors : 256;
    for (int i = 0; i < count; i++) {
        colours[i] = palette->colors[i];
    }
    for (int i = 1; i < count; i++) {
        Hsv hsv = rgbToHsv(colours[i].r, colours[i].g, colours[i].b);
        hsv.h += hue;
        hsv.s += saturation;
        hsv.v += value;
        colours[i] = hsvToRgb(hsv);
    }
    SDL_SetColors(image, colours, 0, count);
}
}

Graphics graphics;

// This reads screen->format, so it may only run once the logical screen exists. The mapped values
// suit that surface's depth and masks only.
void Graphics::mapColours()
{
    const SDL_PixelFormat* f = screen->format;
    red = SDL_MapRGB(f, 255, 0, 0);
    yellow = SDL_MapRGB(f, 255, 255, 0);
    green = SDL_MapRGB(f, 0, 255, 0);
    darkGreen = SDL_MapRGB(f, 0, 119, 0);
    skyBlue = SDL_MapRGB(f, 102, 102, 255);
    blue = SDL_MapRGB(f, 0, 0, 255);
    cyan = SDL_MapRGB(f, 0, 153, 255);
    white = SDL_MapRGB(f, 255, 255, 255);
    lightGrey = SDL_MapRGB(f, 204, 204, 204);
    grey = SDL_MapRGB(f, 136, 136, 136);
    darkGrey = SDL_MapRGB(f, 51, 51, 51);
    black = SDL_MapRGB(f, 0, 0, 0);

    setFontColour(255, 255, 255, 0, 0, 0);
    // A second call (the display opened again) replaces the shades of the
    // first; Graphics owns them, and nothing else would ever free them.
    SDL_FreeSurface(fadeBlack);
    SDL_FreeSurface(infoBar);
    fadeBlack = alphaRect(SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0, 0);
    infoBar = alphaRect(SCREEN_WIDTH, INFO_BAR_HEIGHT, 0, 0, 0);
    // A pending medal message was rendered for the old format, so it is dropped and its timer
    // cleared rather than shown.
    if (medalMessage != nullptr) {
        SDL_FreeSurface(medalMessage);
        medalMessage = nullptr;
    }
    medalMessageTimer = 0;
}

// The new surface matches the screen's depth and masks, so blits between it and the screen need no
// conversion. A failed allocation ends the program instead of returning null.
SDL_Surface* Graphics::createSurface(int w, int h)
{
    const SDL_PixelFormat* f = screen->format;
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask,
                                                f->Bmask, f->Amask);
    if (surface == nullptr) {
        showErrorAndExit("CreateRGBSurface failed: %s\n", SDL_GetError());
    }
    return surface;
}

// Every shade starts at SHADE_ALPHA. darkenScreen later changes fadeBlack's alpha in place, and
// that alpha stays until the next call.
SDL_Surface* Graphics::alphaRect(int w, int h, int r, int g, int b)
{
    SDL_Surface* surface = createSurface(w, h);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, r, g, b));
    SDL_SetAlpha(surface, SDL_SRCALPHA | SDL_RLEACCEL, SHADE_ALPHA);
    return surface;
}

// Black becomes the colour key. loadImage applies this to every picture; backgrounds and solid
// stage tiles clear the key again afterwards.
void Graphics::setTransparent(SDL_Surface* surface)
{
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(surface->format, 0, 0, 0));
}

// JPEG pictures (backgrounds, cut scenes) come as 24-bit RGB, which SDL's
// generic conversion takes some 60 instructions a pixel for.
static SDL_Surface* toDisplayFormat(SDL_Surface* image)
{
    // When there is no video surface yet, or convertTrueColour declines the picture, SDL's generic
    // conversion is used instead.
    const SDL_Surface* video = SDL_GetVideoSurface();
    SDL_Surface* converted = (video != nullptr) ? convertTrueColour(image, video->format) : nullptr;
    return (converted != nullptr) ? converted : SDL_DisplayFormat(image);
}

SDL_Surface* Graphics::loadImage(const char* path)
{
    return loadImage(path, 0, 0, 0);
}

// IMG_Load_RW is told to close the stream, so engine->rw is cleared to leave no dangling pointer.
// The palette is shifted before conversion because the converted surface may have no palette. Only
// paletted pictures are shifted at all.
SDL_Surface* Graphics::loadImage(const char* path, int hue, int saturation, int value)
{
    if (!engine->unpack(path, PAK_IMG)) {
        showErrorAndExit(MISSING_FILE, path);
    }
    SDL_Surface* image = IMG_Load_RW(engine->rw, 1);
    engine->rw = nullptr;
    if (image == nullptr) {
        showErrorAndExit(MISSING_FILE, path);
    }
    if ((hue != 0 || saturation != 0 || value != 0) && image->format->palette != nullptr) {
        shiftPalette(image, hue, saturation, value);
    }
    SDL_Surface* converted = toDisplayFormat(image);
    SDL_FreeSurface(image);
    if (converted == nullptr) {
        showErrorAndExit(MISSING_FILE, path);
    }
    setTransparent(converted);
    return converted;
}

// The name "@none@" leaves no background, and drawBackground then fills the screen with black.
// Clearing the key lets the background's own black pixels cover the screen.
void Graphics::loadBackground(const char* path)
{
    if (background != nullptr) {
        SDL_FreeSurface(background);
        background = nullptr;
    }
    if (strcmp(path, "@none@") == 0) {
        return;
    }
    background = loadImage(path);
    SDL_SetColorKey(background, 0, 0);
}

void Graphics::drawBackground()
{
    if (background == nullptr) {
        SDL_FillRect(screen, nullptr, black);
        return;
    }
    blit(background, 0, 0, screen, false);
}

void Graphics::darkenScreen(int alpha)
{
    SDL_SetAlpha(fadeBlack, SDL_SRCALPHA | SDL_RLEACCEL, alpha);
    blit(fadeBlack, 0, 0, screen, false);
}

// Numbers run from 1 to MAX_TILES-1, so tile 0 is never loaded. A number whose file is absent
// keeps whatever tile was loaded before, so a later folder replaces only the tiles it actually
// has.
void Graphics::loadMapTiles(const char* folder)
{
    bool common = strcmp(folder, COMMON_TILES) == 0;
    char name[128];
    for (int n = 1; n < MAX_TILES; n++) {
        snprintf(name, sizeof(name), "%s/%d.png", folder, n);
        if (!engine->pak.fileExists(name)) {
            continue;
        }
        if (tile[n] != nullptr) {
            SDL_FreeSurface(tile[n]);
        }
        tile[n] = loadImage(name);
        if (common) {
            if (n < FIRST_OPAQUE_COMMON_TILE || n > LAST_OPAQUE_COMMON_TILE) {
                SDL_SetAlpha(tile[n], SDL_SRCALPHA | SDL_RLEACCEL, SHADE_ALPHA);
            }
        } else if (n < FIRST_KEYED_STAGE_TILE) {
            SDL_SetColorKey(tile[n], 0, 0);
        }
    }
}

void Graphics::freeTiles()
{
    for (int n = 0; n < MAX_TILES; n++) {
        if (tile[n] != nullptr) {
            SDL_FreeSurface(tile[n]);
            tile[n] = nullptr;
        }
    }
}

// Black laid half over a pixel is the pixel with every channel halved.
static bool tableHalves(const std::vector<Uint16>& table)
{
    Uint16 black = 0;
    for (int i = 0; i < static_cast<int>(table.size()); i++) {
        Uint16 halved = static_cast<Uint16>(i);
        halfRowPortable(&black, &halved, 1, NO_KEY);
        if (table[i] != halved) {
            return false;
        }
    }
    return true;
}

// Every 16-bit value once, as the rows of a surface as wide as the bar,
// darkened by the same kind of blit the bar would get.
static bool buildShadeTable(Graphics& g, const SDL_PixelFormat* f)
{
    // The row count is rounded up so all 65536 values fit. Cells past the last value wrap back to
    // small values and are never read.
    const int values = 65536;
    int rows = (values + SCREEN_WIDTH - 1) / SCREEN_WIDTH;
    SDL_Surface* canvas = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, rows, 16, f->Rmask, f->Gmask, f->Bmask, 0);
    SDL_Surface* shade = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, rows, 16, f->Rmask, f->Gmask, f->Bmask, 0);
    bool good = canvas != nullptr && shade != nullptr;
    if (good) {
        for (int i = 0; i < SCREEN_WIDTH * rows; i++) {
            Uint16* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(canvas->pixels) + (i / SCREEN_WIDTH) * canvas->pitch);
            row[i % SCREEN_WIDTH] = static_cast<Uint16>(i % values);
        }
        SDL_FillRect(shade, nullptr, SDL_MapRGB(shade->format, 0, 0, 0));
        // The alpha is the info bar's own, so each entry in the table is exactly what blitting the
        // bar would make of that pixel.
        SDL_SetAlpha(shade, SDL_SRCALPHA | SDL_RLEACCEL, g.infoBar->format->alpha);
        good = SDL_BlitSurface(shade, nullptr, canvas, nullptr) == 0;
    }
    if (good) {
        g.shadeTable.resize(values);
        for (int i = 0; i < values; i++) {
            const Uint16* row =
                reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(canvas->pixels) + (i / SCREEN_WIDTH) * canvas->pitch);
            g.shadeTable[i] = row[i % SCREEN_WIDTH];
        }
        // The masks are kept so that shadeTableFits can detect when a later destination has a
        // different layout and the table must be rebuilt.
        g.shadeMasks[0] = f->Rmask;
        g.shadeMasks[1] = f->Gmask;
        g.shadeMasks[2] = f->Bmask;
        g.shadeHalves = isFormat565(f) && tableHalves(g.shadeTable);
    }
    SDL_FreeSurface(canvas);
    SDL_FreeSurface(shade);
    return good;
}

// Only the three colour masks are compared: two 16-bit formats with the same masks share the same
// table.
static bool shadeTableFits(const Graphics& g, const SDL_PixelFormat* f)
{
    return !g.shadeTable.empty() && g.shadeMasks[0] == f->Rmask && g.shadeMasks[1] == f->Gmask &&
           g.shadeMasks[2] == f->Bmask;
}

// The fast path needs a 2-byte surface that is not locked, a bar that carries alpha, and a table
// that either fits or can be built. Otherwise an ordinary blit draws the bar. Rows are clipped to
// the overlap of y through y+infoBar->h with the clip rectangle. Columns run from the larger of
// clip.x and 0 to the smaller of the bar's width and the clip's right edge.
void Graphics::drawInfoBar(int y, SDL_Surface* dest)
{
    const SDL_PixelFormat* f = dest->format;
    bool fast = f->BytesPerPixel == 2 && !SDL_MUSTLOCK(dest) && (infoBar->flags & SDL_SRCALPHA) &&
                (shadeTableFits(*this, f) || buildShadeTable(*this, f));
    if (!fast) {
        blit(infoBar, 0, y, dest, false);
        return;
    }
    const SDL_Rect& clip = dest->clip_rect;
    int top = (y > clip.y) ? y : clip.y;
    int bottom = (y + infoBar->h < clip.y + clip.h) ? y + infoBar->h : clip.y + clip.h;
    int left = (clip.x > 0) ? clip.x : 0;
    int right = (infoBar->w < clip.x + clip.w) ? infoBar->w : clip.x + clip.w;
    const Uint16* table = shadeTable.data();
    static const Uint16 black[SCREEN_WIDTH] = {};
    for (int row = top; row < bottom; row++) {
        Uint16* pixel = reinterpret_cast<Uint16*>(static_cast<Uint8*>(dest->pixels) + row * dest->pitch);
        // The zero row that halfRow reads is only SCREEN_WIDTH pixels wide, so any wider span
        // falls back to the table.
        if (shadeHalves && right - left <= SCREEN_WIDTH) {
            halfRow(black, pixel + left, right - left, NO_KEY);
            continue;
        }
        for (int x = left; x < right; x++) {
            pixel[x] = table[pixel[x]];
        }
    }
}

// A picture is drawn when any of it can reach the screen: from exactly
// one width left of it to one width past its right edge.
void Graphics::blit(SDL_Surface* image, int x, int y, SDL_Surface* dest, bool centred)
{
    if (image == nullptr) {
        showErrorAndExit("graphics::blit() - NULL pointer", "");
    }
    // The test runs on the position before centring. For example, a 32-wide image at x = -32 is
    // still drawn, but at x = -33 it is skipped.
    if (x < -image->w || x > SCREEN_WIDTH + image->w || y < -image->h || y > SCREEN_HEIGHT + image->h) {
        return;
    }
    if (centred) {
        x -= image->w / 2;
        y -= image->h / 2;
    }
    // rect is a member that drawRect and blitZoomed also overwrite, so it holds nothing between
    // calls.
    rect.x = x;
    rect.y = y;
    rect.w = image->w;
    rect.h = image->h;
    // SDL copies opaque pictures a pixel at a time; rows by memcpy are the same bytes
    if (copiesPlainly(image, dest)) {
        drawPlain(image, x, y, dest);
        return;
    }
    if (SDL_BlitSurface(image, nullptr, dest, &rect) < 0) {
        showErrorAndExit("graphics::blit() - %s", SDL_GetError());
    }
}

void Graphics::blitZoomed(SDL_Surface* image, int x, int y, bool centred)
{
    if (image == nullptr) {
        showErrorAndExit("graphics::blit() - NULL pointer", "");
    }
    // The bounds are those of the 320x240 surface that video points to. There is no plain-copy
    // path here.
    if (x < -image->w || x > VIDEO_WIDTH + image->w || y < -image->h || y > VIDEO_HEIGHT + image->h) {
        return;
    }
    if (centred) {
        x -= image->w / 2;
        y -= image->h / 2;
    }
    rect.x = x;
    rect.y = y;
    rect.w = image->w;
    rect.h = image->h;
    if (SDL_BlitSurface(image, nullptr, video, &rect) < 0) {
        showErrorAndExit("graphics::blit() - %s", SDL_GetError());
    }
}

void Graphics::drawRect(int x, int y, int w, int h, Uint32 colour, SDL_Surface* dest)
{
    rect.x = x;
    rect.y = y;
    rect.w = w;
    rect.h = h;
    SDL_FillRect(dest, &rect, colour);
}

// The border rectangle is one pixel larger on every side and is drawn first, then the inner fill
// covers all but its edge. For example, w = 10 gives a 12-wide border.
void Graphics::drawRect(int x, int y, int w, int h, Uint32 colour, Uint32 borderColour, SDL_Surface* dest)
{
    drawRect(x - 1, y - 1, w + 2, h + 2, borderColour, dest);
    drawRect(x, y, w, h, colour, dest);
}

// For x = 100 and w = 50, the highlight fills 95 to 154, the black fills 96 to 153, and the green
// fills 97 to 152. That leaves one-pixel white and black rings around a green field.
void Graphics::drawWidgetRect(int x, int y, int w, int h, bool highlighted)
{
    if (highlighted) {
        drawRect(x - 5, y - 4, w + 10, h + 8, white, screen);
    }
    drawRect(x - 4, y - 3, w + 8, h + 6, black, screen);
    if (highlighted) {
        drawRect(x - 3, y - 2, w + 6, h + 4, green, screen);
    }
}

// The bounds come from the logical screen size, not from the surface. The caller must have locked
// the surface. The 3-byte case stores the lowest byte first.
void Graphics::putPixel(int x, int y, Uint32 colour, SDL_Surface* surface)
{
    if (x < 0 || x >= SCREEN_WIDTH || y < 0 || y >= SCREEN_HEIGHT) {
        return;
    }
    int bpp = surface->format->BytesPerPixel;
    Uint8* p = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * bpp;
    switch (bpp) {
    case 1:
        *p = Uint8(colour);
        break;
    case 2:
        *reinterpret_cast<Uint16*>(p) = Uint16(colour);
        break;
    case 3:
        p[0] = Uint8(colour);
        p[1] = Uint8(colour >> 8);
        p[2] = Uint8(colour >> 16);
        break;
    default:
        *reinterpret_cast<Uint32*>(p) = colour;
        break;
    }
}

void Graphics::lock(SDL_Surface* surface)
{
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) < 0) {
        showErrorAndExit("Could not lock surface", "");
    }
}

void Graphics::unlock(SDL_Surface* surface)
{
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
}

// The bar is presented at once, so it moves while the loader works between
// frames.
void Graphics::showLoadBar(int step, int limitPercent)
{
    // For example, limitPercent 50 caps the bar at 200 pixels. A negative step can shrink it, but
    // never below 0.
    int limit = LOAD_BAR_PX_PER_PERCENT * limitPercent;
    if (limit > LOAD_BAR_MAX_PX) {
        limit = LOAD_BAR_MAX_PX;
    }
    loadProgress += step;
    limitInt(loadProgress, 0, limit);
    drawRect(119, 419, 402, 12, white, screen);
    drawRect(120, 420, 400, 10, black, screen);
    drawRect(121, 421, loadProgress, 8, red, screen);
    // Shown at most 30 times a second and only once it has grown by a
    // visible step: showing it for every sprite and sound loaded cost more
    // than loading them.
    Uint32 now = SDL_GetTicks();
    int grown = loadProgress - loadBarShownPx;
    // Unsigned subtraction keeps the elapsed time correct even when the tick counter wraps.
    if (now - loadBarShownAt >= LOAD_BAR_SHOW_MS && (grown >= LOAD_BAR_SHOW_STEP_PX || grown < 0)) {
        updateScreen();
        loadBarShownAt = now;
        loadBarShownPx = loadProgress;
    }
}

// Input is pumped throughout the wait, so events keep being handled. Escape is cleared once
// beforehand, so an earlier press cannot end anything during the pause.
void Graphics::delay(int ms)
{
    engine->keyState[SDLK_ESCAPE] = 0;
    updateScreen();
    Uint32 start = SDL_GetTicks();
    Uint32 shown = start;
    while (SDL_GetTicks() - start < Uint32(ms)) {
        engine->getInput();
        if (SDL_GetTicks() - shown >= HOLD_SHOW_MS) {
            updateScreen();
            shown = SDL_GetTicks();
        }
        SDL_Delay(1);
    }
}

// Escape is cleared again before each step, and input is pumped, so presses during the fade are
// not left over for the caller.
void Graphics::fadeToBlack()
{
    for (int i = 0; i < FADE_STEPS; i++) {
        darkenScreen(i);
        engine->keyState[SDLK_ESCAPE] = 0;
        Uint32 start = SDL_GetTicks();
        do {
            engine->getInput();
            updateScreen();
            SDL_Delay(1);
        } while (SDL_GetTicks() - start < FADE_STEP_MS);
    }
}

// Sprites animate on every call; the liquid counters move only on frames that are a multiple of
// eight.
void Graphics::animateSurfaces()
{
    for (GameObject* o = sprites.getHead()->next; o != nullptr; o = o->next) {
        static_cast<Sprite*>(o)->animate();
    }
    if (engine->frameLoop % LIQUID_FRAME_INTERVAL != 0) {
        return;
    }
    waterAnim++;
    wrapInt(waterAnim, WATER_FIRST_TILE, WATER_LAST_TILE);
    slimeAnim++;
    wrapInt(slimeAnim, SLIME_FIRST_TILE, SLIME_LAST_TILE);
    lavaAnim++;
    wrapInt(lavaAnim, LAVA_FIRST_TILE, LAVA_LAST_TILE);
}

// Between interval frames the caller's tile is returned unchanged. On an interval frame any lava
// tile may be picked, including the current one.
int Graphics::getLavaAnim(int current)
{
    if (engine->frameLoop % LIQUID_FRAME_INTERVAL != 0) {
        return current;
    }
    return rrand(LAVA_FIRST_TILE, LAVA_LAST_TILE);
}

void Graphics::destroy()
{
    freeSprites();
    clearTextCache();
    for (int i = 0; i < MAX_FONTS; i++) {
        if (fonts[i] != nullptr) {
            TTF_CloseFont(fonts[i]);
            fonts[i] = nullptr;
        }
    }
    // Each owned surface is freed and its pointer cleared, so a second destroy or a later
    // mapColours frees nothing twice. The surface SDL returned as the window is not in this list.
    SDL_Surface** owned[] = {&medalMessage, &fadeBlack, &infoBar, &screen,
                             &medalIcons[0], &medalIcons[1], &medalIcons[2], &medalIcons[3]};
    for (SDL_Surface** surface : owned) {
        if (*surface != nullptr) {
            SDL_FreeSurface(*surface);
            *surface = nullptr;
        }
    }
    freeOwnVideo();
    medalMessageTimer = 0;
}
