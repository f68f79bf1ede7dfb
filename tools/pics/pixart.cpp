// Pixel art as text: a palette of named colours, frames of character rows,
// and a few operations that build frames from frames (layering, recolouring,
// mirroring, shifting, solid tiles with edge variants) plus the sprite lines.
#include "pics.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

const int AUTOTILE_COUNT = 20;   // 16 neighbour masks and 4 inner corners
// Matches the eight frame slots that writeSpriteList pads each sprite line to.
const int MAX_SPRITE_FRAMES = 8;
const size_t MAX_SPRITE_NAME = 50;

// pos is the index of the next line. Every read does pos++ first, so while a line is handled, pos
// equals its 1-based line number, and messages use it directly. Setting failed makes the whole
// file's load fail.
struct Reader {
    std::string path;
    std::vector<std::string> lines;
    size_t pos = 0;
    bool failed = false;
    void error(const std::string &msg) {
        fprintf(stderr, "%s:%zu: %s\n", path.c_str(), pos, msg.c_str());
        failed = true;
    }
};

// Strips spaces, tabs and carriage returns from both ends, so files with CRLF endings parse. An
// all-blank line becomes empty.
std::string trim(const std::string &s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) {
        return "";
    }
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> words(const std::string &s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) {
        out.push_back(w);
    }
    return out;
}

// Needs exactly six characters; "ff8000" gives r 255, g 128, b 0.
bool parseHex(const std::string &s, Rgb &c) {
    unsigned v = 0;
    if (s.size() != 6 || sscanf(s.c_str(), "%6x", &v) != 1) {
        return false;
    }
    c.r = (v >> 16) & 255;
    c.g = (v >> 8) & 255;
    c.b = v & 255;
    return true;
}

// Searches only this file's frames, and the first match wins. The returned pointer points into
// file.frames and is invalidated when that vector grows, so callers copy what they need before
// pushing a new frame.
Frame *findLocal(PixFile &file, const std::string &name) {
    for (Frame &f : file.frames) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

void readPalette(Reader &rd, PixFile &file) {
    // Every palette starts with index 0, written '.', as the transparent black. Listed colours
    // take 1, 2, … in line order.
    file.palette.colours.push_back(Rgb());
    file.palette.index['.'] = 0;
    while (rd.pos < rd.lines.size()) {
        std::string line = trim(rd.lines[rd.pos++]);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line == "end") {
            return;
        }
        std::vector<std::string> w = words(line);
        Rgb c;
        if (w.size() < 2 || w[0].size() != 1 || !parseHex(w[1], c)) {
            rd.error("palette line must be: <char> <rrggbb> [name]");
            continue;
        }
        // Black is the colour key: an opaque black would vanish in sprites.
        if (c.r == 0 && c.g == 0 && c.b == 0) {
            c = Rgb{8, 8, 8};
        }
        // A line that reuses '.' is refused as well, since '.' is already in the index.
        if (file.palette.index.count(w[0][0])) {
            rd.error("palette character used twice");
            continue;
        }
        file.palette.index[w[0][0]] = (int)file.palette.colours.size();
        file.palette.colours.push_back(c);
    }
    // Reached only when the file ends before the palette's "end" line.
    rd.error("palette without end");
}

Frame newFrame(PixFile &file, const std::string &name, const std::string &folder, int scale) {
    Frame f;
    f.name = name;
    f.folder = folder;
    f.scale = scale;
    // name is never empty here, because readCommand passes "?" when the line has no name.
    f.output = name[0] != '_';
    f.palette = &file.palette;
    return f;
}

