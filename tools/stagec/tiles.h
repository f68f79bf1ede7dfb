#pragma once
// Layout cells and the tile numbers chosen for them.

#include "stagec.h"

#include <vector>

namespace stagec {

bool isSolidTile(int tile);
// The picture a backdrop wall entry shows at map cell (x, y).
int backdropTile(const LegendEntry& wall, int x, int y);

// The whole map as legend entries; the drawn layout covers the columns
// left..left+width-1 and rows top..top+height-1.
struct TileGrid {
    std::vector<LegendEntry> cells = std::vector<LegendEntry>(MAP_COLUMNS * MAP_ROWS);
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool inside(int x, int y) const;
    bool inLayout(int x, int y) const;
    const LegendEntry& at(int x, int y) const;
    bool solid(int x, int y) const;
    bool open(int x, int y) const;
    bool wall(int x, int y) const;
    static unsigned cellHash(int x, int y);
    static int fillVariant(int first, int x, int y);
    static bool pipeColumn(int x);
    static bool panelStarts(int x, int y);
    static int panelWallTile(int x, int y);
    bool onWall(int x, int y) const;
    int edgeTile(int x, int y) const;
    int runTile(int x, int y, int dx, int dy) const;
    bool liquidTop(int x, int y) const;
    int tileAt(int x, int y) const;
};

}  // namespace stagec
