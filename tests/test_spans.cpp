// Our own row drawing against SDL's blit: the half blend of translucent
// tiles (every path this build has, over every pair of channel values)
// and the plain copy, clipped at every edge of the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "graphics/spans.h"
#include "test_graphics_fixture.h"

using namespace gfxtest;

namespace {

struct HalfPath {
    const char* name;
    HalfRowFunction row;
};

const HalfPath HALF_PATHS[] = {
    {"portable", halfRowPortable},
#if defined(__SSE2__)
    {"sse2", halfRowSse2},
#endif
#if defined(__ARM_NEON)
    {"neon", halfRowNeon},
#endif
};

const int SIDE = 256;  // a 256x256 picture holds every 16-bit value once

SDL_Surface* make565(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

// A picture in the screen's own format, as the game loads them.
SDL_Surface* makeDisplayPicture(int w, int h)
{
    SDL_Surface* plain = make565(w, h);
    SDL_Surface* picture = SDL_DisplayFormat(plain);
    SDL_FreeSurface(plain);
    return picture;
}

Uint16* row16(SDL_Surface* s, int y)
{
    return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}

// Screen value under picture value p in round k: every channel moved on
// by k, so over 64 rounds each picture channel value meets every screen
// value of its channel.
Uint16 screenValue(int p, int k)
{
    int r = ((p >> 11) + k) & 31;
    int g = (((p >> 5) & 63) + k) & 63;
    int b = ((p & 31) + 3 * k) & 31;
    return static_cast<Uint16>((r << 11) | (g << 5) | b);
}

void fillRounds(SDL_Surface* screen, int k)
{
    for (int y = 0; y < SIDE; y++) {
        for (int x = 0; x < SIDE; x++) {
            row16(screen, y)[x] = screenValue(y * SIDE + x, k);
        }
    }
}

SDL_Surface* everyValuePicture()
{
    SDL_Surface* picture = make565(SIDE, SIDE);
    for (int y = 0; y < SIDE; y++) {
        for (int x = 0; x < SIDE; x++) {
            row16(picture, y)[x] = static_cast<Uint16>(y * SIDE + x);
        }
    }
    return picture;
}

void expectSameRows(SDL_Surface* a, SDL_Surface* b, const std::string& what)
{
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->format->BytesPerPixel, b->format->BytesPerPixel);
    for (int y = 0; y < a->h; y++) {
        ASSERT_EQ(0, memcmp(row16(a, y), row16(b, y), a->w * a->format->BytesPerPixel)) << what << ", row " << y;
    }
}

struct Translucency {
    const char* name;
    int alpha;
    bool keyed;
    Uint32 key;
};

// The tiles' own alpha, the lowest and highest alphas that blend in
// halves, keyed on black as the tiles are and on a colour.
const Translucency TRANSLUCENCIES[] = {
    {"tiles", SHADE_ALPHA, true, 0},
    {"alpha 128, keyed on a colour", 128, true, 0x1234},
    {"alpha 135, no key", 135, false, 0},
    {"tiles, no key", SHADE_ALPHA, false, 0},
};

void setTranslucency(SDL_Surface* picture, const Translucency& t)
{
    SDL_SetColorKey(picture, t.keyed ? SDL_SRCCOLORKEY | SDL_RLEACCEL : 0, t.key);
    SDL_SetAlpha(picture, SDL_SRCALPHA | SDL_RLEACCEL, static_cast<Uint8>(t.alpha));
}
}

// Every picture value over 64 screen values per channel value, through
// each row path, against SDL's own translucent blit of the same picture.
TEST(HalfBlend, EveryPathMatchesTheBlitOverEveryChannelPair)
{
    for (const Translucency& t : TRANSLUCENCIES) {
        SDL_Surface* picture = everyValuePicture();
        SDL_Surface* blitted = everyValuePicture();
        setTranslucency(blitted, t);
        Uint32 key = t.keyed ? t.key : NO_KEY;
        SDL_Surface* expected = make565(SIDE, SIDE);
        SDL_Surface* ours = make565(SIDE, SIDE);
        for (int k = 0; k < 64; k++) {
            fillRounds(expected, k);
            ASSERT_EQ(0, SDL_BlitSurface(blitted, nullptr, expected, nullptr));
            for (const HalfPath& path : HALF_PATHS) {
                fillRounds(ours, k);
                for (int y = 0; y < SIDE; y++) {
                    path.row(row16(picture, y), row16(ours, y), SIDE, key);
                }
                expectSameRows(ours, expected, std::string(t.name) + ", " + path.name + ", round " + std::to_string(k));
            }
        }
        SDL_FreeSurface(picture);
        SDL_FreeSurface(blitted);
        SDL_FreeSurface(expected);
        SDL_FreeSurface(ours);
    }
}