// Rows run until a blank line or "end", and the first row sets the width. The frame is stored only
// if every row has that width and every character is in the palette; on any error nothing is
// added.
void readFrame(Reader &rd, PixFile &file, Frame f) {
    std::vector<std::string> rows;
    while (rd.pos < rd.lines.size()) {
        std::string line = trim(rd.lines[rd.pos++]);
        if (line.empty() || line == "end") {
            break;
        }
        rows.push_back(line);
    }
    if (rows.empty()) {
        rd.error("frame " + f.name + " has no rows");
        return;
    }
    f.w = (int)rows[0].size();
    f.h = (int)rows.size();
    for (const std::string &r : rows) {
        if ((int)r.size() != f.w) {
            rd.error("frame " + f.name + ": rows of different lengths");
            return;
        }
        for (char ch : r) {
            auto it = file.palette.index.find(ch);
            if (it == file.palette.index.end()) {
                rd.error(std::string("frame ") + f.name + ": colour '" + ch + "' not in palette");
                return;
            }
            f.px.push_back((uint8_t)it->second);
        }
    }
    file.frames.push_back(f);
}

// Layers frames over a base: index 0 of an upper layer lets the lower show.
void layer(Frame &dst, const Frame &over, int ox, int oy) {
    for (int y = 0; y < over.h; y++) {
        for (int x = 0; x < over.w; x++) {
            int tx = x + ox, ty = y + oy;
            uint8_t v = over.at(x, y);
            // Writes are clipped to dst, so offsets may be negative or overhang. Transparent
            // pixels of over never overwrite anything.
            if (v != 0 && tx >= 0 && ty >= 0 && tx < dst.w && ty < dst.h) {
                dst.px[ty * dst.w + tx] = v;
            }
        }
    }
}

// The result takes base's size, pixels and palette, plus the name, folder, output and scale of the
// new line. Layers apply left to right, later ones on top; "hat@2,-1" draws hat two pixels right
// and one pixel up.
void doCompose(Reader &rd, PixFile &file, const std::vector<std::string> &w, Frame proto) {
    // compose NAME BASE OVER[@dx,dy] ...
    const Frame *base = w.size() >= 3 ? findLocal(file, w[2]) : nullptr;
    if (base == nullptr) {
        rd.error("compose: unknown base frame");
        return;
    }
    Frame f = *base;
    f.name = proto.name;
    f.folder = proto.folder;
    f.output = proto.output;
    f.scale = proto.scale;
    for (size_t i = 3; i < w.size(); i++) {
        std::string nm = w[i];
        int dx = 0, dy = 0;
        size_t at = nm.find('@');
        if (at != std::string::npos) {
            if (sscanf(nm.c_str() + at + 1, "%d,%d", &dx, &dy) != 2) {
                rd.error("compose: bad offset in " + nm);
            }
            nm = nm.substr(0, at);
        }
        const Frame *over = findLocal(file, nm);
        if (over == nullptr) {
            rd.error("compose: unknown frame " + nm);
            return;
        }
        layer(f, *over, dx, dy);
    }
    file.frames.push_back(f);
}

void doRecolour(Reader &rd, PixFile &file, const std::vector<std::string> &w, Frame proto) {
    // recolour NAME FROM a>b c>d ...
    const Frame *src = w.size() >= 3 ? findLocal(file, w[2]) : nullptr;
    if (src == nullptr) {
        rd.error("recolour: unknown frame");
        return;
    }
    Frame f = *src;
    f.name = proto.name;
    f.folder = proto.folder;
    f.output = proto.output;
    f.scale = proto.scale;
    // All swaps are built into one table from the original indices and applied once. So "a>b b>a"
    // exchanges the two colours instead of turning both into a, and a later swap of the same
    // source character replaces an earlier one.
    std::vector<uint8_t> map(256);
    for (int i = 0; i < 256; i++) {
        map[i] = (uint8_t)i;
    }
    for (size_t i = 3; i < w.size(); i++) {
        if (w[i].size() != 3 || w[i][1] != '>' || !file.palette.index.count(w[i][0]) ||
            !file.palette.index.count(w[i][2])) {
            rd.error("recolour: swaps are written a>b with palette characters");
            return;
        }
        map[file.palette.index[w[i][0]]] = (uint8_t)file.palette.index[w[i][2]];
    }
    for (uint8_t &p : f.px) {
        p = map[p];
    }
    file.frames.push_back(f);
}

