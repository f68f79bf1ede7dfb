// Recipes: small drawing scripts for the large pictures (backgrounds, title,
// world map, panels). Every command draws on a true-colour canvas in order.
#include "pics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Default for the quality command. runRecipeFile starts each file's Script with it, and picture
// lines do not reset it, so a quality set for one picture also applies to later pictures in the
// same file.
const int DEFAULT_JPEG_QUALITY = 90;

// Seeded generator: the same seed always gives the same sequence. Every random command therefore
// draws the same picture on each run, and ridgeTop can rebuild it for each column.
struct Rng {
    unsigned s;
    // Seed 0 gives state 1, not 0.
    explicit Rng(unsigned seed) : s(seed * 2654435761u + 1u) {}
    int next(int n) {
        s = s * 1103515245u + 12345u;
        // The result is 0..n-1, taken from the state with its low 8 bits dropped, because the low
        // bits of a power-of-two linear congruential generator repeat with short periods. An n of
        // 0 or less returns 0, but the state still advances.
        return n > 0 ? (int)((s >> 8) % (unsigned)n) : 0;
    }
};

// Per-file interpreter state: the open picture's canvas and output name (entry), the current line
// number for messages, and whether any error happened.
struct Script {
    std::string path;
    int line = 0;
    // Set by error and never cleared. One bad line makes runRecipeFile return false, while the
    // remaining lines still run.
    bool failed = false;
    // Set by wrapx and reset by each picture line. Only drawing that goes through put honours it;
    // direct canvas calls (fill, box, blocks, tree trunks, noise, pixelate, vignette, text) do not
    // wrap.
    bool wrapX = false;
    Canvas canvas;
    std::string entry;
    int quality = DEFAULT_JPEG_QUALITY;
    void error(const std::string &msg) {
        fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, msg.c_str());
        failed = true;
    }
    void put(int x, int y, Rgb c) {
        if (wrapX && canvas.w > 0) {
            // Also wraps negatives into 0..w-1: with w = 320, x = -5 gives ((-5 % 320) + 320) %
            // 320 = 315, and x = 330 gives 10. Only x wraps; y is passed on unchanged.
            x = ((x % canvas.w) + canvas.w) % canvas.w;
        }
        canvas.put(x, y, c);
    }
};