// Rows of every length up to two blocks of eight, starting at odd pixels,
// so the vector paths' tails and unaligned loads are covered.
TEST(HalfBlend, ShortAndUnalignedRowsMatchThePortablePath)
{
    std::mt19937 random(16);
    Uint16 picture[40], screen[40], reference[40];
    for (const HalfPath& path : HALF_PATHS) {
        for (int start = 0; start < 3; start++) {
            for (int count = 0; count <= 17; count++) {
                for (int i = 0; i < 40; i++) {
                    picture[i] = static_cast<Uint16>(random() % 4 == 0 ? 0 : random());
                    screen[i] = reference[i] = static_cast<Uint16>(random());
                }
                halfRowPortable(picture + start, reference + start, count, 0);
                path.row(picture + start, screen + start, count, 0);
                EXPECT_EQ(0, memcmp(screen, reference, sizeof(screen))) << path.name << " " << start << " " << count;
            }
        }
    }
}

// Whole tiles drawn at the screen's edges and beyond, as the map drawing
// places them, against SDL's blit onto a copy of the same screen.
TEST(HalfBlend, TilesClipAtTheScreenEdgesAsTheBlit)
{
    startVideo();
    struct Place {
        int x, y;
    };
    const Place places[] = {{100, 100}, {-5, 10}, {-31, -31}, {630, 470}, {SCREEN_WIDTH - 32, -20},
                            {-32, 0}, {SCREEN_WIDTH, 5}, {3, SCREEN_HEIGHT - 1}};
    std::mt19937 random(7);
    SDL_Surface* tile = makeDisplayPicture(32, 32);
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            row16(tile, y)[x] = static_cast<Uint16>((x + y) % 5 == 0 ? 0 : random());
        }
    }
    SDL_Surface* blitted = SDL_ConvertSurface(tile, tile->format, SDL_SWSURFACE);
    graphics.setTransparent(tile);
    SDL_SetAlpha(tile, SDL_SRCALPHA | SDL_RLEACCEL, SHADE_ALPHA);
    graphics.setTransparent(blitted);
    SDL_SetAlpha(blitted, SDL_SRCALPHA | SDL_RLEACCEL, SHADE_ALPHA);
    ASSERT_TRUE(drawsByHalves(tile, graphics.screen));
    for (const Place& p : places) {
        for (int y = 0; y < SCREEN_HEIGHT; y++) {
            for (int x = 0; x < SCREEN_WIDTH; x++) {
                row16(graphics.screen, y)[x] = static_cast<Uint16>(random());
            }
        }
        SDL_Surface* expected = SDL_ConvertSurface(graphics.screen, graphics.screen->format, SDL_SWSURFACE);
        SDL_Rect at = {static_cast<Sint16>(p.x), static_cast<Sint16>(p.y), 0, 0};
        SDL_BlitSurface(blitted, nullptr, expected, &at);
        drawHalf(tile, p.x, p.y, graphics.screen);
        expectSameRows(graphics.screen, expected, "tile at " + std::to_string(p.x) + "," + std::to_string(p.y));
        SDL_FreeSurface(expected);
    }
    SDL_FreeSurface(tile);
    SDL_FreeSurface(blitted);
}

// Only blends SDL makes in halves are taken over; everything else is left
// to SDL's blit.
TEST(HalfBlend, TakesOverOnlyTheBlendsItReproduces)
{
    startVideo();
    struct Case {
        const char* what;
        int alpha;
        bool keyed, encoded;
        bool expected;
    };
    const Case cases[] = {
        {"tile", SHADE_ALPHA, true, true, true},
        {"alpha 127", 127, false, false, false},
        {"alpha 136", 136, false, false, false},
        {"keyed without run-length encoding (SDL rounds it otherwise)", SHADE_ALPHA, true, false, false},
        {"no key, no encoding", SHADE_ALPHA, false, false, true},
    };
    for (const Case& c : cases) {
        SDL_Surface* picture = make565(8, 8);
        SDL_SetColorKey(picture, c.keyed ? SDL_SRCCOLORKEY | (c.encoded ? SDL_RLEACCEL : 0) : 0, 0);
        SDL_SetAlpha(picture, SDL_SRCALPHA | (c.encoded ? SDL_RLEACCEL : 0), static_cast<Uint8>(c.alpha));
        EXPECT_EQ(drawsByHalves(picture, graphics.screen), c.expected) << c.what;
        SDL_FreeSurface(picture);
    }
    SDL_Surface* deep = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_SetAlpha(deep, SDL_SRCALPHA, SHADE_ALPHA);
    EXPECT_FALSE(drawsByHalves(deep, graphics.screen)) << "32-bit picture";
    SDL_FreeSurface(deep);
}

