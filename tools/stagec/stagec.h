#pragma once
// The stage compiler: turns a readable stage source (a legend, an ASCII
// layout and keyword lines with position markers) into the stage file the
// game loads: 300 rows of 400 tile numbers, then the keyword lines.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace stagec {

const int MAP_COLUMNS = 400;
const int MAP_ROWS = 300;
const int TILE_PX = 32;
const int VIEW_W_PX = 640;
const int VIEW_H_PX = 480;
// The game's map layer scrolls no further than this; a camera let further
// would draw the figures against tiles that have stopped moving.
const int CAMERA_MAX_X_PX = 11520;
const int CAMERA_MAX_Y_PX = 8640;

// What the hero carries into a stage besides his feet.
struct Gear {
    bool aquaLung = false;
    bool jetpack = false;
};

struct HubStage {
    std::string name;
    std::string requirement;  // a stage name, "Stages N" or "@none@"
};

// The hub's list of stages ("data/hub"), for the gear a player owns when a
// stage opens.
struct Hub {
    std::vector<HubStage> stages;
    bool loaded = false;

    const HubStage* find(const std::string& name) const;
    Gear gearFor(const std::string& name, int depth = 0) const;
};

bool loadHub(const std::string& path, Hub& hub);

// The names a stage may use, read from the data files of the build.
struct Names {
    std::map<std::string, std::string> defines;  // name -> value text
    std::set<std::string> sprites;
    std::set<std::string> enemies;
    bool haveSprites = false;
    bool haveEnemies = false;
    // The reach check's gear: `gear` when given, else the hub's for the
    // stage's name (nothing for a stage the hub does not list).
    Hub hub;
    bool gearGiven = false;
    Gear gear;
};

// Reads "data/defines.h" the way the game does (first line and lines with
// a comment opener skipped). False when the file cannot be read.
bool loadDefineFile(const std::string& path, Names& names);
// Reads sprite names from a sprite list ("data/mainSprites").
bool loadSpriteList(const std::string& path, Names& names);
// Reads enemy definition names from "data/defEnemies".
bool loadEnemyList(const std::string& path, Names& names);

// How the characters of a layout become tiles.
// Auto picks edge tiles from the four or eight neighbours; RowRun and
// ColumnRun pick the left (top) end, middle or right (bottom) end of a run
// of the same character (three tiles from `tile` on). Backdrop and the
// liquids also fill the marker cells beside them.
enum class CellKind { Air, Fixed, Auto, RowRun, ColumnRun, Backdrop, Water, Slime, Lava, Marker };

struct LegendEntry {
    CellKind kind = CellKind::Air;
    int tile = 0;  // fixed tile, or the first of the edge or run tiles
    int variants = 1;  // a fixed tile varies over this many numbers by position;
                       // an edge set with 2 mixes FIRST - 1 into its enclosed cells
};

// A tileset's default legend: one table per tileset folder.
std::map<char, LegendEntry> defaultLegend(const std::string& tileset);

// One problem found in a source; `line` 0 means the file as a whole.
struct Message {
    int line = 0;
    bool error = true;
    std::string text;
};

struct Result {
    std::vector<Message> messages;
    std::string output;  // the stage file; empty when there were errors
    bool ok() const;
};

Result compileStage(const std::string& text, const Names& names);

// "file:line: error: text" lines for a result.
std::string formatMessages(const std::string& file, const Result& result);

}  // namespace stagec
