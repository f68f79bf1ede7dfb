// Drawing the stage: the cells in view, the lava written back, and the
// automap window against the scroll limits.
#include <gtest/gtest.h>

#include "engine/globals.h"
#include "test_graphics_fixture.h"
#include "world/map.h"
#include "world/mapdraw.h"

namespace {

class WorldDrawing : public ::testing::Test {
protected:
    // Swaps each tile in TILES for a 32 by 32 surface filled with 0xFFFF and blacks the screen, so
    // any non-zero pixel shows where a tile was drawn.
    void SetUp() override
    {
        gfxtest::startVideo();
        map.clear();
        for (int t : TILES) {
            saved[t] = graphics.tile[t];
            graphics.tile[t] = SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 32, 16, 0xF800, 0x07E0, 0x001F, 0);
            SDL_FillRect(graphics.tile[t], nullptr, 0xFFFF);
        }
        SDL_FillRect(graphics.screen, nullptr, 0);
    }
    // Frees the test surfaces and puts back the tiles saved in SetUp.
    void TearDown() override
    {
        map.clear();
        for (int t : TILES) {
            SDL_FreeSurface(graphics.tile[t]);
            graphics.tile[t] = saved[t];
        }
    }

    static constexpr int TILES[] = {50, 150, 214, 215, 216, 217, 218, 219, 220, 230};
    // Indexed by tile number; only the entries named in TILES are used.
    SDL_Surface* saved[MAX_TILES] = {};

    bool lit(int x, int y) { return gfxtest::pixelAt(graphics.screen, x, y) != 0; }
};

TEST_F(WorldDrawing, BackgroundPassCoversTwentyOneByFifteenCells)
{
    // With the camera at (16, 16), cell (20, 15) starts at (624, 464), so its pixel (632, 472)
    // must be lit. Cell (21, 5) would start at x 656, past the screen.
    map.setTile(20, 15, 50);   // the last cell in view
    map.setTile(21, 5, 150);   // one past it
    map.setTile(3, 3, 230);    // foreground: not this pass
    map.setTile(4, 4, TILE_WATER);
    engine.cameraX = 16;
    engine.cameraY = 16;
    drawMapBackground();
    EXPECT_EQ(16, map.offsetX);
    EXPECT_TRUE(lit(20 * 32 - 16 + 8, 15 * 32 - 16 + 8));
    // Cell (20, 15) covers (624, 464) to (655, 495), so the screen's bottom-right pixel (639, 479)
    // falls inside it.
    EXPECT_TRUE(lit(639, 479));
    EXPECT_FALSE(lit(3 * 32, 3 * 32));
    drawMapForeground();
    EXPECT_TRUE(lit(3 * 32, 3 * 32)) << "foreground tiles come in the second pass";
}

TEST_F(WorldDrawing, LavaSurfaceChangesOnlyOnEveryEighthFrame)
{
    map.setTile(2, 2, 215);
    engine.cameraX = engine.cameraY = 0;
    drawMapBackground();
    // With frameLoop at 3, twenty foreground passes leave the lava tile at 215.
    engine.frameLoop = 3;
    for (int i = 0; i < 20; i++) {
        drawMapForeground();
    }
    EXPECT_EQ(215, map.getTile(2, 2));
    engine.frameLoop = 8;
    bool changed = false;
    for (int i = 0; i < 20; i++) {
        drawMapForeground();
        int t = map.getTile(2, 2);
        EXPECT_GE(t, 214);
        EXPECT_LE(t, 220);
        changed = changed || t != 215;
    }
    EXPECT_TRUE(changed) << "the new number is kept in the map";
    // frameLoop is global, so it is reset for later tests.
    engine.frameLoop = 0;
}

TEST_F(WorldDrawing, AutomapWindowKeepsWithinTheLimits)
{
    struct Case {
        int tileX, tileY, left, top;
    } cases[] = {
        {10, 10, 0, 0},
        {200, 150, 168, 126},
        {395, 290, 360 - 44, 270 - 33},
    };
    for (const Case& c : cases) {
        int left, top;
        getAutomapWindow(c.tileX, c.tileY, left, top);
        EXPECT_EQ(c.left, left) << c.tileX;
        EXPECT_EQ(c.top, top) << c.tileY;
    }
    // A left limit of 640 pixels is 20 cells, so the window's left edge cannot go below 20.
    map.setClipping(640, 3200, -1, -1);
    int left, top;
    getAutomapWindow(30, 10, left, top);
    EXPECT_EQ(20, left) << "never left of the left limit";
}

}
