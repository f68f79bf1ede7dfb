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

// The shared numbering of the world tile folders (see content/gfx/README.md
// and the tile sources in content/gfx/tiles).
const int BREAKABLE_TILE = 4;      // 4..8 break under fire
const int GROUND_FIRST = 10;       // 10..29: ground with its edges
const int GROUND_FILLS = 2;        // enclosed ground: 10, or 9 for variety
const int SECOND_FILL_EVERY = 3;   // one enclosed cell in this many uses it
const int STONE_FIRST = 30;        // 30..49: second material with its edges
// Further pictures of an enclosed fill, picked by position so a wide block
// of earth or stone shows no repeating pattern; every world folder draws them.
const int GROUND_EXTRA_FILLS[] = {62, 63};
const int STONE_EXTRA_FILLS[] = {64, 65};
const int FILL_CHOICES = 3;        // the fill itself and its two extras
const int PILLAR_FIRST = 50;       // 50 top, 51 middle, 52 foot
const int LEDGE_FIRST = 53;        // 53 left end, 54 middle, 55 right end
const int CRUMBLING_TILE = 115;    // 115..119: landing sets no respawn point
const int BACKDROP_FIRST = 120;    // 120..123: wall behind caves and tunnels
const int BACKDROP_VARIANTS = 4;
// The base and station walls are built of panels one to four tiles tall in
// columns (a top 120, or 122 with a lit window; middles 121; now and then a
// vented foot 123), with pipe runs (124 plain, 125 clamped, 126 with a
// junction box) rising between them.
const int PANEL_WALL_PIECES = 7;
const int PANEL_TOP = 120;
const int PANEL_MIDDLE = 121;
const int PANEL_TOP_LIT = 122;
const int PANEL_FOOT_VENT = 123;
const int PIPE_RUN = 124;
const int PIPE_CLAMP = 125;
const int PIPE_BOX = 126;
const int PIPE_COLUMN_EVERY = 5;   // about one column in this many carries pipes
const int PANEL_START_EVERY = 3;   // about one cell in this many starts a panel
const int PANEL_MAX_ROWS = 4;      // and a panel never runs taller than this
const int PANEL_LIT_EVERY = 8;     // one panel top in this many has a window
const int PANEL_VENT_EVERY = 3;    // one panel foot in this many is vented
const int PIPE_FITTING_EVERY = 4;  // one pipe cell in this many has a fitting
const char* const PANEL_WALL_WORLDS[] = {"gfx/biomech", "gfx/spaceStation"};
const int FLOWER_TILE = 130;       // background decoration 130..137
const int BUSH_TILE = 131;
const int ROCK_TILE = 132;
const int FLOWERS_TILE = 133;
const int FENCE_TILE = 134;
const int SIGN_TILE = 135;
const int MUSHROOM_TILE = 136;
const int TREE_TILE = 137;
const int DECORATION_LAST = TREE_TILE;
const int ON_WALL = 20;             // 150..157: the same decorations painted on the wall
const int BACKDROP_LAST = 129;
const int WALL_DECORATION_FIRST = 150;
const int WALL_FITTING_LAST = 169;  // fittings over the wall run on to here
const int EXIT_SIGN_TILE = 196;    // gfx/common signs 196..199
const int ARROW_RIGHT_TILE = 197;
const int ARROW_LEFT_TILE = 198;
const int WARNING_SIGN_TILE = 199;
const int GRASS_FRONT_TILE = 221;  // foreground decoration 221..223
const int FLOWERS_FRONT_TILE = 222;
const int BUSH_FRONT_TILE = 223;
const int REEDS_TILE = 242;        // 242, 243: reeds that swimmers cannot pass
const int REEDS_TALL_TILE = 243;
const int TUFT_TILE = 247;         // counts as air on grasslands

LegendEntry fixed(int tile, int variants = 1) {
    return LegendEntry{CellKind::Fixed, tile, variants};
}

LegendEntry numbered(CellKind kind, int first) {
    return LegendEntry{kind, first, 1};
}

