// quarrow-stageview: draws a whole stage file to a PNG for review: the
// tiles (pictures of the stage's tileset and gfx/common when present, flat
// colours by tile class otherwise) and a labelled marker for every object.
//
//   quarrow-stageview [-pak FILE | -dir FOLDER] [-tile PX] [-area C0 R0 C1 R1]
//                     [-nolabels] [-reach] [-background] STAGE OUT.png
//
// With -background, the stage's background picture is laid behind the
// tiles once for every screen the camera can show.
// With -reach, the open cells the hero cannot get to from his START are
// tinted red (walks, falls, jumps and swimming with the game's numbers;
// lifts and doors are not modelled).
//
// STAGE is the archive path ("data/grasslands1"); it and the pictures are
// read from the archive (-pak) or from an unpacked tree such as the build's
// staging folder (-dir, the default being "pakroot").
#include "reach.h"
#include "viewimage.h"

#include "resources/pak.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// A stage file holds MAP_ROWS tile rows of MAP_COLUMNS numbers each; parseStage fails when a row
// has fewer numbers or fewer rows are found, and ignores numbers past the 400th in a row.
const int MAP_COLUMNS = 400;
const int MAP_ROWS = 300;
const int TILE_PX = 32;
const int VIEW_W_PX = 640;
const int VIEW_H_PX = 480;
// Tile numbers are stored as unsigned char, so a picture slot exists for each value 0 to 255;
// loadTiles only tries slots 1 to 255, and tile 0 is never drawn.
const int TILE_SLOTS = 256;
// Set on every gfx/common picture except numbers 196 to 199, which keep 255.
const int COMMON_ALPHA = 130;          // gfx/common tiles are see-through
// shownTile swaps tile 200 for picture 201 and tile 2 for picture 208; the flat-colour fallback
// still uses the stored number.
const int WATER_SURFACE_TILE = 200;
const int WATER_SURFACE_SHOWN = 201;   // first frame of the water animation
const int SLIME_TILE = 2;
const int SLIME_SHOWN = 208;           // first frame of the slime animation
// The labels' font when the archive has none yet (the game's own font).
const char* SYSTEM_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// area stays at -1 unless -area is given, and chooseArea only tests area[0]; tile is pixels per
// map cell, and parseOptions accepts 2 to 64.
struct Options {
    std::string pak;
    std::string dir = "pakroot";
    std::string stage;
    std::string out;
    int tile = 16;
    int area[4] = {-1, -1, -1, -1};
    bool labels = true;
    bool reach = false;
    bool background = false;
};

// Where the stage and its pictures come from.
class Store {
public:
    // Keeps a reference to the options, so they must outlive the Store, as main's do; the archive
    // is opened only when -pak was given.
    explicit Store(const Options& o) : options(o) {
        if (!o.pak.empty()) {
            pak.setPakFile(o.pak.c_str());
        }
    }

    // Reads from the archive when -pak was given, else from dir/path; for a folder the result is
    // the input stream's state, so a file that cannot be opened gives false.
    bool read(const std::string& path, std::string& data) {
        if (!options.pak.empty()) {
            unsigned char* bytes = nullptr;
            if (!pak.fileExists(path.c_str()) || !pak.unpack(path.c_str(), &bytes)) {
                return false;
            }
            data.assign(reinterpret_cast<char*>(bytes), pak.getUncompressedSize());
            free(bytes);  // the archive hands out malloc'd bytes
            return true;
        }
        std::ifstream in(options.dir + "/" + path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        data = all.str();
        return static_cast<bool>(in);
    }

private:
    const Options& options;
    Pak pak;
};

// One keyword line of the stage: its first word (the skill column), its second word, and every
// word after them.
struct Object {
    std::string skill;
    std::string keyword;
    std::vector<std::string> args;  // quoted values keep their quotes