void doShift(Reader &rd, PixFile &file, const std::vector<std::string> &w, Frame proto, bool mirror) {
    // shift NAME FROM dx dy   /   flip NAME FROM
    const Frame *src = w.size() >= 3 ? findLocal(file, w[2]) : nullptr;
    int dx = 0, dy = 0;
    if (src == nullptr || (!mirror && (w.size() != 5 || sscanf(w[3].c_str(), "%d", &dx) != 1 ||
                                       sscanf(w[4].c_str(), "%d", &dy) != 1))) {
        rd.error(std::string(mirror ? "flip" : "shift") + ": expected NAME FROM" + (mirror ? "" : " dx dy"));
        return;
    }
    Frame f = *src;
    f.name = proto.name;
    f.folder = proto.folder;
    f.output = proto.output;
    f.scale = proto.scale;
    // The picture starts fully transparent and is redrawn at its new place. For shift, pixels
    // moved past an edge are dropped, not wrapped.
    std::fill(f.px.begin(), f.px.end(), 0);
    for (int y = 0; y < src->h; y++) {
        for (int x = 0; x < src->w; x++) {
            // flip ignores dx and dy and sends column x to w-1-x, so in a 16-wide frame column 0
            // becomes 15.
            int tx = mirror ? src->w - 1 - x : x + dx;
            int ty = y + dy;
            if (tx >= 0 && ty >= 0 && tx < f.w && ty < f.h) {
                f.px[ty * f.w + tx] = src->at(x, y);
            }
        }
    }
    file.frames.push_back(f);
}

// A quarter turn clockwise, n times: tumbling and rolling frames.
void doTurn(Reader &rd, PixFile &file, const std::vector<std::string> &w, Frame proto) {
    // turn NAME FROM n
    const Frame *src = w.size() == 4 ? findLocal(file, w[2]) : nullptr;
    int n = 0;
    // w.size()==4 is checked before w[3] is read, because a null src short-circuits the test.
    if (src == nullptr || sscanf(w[3].c_str(), "%d", &n) != 1) {
        rd.error("turn: expected NAME FROM quarter-turns");
        return;
    }
    Frame f = *src;
    // The count is reduced into 0..3, so -1 gives three quarter turns. Each turn swaps width and
    // height, and pixel (x,y) lands at (h-1-y, x); in a 3-wide, 2-high frame, (0,0) goes to (1,0).
    for (int k = 0; k < ((n % 4) + 4) % 4; k++) {
        Frame r = f;
        r.w = f.h;
        r.h = f.w;
        for (int y = 0; y < f.h; y++) {
            for (int x = 0; x < f.w; x++) {
                r.px[x * r.w + (f.h - 1 - y)] = f.at(x, y);
            }
        }
        f = r;
    }
    f.name = proto.name;
    f.folder = proto.folder;
    f.output = proto.output;
    f.scale = proto.scale;
    file.frames.push_back(f);
}

