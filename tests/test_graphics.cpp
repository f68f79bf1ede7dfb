// The graphics core: halving the logical screen, the zoom window, blit
// bounds, picture loading and recolouring, tiles, the loading bar and
// screenshots.
#include <gtest/gtest.h>

#include <random>
#include <vector>
#include <unistd.h>

#include "graphics/scaledown.h"
#include "test_graphics_fixture.h"

using namespace gfxtest;

namespace {

// A pixel layout with the halving routine that must handle it; the BGR entry swaps the red and
// blue masks, so scaleDown8888 is expected to handle both channel orders.
struct Format {
    const char* name;
    int bits;
    Uint32 r, g, b;
    ScaleDownFunction scale;
};

const Format FORMATS[] = {
    {"565", 16, 0xF800, 0x07E0, 0x001F, scaleDown565},
    {"8888", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, scaleDown8888},
    {"8888 BGR", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, scaleDown8888},
};

// The alpha mask is 0, so in the 32-bit formats the top byte belongs to no channel.
SDL_Surface* makeSurface(const Format& f, int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f.bits, f.r, f.g, f.b, 0);
}

// Writes a raw value through the row pitch; only 2-byte and 4-byte pixels are handled, which
// covers every entry of FORMATS.
void setPixel(SDL_Surface* s, int x, int y, Uint32 v)
{
    Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    if (s->format->BytesPerPixel == 2) {
        *reinterpret_cast<Uint16*>(p) = Uint16(v);
    } else {
        *reinterpret_cast<Uint32*>(p) = v;
    }
}

// The plain per-channel average, channel by channel on the raw fields.
Uint32 referenceAverage(const SDL_PixelFormat* f, Uint32 a, Uint32 b, Uint32 c, Uint32 d)
{
    Uint32 out = 0;
    for (Uint32 mask : {f->Rmask, f->Gmask, f->Bmask}) {
        int shift = 0;
        // Finds the field's lowest set bit; each mask must be non-zero or this loop never ends.
        while (((mask >> shift) & 1) == 0) {
            shift++;
        }
        Uint32 sum = ((a & mask) >> shift) + ((b & mask) >> shift) + ((c & mask) >> shift) +
                     ((d & mask) >> shift);
        // Adding 2 before dividing by 4 rounds halves upwards: for 5-bit fields 31, 31, 0, 0 the
        // sum is 62, and 64 / 4 gives 16.
        out |= (((sum + 2) / 4) << shift) & mask;
    }
    return out;
}