    // Value i without its quotes.
    std::string arg(size_t i) const {
        // An index past the values yields the empty string, so callers may ask for any index; a
        // value of two or more characters starting with a quote loses its first and last
        // character, so "Hi" becomes Hi.
        const std::string& a = i < args.size() ? args[i] : empty();
        return a.size() >= 2 && a[0] == '"' ? a.substr(1, a.size() - 2) : a;
    }
    // Returns a static string so that the reference taken in arg stays valid after it returns.
    static const std::string& empty() {
        static const std::string none;
        return none;
    }
};

struct Stage {
    // Row-major, one byte per cell: cell (x, y) is at y * 400 + x; at() does no bounds check, so
    // callers keep x and y inside the map, as chooseArea's clamping does.
    std::vector<unsigned char> tiles = std::vector<unsigned char>(MAP_COLUMNS * MAP_ROWS);
    std::vector<Object> objects;
    std::string tileset;
    std::string name;
    // Camera limits in pixels, used as left, right, top and bottom; the defaults equal stagec's
    // CAMERA_MAX_X_PX and CAMERA_MAX_Y_PX, and only the first CLIPPING line changes them.
    int clip[4] = {0, 11520, 0, 8640};
    bool clipped = false;

    int at(int x, int y) const { return tiles[y * MAP_COLUMNS + x]; }
};

// Splits on spaces and skips carriage returns; a word opening with a quote runs to the next quote
// and keeps both quotes, so EMHX LINEDEF "Hi there" Message gives four words, with "Hi there" as
// one.
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\r') {
            i++;
            continue;
        }
        size_t end = line[i] == '"' ? line.find('"', i + 1) : line.find(' ', i);
        end = end == std::string::npos ? line.size() : end;
        // For a quoted word the end moves past the closing quote; the min keeps an unclosed quote
        // at the end of the line.
        end = line[i] == '"' ? std::min(end + 1, line.size()) : end;
        out.push_back(line.substr(i, end - i));
        i = end + 1;
    }
    return out;
}

void readObjectLine(Stage& stage, const std::string& line) {
    std::vector<std::string> t = tokens(line);
    // Lines of fewer than two words, and lines whose first word contains //, are skipped as
    // comments.
    if (t.size() < 2 || t[0].find("//") != std::string::npos) {
        return;
    }
    // TILESET, STAGENAME and CLIPPING lines are also kept as objects, so notes and drawBackground
    // still see them.
    Object o{t[0], t[1], std::vector<std::string>(t.begin() + 2, t.end())};
    if (o.keyword == "TILESET") {
        stage.tileset = o.arg(0);
    } else if (o.keyword == "STAGENAME") {
        stage.name = o.arg(0);
    } else if (o.keyword == "CLIPPING" && o.args.size() == 4 && !stage.clipped) {
        for (int i = 0; i < 4; i++) {
            stage.clip[i] = atoi(o.args[i].c_str());
        }
        stage.clipped = true;
    }
    stage.objects.push_back(o);
}

// Blank lines are skipped and not counted; each value is cast to unsigned char, so 257 is stored
// as 1; keyword lines are read even when rows are missing, but the result is true only when all
// 300 rows were found.
bool parseStage(const std::string& text, Stage& stage) {
    std::istringstream in(text);
    std::string line;
    int row = 0;
    while (row < MAP_ROWS && std::getline(in, line)) {
        if (line.empty()) {
            continue;
        }
        std::istringstream numbers(line);
        for (int x = 0; x < MAP_COLUMNS; x++) {
            int value = 0;
            if (!(numbers >> value)) {
                fprintf(stderr, "quarrow-stageview: tile row %d is short\n", row);
                return false;
            }
            stage.tiles[row * MAP_COLUMNS + x] = static_cast<unsigned char>(value);
        }
        row++;
    }
    // Keyword lines stop at the end of the text or at a line beginning with @EOF@.
    while (std::getline(in, line) && line.compare(0, 5, "@EOF@") != 0) {
        readObjectLine(stage, line);
    }
    return row == MAP_ROWS;
}

// ---- tile pictures ----