// Solid tiles with edges: number FIRST + mask, where the mask bits tell
// which neighbours are open (not solid): 1 above, 2 right, 4 below, 8 left.
// FIRST + 16 .. 19 are fully enclosed tiles whose diagonal neighbour is
// open: above-left, above-right, below-right, below-left.
void doAutotile(Reader &rd, PixFile &file, const std::vector<std::string> &w, const std::string &folder,
                int scale) {
    // autotile FIRST FILL TOP OUTLINE
    int first = 0;
    const Frame *fill = w.size() == 5 ? findLocal(file, w[2]) : nullptr;
    const Frame *top = w.size() == 5 ? findLocal(file, w[3]) : nullptr;
    if (fill == nullptr || top == nullptr || sscanf(w[1].c_str(), "%d", &first) != 1 || w[4].size() != 1 ||
        !file.palette.index.count(w[4][0])) {
        rd.error("autotile: expected FIRST FILL TOP OUTLINE-CHAR");
        return;
    }
    uint8_t edge = (uint8_t)file.palette.index[w[4][0]];
    // Copies are taken because each push_back below may move file.frames and leave fill and top
    // dangling.
    Frame fillCopy = *fill;
    Frame topCopy = *top;
    for (int n = 0; n < AUTOTILE_COUNT; n++) {
        // Tiles are named by the numbers FIRST+n, use the current folder and scale, and are always
        // output.
        Frame f = fillCopy;
        f.name = std::to_string(first + n);
        f.folder = folder;
        f.scale = scale;
        f.output = true;
        // Tiles 16..19 start from mask 0, the plain fill, and get one corner pixel further down.
        int m = n < 16 ? n : 0;
        // The left and right columns and the bottom row take the outline colour. The top frame is
        // layered last, so its opaque pixels cover the side edges. With FIRST 100, tile 105 (mask
        // 5: above and below open) gets the outline along its bottom and the top frame over it.
        for (int i = 0; i < f.h; i++) {
            if (m & 8) {
                f.px[i * f.w] = edge;
            }
            if (m & 2) {
                f.px[i * f.w + f.w - 1] = edge;
            }
        }
        for (int i = 0; i < f.w; i++) {
            if (m & 4) {
                f.px[(f.h - 1) * f.w + i] = edge;
            }
        }
        if (m & 1) {
            layer(f, topCopy, 0, 0);
        }
        if (n >= 16) {
            int cx = (n == 16 || n == 19) ? 0 : f.w - 1;
            int cy = (n == 16 || n == 17) ? 0 : f.h - 1;
            f.px[cy * f.w + cx] = edge;
        }
        file.frames.push_back(f);
    }
}

// A texture filled at random from weighted colours, deterministic by seed.
void doTexture(Reader &rd, PixFile &file, const std::vector<std::string> &w, Frame proto) {
    // texture NAME W H SEED c:weight ...
    int tw = 0, th = 0;
    unsigned seed = 0;
    if (w.size() < 6 || sscanf(w[2].c_str(), "%d", &tw) != 1 || sscanf(w[3].c_str(), "%d", &th) != 1 ||
        sscanf(w[4].c_str(), "%u", &seed) != 1 || tw < 1 || th < 1 || tw > 1024 || th > 1024) {
        rd.error("texture: expected NAME W H SEED c:weight ...");
        return;
    }
    std::vector<std::pair<uint8_t, int>> pick;
    int total = 0;
    for (size_t i = 5; i < w.size(); i++) {
        int weight = 0;
        if (w[i].size() < 3 || w[i][1] != ':' || !file.palette.index.count(w[i][0]) ||
            sscanf(w[i].c_str() + 2, "%d", &weight) != 1) {
            rd.error("texture: colours are written c:weight");
            return;
        }
        pick.push_back({(uint8_t)file.palette.index[w[i][0]], weight});
        total += weight;
    }
    Frame f = proto;
    f.w = tw;
    f.h = th;
    f.px.assign(tw * th, 0);
    for (uint8_t &p : f.px) {
        // Takes one linear congruential step per pixel in row order, so the same seed and weights
        // always give the same texture.
        seed = seed * 1103515245u + 12345u;
        // r falls in 0..total-1 and picks the first colour whose running weight exceeds it; with
        // a:3 b:1, r of 0..2 gives a and 3 gives b. If every weight is 0, no colour matches and
        // the pixels stay transparent.
        int r = (int)((seed >> 8) % (unsigned)std::max(total, 1));
        for (auto &pw : pick) {
            if (r < pw.second) {
                p = pw.first;
                break;
            }
            r -= pw.second;
        }
    }
    file.frames.push_back(f);
}

