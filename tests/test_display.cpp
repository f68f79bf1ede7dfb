// The desktop window: the scale that fits a desktop, the present paths of
// the larger windows (copied whole at 2x, repeated above it, the zoomed
// view enlarged), full screen's black borders, and the mouse read through
// the picture's place in the window.
#include <gtest/gtest.h>

#include <random>

#include "graphics/scaleup.h"
#include "test_graphics_fixture.h"

using gfxtest::pixelAt;
using gfxtest::startVideo;

namespace {

SDL_Surface* make565(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

void fillRandom(SDL_Surface* s, unsigned seed)
{
    std::mt19937 random(seed);
    for (int y = 0; y < s->h; y++) {
        for (int x = 0; x < s->w; x++) {
            // never black, so a border is told from the picture
            Uint16 v = Uint16(random() | 0x0001);
            *reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + 2 * x) = v;
        }
    }
}

// Every window pixel of `area` must be the source pixel it falls on.
int countNearestMismatches(SDL_Surface* source, SDL_Surface* dest, const SDL_Rect& area)
{
    int wrong = 0;
    for (int y = 0; y < area.h; y++) {
        for (int x = 0; x < area.w; x++) {
            Uint32 want = pixelAt(source, x * source->w / area.w, y * source->h / area.h);
            wrong += pixelAt(dest, area.x + x, area.y + y) != want;
        }
    }
    return wrong;
}

// Puts the display back as the other graphics tests expect it: the 1x
// window on the dummy driver, no full screen.
void restoreDisplay()
{
    engine.fullscreen = 0;
    engine.windowScale = 1;
    graphics.desktopWidth = graphics.desktopHeight = 0;
    ASSERT_TRUE(graphics.openDisplay());
    engine.windowScale = 0;
}

}

TEST(WindowScale, FitsTheDesktopBelowItsPanel)
{
    struct Case {
        int width, height;
        int scale;
    };
    const Case cases[] = {
        {0, 0, 1},         // the dummy driver does not say
        {320, 240, 1},     // the handheld
        {800, 600, 2},     {1024, 768, 2},  // 720 + the panel does not fit 768
        {1280, 1024, 4},   {1366, 768, 2},  {1920, 1080, 4}, {1920, 1200, 4},
        {3840, 2160, 4},   // never above 4
        {1000, 2000, 3},   // the width decides
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitScale(c.width, c.height), c.scale) << c.width << "x" << c.height;
    }
    EXPECT_EQ(chooseScale(3, 320, 240), 3) << "a chosen scale is kept";
    EXPECT_EQ(chooseScale(0, 1920, 1080), 4);
    EXPECT_EQ(chooseScale(7, 800, 600), 2) << "an impossible setting fits the desktop";
}