// Opaque pictures are copied row by row: the same bytes as SDL's blit at
// every edge, and keyed or translucent ones are left to SDL.
TEST(PlainCopy, MatchesTheBlitAtEveryEdge)
{
    startVideo();
    std::mt19937 random(11);
    SDL_Surface* picture = makeDisplayPicture(40, 24);
    for (int y = 0; y < picture->h; y++) {
        for (int x = 0; x < picture->w; x++) {
            row16(picture, y)[x] = static_cast<Uint16>(random());
        }
    }
    // -8 leaves 32 pixels a row, the width of a tile, which is copied apart
    const int places[][2] = {{0, 0},     {-39, 7},           {SCREEN_WIDTH - 3, SCREEN_HEIGHT - 3},
                             {200, -23}, {SCREEN_WIDTH, 0}, {-8, 100}};
    ASSERT_TRUE(copiesPlainly(picture, graphics.screen));
    for (const auto& p : places) {
        SDL_FillRect(graphics.screen, nullptr, 0x1234);
        SDL_Surface* expected = SDL_ConvertSurface(graphics.screen, graphics.screen->format, SDL_SWSURFACE);
        SDL_Rect at = {static_cast<Sint16>(p[0]), static_cast<Sint16>(p[1]), 0, 0};
        SDL_BlitSurface(picture, nullptr, expected, &at);
        drawPlain(picture, p[0], p[1], graphics.screen);
        expectSameRows(graphics.screen, expected, "picture at " + std::to_string(p[0]) + "," + std::to_string(p[1]));
        SDL_FreeSurface(expected);
    }
    graphics.setTransparent(picture);
    EXPECT_FALSE(copiesPlainly(picture, graphics.screen)) << "keyed";
    SDL_SetColorKey(picture, 0, 0);
    SDL_SetAlpha(picture, SDL_SRCALPHA, 200);
    EXPECT_FALSE(copiesPlainly(picture, graphics.screen)) << "translucent";
    EXPECT_FALSE(copiesPlainly(graphics.screen, graphics.screen)) << "onto itself";
    SDL_FreeSurface(picture);
}

// True-colour pictures (the JPEG backgrounds and scenes) are converted to
// the display by our own tables: every pixel as SDL converts it, for the
// layouts a picture and a display come in, and anything else left to SDL.
TEST(TrueColour, ConvertsAsSdlForEveryLayout)
{
    struct Layout {
        const char* name;
        int bits;
        Uint32 r, g, b;
    };
    const Layout pictures[] = {
        {"24-bit RGB bytes", 24, 0x0000FF, 0x00FF00, 0xFF0000},
        {"24-bit BGR bytes", 24, 0xFF0000, 0x00FF00, 0x0000FF},
        {"32-bit XRGB", 32, 0xFF0000, 0x00FF00, 0x0000FF},
        {"32-bit BGRX", 32, 0x0000FF00, 0x00FF0000, 0xFF000000},
    };
    const Layout displays[] = {
        {"5-6-5", 16, 0xF800, 0x07E0, 0x001F},
        {"5-5-5", 15, 0x7C00, 0x03E0, 0x001F},
        {"32-bit XRGB", 32, 0xFF0000, 0x00FF00, 0x0000FF},
        {"32-bit XBGR", 32, 0x0000FF, 0x00FF00, 0xFF0000},
    };
    std::mt19937 random(5);
    for (const Layout& p : pictures) {
        // 67 pixels a row leaves rows that do not end on a word
        SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 67, 300, p.bits, p.r, p.g, p.b, 0);
        ASSERT_NE(picture, nullptr);
        for (int y = 0; y < picture->h; y++) {
            Uint8* row = static_cast<Uint8*>(picture->pixels) + y * picture->pitch;
            for (int x = 0; x < picture->pitch; x++) {
                row[x] = static_cast<Uint8>(random());
            }
        }
        for (const Layout& d : displays) {
            SDL_Surface* display = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, d.bits, d.r, d.g, d.b, 0);
            SDL_Surface* expected = SDL_ConvertSurface(picture, display->format, SDL_SWSURFACE);
            SDL_Surface* ours = convertTrueColour(picture, display->format);
            std::string what = std::string(p.name) + " onto " + d.name;
            bool sameLayout = p.bits == d.bits && p.r == d.r && p.g == d.g && p.b == d.b;
            if (sameLayout) {
                EXPECT_EQ(ours, nullptr) << what << ": SDL copies it as it is";
            } else {
                ASSERT_NE(ours, nullptr) << what;
                expectSameRows(ours, expected, what);
            }
            SDL_FreeSurface(ours);
            SDL_FreeSurface(expected);
            SDL_FreeSurface(display);
        }
        SDL_FreeSurface(picture);
    }
}

TEST(TrueColour, LeavesKeyedTranslucentAndPalettedPicturesToSdl)
{
    SDL_Surface* display = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_Surface* keyed = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    SDL_SetColorKey(keyed, SDL_SRCCOLORKEY, 0);
    SDL_Surface* alpha = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    SDL_Surface* paletted = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 8, 0, 0, 0, 0);
    SDL_Surface* faded = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    SDL_SetAlpha(faded, SDL_SRCALPHA, 100);
    for (SDL_Surface* s : {keyed, alpha, paletted, faded}) {
        EXPECT_EQ(convertTrueColour(s, display->format), nullptr) << s->format->BitsPerPixel << " bits";
        SDL_FreeSurface(s);
    }
    SDL_FreeSurface(display);
}