struct TileSet {
    // One picture per tile number; a slot with width 0 has no picture and drawTiles falls back to
    // a flat colour.
    Picture pictures[TILE_SLOTS];
};

// Decodes image bytes with SDL_image and blits them onto a 32-bit surface with the masks 0xff0000,
// 0xff00 and 0xff, so each pixel reads as 0xRRGGBB whatever the source format; IMG_Load_RW's
// second argument of 1 closes the memory stream.
bool decode(const std::string& bytes, Picture& pic) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = rw == nullptr ? nullptr : IMG_Load_RW(rw, 1);
    if (loaded == nullptr) {
        return false;
    }
    SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, 32, 0xff0000, 0xff00, 0xff, 0);
    SDL_BlitSurface(loaded, nullptr, rgb, nullptr);
    pic.w = rgb->w;
    pic.h = rgb->h;
    pic.px.resize(pic.w * pic.h);
    SDL_LockSurface(rgb);
    for (int y = 0; y < pic.h; y++) {
        const Uint32* src = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(rgb->pixels) + y * rgb->pitch);
        for (int x = 0; x < pic.w; x++) {
            // The mask drops the top byte, keeping only the colour.
            pic.px[y * pic.w + x] = src[x] & 0xffffff;
        }
    }
    SDL_UnlockSurface(rgb);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(loaded);
    return true;
}

// Common tiles first, the stage's own folder over them, as the game does.
int loadTiles(Store& store, const std::string& tileset, TileSet& set) {
    // The stage folder's pass assigns over the same slot, so its picture replaces the common one;
    // an empty tileset name skips that pass. The count adds every picture loaded in either pass,
    // so a slot found in both counts twice.
    int count = 0;
    const std::string folders[2] = {"gfx/common", tileset};
    for (int f = 0; f < 2; f++) {
        for (int n = 1; n < TILE_SLOTS && !folders[f].empty(); n++) {
            std::string bytes;
            Picture pic;
            if (!store.read(folders[f] + "/" + std::to_string(n) + ".png", bytes) || !decode(bytes, pic)) {
                continue;
            }
            // Stage-folder pictures below 120 get keyed set to false; every other picture has it
            // set to true.
            bool stageOpaque = f == 1 && n < 120;
            pic.keyed = !stageOpaque;
            pic.alpha = f == 0 && (n < 196 || n > 199) ? COMMON_ALPHA : 255;
            set.pictures[n] = pic;
            count++;
        }
    }
    return count;
}

// Flat colours by tile class for tiles without a picture.
Uint32 classColour(int t) {
    // The ranges are tried in this order; for example tile 57 falls in 9 to 114 and gets 0x507030,
    // while 221 to 255 reach the last return.
    if (t == 1 || (t >= 200 && t <= 213)) {
        return 0x3060d0;
    }
    if (t == 2) {
        return 0x40c040;
    }
    if (t == 3 || (t >= 214 && t <= 220)) {
        return 0xe04010;
    }
    if (t >= 4 && t <= 8) {
        return 0xa08050;
    }
    if (t >= 115 && t <= 119) {
        return 0x806040;
    }
    if (t >= 9 && t <= 114) {
        return 0x507030;
    }
    if (t >= 120 && t <= 199) {
        return 0x4a5a48;
    }
    return 0x80a060;  // foreground decoration
}

// Only the two stored numbers with animations are changed; any other tile is drawn with its own
// picture.
int shownTile(int t) {
    if (t == WATER_SURFACE_TILE) {
        return WATER_SURFACE_SHOWN;
    }
    if (t == SLIME_TILE) {
        return SLIME_SHOWN;
    }
    return t;
}