TEST(WindowScale, PictureKeepsItsShapeBetweenBorders)
{
    struct Case {
        int w, h;
        SDL_Rect want;
    };
    const Case cases[] = {
        {1920, 1080, {240, 0, 1440, 1080}},
        {1280, 1024, {0, 32, 1280, 960}},
        {640, 480, {0, 0, 640, 480}},
        {1024, 600, {112, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        SDL_Rect got = fitPicture(c.w, c.h, SCREEN_WIDTH, SCREEN_HEIGHT);
        EXPECT_EQ(got.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(got.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(got.w, c.want.w) << c.w << "x" << c.h;
        EXPECT_EQ(got.h, c.want.h) << c.w << "x" << c.h;
    }
}

TEST(WindowScale, EnlargingOnlyRepeatsPixels)
{
    SDL_Surface* source = make565(SCREEN_WIDTH, SCREEN_HEIGHT);
    fillRandom(source, 7);
    struct Case {
        const char* name;
        int windowW, windowH;
        SDL_Rect area;
    };
    const Case cases[] = {
        {"3x window", 960, 720, {0, 0, 960, 720}},
        {"4x window", 1280, 960, {0, 0, 1280, 960}},
        {"full screen 1920x1080", 1920, 1080, {240, 0, 1440, 1080}},
        {"smaller than the source", 320, 240, {0, 0, 320, 240}},
    };
    for (const Case& c : cases) {
        SDL_Surface* window = make565(c.windowW, c.windowH);
        scaleNearest(source, window, c.area);
        EXPECT_EQ(countNearestMismatches(source, window, c.area), 0) << c.name;
        SDL_FreeSurface(window);
    }
    // doubling is the nearest-pixel picture too, and whole 2x2 blocks
    SDL_Surface* doubled = make565(2 * SCREEN_WIDTH, 2 * SCREEN_HEIGHT);
    scaleDouble(source, doubled);
    SDL_Rect all = {0, 0, 2 * SCREEN_WIDTH, 2 * SCREEN_HEIGHT};
    EXPECT_EQ(countNearestMismatches(source, doubled, all), 0);
    EXPECT_EQ(pixelAt(doubled, 1279, 959), pixelAt(source, 639, 479));
    SDL_FreeSurface(doubled);
    SDL_FreeSurface(source);
}

TEST(WindowScale, LargerWindowsShowTheLogicalScreen)
{
    startVideo();
    fillRandom(graphics.screen, 11);
    for (int scale = 2; scale <= MAX_WINDOW_SCALE; scale++) {
        engine.windowScale = scale;
        ASSERT_TRUE(graphics.openDisplay()) << scale;
        SDL_Surface* window = graphics.display();
        ASSERT_EQ(window->w, VIDEO_WIDTH * scale);
        ASSERT_EQ(window->h, VIDEO_HEIGHT * scale);
        EXPECT_NE(graphics.video, window) << "the zoomed view keeps its own 320x240 display";
        graphics.updateScreen();
        SDL_Rect all = {0, 0, Uint16(window->w), Uint16(window->h)};
        EXPECT_EQ(countNearestMismatches(graphics.screen, window, all), 0) << "scale " << scale;
    }
    restoreDisplay();
    EXPECT_EQ(graphics.display(), graphics.video) << "1x presents on the display itself";
    EXPECT_EQ(graphics.video->w, VIDEO_WIDTH);
}

TEST(WindowScale, ZoomedViewIsEnlargedWhole)
{
    startVideo();
    struct Focus {
        static bool at(int& x, int& y)
        {
            x = 100;
            y = 100;
            return true;
        }
    };
    fillRandom(graphics.screen, 5);
    engine.zoom = 1;
    engine.missionView = 1;
    engine.cameraX = engine.cameraY = 0;
    graphics.getZoomFocus = Focus::at;
    engine.windowScale = 3;
    ASSERT_TRUE(graphics.openDisplay());
    // start-up builds the colour table after opening the display; the
    // zoomed view's own display must survive that
    graphics.mapColours();
    ASSERT_NE(graphics.video, nullptr);
    graphics.updateScreen();
    // the window (50, 50)-(370, 290) of the logical screen, tripled
    SDL_Surface* window = graphics.display();
    for (int y = 0; y < window->h; y += 7) {
        for (int x = 0; x < window->w; x += 5) {
            ASSERT_EQ(pixelAt(window, x, y), pixelAt(graphics.screen, 50 + x / 3, 50 + y / 3)) << x << "," << y;
        }
    }
    graphics.getZoomFocus = nullptr;
    engine.zoom = 0;
    engine.missionView = 0;
    restoreDisplay();
}

TEST(WindowScale, FullScreenKeepsTheShapeWithBlackBorders)
{
    startVideo();
    fillRandom(graphics.screen, 3);
    // a desktop larger than the handheld's screen, wider than 4:3
    graphics.desktopWidth = 800;
    graphics.desktopHeight = 500;
    graphics.setFullScreen(true);
    SDL_Surface* window = graphics.display();
    ASSERT_EQ(window->w, 800);
    ASSERT_EQ(window->h, 500);
    SDL_FillRect(window, nullptr, 0xFFFF);  // borders must be drawn black again
    graphics.updateScreen();
    const SDL_Rect want = {67, 0, 666, 500};
    EXPECT_EQ(graphics.picture.x, want.x);
    EXPECT_EQ(graphics.picture.w, want.w);
    EXPECT_EQ(countNearestMismatches(graphics.screen, window, want), 0);
    for (int y = 0; y < 500; y += 50) {
        EXPECT_EQ(pixelAt(window, 0, y), 0u);
        EXPECT_EQ(pixelAt(window, 66, y), 0u);
        EXPECT_EQ(pixelAt(window, 733, y), 0u);
        EXPECT_EQ(pixelAt(window, 799, y), 0u);
    }
    // the mouse is read through the picture: its left edge is logical 0
    engine.mouseX = 67;
    engine.mouseY = 250;
    EXPECT_EQ(engine.getMouseX(), 0);
    EXPECT_EQ(engine.getMouseY(), 240);
    graphics.setFullScreen(false);
    EXPECT_EQ(graphics.display()->w, VIDEO_WIDTH) << "back to the window that fits 800x500";
    restoreDisplay();
    EXPECT_EQ(engine.displayArea.w, VIDEO_WIDTH);
}
