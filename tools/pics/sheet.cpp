// Contact sheets for review: every sprite with all its frames, every tile of
// a tileset, and a small made-up scene that shows a tileset in use.
#include "pics.h"
#include "tiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Width of the finished sprite sheet in output pixels; writeSpriteSheet lays out on a canvas
// SHEET_WIDTH / zoom wide and enlarges it at the end, so zoom 2 lays out on 640 pixels and writes
// 1280.
const int SHEET_WIDTH = 1280;
const int LABEL_SIZE = 2;
// Height reserved above each sprite's frames for its name, drawn at LABEL_SIZE.
const int LABEL_HEIGHT = 18;
// Margin around the sheet; between cells, writeSpriteSheet leaves two of these side by side and
// one between rows.
const int GAP = 8;
const int TILE_PX = 32;

// The same shift the game's loader applies to paletted pictures.
Rgb shiftColour(Rgb c, int hue, int sat, int val) {
    // Converts to HSV with v on the 0..255 scale, s on 0..1 and h in degrees, applies the shift,
    // then converts back.
    double r = c.r, g = c.g, b = c.b;
    double mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    // h stays -1 for grey and black, which have no hue.
    double h = -1, s = mx > 0 ? (mx - mn) / mx : 0, v = mx;
    if (mx > 0 && mx != mn) {
        double d = mx - mn;
        // Which channel is largest picks the sector: pure blue (0,0,255) takes the last branch, 4
        // + 0, giving 240 degrees.
        h = r == mx ? (g - b) / d : g == mx ? 2 + (b - r) / d : 4 + (r - g) / d;
        h *= 60;
        if (h < 0) {
            h += 360;
        }
    }
    // The shifts are added unclamped, so s moves on its 0..1 scale and v on its 0..255 scale.
    h += hue;
    s += sat;
    v += val;
    // A colour with no saturation, or one whose hue is still below zero (a grey shifted by hue 0),
    // comes back as a grey of the shifted value.
    if (s == 0 || h < 0) {
        return Rgb{(uint8_t)v, (uint8_t)v, (uint8_t)v};
    }
    // Wraps hues of 360 and above, then splits into a sector i and a fraction f within it: 90
    // degrees gives i = 1, f = 0.5.
    h = std::fmod(h, 360.0) / 60;
    int i = (int)std::floor(h);
    double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // One row per 60-degree sector in the usual HSV order; sector 1 gives (q, v, p), so green
    // leads and red fades.
    double rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    return Rgb{(uint8_t)(int)rgb[i % 6][0], (uint8_t)(int)rgb[i % 6][1], (uint8_t)(int)rgb[i % 6][2]};
}

// Index 0 is left unpainted as transparent; every other index is looked up in the frame's own
// palette, and Canvas::put clips pixels that fall off the canvas.
void drawFrame(Canvas &c, const Frame &f, bool mirrored, int x, int y, int hue, int sat, int val) {
    int w = 0, h = 0;
    std::vector<uint8_t> px = scaledPixels(f, mirrored, &w, &h);
    for (int j = 0; j < h; j++) {
        for (int k = 0; k < w; k++) {
            uint8_t v = px[(size_t)j * w + k];
            if (v != 0) {
                Rgb col = f.palette->colours[v];
                // Only runs the HSV round trip when some shift is set, so unshifted sprites keep
                // their palette colours as they are.
                if (hue || sat || val) {
                    col = shiftColour(col, hue, sat, val);
                }
                c.put(x + k, y + j, col);
            }
        }
    }
}

// Fills the canvas with 8-pixel squares of two greys, so transparent parts of frames stand out.
void checker(Canvas &c) {
    for (int y = 0; y < c.h; y++) {
        for (int x = 0; x < c.w; x++) {
            bool odd = ((x / 8) + (y / 8)) & 1;
            c.put(x, y, odd ? Rgb{70, 70, 84} : Rgb{58, 58, 70});
        }
    }
}

// The box one sprite takes on the sheet: w is the wider of its label and its strip of frames, h is
// its tallest frame plus LABEL_HEIGHT.
struct Cell {
    const SpriteLine *s;
    int w, h;
};

Cell measure(const Library &lib, const SpriteLine *s) {
    Cell cell{s, textWidth(lib, s->name, LABEL_SIZE), 0};
    int fw = 0;
    for (const Frame *f : s->resolved) {
        if (f != nullptr) {
            // Each frame adds its scaled width and a 4-pixel space, the same advance the draw loop
            // in writeSpriteSheet uses; two 16-wide frames at scale 2 give 72.
            fw += f->w * f->scale + 4;
            cell.h = std::max(cell.h, f->h * f->scale);
        }
    }
    cell.w = std::max(cell.w, fw);
    cell.h += LABEL_HEIGHT;
    return cell;
}

} // namespace