// Accepts exactly six hex digits as rrggbb: "ff8000" gives r 255, g 128, b 0.
bool colour(const std::string &s, Rgb &c) {
    unsigned v = 0;
    if (s.size() != 6 || sscanf(s.c_str(), "%6x", &v) != 1) {
        return false;
    }
    c = Rgb{(uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v};
    return true;
}

// Per-channel linear blend, where t 0 gives a and t 1 gives b. The cast truncates, so a channel
// going from 0 to 255 at t 0.5 gives 127.
Rgb mix(Rgb a, Rgb b, double t) {
    return Rgb{(uint8_t)(a.r + (b.r - a.r) * t), (uint8_t)(a.g + (b.g - a.g) * t), (uint8_t)(a.b + (b.b - a.b) * t)};
}

int clampByte(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Arguments: integers and colours in a fixed order, named by a pattern of
// 'i' (integer) and 'c' (colour) characters.
struct Args {
    std::vector<int> i;
    std::vector<Rgb> c;
};

// Reads w[1..n] against the pattern and pushes integers and colours into separate lists in order,
// so "iiiicc" puts the numbers in a.i[0..3] and the colours in a.c[0..1]. Any character other than
// 'i' means a colour. Words past the pattern are left to the caller. On the first bad value it
// reports and returns false, keeping whatever was already pushed.
bool parseArgs(Script &sc, const std::vector<std::string> &w, const char *pattern, Args &a) {
    size_t n = strlen(pattern);
    if (w.size() < n + 1) {
        sc.error(w[0] + ": too few values");
        return false;
    }
    for (size_t k = 0; k < n; k++) {
        const std::string &s = w[k + 1];
        if (pattern[k] == 'i') {
            int v = 0;
            if (sscanf(s.c_str(), "%d", &v) != 1) {
                sc.error(w[0] + ": '" + s + "' is no number");
                return false;
            }
            a.i.push_back(v);
        } else {
            Rgb c;
            if (!colour(s, c)) {
                sc.error(w[0] + ": '" + s + "' is no rrggbb colour");
                return false;
            }
            a.c.push_back(c);
        }
    }
    return true;
}

void gradient(Script &sc, const Args &a, bool vertical) {
    // Box x y w h. t runs from 0 on the first row or column to 1 on the last; a box one pixel deep
    // uses t 0 to avoid dividing by zero.
    int x = a.i[0], y = a.i[1], w = a.i[2], h = a.i[3];
    for (int j = 0; j < h; j++) {
        for (int k = 0; k < w; k++) {
            double t = vertical ? (h > 1 ? (double)j / (h - 1) : 0) : (w > 1 ? (double)k / (w - 1) : 0);
            sc.put(x + k, y + j, mix(a.c[0], a.c[1], t));
        }
    }
}

void disc(Script &sc, int cx, int cy, int rx, int ry, Rgb c) {
    for (int y = -ry; y <= ry; y++) {
        for (int x = -rx; x <= rx; x++) {
            // The added 0.25 stops a zero radius from dividing by zero, so rx = ry = 0 draws the
            // centre pixel. It also lets pixels at exactly the radius pass: rx = 3, x = 3, y = 0
            // gives 9 / 9.25 < 1.
            double d = (double)x * x / ((double)rx * rx + 0.25) + (double)y * y / ((double)ry * ry + 0.25);
            if (d <= 1.0) {
                sc.put(cx + x, cy + y, c);
            }
        }
    }
}

void ring(Script &sc, int cx, int cy, int r, int t, Rgb c) {
    for (int y = -r; y <= r; y++) {
        for (int x = -r; x <= r; x++) {
            double d = std::sqrt((double)x * x + (double)y * y);
            // Keeps pixels whose distance lies in (r - t + 0.5, r + 0.5]. For r = 5 and t = 2 that
            // is 3.5 < d <= 5.5.
            if (d <= r + 0.5 && d > r - t + 0.5) {
                sc.put(cx + x, cy + y, c);
            }
        }
    }
}

void thickLine(Script &sc, int x1, int y1, int x2, int y2, int t, Rgb c) {
    // One step per pixel along the longer axis, so stamps never skip a pixel. Equal end points
    // give steps 0 and a single stamp.
    int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int s = 0; s <= steps; s++) {
        double f = steps ? (double)s / steps : 0;
        int x = (int)std::lround(x1 + (x2 - x1) * f), y = (int)std::lround(y1 + (y2 - y1) * f);
        for (int j = 0; j < t; j++) {
            for (int k = 0; k < t; k++) {
                // Stamps a t by t square centred on the point: t = 3 covers offsets -1..1, and t =
                // 2 covers -1..0.
                sc.put(x + k - t / 2, y + j - t / 2, c);
            }
        }
    }
}

void noise(Script &sc, const Args &a) {
    // Arguments x y w h amount seed. Adds one offset in -amount..amount to all three channels, so
    // pixels brighten or darken without a hue shift. Amount 4 gives next(9) - 4, and each channel
    // is clamped to 0..255.
    Rng rng((unsigned)a.i[5]);
    int amt = a.i[4];
    for (int y = a.i[1]; y < a.i[1] + a.i[3]; y++) {
        for (int x = a.i[0]; x < a.i[0] + a.i[2]; x++) {
            Rgb p = sc.canvas.get(x, y);
            int d = rng.next(2 * amt + 1) - amt;
            sc.canvas.put(x, y, Rgb{(uint8_t)clampByte(p.r + d), (uint8_t)clampByte(p.g + d), (uint8_t)clampByte(p.b + d)});
        }
    }
}

void speckle(Script &sc, const Args &a) {
    // Arguments x y w h count size seed colour. Draws count squares of side 1..size, each with its
    // top-left corner inside the box.
    Rng rng((unsigned)a.i[6]);
    for (int n = 0; n < a.i[4]; n++) {
        int x = a.i[0] + rng.next(a.i[2]), y = a.i[1] + rng.next(a.i[3]);
        int s = 1 + rng.next(a.i[5]);
        for (int j = 0; j < s; j++) {
            for (int k = 0; k < s; k++) {
                sc.put(x + k, y + j, a.c[0]);
            }
        }
    }
}

// Ordered 4x4 threshold in 2-pixel cells, so dithering keeps the tiles'
// chunky art pixels instead of single-pixel grain.
double bayer(int x, int y) {
    // Each threshold covers a 2x2 block, so the pattern repeats every 8 pixels.
    static const int M[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The +0.5 places the thresholds from 1/32 to 31/32, so density 0 sets no cell and density 1
    // sets every cell.
    return (M[(y / 2) & 3][(x / 2) & 3] + 0.5) / 16.0;
}

// Colour bands from c1 to c2 with a dithered seam between neighbours; the
// seam is narrow so the bands still read as bands.
Rgb band(Rgb c1, Rgb c2, int steps, double t, int x, int y) {
    steps = std::max(steps, 2);
    // With steps = 4, f = t * 3 lies between levels k/3 and (k+1)/3. Where f - k is below 0.3 the
    // lower level stays; above 0.7 the upper level is used everywhere. In between, a growing share
    // of cells steps up: t = 0.5 gives f 1.5, k 1, frac 0.5, so about half the cells get 2/3 and
    // half get 1/3.
    double f = std::min(1.0, std::max(0.0, t)) * (steps - 1);
    // Capping k at steps - 2 lets t = 1 reach c2: f = steps - 1 gives frac 1, and k steps up to
    // the last level.
    int k = std::min((int)f, steps - 2);
    double frac = std::min(1.0, std::max(0.0, (f - k - 0.5) * 2.5 + 0.5));
    if (frac > bayer(x, y)) {
        k++;
    }
    return mix(c1, c2, (double)k / (steps - 1));
}

void bandGradient(Script &sc, const Args &a) {
    // Arguments x y w h top bottom steps, banded from top to bottom. The dither uses picture
    // coordinates, so its pattern lines up with other dithered commands.
    int x0 = a.i[0], y0 = a.i[1], w = a.i[2], h = a.i[3];
    for (int j = 0; j < h; j++) {
        for (int k = 0; k < w; k++) {
            double t = h > 1 ? (double)j / (h - 1) : 0;
            sc.put(x0 + k, y0 + j, band(a.c[0], a.c[1], a.i[4], t, x0 + k, y0 + j));
        }
    }
}

// Haze, shade and glow: the colour laid over every cell whose threshold is
// below the density, so the picture stays in its few colours.
void ditherShade(Script &sc, const Args &a) {
    // Density is a percentage. For 50, the cells with a threshold below 0.5 are set; these are
    // matrix entries 0..7, 8 of 16.
    double d = a.i[4] / 100.0;
    for (int y = a.i[1]; y < a.i[1] + a.i[3]; y++) {
        for (int x = a.i[0]; x < a.i[0] + a.i[2]; x++) {
            if (bayer(x, y) < d) {
                sc.put(x, y, a.c[0]);
            }
        }
    }
}

// The same haze fading from full density at the top to none at the bottom.
void ditherFade(Script &sc, const Args &a) {
    int h = std::max(1, a.i[3]);
    for (int y = a.i[1]; y < a.i[1] + h; y++) {
        // Falls linearly from the full density on the first row to density / h on the last row.
        double d = a.i[4] / 100.0 * (1.0 - (double)(y - a.i[1]) / h);
        for (int x = a.i[0]; x < a.i[0] + a.i[2]; x++) {
            if (bayer(x, y) < d) {
                sc.put(x, y, a.c[0]);
            }
        }
    }
}

// A round glow: dithered cells of one colour, dense at the centre and
// thinning out to nothing at radius r.
void glow(Script &sc, const Args &a) {
    int cx = a.i[0], cy = a.i[1], r = std::max(1, a.i[2]);
    for (int y = -r; y <= r; y++) {
        for (int x = -r; x <= r; x++) {
            // d is the distance divided by the radius: 0 at the centre, 1 at the rim. The density
            // there is percent / 100 * (1 - d).
            double d = std::sqrt((double)x * x + (double)y * y) / r;
            if (d < 1.0 && bayer(cx + x, cy + y) < a.i[3] / 100.0 * (1.0 - d)) {
                sc.put(cx + x, cy + y, a.c[0]);
            }
        }
    }
}

// Every art pixel becomes one flat n x n block (its top-left pixel), so
// round shapes, lines and scaled sprites get the tiles' stepped edges.
void pixelate(Script &sc, int n) {
    Canvas &c = sc.canvas;
    n = std::max(1, n);
    for (int y = 0; y < c.h; y++) {
        for (int x = 0; x < c.w; x++) {
            // Each pixel copies the top-left pixel of its n x n block, counted from the canvas
            // origin, so with n = 4 the pixel (6, 9) takes (4, 8). The copy works in place because
            // each top-left pixel is rewritten with its own value before later pixels read it.
            c.put(x, y, c.get(x - x % n, y - y % n));
        }
    }
}

// A shaded globe lit from (lx, ly): lit, middle and dark tones in dithered
// bands, so it reads as a sphere and not a flat disc.
void planet(Script &sc, const Args &a) {
    int cx = a.i[0], cy = a.i[1], r = std::max(1, a.i[2]);
    // The light direction is (lx, ly, 1), divided by its length. The surface normal at each pixel
    // is (nx, ny, nz) on the unit sphere, so lit is the cosine between the two. Arguments cx cy r
    // lx ly lit mid dark.
    double lx = a.i[3], ly = a.i[4], ll = std::sqrt(lx * lx + ly * ly + 1.0);
    for (int y = -r; y <= r; y++) {
        for (int x = -r; x <= r; x++) {
            double nx = (double)x / r, ny = (double)y / r, q = nx * nx + ny * ny;
            if (q > 1.0) {
                continue;
            }
            double nz = std::sqrt(1.0 - q);
            double lit = (nx * lx + ny * ly + nz) / ll;
            // Maps lit from -0.35..0.85 onto a tone of 0..1. With lx = ly = 0, the centre has lit
            // 1 and gets c[0]. The rim has nz 0, lit 0 and t about 0.29, so it falls in the
            // dark-to-middle half.
            double t = std::min(1.0, std::max(0.0, (lit + 0.35) / 1.2));
            Rgb c = t > 0.5 ? band(a.c[1], a.c[0], 3, (t - 0.5) * 2, cx + x, cy + y)
                            : band(a.c[2], a.c[1], 3, t * 2, cx + x, cy + y);
            sc.put(cx + x, cy + y, c);
        }
    }
}

// A flat ring around a planet seen edge-on: "back" draws the half behind
// the globe, "front" the half before it.
void orbit(Script &sc, const Args &a, bool front) {
    // Arguments cx cy rx ry thickness colour. The band lies between the ellipse with radii rx, ry
    // and the one with radii rx + t, ry + t. Drawing orbitback, then planet, then orbitfront lets
    // the globe cover the far half.
    int cx = a.i[0], cy = a.i[1], rx = std::max(1, a.i[2]), ry = std::max(1, a.i[3]), t = a.i[4];
    for (int y = -ry - t; y <= ry + t; y++) {
        if ((y >= 0) != front) {
            continue;
        }
        for (int x = -rx - t; x <= rx + t; x++) {
            double outer = (double)x * x / ((double)(rx + t) * (rx + t)) + (double)y * y / ((double)(ry + t) * (ry + t));
            double inner = (double)x * x / ((double)rx * rx) + (double)y * y / ((double)ry * ry);
            if (outer <= 1.0 && inner > 1.0) {
                sc.put(cx + x, cy + y, a.c[0]);
            }
        }
    }
}

// A hill or mountain line: smooth sum of waves, filled down to the box bottom.
int ridgeTop(const Args &a, int x) {
    // A fresh generator from the same seed on every call gives every x the same three phases, so
    // the ridge is one continuous line. next(1000) / 159.0 spans 0 to about 6.28, roughly one full
    // turn.
    Rng rng((unsigned)a.i[6]);
    double ph[3] = {rng.next(1000) / 159.0, rng.next(1000) / 159.0, rng.next(1000) / 159.0};
    int amp = a.i[4], period = std::max(a.i[5], 8);
    double t = 2 * M_PI * x / period;
    // Whole periods across the width keep the line seamless when tiled.
    double v = std::sin(t + ph[0]) * 0.6 + std::sin(2 * t + ph[1]) * 0.3 + std::sin(5 * t + ph[2]) * 0.1;
    // The weights 0.6, 0.3 and 0.1 sum to 1, so v lies in -1..1 and the crest lies between y and y
    // + amp. For example, v = 0 with amp 40 gives y + 20.
    return a.i[1] + (int)(amp * (v * 0.5 + 0.5));
}

void ridge(Script &sc, const Args &a) {
    // Arguments x y w h amp period seed colour. Each column is filled from its crest down to the
    // box bottom, and the wave's x counts from the box's left edge.
    for (int x = 0; x < a.i[2]; x++) {
        for (int y = ridgeTop(a, x); y < a.i[1] + a.i[3]; y++) {
            sc.put(a.i[0] + x, y, a.c[0]);
        }
    }
}

// One tree standing at (x, foot): a stepped pine or a round crown on a trunk.
void tree(Script &sc, int x, int foot, int size, bool pine, Rgb c) {
    if (pine) {
        int tier = std::max(2, size / 3);
        for (int y = 0; y < size; y++) {
            // y % tier restarts the width at each tier, and the factor (2 + y / tier) widens the
            // lower tiers. Size 12 gives tier 4, a span of 2 on row 3 and a span of 4 on row 11.
            // Each row covers x - span - 1 to x + span.
            int span = (y % tier) * (2 + y / tier) / 4 + 1;
            for (int k = -span - 1; k <= span; k++) {
                sc.put(x + k, foot - size + y, c);
            }
        }
        // Trunk 2 pixels wide, from foot - 2 to foot + 1.
        sc.canvas.fill(x - 1, foot - 2, 2, 4, c);
        return;
    }
    // Round crown: a main disc of radius size / 3 near the top and two smaller discs lower left
    // and right. The trunk runs from the crown's lower edge to foot + 1.
    int r = size / 3;
    disc(sc, x, foot - size + r, r, r, c);
    disc(sc, x - r / 2, foot - size + r + r / 2, r * 3 / 4, r * 3 / 4, c);
    disc(sc, x + r / 2, foot - size + r + r / 2, r * 3 / 4, r * 3 / 4, c);
    sc.canvas.fill(x - 2, foot - size + r * 2, 4, size - r * 2 + 2, c);
}

// A ridge with trees along its crest, spaced about a tree apart with gaps.
void forest(Script &sc, const Args &a, bool pine) {
    ridge(sc, a);
    // Derived seed, so tree spacing does not repeat the sequence used for the ridge phases.
    Rng rng((unsigned)a.i[6] * 7u + 3u);
    int size = std::max(6, a.i[7]);
    // Arguments are the ridge's plus a tree size: x y w h amp period seed size colour. Trees stand
    // size / 2 to size / 2 + size - 1 apart. One position in five is skipped and moved on by 2 *
    // size, which leaves a gap.
    for (int x = rng.next(size); x < a.i[2]; x += size / 2 + rng.next(size)) {
        if (rng.next(5) == 0) {
            x += size * 2;
            continue;
        }
        int s = size * 2 / 3 + rng.next(size / 2 + 1);
        // Tree heights run from 2/3 size to 2/3 size + size / 2. The foot sits 2 pixels below the
        // crest, so the trunk base is buried in the hill.
        tree(sc, a.i[0] + x, ridgeTop(a, x) + 2, s, pine, a.c[0]);
    }
}

// Curtains of northern light: vertical streaks hanging from a wavy line,
// bright at the hem above and thinning out below.
void aurora(Script &sc, const Args &a) {
    Rng rng((unsigned)a.i[6]);
    // Arguments x y w h amp period seed body hem. The hem follows ridgeTop with the same amp,
    // period and seed. Each 2-pixel streak is h / 2 to h long.
    for (int x = 0; x < a.i[2]; x += 2) {
        int top = ridgeTop(a, x);
        int len = a.i[3] / 2 + rng.next(a.i[3] / 2 + 1);
        for (int y = 0; y < len; y++) {
            // Density is 0.9 at the hem and falls to 0 at the streak's end. The first 6 rows use
            // the hem colour c[1].
            double d = 0.9 * (1.0 - (double)y / len);
            int px = a.i[0] + x, py = top + y;
            if (bayer(px, py) < d) {
                Rgb c = y < 6 ? a.c[1] : a.c[0];
                sc.put(px, py, c);
                sc.put(px + 1, py, c);
            }
        }
    }
}

// Blocks of cliff, tower or machinery standing on y + h: each a lit left
// face and a shaded body, of random width and height.
void blocks(Script &sc, const Args &a) {
    // Arguments x y w h count seed lit body. Widths are 16, 24, 32 or 40; heights run from h / 3
    // to h, rounded down to a multiple of 4.
    Rng rng((unsigned)a.i[5]);
    int x = a.i[0], foot = a.i[1] + a.i[3];
    for (int n = 0; n < a.i[4] && x < a.i[0] + a.i[2]; n++) {
        int bw = 16 + rng.next(4) * 8, bh = a.i[3] / 3 + rng.next(a.i[3] * 2 / 3 + 1);
        bh -= bh % 4;
        sc.canvas.fill(x, foot - bh, bw, bh, a.c[1]);
        sc.canvas.fill(x, foot - bh, 4, bh, a.c[0]);
        sc.canvas.fill(x, foot - bh, bw, 2, a.c[0]);
        // The next block starts 4 inside this one, flush with it, or 4 past it, since next(3) * 4
        // is 0, 4 or 8. The loop stops after count blocks or once a block would start past the
        // right edge; the last block may extend beyond it.
        x += bw - 4 + rng.next(3) * 4;
    }
}

// An organic patch: overlapping discs scattered inside an ellipse.
void blob(Script &sc, const Args &a) {
    // Arguments cx cy rx ry count seed colour. Draws a core ellipse at two-thirds of the radii,
    // plus count smaller discs.
    Rng rng((unsigned)a.i[5]);
    int cx = a.i[0], cy = a.i[1], rx = a.i[2], ry = a.i[3];
    int r = std::max(4, (rx + ry) / 5);
    disc(sc, cx, cy, rx * 2 / 3, ry * 2 / 3, a.c[0]);
    for (int n = 0; n < a.i[4]; n++) {
        // The angle runs from 0 to 6.282 radians. Taking the square root of a uniform value
        // spreads the centres evenly over the area instead of bunching them at the middle.
        double ang = rng.next(6283) / 1000.0, d = std::sqrt(rng.next(1000) / 1000.0);
        // Offsets are scaled by rx - r and ry - r, so discs of about radius r stay mostly inside
        // the ellipse.
        int x = cx + (int)(std::cos(ang) * d * (rx - r)), y = cy + (int)(std::sin(ang) * d * (ry - r));
        int rr = r / 2 + rng.next(r);
        disc(sc, x, y, rr, rr * 3 / 4 + 1, a.c[0]);
    }
}

// Mountain peaks: shaded triangles with snow caps, back to front.
void peaks(Script &sc, const Args &a) {
    Rng rng((unsigned)a.i[5]);
    int x0 = a.i[0], y0 = a.i[1], w = a.i[2], h = a.i[3];
    for (int n = 0; n < a.i[4]; n++) {
        // Arguments x y w h count seed left right snow. Peak n's base is at y + h * (n + 1) /
        // count + 8, so each later peak stands lower and is drawn over the earlier ones. Height
        // runs from h / 2 to h - 1. A count of 0 never enters the loop, so the division never sees
        // it.
        int px = x0 + rng.next(w), ph = h / 2 + rng.next(h / 2), base = y0 + h * (n + 1) / a.i[4] + 8;
        int half = ph * 3 / 4;
        for (int y = 0; y < ph; y++) {
            int span = half * y / ph;
            for (int x = -span; x <= span; x++) {
                // Pixels left of centre take c[0]; the centre column and the right side take c[1].
                // The top quarter of the height is overwritten with snow colour c[2].
                Rgb c = x < 0 ? a.c[0] : a.c[1];
                if (y < ph / 4) {
                    c = a.c[2];
                }
                sc.put(px + x, base - ph + y, c);
            }
        }
    }
}

// Icicles and stalactites: narrow triangles hanging down from the top line;
// `up` stands them on the bottom line instead (stalagmites).
void hang(Script &sc, const Args &a, bool up) {
    Rng rng((unsigned)a.i[5]);
    for (int n = 0; n < a.i[4]; n++) {
        // Arguments x y w h count seed left right. Lengths run from h / 3 to h, and the base
        // half-width from 4 to 4 + len / 5 - 1.
        int px = a.i[0] + rng.next(a.i[2]), len = a.i[3] / 3 + rng.next(a.i[3] * 2 / 3 + 1);
        int half = 4 + rng.next(std::max(1, len / 5));
        for (int y = 0; y < len; y++) {
            // The half-width shrinks linearly from half at the base row towards 0 at the tip. `up`
            // mirrors the row so the base sits on the box's bottom row.
            int span = half * (len - y) / len;
            int py = up ? a.i[1] + a.i[3] - 1 - y : a.i[1] + y;
            for (int x = -span; x <= span; x++) {
                sc.put(px + x, py, x < 0 ? a.c[0] : a.c[1]);
            }
        }
    }
}

void stars(Script &sc, const Args &a) {
    // Arguments x y w h count seed. Each star is a 2x2 square of grey 120..255, with blue raised
    // by 30 and clamped.
    Rng rng((unsigned)a.i[5]);
    for (int n = 0; n < a.i[4]; n++) {
        int x = a.i[0] + rng.next(a.i[2]), y = a.i[1] + rng.next(a.i[3]);
        int b = 120 + rng.next(136);
        Rgb c{(uint8_t)b, (uint8_t)b, (uint8_t)clampByte(b + 30)};
        sc.put(x, y, c);
        sc.put(x + 1, y, c);
        sc.put(x, y + 1, c);
        sc.put(x + 1, y + 1, c);
    }
}

// Traces between pads on a grid, with chips; x wraps so the board tiles.
void circuit(Script &sc, const Args &a) {
    Rng rng((unsigned)a.i[4]);
    int x0 = a.i[0], y0 = a.i[1], w = a.i[2], h = a.i[3];
    const int step = 16;
    // Counts scale with area: 640 by 480 gives 118 traces and 7 chips. Arguments x y w h seed
    // trace pad chip. Positions snap to a 16-pixel grid from the box origin.
    for (int n = 0; n < (w * h) / 2600; n++) {
        int x = x0 + rng.next(w / step) * step, y = y0 + rng.next(h / step) * step;
        ring(sc, x, y, 5, 2, a.c[1]);
        int dir = rng.next(4);
        int len = 3 + rng.next(12);
        for (int s = 0; s < len; s++) {
            // dir 0 is right, 1 down, 2 left, 3 up.
            int nx = x + (dir == 0 ? step : dir == 2 ? -step : 0);
            int ny = y + (dir == 1 ? step : dir == 3 ? -step : 0);
            // One step in four also moves a grid step sideways, giving a diagonal jog: down for
            // horizontal runs, right for vertical ones.
            if (rng.next(4) == 0) {
                nx += (dir % 2 == 0) ? 0 : step;
                ny += (dir % 2 == 0) ? step : 0;
            }
            // Only y is checked, with an 8-pixel margin; x is left to wrapx.
            if (ny < y0 + 8 || ny > y0 + h - 8) {
                break;
            }
            thickLine(sc, x, y, nx, ny, 3, a.c[0]);
            x = nx;
            y = ny;
            if (rng.next(5) == 0) {
                dir = rng.next(4);
            }
        }
        // Each trace starts on a ring pad and ends on a solid pad.
        disc(sc, x, y, 4, 4, a.c[1]);
    }
    for (int n = 0; n < (w * h) / 40000; n++) {
        int cw = 48 + rng.next(5) * 16, ch = 32 + rng.next(3) * 16;
        int x = x0 + rng.next(w / step) * step, y = y0 + 16 + rng.next((h - ch - 32) / step) * step;
        // Pins every 8 pixels reach 6 past the chip's top and bottom. The body drawn next covers
        // their middles and leaves stubs; its top row and left column are blended 20% toward
        // white.
        for (int p = 8; p < cw; p += 8) {
            thickLine(sc, x + p, y - 6, x + p, y + ch + 6, 2, a.c[1]);
        }
        for (int j = 0; j < ch; j++) {
            for (int k = 0; k < cw; k++) {
                sc.put(x + k, y + j, (j == 0 || k == 0) ? mix(a.c[2], Rgb{255, 255, 255}, 0.2) : a.c[2]);
            }
        }
    }
}

void blitFrame(Script &sc, const Library &lib, const std::vector<std::string> &w) {
    // sprite FRAME x y scale [m]
    int x = 0, y = 0, s = 1;
    // The frame is looked up only when FRAME x y scale are all present, so w[2..4] are read only
    // on long enough lines.
    const Frame *f = w.size() >= 5 ? lib.findFrame(w[1]) : nullptr;
    if (f == nullptr || sscanf(w[2].c_str(), "%d", &x) != 1 || sscanf(w[3].c_str(), "%d", &y) != 1 ||
        sscanf(w[4].c_str(), "%d", &s) != 1 || s < 1) {
        sc.error("sprite: expected FRAME x y scale [m]");
        return;
    }
    bool m = w.size() > 5 && w[5] == "m";
    for (int j = 0; j < f->h * s; j++) {
        for (int k = 0; k < f->w * s; k++) {
            // Nearest-neighbour scaling: output pixel (k, j) reads frame pixel (k / s, j / s). "m"
            // mirrors each row.
            int fx = k / s;
            uint8_t v = f->at(m ? f->w - 1 - fx : fx, j / s);
            // Index 0 is skipped, so the canvas shows through.
            if (v != 0) {
                sc.put(x + k, y + j, f->palette->colours[v]);
            }
        }
    }
}

void vignette(Script &sc, int amount) {
    Canvas &c = sc.canvas;
    for (int y = 0; y < c.h; y++) {
        for (int x = 0; x < c.w; x++) {
            // dx and dy run -1..1 from the centre, so (dx squared + dy squared) / 2 reaches 1 only
            // at the corners. Amount 40 gives a factor of 1 at the centre, 0.8 at an edge midpoint
            // and 0.6 at a corner.
            double dx = (x - c.w / 2.0) / (c.w / 2.0), dy = (y - c.h / 2.0) / (c.h / 2.0);
            double f = 1.0 - amount / 100.0 * std::min(1.0, (dx * dx + dy * dy) / 2.0);
            Rgb p = c.get(x, y);
            c.put(x, y, Rgb{(uint8_t)(p.r * f), (uint8_t)(p.g * f), (uint8_t)(p.b * f)});
        }
    }
}

std::string quoted(const std::string &line) {
    // Returns the text between the first and last double quote, so spaces survive the word split.
    // With no quote, or only one, the result is empty.
    size_t a = line.find('"'), b = line.rfind('"');
    return (a == std::string::npos || b <= a) ? "" : line.substr(a + 1, b - a - 1);
}

void text(Script &sc, const Library &lib, const std::vector<std::string> &w, const std::string &line, bool shadow) {
    // text x y size colour align "TEXT"; shadowtext x y size colour shadow align "TEXT"
    Args a;
    if (!parseArgs(sc, w, shadow ? "iiicc" : "iiic", a)) {
        return;
    }
    // When align is left out, this slot holds the first word of the quoted text. That word is
    // neither "c" nor "r", so the text aligns left.
    std::string align = w.size() > (shadow ? 6u : 5u) ? w[shadow ? 6 : 5] : "l";
    std::string s = quoted(line);
    int x = a.i[0];
    int tw = textWidth(lib, s, a.i[2]);
    x -= align == "c" ? tw / 2 : align == "r" ? tw : 0;
    // The check treats glyphs as 7 rows high. It only reports the problem; the text is still
    // drawn.
    if (x < 0 || x + tw > sc.canvas.w || a.i[1] + 7 * a.i[2] > sc.canvas.h) {
        sc.error("text: \"" + s + "\" does not fit in the picture");
    }
    if (shadow) {
        // The shadow is a run of copies offset 1 to o pixels down-right (o = 2 for size 3). Next
        // come nine copies within 2 pixels that form an outline, and the main text goes on top.
        int o = std::max(2, a.i[2] / 2);
        for (int d = 1; d <= o; d++) {
            drawText(sc.canvas, lib, x + d, a.i[1] + d, a.i[2], a.c[1], s);
        }
        for (int dy = -1; dy <= 1; dy++) {
            for (int dx = -1; dx <= 1; dx++) {
                drawText(sc.canvas, lib, x + dx * 2, a.i[1] + dy * 2, a.i[2], a.c[1], s);
            }
        }
    }
    drawText(sc.canvas, lib, x, a.i[1], a.i[2], a.c[0], s);
}

// Big lettering: a vertical gradient inside, an outline of the given width.
void gradientText(Script &sc, const Library &lib, const std::vector<std::string> &w, const std::string &line) {
    // gradtext x y size top bottom outline width align "TEXT"
    Args a;
    // Integers x, y, size and outline width go to a.i[0..3]; colours top, bottom and outline go to
    // a.c[0..2]. Align is read from w[8].
    if (!parseArgs(sc, w, "iiiccci", a)) {
        return;
    }
    std::string s = quoted(line);
    int size = a.i[2], ow = a.i[3];
    std::string align = w.size() > 8 ? w[8] : "l";
    int tw = textWidth(lib, s, size), th = 7 * size;
    Canvas mask;
    // The text is drawn white into a separate mask with ow pixels of margin, so outline pixels can
    // be found by looking around each mask pixel.
    mask.resize(tw + 2 * ow, th + 2 * ow);
    drawText(mask, lib, ow, ow, size, Rgb{255, 255, 255}, s);
    int x0 = a.i[0] - (align == "c" ? tw / 2 : align == "r" ? tw : 0) - ow, y0 = a.i[1] - ow;
    if (x0 < 0 || y0 < 0 || x0 + mask.w > sc.canvas.w || y0 + mask.h > sc.canvas.h) {
        sc.error("gradtext: \"" + s + "\" does not fit in the picture");
    }
    for (int y = 0; y < mask.h; y++) {
        for (int x = 0; x < mask.w; x++) {
            bool near = false;
            // A pixel counts as near when a text pixel lies within ow on both axes. This square
            // neighbourhood gives outlines square corners and costs (2 * ow + 1) squared reads per
            // pixel.
            for (int dy = -ow; dy <= ow && !near; dy++) {
                for (int dx = -ow; dx <= ow && !near; dx++) {
                    near = mask.get(x + dx, y + dy).r != 0;
                }
            }
            if (mask.get(x, y).r != 0) {
                // t is 0 on the text's first row (mask row ow) and 1 on its last row, th - 1 rows
                // lower.
                double t = th > 1 ? (double)(y - ow) / (th - 1) : 0;
                sc.put(x0 + x, y0 + y, mix(a.c[0], a.c[1], std::min(1.0, std::max(0.0, t))));
            } else if (near) {
                sc.put(x0 + x, y0 + y, a.c[2]);
            }
        }
    }
}

bool finish(Script &sc, std::vector<std::string> &written, const std::string &stageDir) {
    // With no open picture there is nothing to write.
    if (sc.entry.empty()) {
        return true;
    }
    std::string out = stageDir + "/" + sc.entry;
    // The extension after the last dot picks the writer. For a name with no dot, rfind returns
    // npos, npos + 1 wraps to 0, and the whole name becomes ext, which matches no writer.
    std::string ext = sc.entry.substr(sc.entry.rfind('.') + 1);
    bool ok = ext == "png" ? writePicturePng(out, sc.canvas)
              : ext == "jpg" ? writeJpeg(out, sc.canvas, sc.quality)
              : ext == "gif" ? writeGif(out, sc.canvas)
                             : false;
    if (!ok) {
        sc.error("cannot write " + sc.entry);
    }
    // The name is recorded even when writing failed. Clearing entry keeps the final finish call
    // from writing the same picture again.
    written.push_back(sc.entry);
    sc.entry.clear();
    return ok;
}

void command(Script &sc, const Library &lib, const std::string &line, std::vector<std::string> &written,
             const std::string &stageDir) {
    std::istringstream in(line);
    std::vector<std::string> w;
    std::string s;
    while (in >> s) {
        w.push_back(s);
    }
    // w is never empty here, since runRecipeFile skips blank lines.
    const std::string &c = w[0];
    Args a;
    if (c == "picture") {
        // Writes the previous picture first, so each picture is saved when the next one begins or
        // at the end of the file.
        finish(sc, written, stageDir);
        int pw = 0, ph = 0;
        if (w.size() < 4 || sscanf(w[2].c_str(), "%d", &pw) != 1 || sscanf(w[3].c_str(), "%d", &ph) != 1 ||
            pw < 1 || ph < 1 || pw > 4096 || ph > 4096) {
            sc.error("picture: expected ENTRY W H");
            return;
        }
        sc.entry = w[1];
        sc.canvas.resize(pw, ph);
        sc.wrapX = false;
    } else if (sc.entry.empty()) {
        sc.error("drawing before any picture line");
    } else if (c == "wrapx") {
        sc.wrapX = w.size() > 1 && w[1] == "on";
    } else if (c == "fill" && parseArgs(sc, w, "c", a)) {
        sc.canvas.fill(0, 0, sc.canvas.w, sc.canvas.h, a.c[0]);
    } else if (c == "vgrad" && parseArgs(sc, w, "iiiicc", a)) {
        gradient(sc, a, true);
    } else if (c == "hgrad" && parseArgs(sc, w, "iiiicc", a)) {
        gradient(sc, a, false);
    } else if (c == "rect" && parseArgs(sc, w, "iiiic", a)) {
        for (int y = a.i[1]; y < a.i[1] + a.i[3]; y++) {
            for (int x = a.i[0]; x < a.i[0] + a.i[2]; x++) {
                sc.put(x, y, a.c[0]);
            }
        }
    } else if (c == "box" && parseArgs(sc, w, "iiiiic", a)) {
        int x = a.i[0], y = a.i[1], bw = a.i[2], bh = a.i[3], t = a.i[4];
        sc.canvas.fill(x, y, bw, t, a.c[0]);
        sc.canvas.fill(x, y + bh - t, bw, t, a.c[0]);
        sc.canvas.fill(x, y, t, bh, a.c[0]);
        sc.canvas.fill(x + bw - t, y, t, bh, a.c[0]);
    } else if (c == "disc" && parseArgs(sc, w, "iiic", a)) {
        disc(sc, a.i[0], a.i[1], a.i[2], a.i[2], a.c[0]);
    } else if (c == "ellipse" && parseArgs(sc, w, "iiiic", a)) {
        disc(sc, a.i[0], a.i[1], a.i[2], a.i[3], a.c[0]);
    } else if (c == "ring" && parseArgs(sc, w, "iiiic", a)) {
        ring(sc, a.i[0], a.i[1], a.i[2], a.i[3], a.c[0]);
    } else if (c == "line" && parseArgs(sc, w, "iiiiic", a)) {
        thickLine(sc, a.i[0], a.i[1], a.i[2], a.i[3], a.i[4], a.c[0]);
    } else if (c == "noise" && parseArgs(sc, w, "iiiiii", a)) {
        noise(sc, a);
    } else if (c == "speckle" && parseArgs(sc, w, "iiiiiiic", a)) {
        speckle(sc, a);
    } else if (c == "ridge" && parseArgs(sc, w, "iiiiiiic", a)) {
        ridge(sc, a);
    } else if (c == "dgrad" && parseArgs(sc, w, "iiiicci", a)) {
        bandGradient(sc, a);
    } else if (c == "shade" && parseArgs(sc, w, "iiiici", a)) {
        ditherShade(sc, a);
    } else if (c == "fade" && parseArgs(sc, w, "iiiici", a)) {
        ditherFade(sc, a);
    } else if (c == "glow" && parseArgs(sc, w, "iiici", a)) {
        glow(sc, a);
    } else if (c == "pixelate" && parseArgs(sc, w, "i", a)) {
        pixelate(sc, a.i[0]);
    } else if (c == "planet" && parseArgs(sc, w, "iiiiiccc", a)) {
        planet(sc, a);
    } else if ((c == "orbitback" || c == "orbitfront") && parseArgs(sc, w, "iiiiic", a)) {
        orbit(sc, a, c == "orbitfront");
    } else if ((c == "pines" || c == "woods") && parseArgs(sc, w, "iiiiiiiic", a)) {
        forest(sc, a, c == "pines");
    } else if (c == "aurora" && parseArgs(sc, w, "iiiiiiicc", a)) {
        aurora(sc, a);
    } else if (c == "blocks" && parseArgs(sc, w, "iiiiiicc", a)) {
        blocks(sc, a);
    } else if ((c == "hang" || c == "rise") && parseArgs(sc, w, "iiiiiicc", a)) {
        hang(sc, a, c == "rise");
    } else if (c == "blob" && parseArgs(sc, w, "iiiiiic", a)) {
        blob(sc, a);
    } else if (c == "peaks" && parseArgs(sc, w, "iiiiiiccc", a)) {
        peaks(sc, a);
    } else if (c == "stars" && parseArgs(sc, w, "iiiiii", a)) {
        stars(sc, a);
    } else if (c == "circuit" && parseArgs(sc, w, "iiiiiccc", a)) {
        circuit(sc, a);
    } else if (c == "vignette" && parseArgs(sc, w, "i", a)) {
        vignette(sc, a.i[0]);
    } else if (c == "quality" && parseArgs(sc, w, "i", a)) {
        sc.quality = a.i[0];
    } else if (c == "sprite") {
        blitFrame(sc, lib, w);
    } else if (c == "text") {
        text(sc, lib, w, line, false);
    } else if (c == "gradtext") {
        gradientText(sc, lib, w, line);
    } else if (c == "shadowtext") {
        text(sc, lib, w, line, true);
    } else if (a.i.empty() && a.c.empty() && !sc.failed) {
        sc.error("unknown command: " + c);
    }
}

} // namespace

// Each character advances (glyph width + 1) * size, as in drawText, and one trailing gap is
// removed. A missing glyph counts as width 3, the same 4 * size advance drawText uses. Two 5-wide
// glyphs at size 2 give 2 * 12 - 2 = 22.
int textWidth(const Library &lib, const std::string &text, int size) {
    int w = 0;
    for (char ch : text) {
        // Glyphs are looked up by their upper-case character.
        auto it = lib.font.find((char)toupper((unsigned char)ch));
        int gw = it == lib.font.end() || it->second.empty() ? 3 : (int)it->second[0].size();
        w += (gw + 1) * size;
    }
    return w > 0 ? w - size : 0;
}

void drawText(Canvas &c, const Library &lib, int x, int y, int size, Rgb col, const std::string &text) {
    for (char ch : text) {
        auto it = lib.font.find((char)toupper((unsigned char)ch));
        if (it == lib.font.end()) {
            x += 4 * size;
            continue;
        }
        const std::vector<std::string> &rows = it->second;
        // A glyph is a list of rows, where each '#' fills a size by size square. Its width is
        // taken from the first row.
        int gw = rows.empty() ? 3 : (int)rows[0].size();
        for (size_t r = 0; r < rows.size(); r++) {
            for (size_t k = 0; k < rows[r].size(); k++) {
                if (rows[r][k] == '#') {
                    c.fill(x + (int)k * size, y + (int)r * size, size, size, col);
                }
            }
        }
        x += (gw + 1) * size;
    }
}

bool runRecipeFile(const std::string &path, const Library &lib, const std::string &stageDir,
                   std::vector<std::string> &written) {
    std::ifstream in(path);
    if (!in) {
        fprintf(stderr, "%s: cannot read\n", path.c_str());
        return false;
    }
    Script sc;
    sc.path = path;
    std::string line;
    while (std::getline(in, line)) {
        // Lines are counted before any are skipped, so messages give the file's line numbers.
        // Leading spaces, tabs and carriage returns are dropped, and only a leading '#' makes a
        // comment.
        sc.line++;
        size_t a = line.find_first_not_of(" \t\r");
        if (a == std::string::npos || line[a] == '#') {
            continue;
        }
        command(sc, lib, line.substr(a), written, stageDir);
    }
    // Writes the last picture. Returns false if any line failed, even though every other line
    // still ran.
    finish(sc, written, stageDir);
    return !sc.failed;
}