// Background and solid tiles first, then liquids and foreground, as the
// game's two drawing passes do.
void drawTiles(const Stage& stage, const TileSet& set, Canvas& c, const int area[4], int tile) {
    // Pass 0 draws tiles 4 to 199 and pass 1 everything else, so the second pass lies over the
    // first; tile 0 is skipped in both.
    for (int pass = 0; pass < 2; pass++) {
        for (int y = area[1]; y <= area[3]; y++) {
            for (int x = area[0]; x <= area[2]; x++) {
                int t = stage.at(x, y);
                bool back = t >= 4 && t <= 199;
                if (t == 0 || back != (pass == 0)) {
                    continue;
                }
                // Positions are relative to the area's top-left cell, so column area[0] lands at x
                // 0.
                int px = (x - area[0]) * tile, py = (y - area[1]) * tile;
                const Picture& pic = set.pictures[shownTile(t)];
                if (pic.w > 0) {
                    c.drawPicture(pic, px, py, tile, tile);
                } else {
                    // Fallback fills for tiles 120 and above are drawn with alpha 140, the rest
                    // fully opaque.
                    c.fillRect(px, py, tile, tile, classColour(t), t >= 120 ? 140 : 255);
                }
            }
        }
    }
}

// The game shows its background fixed behind every screen; here one copy
// covers each screen-sized block of the stage.
void drawBackground(Store& store, const Stage& stage, Canvas& c, const int area[4], int tile) {
    // Every BACKGROUND line overwrites the name, so the last one wins; its first value is read
    // from the store as a path.
    std::string name, bytes;
    for (const Object& o : stage.objects) {
        name = o.keyword == "BACKGROUND" ? o.arg(0) : name;
    }
    Picture pic;
    if (name.empty() || !store.read(name, bytes) || !decode(bytes, pic)) {
        return;
    }
    pic.keyed = false;
    // One screen scaled to the output; at 16 pixels per tile a copy covers 320 by 240, and copies
    // are laid from the area's top-left corner.
    int w = VIEW_W_PX * tile / TILE_PX, h = VIEW_H_PX * tile / TILE_PX;
    int width = (area[2] - area[0] + 1) * tile, height = (area[3] - area[1] + 1) * tile;
    for (int y = 0; y < height; y += h) {
        for (int x = 0; x < width; x += w) {
            c.drawPicture(pic, x, y, w, h);
        }
    }
}

// Open cells out of the hero's reach, tinted.
void drawReach(const Stage& stage, Canvas& c, const int area[4], int tile) {
    // Only the first START line is used; without one no cell is tinted.
    const Object* start = nullptr;
    for (const Object& o : stage.objects) {
        start = start == nullptr && o.keyword == "START" ? &o : start;
    }
    if (start == nullptr) {
        return;
    }
    stagec::ReachMap reach;
    // The search works on a copy of the tiles, limited by the right, top and bottom clip values.
    reach.tiles = stage.tiles;
    reach.limitRight = stage.clip[1];
    reach.limitUp = stage.clip[2];
    reach.limitDown = stage.clip[3];
    // the water rules of the game's tileset and name flags; no gear
    reach.cavesTileset = stage.tileset.find("caves") != std::string::npos;
    reach.grasslandsTileset = !reach.cavesTileset && stage.tileset.find("grasslands") != std::string::npos;
    reach.iceStage = stage.name.find("Ice") != std::string::npos || stage.name.find("Arctic") != std::string::npos;
    stagec::findReach(reach, atoi(start->arg(0).c_str()), atoi(start->arg(1).c_str()));
    for (int y = area[1]; y <= area[3]; y++) {
        for (int x = area[0]; x <= area[2]; x++) {
            int t = stage.at(x, y);
            // Only tiles outside 9 to 119 count as open, so cells of tiles 9 to 119 are never
            // tinted.
            bool open = t < 9 || t > 119;
            if (open && !reach.reached(x, y)) {
                c.fillRect((x - area[0]) * tile, (y - area[1]) * tile, tile, tile, 0xff2020, 70);
            }
        }
    }
}

// ---- object markers ----

int num(const Object& o, size_t i) {
    // A missing value gives 0, and so does a quoted one, since atoi stops at the quote.
    return i < o.args.size() ? atoi(o.args[i].c_str()) : 0;
}