LegendEntry plain(CellKind kind) {
    return LegendEntry{kind, 0, 1};
}

}  // namespace

// The numbering follows the tile sources of content/gfx: every world
// folder has its ground edge set, a second material and its decoration.
std::map<char, LegendEntry> defaultLegend(const std::string& tileset) {
    // Every world folder shares one numbering; only the walls of the built
    // worlds are laid out in panels and pipes.
    int wallPieces = BACKDROP_VARIANTS;
    for (const char* world : PANEL_WALL_WORLDS) {
        wallPieces = tileset == world ? PANEL_WALL_PIECES : wallPieces;
    }
    std::map<char, LegendEntry> legend;
    legend[' '] = plain(CellKind::Air);
    legend['.'] = plain(CellKind::Air);
    legend['~'] = plain(CellKind::Water);
    legend['!'] = plain(CellKind::Slime);
    legend['^'] = plain(CellKind::Lava);
    // Enclosed ground mixes in its second texture, 9.
    legend['#'] = LegendEntry{CellKind::Auto, GROUND_FIRST, GROUND_FILLS};
    legend['%'] = numbered(CellKind::Auto, STONE_FIRST);
    legend['|'] = numbered(CellKind::ColumnRun, PILLAR_FIRST);
    legend['='] = numbered(CellKind::RowRun, LEDGE_FIRST);
    legend['+'] = fixed(BREAKABLE_TILE);
    legend[':'] = fixed(CRUMBLING_TILE);
    legend['_'] = LegendEntry{CellKind::Backdrop, BACKDROP_FIRST, wallPieces};
    legend['`'] = fixed(FLOWER_TILE);
    legend['&'] = fixed(BUSH_TILE);
    legend[','] = fixed(ROCK_TILE);
    legend['\''] = fixed(FLOWERS_TILE);
    legend['-'] = fixed(FENCE_TILE);
    legend['?'] = fixed(SIGN_TILE);
    legend['('] = fixed(MUSHROOM_TILE);
    legend['$'] = fixed(TREE_TILE);
    legend['/'] = fixed(EXIT_SIGN_TILE);
    legend['>'] = fixed(ARROW_RIGHT_TILE);
    legend['<'] = fixed(ARROW_LEFT_TILE);
    legend['\\'] = fixed(WARNING_SIGN_TILE);
    legend[';'] = fixed(GRASS_FRONT_TILE);
    legend[')'] = fixed(FLOWERS_FRONT_TILE);
    legend['*'] = fixed(BUSH_FRONT_TILE);
    legend['{'] = fixed(REEDS_TILE);
    legend['}'] = fixed(REEDS_TALL_TILE);
    legend['"'] = fixed(TUFT_TILE);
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
    bool numberedSolid = e.kind == CellKind::Fixed || e.kind == CellKind::RowRun || e.kind == CellKind::ColumnRun;
    return e.kind == CellKind::Auto || (numberedSolid && isSolidTile(e.tile));
}

// A run's ends are where the same legend entry stops.
int TileGrid::runTile(int x, int y, int dx, int dy) const {
    const LegendEntry& e = at(x, y);
    auto same = [&](int nx, int ny) {
        return inLayout(nx, ny) && at(nx, ny).kind == e.kind && at(nx, ny).tile == e.tile;
    };
    bool before = same(x - dx, y - dy);
    bool after = same(x + dx, y + dy);
    if (before == after) {
        return e.tile + 1;
    }
    return before ? e.tile + 2 : e.tile;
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
    bool second = at(x, y).variants > 1 && (x * 5 + y * 3 + (x * y) % 7) % SECOND_FILL_EVERY == 0;
    return second ? first - 1 : fillVariant(first, x, y);
}

// A scrambled position, so neighbouring cells rarely pick alike.
unsigned TileGrid::cellHash(int x, int y) {
    unsigned v = (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u);
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return v ^ (v >> 15);
}