void doSprite(Reader &rd, PixFile &file, const std::vector<std::string> &w) {
    // sprite NAME HUE SAT VAL FRAME TIME [FRAME TIME ...]
    SpriteLine s;
    s.name = w.size() > 1 ? w[1] : "";
    // rd.pos is already the line number of this sprite line. It is kept for messages raised after
    // the whole file has been read.
    s.source = rd.path + ":" + std::to_string(rd.pos);
    // The line is five header words plus time pairs. At least one pair is needed, and an odd
    // leftover word is refused.
    if (w.size() < 7 || (w.size() - 5) % 2 != 0 || sscanf(w[2].c_str(), "%d", &s.hue) != 1 ||
        sscanf(w[3].c_str(), "%d", &s.sat) != 1 || sscanf(w[4].c_str(), "%d", &s.val) != 1) {
        rd.error("sprite: expected NAME HUE SAT VAL FRAME TIME ...");
        return;
    }
    // An overlong name is reported but parsing goes on; the file still fails to load.
    if (s.name.size() > MAX_SPRITE_NAME) {
        rd.error("sprite name longer than 50 characters");
    }
    for (size_t i = 5; i + 1 < w.size(); i += 2) {
        int t = 0;
        if (sscanf(w[i + 1].c_str(), "%d", &t) != 1 || t < 1 || t > 255) {
            rd.error("sprite " + s.name + ": frame time must be 1-255");
            return;
        }
        // Frame names stay unresolved here. loadPixFile resolves them once the whole file is read,
        // so a sprite may name frames defined further down.
        s.frames.push_back({w[i], t});
    }
    if ((int)s.frames.size() > MAX_SPRITE_FRAMES) {
        rd.error("sprite " + s.name + ": more than 8 frames");
        return;
    }
    file.sprites.push_back(s);
}

void doMirrorSprite(Reader &rd, PixFile &file, const std::vector<std::string> &w) {
    // mirror NAME FROM-SPRITE: the same animation facing the other way
    for (const SpriteLine &src : file.sprites) {
        if (w.size() == 3 && src.name == w[2]) {
            SpriteLine s = src;
            s.name = w[1];
            s.source = rd.path + ":" + std::to_string(rd.pos);
            for (auto &fr : s.frames) {
                fr.first = fr.first[0] == '~' ? fr.first.substr(1) : "~" + fr.first;
            }
            file.sprites.push_back(s);
            return;
        }
    }
    rd.error("mirror: expected NAME FROM-SPRITE (defined earlier in this file)");
}

void readCommand(Reader &rd, PixFile &file, const std::string &line, std::string &folder, int &scale) {
    std::vector<std::string> w = words(line);
    // w is never empty, because the caller skips blank and comment lines.
    const std::string &cmd = w[0];
    // proto takes the folder and scale in force before this line, so "folder" and "scale" change
    // only the lines after them.
    Frame proto = newFrame(file, w.size() > 1 ? w[1] : "?", folder, scale);
    if (cmd == "palette") {
        readPalette(rd, file);
    } else if (cmd == "folder" && w.size() == 2) {
        folder = w[1];
    } else if (cmd == "scale" && w.size() == 2 && sscanf(w[1].c_str(), "%d", &scale) == 1 && scale > 0) {
    } else if (cmd == "frame" && w.size() == 2) {
        readFrame(rd, file, proto);
    } else if (cmd == "compose") {
        doCompose(rd, file, w, proto);
    } else if (cmd == "recolour") {
        doRecolour(rd, file, w, proto);
    } else if (cmd == "shift") {
        doShift(rd, file, w, proto, false);
    } else if (cmd == "flip") {
        doShift(rd, file, w, proto, true);
    } else if (cmd == "turn") {
        doTurn(rd, file, w, proto);
    } else if (cmd == "texture") {
        doTexture(rd, file, w, proto);
    } else if (cmd == "autotile") {
        // autotile gets folder and scale directly because it names its own frames.
        doAutotile(rd, file, w, folder, scale);
    } else if (cmd == "sprite") {
        doSprite(rd, file, w);
    } else if (cmd == "mirror") {
        doMirrorSprite(rd, file, w);
    } else {
        rd.error("unknown line: " + line);
    }
}