std::string withSkill(const Object& o, const std::string& label) {
    // Skill EMHX adds nothing; any other is appended, so a START line with skill H is labelled
    // START [H].
    return o.skill == "EMHX" ? label : label + " [" + o.skill + "]";
}

struct Marker {
    int x, y, w, h;
    Uint32 colour;
    std::string label;
    bool filled;
};

// Line types other than the four named ones are drawn white.
Uint32 lineColour(const std::string& name) {
    if (name == "Exit") {
        return 0xffe000;
    }
    if (name == "Message") {
        return 0x40e0ff;
    }
    if (name == "PlayerOut") {
        return 0xff3030;
    }
    return name == "CheckPoint" ? 0x40ff40 : 0xffffff;
}

// Each keyword reads its pixel position from fixed value indexes and gets a fixed size in game
// pixels, except LINEDEF, whose size comes from values 5 and 6; keywords not listed return false
// and get no marker.
bool objectMarker(const Object& o, Marker& m) {
    const std::string& k = o.keyword;
    if (k == "START") {
        m = Marker{num(o, 0), num(o, 1), 24, 28, 0x00ff00, withSkill(o, "START"), true};
    } else if (k == "ENEMY") {
        m = Marker{num(o, 1), num(o, 2), 28, 32, 0xff2020, withSkill(o, o.arg(0)), true};
    } else if (k == "MIA") {
        m = Marker{num(o, 1), num(o, 2), 20, 28, 0xffff00, withSkill(o, "MIA " + o.arg(0)), true};
    } else if (k == "ITEM") {
        m = Marker{num(o, 2), num(o, 3), 16, 16, 0x00e0ff, withSkill(o, o.arg(1)), true};
    } else if (k == "OBSTACLE") {
        m = Marker{num(o, 1), num(o, 2), 32, 32, 0xff9000, withSkill(o, o.arg(0)), true};
    } else if (k == "SWITCH") {
        m = Marker{num(o, 5), num(o, 6), 64, 16, 0x90ff90, withSkill(o, "switch " + o.arg(0)), true};
    } else if (k == "DOOR") {
        bool flat = o.arg(1).find("SLIDE") != std::string::npos;
        // A door whose second value contains SLIDE lies flat at 64 by 16; any other stands at 16
        // by 64.
        m = Marker{num(o, 4), num(o, 5), flat ? 64 : 16, flat ? 16 : 64, 0xff00ff, withSkill(o, o.arg(0)), true};
    } else if (k == "TRAIN") {
        m = Marker{num(o, 1), num(o, 2), 64, 16, 0xffffff, withSkill(o, "lift " + o.arg(0)), true};
    } else if (k == "TELEPORTER") {
        m = Marker{num(o, 1), num(o, 2), 64, 16, 0xb060ff, withSkill(o, "teleporter " + o.arg(0)), true};
    } else if (k == "SPAWNPOINT") {
        m = Marker{num(o, 1), num(o, 2), 16, 16, 0xb060ff, withSkill(o, "spawn " + o.arg(0)), false};
    } else if (k == "TRAP") {
        m = Marker{num(o, 6), num(o, 7), 32, 32, 0xff6000, withSkill(o, "trap " + o.arg(0)), true};
    } else if (k == "LINEDEF") {
        m = Marker{num(o, 3), num(o, 4), num(o, 5), num(o, 6), lineColour(o.arg(1)), withSkill(o, o.arg(1)), false};
    } else {
        return false;
    }
    return true;
}