int TileGrid::fillVariant(int first, int x, int y) {
    const int* extras = first == GROUND_FIRST ? GROUND_EXTRA_FILLS : first == STONE_FIRST ? STONE_EXTRA_FILLS : nullptr;
    unsigned pick = cellHash(x, y) % FILL_CHOICES;
    return (extras == nullptr || pick == 0) ? first : extras[pick - 1];
}

// A column carries pipes by its own position only, so a run goes unbroken
// from floor to ceiling; two pipe columns never stand side by side.
bool TileGrid::pipeColumn(int x) {
    auto drawn = [](int column) { return cellHash(column, 0) % PIPE_COLUMN_EVERY == 0; };
    return drawn(x) && !drawn(x - 1);
}

// Each panel column starts its panels on rows of its own, so the seams
// between panels are staggered and no line runs across the wall.
bool TileGrid::panelStarts(int x, int y) {
    unsigned phase = cellHash(x, 1) % PANEL_MAX_ROWS;
    return cellHash(x, y) % PANEL_START_EVERY == 0 || (y + phase) % PANEL_MAX_ROWS == 0;
}

int TileGrid::panelWallTile(int x, int y) {
    unsigned pick = cellHash(y, x);
    if (pipeColumn(x)) {
        bool fitting = cellHash(x, y) % PIPE_FITTING_EVERY == 0;
        return !fitting ? PIPE_RUN : pick % 3 == 0 ? PIPE_BOX : PIPE_CLAMP;
    }
    if (panelStarts(x, y)) {
        return pick % PANEL_LIT_EVERY == 0 ? PANEL_TOP_LIT : PANEL_TOP;
    }
    bool vented = panelStarts(x, y + 1) && pick % PANEL_VENT_EVERY == 0;
    return vented ? PANEL_FOOT_VENT : PANEL_MIDDLE;
}

int backdropTile(const LegendEntry& wall, int x, int y) {
    if (wall.variants == PANEL_WALL_PIECES) {
        return TileGrid::panelWallTile(x, y);
    }
    return wall.tile + (x * 7 + y * 3) % wall.variants;
}

namespace {

bool isAirDecoration(int tile) {
    return tile >= FLOWER_TILE && tile <= DECORATION_LAST;
}

}  // namespace

// A cell that shows the backdrop wall: the wall itself (marker cells in it
// are filled with it) or a fixed tile painted over it.
bool TileGrid::wall(int x, int y) const {
    if (!inLayout(x, y)) {
        return false;
    }
    const LegendEntry& e = at(x, y);
    bool painted = e.tile >= WALL_DECORATION_FIRST && e.tile <= WALL_FITTING_LAST;
    return e.kind == CellKind::Backdrop ||
           (e.kind == CellKind::Fixed && ((e.tile >= BACKDROP_FIRST && e.tile <= BACKDROP_LAST) || painted));
}

// A decoration drawn for open air shows a square of the sky picture around
// it when it stands inside the wall, so such a cell takes the same
// decoration painted on the wall. Inside means wall on both sides (a
// neighbouring decoration counts along with it) or above and below.
bool TileGrid::onWall(int x, int y) const {
    auto side = [&](int nx, int ny) {
        bool decoration = inLayout(nx, ny) && at(nx, ny).kind == CellKind::Fixed && isAirDecoration(at(nx, ny).tile);
        return wall(nx, ny) || decoration;
    };
    bool across = side(x - 1, y) && side(x + 1, y) && (wall(x - 1, y) || wall(x + 1, y));
    return across || (wall(x, y - 1) && wall(x, y + 1));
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
        if (isAirDecoration(e.tile) && onWall(x, y)) {
            return e.tile + ON_WALL;
        }
        return e.tile + (x * 7 + y * 3) % e.variants;
    case CellKind::Backdrop:
        return backdropTile(e, x, y);
    case CellKind::RowRun:
        return runTile(x, y, 1, 0);
    case CellKind::ColumnRun:
        return runTile(x, y, 0, 1);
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