bool readLines(const std::string &path, std::vector<std::string> &lines) {
    std::ifstream in(path);
    if (!in) {
        fprintf(stderr, "%s: cannot read\n", path.c_str());
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return true;
}

} // namespace

std::string Frame::entry(bool mirrored) const {
    // Folder "gfx/sprites/hero", name "walk1" and mirrored give "gfx/sprites/hero/walk1_m.png".
    return folder + "/" + name + (mirrored ? "_m" : "") + ".png";
}

const Frame *Library::findFrame(const std::string &name) const {
    // Keys are folder/name without ".png", as loadPixFile stores them. An unknown name gives null.
    auto it = frames.find(name);
    return it == frames.end() ? nullptr : it->second;
}

bool loadPixFile(const std::string &path, Library &lib) {
    Reader rd;
    rd.path = path;
    if (!readLines(path, rd.lines)) {
        return false;
    }
    PixFile *file = new PixFile;
    file->path = path;
    // Frames go to a folder named after their source file unless it says otherwise.
    std::string base = path.substr(path.rfind('/') + 1);
    // The default folder is built from the file name up to its first dot, so ".../hero.pix" gives
    // "gfx/sprites/hero". For a path without '/', rfind returns npos and npos+1 is 0, so the whole
    // path is used.
    std::string folder = "gfx/sprites/" + base.substr(0, base.find('.'));
    int scale = 2;
    while (rd.pos < rd.lines.size()) {
        std::string line = trim(rd.lines[rd.pos++]);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        readCommand(rd, *file, line, folder, scale);
    }
    // The library takes the file even when it failed to parse, so it is freed along with the rest.
    lib.files.push_back(file);
    // Frames are registered only now, when file->frames no longer grows, so the stored pointers
    // stay valid. A name already made by another file is reported, and the later frame replaces it
    // in the map.
    for (const Frame &f : file->frames) {
        if (lib.frames.count(f.folder + "/" + f.name)) {
            fprintf(stderr, "%s: frame %s/%s is made twice\n", path.c_str(), f.folder.c_str(), f.name.c_str());
            rd.failed = true;
        }
        lib.frames[f.folder + "/" + f.name] = &f;
    }
    for (SpriteLine &s : file->sprites) {
        for (auto &fr : s.frames) {
            const Frame *f = findLocal(*file, fr.first[0] == '~' ? fr.first.substr(1) : fr.first);
            // Parts-only frames (leading '_') cannot be sprite frames. A null is still pushed so
            // that resolved stays index-aligned with frames, which checkSprites and
            // writeSpriteList rely on.
            if (f == nullptr || !f->output) {
                fprintf(stderr, "%s: sprite %s: no frame %s\n", s.source.c_str(), s.name.c_str(), fr.first.c_str());
                rd.failed = true;
            }
            s.resolved.push_back(f);
        }
        lib.sprites.push_back(&s);
    }
    return !rd.failed;
}

// The pixel font: "glyph C" followed by 7 rows of '#' and '.'.
bool loadFont(const std::string &path, Library &lib) {
    // A glyph line needs a character after "glyph ", and "glyph space" stands for ' '. The next
    // seven lines become the rows, fewer at the end of the file. The load fails when no glyph was
    // found.
    std::vector<std::string> lines;
    if (!readLines(path, lines)) {
        return false;
    }
    for (size_t i = 0; i < lines.size(); i++) {
        std::string line = trim(lines[i]);
        if (line.compare(0, 6, "glyph ") != 0 || line.size() < 7) {
            continue;
        }
        char ch = line == "glyph space" ? ' ' : line[6];
        std::vector<std::string> rows;
        for (size_t j = i + 1; j < lines.size() && j <= i + 7; j++) {
            rows.push_back(trim(lines[j]));
        }
        lib.font[ch] = rows;
        // Together with the loop's i++, this resumes after the seventh row, so rows are never read
        // as glyph lines.
        i += 7;
    }
    return !lib.font.empty();
}