// Message lines are numbered on the map; their texts go to the notes.
void drawMarkers(const Stage& stage, Canvas& c, const int area[4], int tile, bool labels) {
    // Game pixels scale by tile / 32; at 16 pixels per tile with the area starting at column 90
    // (2880 px), an object at x 3200 is drawn at (3200 - 2880) * 0.5 = 160.
    double s = static_cast<double>(tile) / TILE_PX;
    int ox = area[0] * TILE_PX, oy = area[1] * TILE_PX;
    int messages = 0;
    for (const Object& o : stage.objects) {
        Marker m;
        if (!objectMarker(o, m)) {
            continue;
        }
        if (o.keyword == "LINEDEF" && o.arg(1) == "Message") {
            // Message lines are counted in file order, as notes counts them, so M3 on the map
            // matches M3 in the notes.
            m.label = "M" + std::to_string(++messages);
        }
        int x = static_cast<int>((m.x - ox) * s), y = static_cast<int>((m.y - oy) * s);
        // Each side is kept at least 2 pixels so small markers stay visible at small tile sizes.
        int w = std::max(2, static_cast<int>(m.w * s)), h = std::max(2, static_cast<int>(m.h * s));
        if (m.filled) {
            c.fillRect(x, y, w, h, m.colour, 150);
        }
        c.outline(x, y, w, h, m.colour);
        if (o.keyword == "TRAIN" || o.keyword == "TELEPORTER") {
            // both keep their destination in the fourth and fifth values
            c.line(x + w / 2, y + h / 2, static_cast<int>((num(o, 3) - ox) * s) + w / 2,
                   static_cast<int>((num(o, 4) - oy) * s) + h / 2, m.colour);
        }
        if (labels) {
            // The label sits 11 pixels above the marker's top edge.
            c.text(x, y - 11, m.label, m.colour);
        }
    }
}

// The lines that have no place on the map, and the texts of the hints.
std::vector<std::string> notes(const Stage& stage) {
    // These keywords are listed in full, quoted values included; Message lines are listed by
    // number with their first value unquoted, and other keywords are left out.
    const char* listed[] = {"STAGENAME", "TIMELIMIT", "OBJECTIVE", "REQUIREDMIAS", "MUSIC", "AMBIENCE",
                            "BACKGROUND", "WATERLEVEL", "SPAWNABLE_ENEMY", "CLIPPING"};
    std::vector<std::string> out;
    int messages = 0;
    for (const Object& o : stage.objects) {
        std::string text = o.skill + " " + o.keyword;
        for (const std::string& a : o.args) {
            text += " " + a;
        }
        if (o.keyword == "LINEDEF" && o.arg(1) == "Message") {
            out.push_back("M" + std::to_string(++messages) + " [" + o.skill + "]: " + o.arg(0));
            continue;
        }
        for (const char* k : listed) {
            if (o.keyword == k) {
                out.push_back(text);
            }
        }
    }
    return out;
}

const int NOTE_LINE_PX = 13;

// ---- main ----

bool parseOptions(int argc, char** argv, Options& o) {
    // A valued option without enough words after it, and any unknown word, land among the plain
    // words; -area needs four following words. A -tile that atoi reads as 0, or any count of plain
    // words other than two, fails.
    std::vector<std::string> plain;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool valued = i + 1 < argc;
        if (a == "-pak" && valued) {
            o.pak = argv[++i];
        } else if (a == "-dir" && valued) {
            o.dir = argv[++i];
        } else if (a == "-tile" && valued) {
            o.tile = atoi(argv[++i]);
        } else if (a == "-area" && i + 4 < argc) {
            for (int k = 0; k < 4; k++) {
                o.area[k] = atoi(argv[++i]);
            }
        } else if (a == "-nolabels") {
            o.labels = false;
        } else if (a == "-reach") {
            o.reach = true;
        } else if (a == "-background") {
            o.background = true;
        } else {
            plain.push_back(a);
        }
    }
    if (plain.size() != 2 || o.tile < 2 || o.tile > 64) {
        return false;
    }
    o.stage = plain[0];
    o.out = plain[1];
    return true;
}

