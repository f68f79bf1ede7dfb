// From layout characters to tile numbers: the tileset legends and the
// choice of edge and corner tiles from a cell's neighbours.
#include "tiles.h"

namespace stagec {

namespace {

// Tile numbers the game gives a meaning to.
const int TILE_AIR = 0;
const int TILE_WATER = 1;
const int TILE_SLIME = 2;
const int TILE_LAVA = 3;
const int TILE_SOLID_FIRST = 4;
const int TILE_SOLID_LAST = 119;
const int TILE_WATER_SURFACE = 200;
const int TILE_LAVA_SURFACE_FIRST = 214;
const int LAVA_SURFACE_COUNT = 7;

// Edge tiles: FIRST + mask, the mask telling which neighbours are open
// (1 above, 2 right, 4 below, 8 left); FIRST + 16..19 are enclosed tiles
// with one open diagonal (above-left, above-right, below-right, below-left).
const int EDGE_ABOVE = 1;
const int EDGE_RIGHT = 2;
const int EDGE_BELOW = 4;
const int EDGE_LEFT = 8;
const int CORNER_FIRST = 16;

// The shared numbering of the world tile folders (content/gfx).
const int GROUND_FIRST = 9;     // 9..28: ground with its edges
const int ROCK_FIRST = 29;      // 29..48: second material with its edges
const int BLOCK_TILE = 49;      // a plain block
const int BREAKABLE_TILE = 4;   // 4..8 break under fire
const int CRUMBLING_TILE = 115; // 115..119: landing sets no respawn point
const int GRASS_TILE = 120;     // background decoration from 120
const int TRUNK_TILE = 121;
const int LEAVES_TILE = 122;
const int BUSH_TILE = 221;      // foreground decoration from 221

LegendEntry fixed(int tile) {
    return LegendEntry{CellKind::Fixed, tile};
}

LegendEntry autoTile(int first) {
    return LegendEntry{CellKind::Auto, first};
}

LegendEntry plain(CellKind kind) {
    return LegendEntry{kind, 0};
}

}  // namespace

// The numbering follows the tile sources of content/gfx: every world
// folder has its ground edge set, a second material and its decoration.
std::map<char, LegendEntry> defaultLegend(const std::string& tileset) {
    (void)tileset;  // every world folder shares one numbering
    std::map<char, LegendEntry> legend;
    legend[' '] = plain(CellKind::Air);
    legend['.'] = plain(CellKind::Air);
    legend['~'] = plain(CellKind::Water);
    legend['!'] = plain(CellKind::Slime);
    legend['^'] = plain(CellKind::Lava);
    legend['#'] = autoTile(GROUND_FIRST);
    legend['%'] = autoTile(ROCK_FIRST);
    legend['='] = fixed(BLOCK_TILE);
    legend['+'] = fixed(BREAKABLE_TILE);
    legend[':'] = fixed(CRUMBLING_TILE);
    legend['"'] = fixed(GRASS_TILE);
    legend['|'] = fixed(TRUNK_TILE);
    legend['&'] = fixed(LEAVES_TILE);
    legend['*'] = fixed(BUSH_TILE);
    return legend;
}

bool isSolidTile(int tile) {
    return tile >= TILE_SOLID_FIRST && tile <= TILE_SOLID_LAST;
}

bool TileGrid::inside(int x, int y) const {
    return x >= 0 && y >= 0 && x < MAP_COLUMNS && y < MAP_ROWS;
}

bool TileGrid::inLayout(int x, int y) const {
    return x >= left && y >= top && x < left + width && y < top + height;
}

const LegendEntry& TileGrid::at(int x, int y) const {
    return cells[y * MAP_COLUMNS + x];
}

bool TileGrid::solid(int x, int y) const {
    const LegendEntry& e = at(x, y);
    return e.kind == CellKind::Auto || (e.kind == CellKind::Fixed && isSolidTile(e.tile));
}

// Cells outside the drawn layout count as closed, so the stage's border
// needs no edge lines.
bool TileGrid::open(int x, int y) const {
    return inLayout(x, y) && !solid(x, y);
}

int TileGrid::edgeTile(int x, int y) const {
    int first = at(x, y).tile;
    int mask = 0;
    mask |= open(x, y - 1) ? EDGE_ABOVE : 0;
    mask |= open(x + 1, y) ? EDGE_RIGHT : 0;
    mask |= open(x, y + 1) ? EDGE_BELOW : 0;
    mask |= open(x - 1, y) ? EDGE_LEFT : 0;
    if (mask != 0) {
        return first + mask;
    }
    const int diagonals[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; i++) {
        if (open(x + diagonals[i][0], y + diagonals[i][1])) {
            return first + CORNER_FIRST + i;
        }
    }
    return first;
}

// A liquid's top row (open to the air above) shows its surface tile.
bool TileGrid::liquidTop(int x, int y) const {
    if (!inLayout(x, y - 1)) {
        return false;
    }
    CellKind above = at(x, y - 1).kind;
    return !solid(x, y - 1) && above != CellKind::Water && above != CellKind::Slime &&
           above != CellKind::Lava;
}

int TileGrid::tileAt(int x, int y) const {
    const LegendEntry& e = at(x, y);
    switch (e.kind) {
    case CellKind::Fixed:
        return e.tile;
    case CellKind::Auto:
        return edgeTile(x, y);
    case CellKind::Water:
        return liquidTop(x, y) ? TILE_WATER_SURFACE : TILE_WATER;
    case CellKind::Slime:
        return TILE_SLIME;
    case CellKind::Lava:
        return liquidTop(x, y) ? TILE_LAVA_SURFACE_FIRST + (x * 3 + y) % LAVA_SURFACE_COUNT : TILE_LAVA;
    default:
        return TILE_AIR;
    }
}

}  // namespace stagec