namespace {

// Nearest-neighbour enlargement: each source pixel becomes a zoom by zoom block.
Canvas zoomed(const Canvas &c, int zoom) {
    Canvas z;
    z.resize(c.w * zoom, c.h * zoom);
    for (int y = 0; y < z.h; y++) {
        for (int x = 0; x < z.w; x++) {
            z.put(x, y, c.get(x / zoom, y / zoom));
        }
    }
    return z;
}

} // namespace

// Sprites whose source contains filter are measured, flowed into rows, then drawn in the same
// order; an empty filter takes every sprite.
bool writeSpriteSheet(const Library &lib, const std::string &out, int zoom, const std::string &filter) {
    std::vector<Cell> cells;
    for (const SpriteLine *s : lib.sprites) {
        if (filter.empty() || s->source.find(filter) != std::string::npos) {
            cells.push_back(measure(lib, s));
        }
    }
    // Flow the cells into rows.
    std::vector<std::pair<int, int>> pos;
    int x = GAP, y = GAP, rowH = 0;
    const int width = SHEET_WIDTH / zoom;
    for (const Cell &c : cells) {
        // Wraps when the cell would cross the right margin, unless it is the first cell in its
        // row, so a cell wider than the sheet still gets a row to itself and is clipped.
        if (x + c.w > width - GAP && x > GAP) {
            x = GAP;
            y += rowH + GAP;
            rowH = 0;
        }
        pos.push_back({x, y});
        x += c.w + GAP * 2;
        rowH = std::max(rowH, c.h);
    }
    Canvas canvas;
    // The height is known only after layout: the last row's top, its tallest cell and a bottom
    // margin.
    canvas.resize(width, y + rowH + GAP);
    checker(canvas);
    for (size_t i = 0; i < cells.size(); i++) {
        const SpriteLine *s = cells[i].s;
        int cx = pos[i].first, cy = pos[i].second;
        drawText(canvas, lib, cx, cy, LABEL_SIZE, Rgb{255, 255, 160}, s->name);
        for (size_t k = 0; k < s->frames.size(); k++) {
            const Frame *f = s->resolved[k];
            if (f != nullptr) {
                // resolved[k] is the frame for frames[k]; an entry whose name begins with '~' is
                // drawn mirrored, with the sprite's colour shift applied.
                drawFrame(canvas, *f, s->frames[k].first[0] == '~', cx, cy + LABEL_HEIGHT, s->hue, s->sat, s->val);
                cx += f->w * f->scale + 4;
            }
        }
    }
    return writeRgbPng(out, zoom > 1 ? zoomed(canvas, zoom) : canvas);
}

// A 16 by 16 grid of cells for tile numbers 1 to 255, each found as "folder/n"; slot 0 stays
// empty, and numbers with no frame keep a dim label.
bool writeTileSheet(const Library &lib, const std::string &folder, const std::string &out) {
    const int cellW = TILE_PX + 10, cellH = TILE_PX + 14, cols = 16;
    Canvas canvas;
    canvas.resize(cols * cellW + GAP, 16 * cellH + GAP);
    checker(canvas);
    for (int n = 1; n < 256; n++) {
        // Tile n goes to column n % 16, row n / 16, so tile 17 sits at column 1 of the second row.
        int cx = GAP + (n % cols) * cellW, cy = GAP + (n / cols) * cellH;
        const Frame *f = lib.findFrame(folder + "/" + std::to_string(n));
        drawText(canvas, lib, cx, cy, 1, f ? Rgb{255, 255, 160} : Rgb{110, 110, 120}, std::to_string(n));
        if (f != nullptr) {
            // Drawn 9 pixels down, below the size-1 number label.
            drawFrame(canvas, *f, false, cx, cy + 9, 0, 0, 0);
        }
    }
    return writeRgbPng(out, canvas);
}

namespace {

// A made-up corner of a stage: '#' ground, 'B' second material, 'b' backdrop,
// 'x' breakable, 'c' crumbling, 'P' pillar, '-' ledge, '~' water, '1'-'8'
// decoration 130-137, 'f' 'g' 'h' foreground 221-223, 'r' 242, 'w' 247, ' ' air.
const char *const PREVIEW[] = {
    "     bbbbbbbbbbbbbbbbbbbbbb     ",
    "     bbbbbbb1bbbbbbbbb3bbbb     ",
    "     bb###bbbbbbbbbbbbBBBBB     ",
    "     bbbbbbbbbbbb5bbbbbbbbb     ",
    "             ---     P     BB   ",
    "   7                 P    BBB   ",
    "#######   2  8   4   P  xxBBB   ",
    "########ccccc#######BBBBBBBBB   ",
    "#########   #########BBBBBBB#   ",
    "#####~~~~~~~~~########BBBBB##  6",
    "#####~~~~~~~~~#####f  g  h rw ##",
    "####################BBBBBBBBBB##",
};

// Anything outside the scene counts as solid, so the edges of PREVIEW don't give ground an open
// side.
bool solidAt(int x, int y) {
    const int rows = sizeof(PREVIEW) / sizeof(PREVIEW[0]);
    if (y < 0 || y >= rows || x < 0 || x >= (int)strlen(PREVIEW[0])) {
        return true;
    }
    return strchr("#Bxc", PREVIEW[y][x]) != nullptr;
}

// One bit per open side (1 above, 2 right, 4 below, 8 left) added to first: ground open above and
// to the left gives first + 9.
int autotileNumber(int x, int y, int first) {
    int m = (solidAt(x, y - 1) ? 0 : 1) | (solidAt(x + 1, y) ? 0 : 2) | (solidAt(x, y + 1) ? 0 : 4) |
            (solidAt(x - 1, y) ? 0 : 8);
    if (m != 0) {
        return first + m;
    }
    // With all four sides solid, the first open diagonal in the order top-left, top-right,
    // bottom-right, bottom-left gives first + 16 to first + 19; fully buried ground gives first.
    const int dx[4] = {-1, 1, 1, -1}, dy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; i++) {
        if (!solidAt(x + dx[i], y + dy[i])) {
            return first + 16 + i;
        }
    }
    return first;
}