void expectMatchesReference(const Format& f, SDL_Surface* src, SDL_Surface* dst)
{
    // Every mismatch is counted, but only the first five are reported, so one broken routine does
    // not flood the output.
    int wrong = 0;
    for (int y = 0; y < dst->h; y++) {
        for (int x = 0; x < dst->w; x++) {
            Uint32 want = referenceAverage(src->format, pixelAt(src, 2 * x, 2 * y), pixelAt(src, 2 * x + 1, 2 * y),
                                           pixelAt(src, 2 * x, 2 * y + 1), pixelAt(src, 2 * x + 1, 2 * y + 1));
            // Bits outside the three channels are masked off, so whatever the routine leaves in
            // the spare 32-bit byte is ignored.
            Uint32 mask = f.r | f.g | f.b;
            if ((pixelAt(dst, x, y) & mask) != want && wrong++ < 5) {
                ADD_FAILURE() << f.name << " pixel (" << x << "," << y << ") is " << std::hex
                              << pixelAt(dst, x, y) << ", expected " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << f.name;
}

}

// Four white stay white, four black stay black, two of each give the
// middle rounded upwards in every channel.
TEST(ScaleDown, FlatBlocks)
{
    struct Case {
        const char* name;
        int whites;  // how many of the four block pixels are white
        Uint8 expected8;
        Uint8 expected565[3];  // red, green, blue fields
    };
    const Case cases[] = {
        {"white", 4, 255, {31, 63, 31}},
        {"black", 0, 0, {0, 0, 0}},
        {"half and half", 2, 128, {16, 32, 16}},
        {"one white", 1, 64, {8, 16, 8}},
        {"three white", 3, 191, {23, 47, 23}},
    };
    for (const Format& f : FORMATS) {
        for (const Case& c : cases) {
            SDL_Surface* src = makeSurface(f, 16, 4);
            SDL_Surface* dst = makeSurface(f, 8, 2);
            Uint32 white = f.r | f.g | f.b;
            for (int y = 0; y < 4; y++) {
                for (int x = 0; x < 16; x++) {
                    // Index 0 to 3 numbers the four places of each 2x2 block, and the first
                    // `whites` of them are white: one white gives 255 + 2 = 257, and 257 / 4 = 64.
                    int index = (y % 2) * 2 + (x % 2);
                    setPixel(src, x, y, index < c.whites ? white : 0);
                }
            }
            f.scale(src, dst);
            Uint8 r, g, b;
            // Pixel (3, 1) comes from an inner block, away from the picture's edges.
            SDL_GetRGB(pixelAt(dst, 3, 1), dst->format, &r, &g, &b);
            if (f.bits == 32) {
                EXPECT_EQ(r, c.expected8) << f.name << " " << c.name;
                EXPECT_EQ(g, c.expected8) << f.name << " " << c.name;
                EXPECT_EQ(b, c.expected8) << f.name << " " << c.name;
            } else {
                // In 5-6-5 the raw fields are read directly: three white give (93 + 2) / 4 = 23 in
                // red and blue and (189 + 2) / 4 = 47 in green.
                Uint32 p = pixelAt(dst, 3, 1);
                EXPECT_EQ((p >> 11) & 31, c.expected565[0]) << c.name;
                EXPECT_EQ((p >> 5) & 63, c.expected565[1]) << c.name;
                EXPECT_EQ(p & 31, c.expected565[2]) << c.name;
            }
            SDL_FreeSurface(src);
            SDL_FreeSurface(dst);
        }
    }
}

// Random pictures against the plain average, at the real size and at an
// odd width that leaves a remainder after the blocks of eight, with rows
// padded beyond their pixels.
TEST(ScaleDown, RandomPicturesMatchThePlainAverage)
{
    std::mt19937 random(1234);
    // Each size is even in both directions, so every destination pixel has a full 2x2 block behind
    // it.
    const int sizes[][2] = {{SCREEN_WIDTH, SCREEN_HEIGHT}, {2 * 13, 2 * 5}};
    for (const Format& f : FORMATS) {
        for (const auto& size : sizes) {
            // Both surfaces are allocated wider than used; narrowing w afterwards leaves a pitch
            // wider than the visible rows.
            SDL_Surface* src = makeSurface(f, size[0] + 6, size[1]);
            SDL_Surface* dst = makeSurface(f, size[0] / 2 + 3, size[1] / 2);
            // use only part of each row, so the pitch is wider than the rows
            src->w = size[0];
            dst->w = size[0] / 2;
            for (int y = 0; y < src->h; y++) {
                for (int x = 0; x < src->w; x++) {
                    // Random bits are limited to the channel fields, matching what
                    // referenceAverage compares.
                    setPixel(src, x, y, random() & (f.r | f.g | f.b));
                }
            }
            // Clearing the destination first lets the check at the end tell whether the routine
            // wrote into the padding.
            SDL_FillRect(dst, nullptr, 0);
            f.scale(src, dst);
            expectMatchesReference(f, src, dst);
            // the padding beyond the rows is left alone
            dst->w = size[0] / 2 + 3;
            EXPECT_EQ(pixelAt(dst, size[0] / 2, 0), 0u) << f.name;
            // Restores the width the surface was allocated with before it is freed.
            src->w = size[0] + 6;
            SDL_FreeSurface(src);
            SDL_FreeSurface(dst);
        }
    }
}

// Every 5-6-5 row path this build has, each 16-bit value in each of the
// four places of a block, beside partners that run through every value of
// every channel over the rounds, against the plain per-channel average.
TEST(ScaleDown, EveryRowPathMatchesThePlainAverageForEveryValue)
{
    struct RowPath {
        const char* name;
        ScaleRow565Function row;
    };
    const RowPath paths[] = {
        {"portable", scaleRow565Portable},
#if defined(__SSE2__)
        {"sse2", scaleRow565Sse2},
#endif
#if defined(__ARM_NEON)
        {"neon", scaleRow565Neon},
#endif
    };
    // 256 blocks in each of 256 rows give 65536 positions, one for every 16-bit value.
    const int blocks = 256;  // per row; 256 rows of them hold every value once
    SDL_Surface* format = makeSurface(FORMATS[0], 1, 1);
    std::vector<Uint16> top(2 * blocks), bottom(2 * blocks), out(blocks);
    for (const RowPath& path : paths) {
        int wrong = 0;
        // round % 4 chooses the place that holds v, so over eight rounds each value sits in every
        // place twice, each time beside different partners.
        for (int round = 0; round < 8; round++) {
            for (int y = 0; y < blocks; y++) {
                for (int x = 0; x < blocks; x++) {
                    Uint16* places[4] = {&top[2 * x], &top[2 * x + 1], &bottom[2 * x], &bottom[2 * x + 1]};
                    int v = y * blocks + x;
                    for (int k = 0; k < 4; k++) {
                        // partners: the value with its channels moved on by the round and place
                        int step = round * 4 + k + 1;
                        *places[k] = static_cast<Uint16>(((((v >> 11) + 3 * step) & 31) << 11) |
                                                         (((((v >> 5) & 63) + 5 * step) & 63) << 5) |
                                                         (((v & 31) + 7 * step) & 31));
                    }
                    *places[round % 4] = static_cast<Uint16>(v);
                }
                // Each output value must be the average of two neighbouring values in top and the
                // two below them in bottom.
                path.row(top.data(), bottom.data(), out.data(), blocks);
                for (int x = 0; x < blocks; x++) {
                    // The 1x1 surface serves only to supply the 5-6-5 masks to referenceAverage.
                    Uint32 want = referenceAverage(format->format, top[2 * x], top[2 * x + 1], bottom[2 * x],
                                                   bottom[2 * x + 1]);
                    if (out[x] != want && wrong++ < 5) {
                        ADD_FAILURE() << path.name << " round " << round << " value " << (y * blocks + x);
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << path.name;
    }
    SDL_FreeSurface(format);
}

TEST(ScaleDown, PathFollowsTheDisplayFormat)
{
    SDL_Surface* s565 = makeSurface(FORMATS[0], 2, 2);
    SDL_Surface* s8888 = makeSurface(FORMATS[2], 2, 2);
    // A 15-bit 5-5-5 surface must not be taken for 5-6-5, even though both use 2 bytes per pixel.
    SDL_Surface* s555 = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 2, 15, 0x7C00, 0x03E0, 0x001F, 0);
    EXPECT_TRUE(isFormat565(s565->format));
    EXPECT_FALSE(isFormat565(s555->format));
    EXPECT_TRUE(isFormat8888(s8888->format));
    EXPECT_FALSE(isFormat8888(s565->format));
    SDL_FreeSurface(s565);
    SDL_FreeSurface(s8888);
    SDL_FreeSurface(s555);
}

// A frame drawn on the logical screen reaches the display halved.
TEST(ScaleDown, UpdateScreenPresentsTheHalvedFrame)
{
    startVideo();
    SDL_FillRect(graphics.screen, nullptr, graphics.black);
    // The 2x2 block at (100, 60) fills one whole display pixel, while the 2x1 strip at (200, 61)
    // covers half of one, so that pixel comes out as half red within a tolerance.
    graphics.drawRect(100, 60, 2, 2, graphics.white, graphics.screen);
    graphics.drawRect(200, 61, 2, 1, graphics.white, graphics.screen);
    graphics.updateScreen();
    Uint8 r, g, b;
    SDL_GetRGB(pixelAt(graphics.video, 50, 30), graphics.video->format, &r, &g, &b);
    EXPECT_EQ(r, 255);
    SDL_GetRGB(pixelAt(graphics.video, 100, 30), graphics.video->format, &r, &g, &b);
    EXPECT_GT(r, 120);
    EXPECT_LT(r, 140);
    // Logical columns 102 and 103 hold nothing, so the display pixel beside the solid one stays
    // fully black.
    EXPECT_EQ(pixelAt(graphics.video, 51, 30), 0u);
}

TEST(ZoomWindow, FollowsTheHeroAndStopsAtTheEdges)
{
    struct Case {
        int px, py;
        int left, top;
    };
    // The window's corner stays between 0 and 320 across and 0 and 240 down: a hero at (-40, -20)
    // gives (0, 0), and one at (500, 400) or (640, 480) gives (320, 240).
    const Case cases[] = {
        {100, 100, 50, 50},   {600, 100, 320, 50}, {320, 240, 160, 120}, {321, 241, 162, 122},
        {0, 0, 0, 0},         {640, 480, 320, 240}, {-40, -20, 0, 0},     {500, 400, 320, 240},
        {400, 300, 280, 210},
    };
    for (const Case& c : cases) {
        // Starting at -1 catches a call that leaves either output unwritten.
        int left = -1;
        int top = -1;
        getZoomWindow(c.px, c.py, left, top);
        EXPECT_EQ(left, c.left) << "hero at " << c.px;
        EXPECT_EQ(top, c.top) << "hero at " << c.py;
    }
}

TEST(ZoomWindow, CopiesTheWindowOneToOne)
{
    startVideo();
    struct Focus {
        // With the camera subtracted the hero is at (100, 100) in the view, which the first
        // ZoomWindow case maps to a window at (50, 50).
        static bool at(int& x, int& y)
        {
            x = 1100;  // camera 1000 + 100 inside the view
            y = 2100;
            return true;
        }
    };
    engine.zoom = 1;
    engine.missionView = 1;
    engine.cameraX = 1000;
    engine.cameraY = 2000;
    graphics.getZoomFocus = Focus::at;
    SDL_FillRect(graphics.screen, nullptr, graphics.black);
    // the window starts at (50, 50): its top-left pixel lands on (0, 0)
    graphics.putPixel(50, 50, graphics.white, graphics.screen);
    // The red pixel is one column left of the window; if the display pixel at (1, 0) is black, the
    // window was copied one to one without being scaled or shifted.
    graphics.putPixel(49, 50, graphics.red, graphics.screen);
    graphics.updateScreen();
    EXPECT_EQ(pixelAt(graphics.video, 0, 0), graphics.white);
    EXPECT_EQ(pixelAt(graphics.video, 1, 0), graphics.black);
    // Resets the shared graphics and engine state so later tests draw without zoom.
    graphics.getZoomFocus = nullptr;
    engine.zoom = 0;
    engine.missionView = 0;
}

TEST(Blit, DrawsFromExactlyOneWidthOutside)
{
    startVideo();
    SDL_Surface* image = graphics.createSurface(10, 8);
    SDL_FillRect(image, nullptr, graphics.white);
    // a destination larger than the logical screen shows where the right
    // and bottom limits are
    SDL_Surface* big = graphics.createSurface(800, 600);
    struct Case {
        int x, y;
        bool drawn;
    };
    // With a 10x8 picture, x = 650 (640 + 10) and y = 488 (480 + 8) still draw, while 651 and 489
    // are skipped.
    const Case cases[] = {
        {650, 100, true}, {651, 100, false}, {100, 488, true}, {100, 489, false},
    };
    for (const Case& c : cases) {
        SDL_FillRect(big, nullptr, graphics.black);
        graphics.blit(image, c.x, c.y, big, false);
        Box box = inkBox(big, graphics.black, 0, 0, 800, 600);
        EXPECT_EQ(!box.empty(), c.drawn) << c.x << "," << c.y;
        if (c.drawn) {
            EXPECT_EQ(box.left, c.x);
            EXPECT_EQ(box.top, c.y);
        }
    }
    // off the left and top edges nothing can show, so the blit rectangle
    // that SDL clips tells whether the blit happened
    const Case leftCases[] = {{-10, 0, true}, {-11, 0, false}, {0, -8, true}, {0, -9, false}};
    for (const Case& c : leftCases) {
        // 999 marks the rectangle as unused; a blit that goes ahead writes its own width into
        // graphics.rect.
        graphics.rect.w = 999;
        graphics.blit(image, c.x, c.y, graphics.screen, false);
        EXPECT_EQ(graphics.rect.w != 999, c.drawn) << c.x << "," << c.y;
    }
    // centring moves the picture after the bounds check
    SDL_FillRect(big, nullptr, graphics.black);
    // 650 passes the bounds check and is then centred by half the width of 10, so the ink starts
    // at 645.
    graphics.blit(image, 650, 100, big, true);
    EXPECT_EQ(inkBox(big, graphics.black, 0, 0, 800, 600).left, 645);
    SDL_FreeSurface(image);
    SDL_FreeSurface(big);
}

TEST(Blit, NullPictureEndsTheProgram)
{
    // The threadsafe style runs the dying statement in a freshly started copy of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    startVideo();
    EXPECT_EXIT(graphics.blit(nullptr, 0, 0, graphics.screen, false), testing::ExitedWithCode(1),
                "graphics::blit\\(\\) - NULL pointer");
}

TEST(Rectangles, BorderedRectAndPixels)
{
    startVideo();
    SDL_FillRect(graphics.screen, nullptr, graphics.black);
    // The 4x3 white inside is at (10, 10) and the red border runs one pixel around it, from (9, 9)
    // to (14, 13).
    graphics.drawRect(10, 10, 4, 3, graphics.white, graphics.red, graphics.screen);
    EXPECT_EQ(pixelAt(graphics.screen, 9, 9), graphics.red);
    EXPECT_EQ(pixelAt(graphics.screen, 14, 13), graphics.red);
    EXPECT_EQ(pixelAt(graphics.screen, 10, 10), graphics.white);
    EXPECT_EQ(pixelAt(graphics.screen, 13, 12), graphics.white);
    EXPECT_EQ(pixelAt(graphics.screen, 15, 10), graphics.black);

    graphics.putPixel(639, 479, graphics.green, graphics.screen);
    EXPECT_EQ(pixelAt(graphics.screen, 639, 479), graphics.green);
    // outside the logical screen the call is ignored, even on a bigger surface
    SDL_Surface* big = graphics.createSurface(700, 500);
    SDL_FillRect(big, nullptr, graphics.black);
    graphics.putPixel(640, 10, graphics.green, big);
    graphics.putPixel(10, 480, graphics.green, big);
    graphics.putPixel(-1, 10, graphics.green, big);
    EXPECT_TRUE(inkBox(big, graphics.black, 0, 0, 700, 500).empty());
    SDL_FreeSurface(big);
}

TEST(LoadBar, NeverPassesTheStepLimit)
{
    startVideo();
    struct Case {
        int step, limit;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 0}, {50, 10, 40}, {1, 20, 41}, {1000, 100, 398}, {-5000, 50, 0},
    };
    graphics.loadProgress = 0;
    for (const Case& c : cases) {
        graphics.showLoadBar(c.step, c.limit);
        EXPECT_EQ(graphics.loadProgress, c.expected) << c.step << " " << c.limit;
    }
    graphics.loadProgress = 0;
    graphics.showLoadBar(100, 100);
    // A full bar is red through column 220 and black after it, inside a white outline that starts
    // at (119, 419).
    EXPECT_EQ(pixelAt(graphics.screen, 121 + 99, 421), graphics.red);
    EXPECT_EQ(pixelAt(graphics.screen, 121 + 100, 421), graphics.black);
    EXPECT_EQ(pixelAt(graphics.screen, 119, 419), graphics.white);
}

TEST(LiquidTiles, AdvanceEveryEighthFrameAndWrap)
{
    startVideo();
    graphics.waterAnim = 204;
    graphics.slimeAnim = 211;
    graphics.lavaAnim = 215;
    // Frame 3 is not a multiple of eight, so no liquid advances.
    engine.frameLoop = 3;
    graphics.animateSurfaces();
    EXPECT_EQ(graphics.waterAnim, 204);
    EXPECT_EQ(graphics.getLavaAnim(217), 217);
    engine.frameLoop = 8;
    graphics.animateSurfaces();
    // Water wraps from 204 back to 201; slime moves to 212 here and wraps to 207 on the next
    // advance.
    EXPECT_EQ(graphics.waterAnim, 201);
    EXPECT_EQ(graphics.slimeAnim, 212);
    EXPECT_EQ(graphics.lavaAnim, 216);
    graphics.animateSurfaces();
    EXPECT_EQ(graphics.slimeAnim, 207);
    int lava = graphics.getLavaAnim(0);
    // Lava takes a value in the range 214 to 220 instead of a fixed next step.
    EXPECT_GE(lava, 214);
    EXPECT_LE(lava, 220);
    // Puts the shared frame counter back for other tests.
    engine.frameLoop = 0;
}

namespace {
// An 8-bit picture: entry 0 black (transparent), entry 1 pure red.
SDL_Surface* palettedPicture()
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 2, 8, 0, 0, 0, 0);
    SDL_Color colours[2] = {{0, 0, 0, 0}, {255, 0, 0, 0}};
    SDL_SetColors(s, colours, 0, 2);
    SDL_FillRect(s, nullptr, 1);
    SDL_Rect corner = {0, 0, 1, 1};
    // Palette entry 0 goes only in the top-left pixel; every other pixel is entry 1.
    SDL_FillRect(s, &corner, 0);
    return s;
}
}

TEST(LoadImage, RecoloursPalettesAndKeysBlack)
{
    startVideo();
    SDL_Surface* picture = palettedPicture();
    // The archive maps the picture's path to the bitmap's bytes, which is where loadImage reads it
    // from.
    useArchive({{"gfx/red.png", bmpBytes(picture)}});
    SDL_FreeSurface(picture);

    struct Case {
        int hue, saturation, value;
        Uint8 r, g, b;
    };
    const Case cases[] = {
        {0, 0, 0, 255, 0, 0},
        {120, 0, 0, 0, 255, 0},   // a third of the way round: green
        {240, 0, 0, 0, 0, 255},   // two thirds: blue
        {0, -1, 0, 255, 255, 255}, // no saturation: grey at full value
        {0, 0, -155, 100, 0, 0},  // darker
    };
    for (const Case& c : cases) {
        SDL_Surface* image = graphics.loadImage("gfx/red.png", c.hue, c.saturation, c.value);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->format->BitsPerPixel, graphics.screen->format->BitsPerPixel);
        EXPECT_TRUE(image->flags & SDL_SRCCOLORKEY);
        Uint8 r, g, b;
        SDL_LockSurface(image);
        // Pixel (2, 1) lies in the red area; the surface stays locked while its raw pixels are
        // read.
        SDL_GetRGB(pixelAt(image, 2, 1), image->format, &r, &g, &b);
        Uint32 corner = pixelAt(image, 0, 0);
        SDL_UnlockSurface(image);
        // 5-6-5 keeps the top bits of each channel
        EXPECT_EQ(r & 0xF8, c.r & 0xF8) << c.hue << " " << c.saturation << " " << c.value;
        EXPECT_EQ(g & 0xFC, c.g & 0xFC) << c.hue << " " << c.saturation << " " << c.value;
        EXPECT_EQ(b & 0xF8, c.b & 0xF8) << c.hue << " " << c.saturation << " " << c.value;
        // the transparent entry keeps its black whatever the shift
        EXPECT_EQ(corner, graphics.black);
        SDL_FreeSurface(image);
    }
}

TEST(LoadImage, MissingPictureEndsOnTheFatalMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    startVideo();
    SDL_Surface* picture = palettedPicture();
    useArchive({{"gfx/red.png", bmpBytes(picture)}, {"gfx/broken.png", {1, 2, 3}}});
    SDL_FreeSurface(picture);
    EXPECT_EXIT(graphics.loadImage("gfx/missing.png"), testing::ExitedWithCode(1),
                "A required file \\(gfx/missing.png\\) was not found in PAK file");
    // Bytes that cannot be decoded end the program with the same message as a file that is not
    // there.
    EXPECT_EXIT(graphics.loadImage("gfx/broken.png"), testing::ExitedWithCode(1),
                "A required file \\(gfx/broken.png\\) was not found in PAK file");
}

TEST(LoadImage, BackgroundNoneClearsToBlack)
{
    startVideo();
    SDL_Surface* picture = palettedPicture();
    useArchive({{"gfx/back.png", bmpBytes(picture)}});
    SDL_FreeSurface(picture);
    graphics.loadBackground("gfx/back.png");
    ASSERT_NE(graphics.background, nullptr);
    // Unlike loadImage pictures, the background has no colour key.
    EXPECT_FALSE(graphics.background->flags & SDL_SRCCOLORKEY);
    // "@none@" leaves no background, and drawing it then clears the white screen to plain black.
    graphics.loadBackground("@none@");
    EXPECT_EQ(graphics.background, nullptr);
    SDL_FillRect(graphics.screen, nullptr, graphics.white);
    graphics.drawBackground();
    EXPECT_TRUE(inkBox(graphics.screen, graphics.black, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT).empty());
}

TEST(MapTiles, KeysAndAlphaFollowTheFolder)
{
    startVideo();
    SDL_Surface* picture = palettedPicture();
    std::vector<unsigned char> bytes = bmpBytes(picture);
    SDL_FreeSurface(picture);
    // Tiles 5 and 197 come from the common folder and 6, 119 and 120 from the stage folder;
    // whether each gets a key or shade alpha depends on its number and folder, as the table below
    // expects.
    useArchive({{"gfx/common/5.png", bytes},
                {"gfx/common/197.png", bytes},
                {"gfx/stage/6.png", bytes},
                {"gfx/stage/119.png", bytes},
                {"gfx/stage/120.png", bytes}});
    // freeSprites also frees the tiles, as the end of this test shows, so earlier tests leave no
    // tiles behind.
    graphics.freeSprites();
    graphics.loadMapTiles("gfx/common");
    graphics.loadMapTiles("gfx/stage");

    struct Case {
        int tile;
        bool keyed;
        bool translucent;
    };
    const Case cases[] = {
        {5, true, true}, {197, true, false}, {6, false, false}, {119, false, false}, {120, true, false},
    };
    for (const Case& c : cases) {
        SDL_Surface* t = graphics.tile[c.tile];
        ASSERT_NE(t, nullptr) << c.tile;
        EXPECT_EQ((t->flags & SDL_SRCCOLORKEY) != 0, c.keyed) << c.tile;
        EXPECT_EQ((t->flags & SDL_SRCALPHA) != 0, c.translucent) << c.tile;
        if (c.translucent) {
            EXPECT_EQ(t->format->alpha, SHADE_ALPHA);
        }
    }
    // Tile 7 is in neither folder, so its slot stays empty.
    EXPECT_EQ(graphics.tile[7], nullptr);
    // a folder without some tiles leaves the earlier pictures in place
    SDL_Surface* kept = graphics.tile[5];
    // The stage folder has no tile 5, so loading it again leaves tile 5 from the common folder as
    // it was.
    graphics.loadMapTiles("gfx/stage");
    EXPECT_EQ(graphics.tile[5], kept);
    graphics.freeSprites();
    EXPECT_EQ(graphics.tile[5], nullptr);
}

TEST(Screenshots, F12MakesTheFolderAndNumbersTheFiles)
{
    startVideo();
    std::string home = makeScratchDir();
    snprintf(engine.userHome, sizeof(engine.userHome), "%s", home.c_str());
    graphics.screenshotNumber = 0;
    for (int i = 0; i < 2; i++) {
        // Each update with F12 held writes one shot and clears the key; the third update has no
        // F12, so it writes nothing.
        engine.keyState[SDLK_F12] = 1;
        graphics.updateScreen();
        EXPECT_EQ(engine.keyState[SDLK_F12], 0);
    }
    graphics.updateScreen();
    struct stat info;
    EXPECT_EQ(stat((home + "screenshots/screenshot000.bmp").c_str(), &info), 0);
    EXPECT_EQ(stat((home + "screenshots/screenshot001.bmp").c_str(), &info), 0);
    EXPECT_NE(stat((home + "screenshots/screenshot002.bmp").c_str(), &info), 0);
    EXPECT_EQ(graphics.screenshotNumber, 2);
    SDL_Surface* shot = SDL_LoadBMP((home + "screenshots/screenshot000.bmp").c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, SCREEN_WIDTH);
    EXPECT_EQ(shot->h, SCREEN_HEIGHT);
    SDL_FreeSurface(shot);
}

// A new run starts after the highest shot already there, whatever else the
// folder holds.
TEST(Screenshots, NumberingContinuesAfterEarlierRuns)
{
    struct Case {
        const char* name;
        std::vector<const char*> files;
        int next;
    };
    // The next number is one past the highest screenshotNNN.bmp, even with gaps or four digits;
    // names that differ in prefix, digits or extension are ignored.
    const Case cases[] = {
        {"empty folder", {}, 0},
        {"one earlier shot", {"screenshot000.bmp"}, 1},
        {"gaps keep the highest", {"screenshot003.bmp", "screenshot012.bmp", "screenshot007.bmp"}, 13},
        {"past three digits", {"screenshot1000.bmp"}, 1001},
        {"other files ignored",
         {"screenshot.bmp", "screenshot005.png", "screenshotX12.bmp", "shot099.bmp", "screenshot002.bmp.old"},
         0},
    };
    for (const Case& c : cases) {
        std::string dir = makeScratchDir();
        for (const char* file : c.files) {
            writeFile(dir + file, {1});
        }
        EXPECT_EQ(nextScreenshotNumber(dir.c_str()), c.next) << c.name;
    }
    // A folder that does not exist starts the numbering at 0.
    EXPECT_EQ(nextScreenshotNumber("/nonexistent/quarrow/shots"), 0);

    startVideo();
    std::string home = makeScratchDir();
    snprintf(engine.userHome, sizeof(engine.userHome), "%s", home.c_str());
    // Although screenshotNumber is reset to 0, the earlier 004 shot sends the first new one to
    // 005.
    writeFile(home + "screenshots/screenshot004.bmp", {1});
    graphics.screenshotNumber = 0;
    engine.keyState[SDLK_F12] = 1;
    graphics.updateScreen();
    struct stat info;
    EXPECT_EQ(stat((home + "screenshots/screenshot005.bmp").c_str(), &info), 0);
    EXPECT_EQ(gfxtest::readFile(home + "screenshots/screenshot004.bmp").size(), 1u) << "never overwritten";
}

TEST(Colours, TableIsMappedToTheScreen)
{
    startVideo();
    Uint8 r, g, b;
    SDL_GetRGB(graphics.darkGreen, graphics.screen->format, &r, &g, &b);
    // Only the bits a 5-6-5 screen keeps are compared.
    EXPECT_EQ(g & 0xFC, 119 & 0xFC);
    SDL_GetRGB(graphics.cyan, graphics.screen->format, &r, &g, &b);
    EXPECT_EQ(b & 0xF8, 255 & 0xF8);
    EXPECT_EQ(g & 0xFC, 153 & 0xFC);
    ASSERT_NE(graphics.fadeBlack, nullptr);
    EXPECT_EQ(graphics.fadeBlack->w, SCREEN_WIDTH);
    EXPECT_EQ(graphics.fadeBlack->format->alpha, SHADE_ALPHA);
    EXPECT_EQ(graphics.infoBar->h, 25);
}

TEST(FullScreen, F10F11OrAltEnterToggleOnce)
{
    startVideo();
    struct Case {
        const char* name;
        std::vector<int> keys;
        bool toggles;
    };
    // Either Alt key with Return or keypad Enter toggles, and so do F10 and F11; Return or Alt
    // alone does not.
    const Case cases[] = {
        {"F10", {SDLK_F10}, true},
        {"Alt+Return", {SDLK_RETURN, SDLK_LALT}, true},
        {"Return alone", {SDLK_RETURN}, false},
        {"right Alt+Return", {SDLK_RETURN, SDLK_RALT}, true},
        {"F11", {SDLK_F11}, true},
        {"Alt+keypad Enter", {SDLK_KP_ENTER, SDLK_LALT}, true},
        {"Alt alone", {SDLK_LALT}, false},
    };
    for (const Case& c : cases) {
        // Clearing input in each case keeps keys from the case before from toggling again.
        engine.clearInput();
        engine.fullscreen = 0;
        for (int key : c.keys) {
            engine.keyState[key] = 1;
        }
        graphics.updateScreen();
        EXPECT_EQ(engine.fullscreen, c.toggles ? 1 : 0) << c.name;
        if (c.toggles) {
            // the keys are used up, so holding them does not toggle back
            for (int key : c.keys) {
                EXPECT_EQ(engine.keyState[key], 0) << c.name;
            }
            graphics.updateScreen();
            EXPECT_EQ(engine.fullscreen, 1) << c.name;
        }
    }
    engine.clearInput();
    engine.fullscreen = 0;
}

// The info bar darkens by table; every pixel must come out as SDL's own
// translucent blit of the bar makes it, for every pixel value, on the
// screen and on the display, at the top, the bottom and part off the surface.
TEST(InfoBar, DarkensExactlyAsTheBlit)
{
    startVideo();
    struct Case {
        const char* what;
        SDL_Surface* dest;
        int y;
    };
    const Case cases[] = {
        {"screen top", graphics.screen, 0},
        {"screen bottom", graphics.screen, SCREEN_HEIGHT - 25},
        {"screen, part below", graphics.screen, SCREEN_HEIGHT - 10},
        {"display", graphics.video, VIDEO_HEIGHT - 25},
        {"display, part above", graphics.video, -7},
    };
    for (const Case& c : cases) {
        SDL_Surface* dest = c.dest;
        ASSERT_EQ(dest->format->BytesPerPixel, 2) << c.what;
        // the bar's rows count on through all 65536 values over the rounds
        for (int start = 0; start < 65536; start += dest->w * 10) {
            for (int y = 0; y < dest->h; y++) {
                Uint16* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(dest->pixels) + y * dest->pitch);
                for (int x = 0; x < dest->w; x++) {
                    row[x] = static_cast<Uint16>(start + (y - c.y) * dest->w + x);
                }
            }
            // The reference is a copy with SDL's translucent blit of infoBar; drawInfoBar then
            // works on the original, and the two are compared row by row.
            SDL_Surface* expected = SDL_ConvertSurface(dest, dest->format, SDL_SWSURFACE);
            graphics.blit(graphics.infoBar, 0, c.y, expected, false);
            graphics.drawInfoBar(c.y, dest);
            for (int y = 0; y < dest->h; y++) {
                // Only w * 2 bytes of each row are compared, so any padding within the pitch is
                // ignored.
                ASSERT_EQ(0, memcmp(static_cast<Uint8*>(dest->pixels) + y * dest->pitch,
                                    static_cast<Uint8*>(expected->pixels) + y * expected->pitch, dest->w * 2))
                    << c.what << ", row " << y << ", values from " << start;
            }
            SDL_FreeSurface(expected);
        }
    }
}