// The reviewed area: the given cells, else what the camera can show.
void chooseArea(const Options& o, const Stage& stage, int area[4]) {
    // Without -area the right and bottom edges add one screen to the camera's furthest position;
    // the default clip gives (11520 + 640) / 32 - 1 = 379 and (8640 + 480) / 32 - 1 = 284.
    if (o.area[0] >= 0) {
        memcpy(area, o.area, sizeof o.area);
    } else {
        area[0] = stage.clip[0] / TILE_PX;
        area[1] = stage.clip[2] / TILE_PX;
        area[2] = (stage.clip[1] + VIEW_W_PX) / TILE_PX - 1;
        area[3] = (stage.clip[3] + VIEW_H_PX) / TILE_PX - 1;
    }
    // Each corner is clamped into the map, and the end corner is kept no smaller than the start,
    // so the area holds at least one cell.
    area[0] = std::max(0, std::min(area[0], MAP_COLUMNS - 1));
    area[1] = std::max(0, std::min(area[1], MAP_ROWS - 1));
    area[2] = std::max(area[0], std::min(area[2], MAP_COLUMNS - 1));
    area[3] = std::max(area[1], std::min(area[3], MAP_ROWS - 1));
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) {
        fprintf(stderr, "usage: quarrow-stageview [-pak FILE | -dir FOLDER] [-tile PX] [-area C0 R0 C1 R1] "
                        "[-nolabels] [-reach] [-background] STAGE OUT.png\n");
        return 2;
    }
    Store store(o);
    std::string text;
    Stage stage;
    if (!store.read(o.stage, text) || !parseStage(text, stage)) {
        fprintf(stderr, "quarrow-stageview: cannot read the stage '%s'\n", o.stage.c_str());
        return 1;
    }
    // Released once the tiles are drawn, before the PNG is written.
    TileSet* set = new TileSet;
    int pictures = loadTiles(store, stage.tileset, *set);
    int area[4];
    chooseArea(o, stage, area);
    // Notes are listed only with labels on, so -nolabels also leaves out the notes strip.
    std::vector<std::string> lines = o.labels ? notes(stage) : std::vector<std::string>();
    int mapHeight = (area[3] - area[1] + 1) * o.tile;
    // 13 pixels per note line plus 8 of padding.
    int notesHeight = lines.empty() ? 0 : static_cast<int>(lines.size()) * NOTE_LINE_PX + 8;
    // The image is at least 640 pixels wide even for a narrow area.
    Canvas canvas(std::max(640, (area[2] - area[0] + 1) * o.tile), mapHeight + notesHeight, 0x202838);
    std::string font;
    // The archive's font is used when present, else the font file at SYSTEM_FONT.
    if (!store.read("data/vera.ttf", font)) {
        std::ifstream in(SYSTEM_FONT, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        font = all.str();
    }
    canvas.setFont(font, o.tile >= 24 ? 12 : 10);
    // Layers go background, tiles, reach tint, markers and title, so each covers the ones before
    // it.
    if (o.background) {
        drawBackground(store, stage, canvas, area, o.tile);
    }
    drawTiles(stage, *set, canvas, area, o.tile);
    if (o.reach) {
        drawReach(stage, canvas, area, o.tile);
    }
    drawMarkers(stage, canvas, area, o.tile, o.labels);
    canvas.text(4, 4, stage.name + "  (" + o.stage + ", " + stage.tileset + ")", 0xffffff);
    // Markers and lines that reach past the map's bottom edge are painted over here before the
    // notes are written.
    canvas.fillRect(0, mapHeight, std::max(640, (area[2] - area[0] + 1) * o.tile), notesHeight, 0x202838, 255);
    for (size_t i = 0; i < lines.size(); i++) {
        canvas.text(4, mapHeight + 4 + static_cast<int>(i) * NOTE_LINE_PX, lines[i], 0xe0e0e0);
    }
    delete set;
    if (!canvas.writePng(o.out)) {
        fprintf(stderr, "quarrow-stageview: cannot write '%s'\n", o.out.c_str());
        return 1;
    }
    // The picture count is loadTiles' total, with slots loaded from both folders counted twice.
    printf("%s: columns %d-%d, rows %d-%d, %d tile pictures\n", o.out.c_str(), area[0], area[2], area[1], area[3],
           pictures);
    return 0;
}