// The wall is laid out as the stage compiler lays the world's `_`.
int previewTile(const std::string &folder, int x, int y, bool &common) {
    // Water is the one character whose tiles come from gfx/common instead of the tileset folder.
    char ch = PREVIEW[y][x];
    common = ch == '~';
    switch (ch) {
    case '#': return autotileNumber(x, y, 10);
    case 'B': return autotileNumber(x, y, 30);
    case 'x': return 4;
    case 'c': return 115;
    case 'b': return stagec::backdropTile(stagec::defaultLegend(folder).at('_'), x, y);
    // A run of ledge is 53 at its left end, 54 in the middle and 55 at its right end; a lone '-'
    // is 53.
    case '-': return x > 0 && PREVIEW[y][x - 1] == '-' ? (PREVIEW[y][x + 1] == '-' ? 54 : 55) : 53;
    // Pillars work the same way from top to bottom: 50 top, 51 middle, 52 bottom.
    case 'P': return y > 0 && PREVIEW[y - 1][x] == 'P' ? (PREVIEW[y + 1][x] == 'P' ? 51 : 52) : 50;
    // Water with something else above it is the surface tile 201; deeper water, and water on the
    // top row, is 1.
    case '~': return y > 0 && PREVIEW[y - 1][x] != '~' ? 201 : 1;
    case 'f': return 221;
    case 'g': return 222;
    case 'h': return 223;
    case 'r': return 242;
    case 'w': return 247;
    // Decoration '1' to '8' maps to 130 to 137; air and any other character give 0, which draws
    // nothing.
    default: return ch >= '1' && ch <= '8' ? 130 + ch - '1' : 0;
    }
}

// Draws the first frame of every sprite with this name, with its mirroring and colour shift.
void blitSprite(Canvas &c, const Library &lib, const std::string &name, int x, int y) {
    for (const SpriteLine *s : lib.sprites) {
        if (s->name == name && !s->resolved.empty() && s->resolved[0] != nullptr) {
            drawFrame(c, *s->resolved[0], s->frames[0].first[0] == '~', x, y, s->hue, s->sat, s->val);
        }
    }
}

} // namespace

// The tileset in use, with the hero, an enemy, an MIA and an item standing in it.
bool writeTilePreview(const Library &lib, const std::string &folder, const std::string &out) {
    const int cols = (int)strlen(PREVIEW[0]), rows = sizeof(PREVIEW) / sizeof(PREVIEW[0]);
    Canvas canvas;
    canvas.resize(cols * TILE_PX, rows * TILE_PX);
    // Sky colour behind air and behind transparent tile pixels.
    canvas.fill(0, 0, canvas.w, canvas.h, Rgb{96, 110, 140});
    for (int y = 0; y < rows; y++) {
        for (int x = 0; x < cols; x++) {
            bool common = false;
            int n = previewTile(folder, x, y, common);
            // Number 0 skips the lookup, leaving the sky showing.
            const Frame *f = n ? lib.findFrame((common ? std::string("gfx/common") : folder) + "/" + std::to_string(n)) : nullptr;
            if (f != nullptr) {
                drawFrame(canvas, *f, false, x * TILE_PX, y * TILE_PX, 0, 0, 0);
            }
        }
    }
    // Positions are PREVIEW cells times TILE_PX, raised by a few pixels: BobRight's top edge lands
    // at (64, 162), 30 pixels above ground row 6.
    blitSprite(canvas, lib, "BobRight", 2 * TILE_PX, 6 * TILE_PX - 30);
    blitSprite(canvas, lib, "PistolZorpLeft", 16 * TILE_PX, 7 * TILE_PX - 32);
    blitSprite(canvas, lib, "ScaredMIA", 26 * TILE_PX, 10 * TILE_PX - 30);
    blitSprite(canvas, lib, "GemBlue", 11 * TILE_PX, 6 * TILE_PX);
    blitSprite(canvas, lib, "EyeDroidLeft", 12 * TILE_PX, 4 * TILE_PX);
    return writeRgbPng(out, canvas);
}
