// The stage compiler: the file it writes, the tiles it picks, the marker
// positions, and the sources it must refuse (with the line to blame).
#include "stagec.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

using stagec::Names;
using stagec::Result;

Names fixtureNames() {
    Names n;
    // the values of data/defines.h: the reach check reads flags and kinds
    n.defines = {{"ACTIVE", "1"},      {"INACTIVE", "0"},    {"MIA_NORMAL", "0"},   {"ENT_FLIES", "512"},
                 {"ENT_SWIMS", "262144"}, {"TRAP_TYPE_MINE", "1"}, {"GOLD_DOOR", "3"},  {"LOCKED_DOOR", "2"},
                 {"SWT_PLAYER", "5"},  {"TR_AT_START", "1"}, {"TR_AT_END", "0"}};
    n.sprites = {"DataDisk", "ActiveMine", "PistolZorpRight", "PistolZorpLeft", "PistolZorpHurt"};
    n.enemies = {"Pistol Zorp"};
    n.haveSprites = true;
    n.haveEnemies = true;
    return n;
}

// A 24 x 16 room with a floor, a marker S on it and a marker e beside it.
const char* ROOM =
    "LAYOUT\n"
    "########################\n"
    "#......................#\n"
    "#......................#\n"
    "#......................#\n"
    "#......................#\n"
    "#......................#\n"
    "#......................#\n"
    "#......................#\n"
    "#......................#\n"
    "#......................#\n"
    "#......................#\n"
    "#......................#\n"
    "#......................#\n"
    "#.S......e.....e.......#\n"
    "########################\n"
    "########################\n"
    "END\n";
const int ROOM_LINES = 18;  // the first keyword line is line 19

std::string room(const std::string& lines) {
    return std::string(ROOM) + lines;
}

Result compile(const std::string& text, const Names& names = fixtureNames()) {
    return stagec::compileStage(text, names);
}

std::vector<std::string> outputLines(const Result& r) {
    std::vector<std::string> lines;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

int tileAt(const Result& r, int x, int y) {
    std::istringstream row(outputLines(r).at(y));
    int value = -1;
    for (int i = 0; i <= x; i++) {
        row >> value;
    }
    return value;
}

TEST(StageCompiler, WritesTheGridThenTheLinesThenTheEnd) {
    Result r = compile(room("EMHX START @S\nEMHX STAGENAME \"Room\"\n"));
    ASSERT_TRUE(r.ok()) << stagec::formatMessages("room", r);
    std::vector<std::string> lines = outputLines(r);
    ASSERT_EQ(304u, lines.size());
    for (int y = 0; y < stagec::MAP_ROWS; y++) {
        std::istringstream numbers(lines[y]);
        int count = 0, value = 0;
        while (numbers >> value) {
            count++;
        }
        ASSERT_EQ(stagec::MAP_COLUMNS, count) << "row " << y;
        ASSERT_EQ(' ', lines[y].back()) << "every number is followed by one space";
    }
    // The camera is kept on the layout when the source gives no limits.
    EXPECT_EQ("EMHX CLIPPING 0 128 0 32", lines[300]);
    EXPECT_EQ("EMHX START 64 416", lines[301]);
    EXPECT_EQ("EMHX STAGENAME \"Room\"", lines[302]);
    EXPECT_EQ("@EOF@", lines[303]);
}

TEST(StageCompiler, KeepsTheDefaultCameraWhereTheMapLayerScrolls) {
    // A room near the bottom of the map: left to itself the camera would
    // follow the hero 32 px lower than the tiles can scroll.
    Result r = compile("ORIGIN 0 270\n" + room("EMHX START @S\n"));
    ASSERT_TRUE(r.ok()) << stagec::formatMessages("deep room", r);
    EXPECT_EQ("EMHX CLIPPING 0 128 8640 8640", outputLines(r)[300]);
}

TEST(StageCompiler, PicksEdgeAndCornerTilesFromTheNeighbours) {
    // Ground edges start at 10: 10 + (1 above, 2 right, 4 below, 8 left
    // open); 26..29 are enclosed tiles with one open diagonal.
    Result r = compile(
        "LAYOUT\n"
        "..........\n"
        ".###......\n"
        ".####.....\n"
        ".####.....\n"
        "..........\n"
        "##########\n"
        "END\n"
        "EMHX START 0 0\n");
    ASSERT_TRUE(r.ok()) << stagec::formatMessages("edges", r);
    EXPECT_EQ(10 + 1 + 8, tileAt(r, 1, 1));        // top-left corner
    EXPECT_EQ(10 + 1 + 2, tileAt(r, 3, 1));        // top-right of the short row
    EXPECT_EQ(10 + 16 + 1, tileAt(r, 3, 2));       // enclosed, open above-right
    EXPECT_EQ(10 + 1 + 2, tileAt(r, 4, 2));        // step
    EXPECT_EQ(10 + 2 + 4, tileAt(r, 4, 3));        // bottom-right
    EXPECT_EQ(10, tileAt(r, 2, 2));                // fully enclosed
    EXPECT_EQ(10 + 1, tileAt(r, 0, 5));            // floor: the layout's border counts as closed
}

TEST(StageCompiler, WaterShowsItsSurfaceOnlyUnderAir) {
    Result r = compile(
        "LAYOUT\n"
        "..###\n"
        "~~~~~\n"
        "~~~~~\n"
        "#####\n"
        "END\n"
        "EMHX START 0 0\n");
    ASSERT_TRUE(r.ok()) << stagec::formatMessages("water", r);
    EXPECT_EQ(200, tileAt(r, 0, 1));
    EXPECT_EQ(1, tileAt(r, 3, 1));  // under the overhang
    EXPECT_EQ(1, tileAt(r, 0, 2));
}

TEST(StageCompiler, DecorationsInsideTheWallArePaintedOnIt) {
    // 130..137 show the sky picture around them; standing inside the
    // backdrop wall they must become 150..157, the same pictures on the wall.
    Result r = compile(
        "LAYOUT\n"
        "..........\n"
        "._&_..&...\n"
        ".___&.__..\n"
        "._&,_.....\n"
        "._S&_._...\n"
        "...`......\n"
        "..._......\n"
        "##########\n"
        "END\n"
        "EMHX START @S\n");
    ASSERT_TRUE(r.ok()) << stagec::formatMessages("decorations", r);
    struct Case {
        int x, y, tile;
        const char* where;
    } cases[] = {
        {2, 1, 151, "wall on both sides"},
        {6, 1, 131, "open air"},
        {4, 2, 131, "wall on the left only: the wall's edge"},
        {2, 3, 151, "a pair inside the wall, left"},
        {3, 3, 152, "a pair inside the wall, right"},
        {3, 4, 151, "beside a marker standing in the wall"},
        {3, 5, 130, "wall above, air below"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.tile, tileAt(r, c.x, c.y)) << c.where;
    }
    Result column = compile(
        "LAYOUT\n"
        "..._......\n"
        "...`......\n"
        "..._......\n"
        "##########\n"
        "END\n"
        "EMHX START 0 0\n");
    ASSERT_TRUE(column.ok()) << stagec::formatMessages("column", column);
    EXPECT_EQ(150, tileAt(column, 3, 1)) << "wall above and below";
}

TEST(StageCompiler, EnclosedFillsVaryOverTheirOwnMaterial) {
    // A wide block of earth or stone mixes several fill pictures, and only
    // the ones every world folder draws for that material: a wrong number
    // would be a hole or another material.
    std::string layout = "LAYOUT\n" + std::string(40, '.') + "\n";
    for (int row = 0; row < 12; row++) {
        layout += std::string(20, '#') + std::string(20, '%') + "\n";
    }
    Result r = compile(layout + "END\nEMHX START 0 0\n");
    ASSERT_TRUE(r.ok()) << stagec::formatMessages("fills", r);
    struct Material {
        int firstColumn;
        std::set<int> fills;
    } materials[] = {{0, {9, 10, 62, 63}}, {20, {30, 64, 65}}};
    for (const Material& m : materials) {
        std::set<int> seen;
        for (int y = 3; y < 11; y++) {
            for (int x = m.firstColumn + 2; x < m.firstColumn + 18; x++) {
                int tile = tileAt(r, x, y);
                EXPECT_EQ(1u, m.fills.count(tile)) << "cell " << x << "," << y << " is " << tile;
                seen.insert(tile);
            }
        }
        EXPECT_EQ(m.fills, seen) << "every fill picture turns up in a block this size";
    }
}

// A wide backdrop wall of one world, as the compiled tile rows.
std::vector<std::vector<int>> wallOf(const std::string& tileset, int columns, int rows, char cell = '_',
                                     const std::string& legend = "") {
    std::string layout = legend + "LAYOUT\n";
    for (int row = 0; row < rows; row++) {
        layout += std::string(columns, cell) + "\n";
    }
    layout += std::string(columns, '#') + "\n";
    Result r = compile(layout + "END\nEMHX START 0 0\nEMHX TILESET " + tileset + "\n");
    EXPECT_TRUE(r.ok()) << stagec::formatMessages(tileset.c_str(), r);
    std::vector<std::vector<int>> wall(rows, std::vector<int>(columns));
    for (int y = 0; y < rows; y++) {
        for (int x = 0; x < columns; x++) {
            wall[y][x] = tileAt(r, x, y);
        }
    }
    return wall;
}

TEST(StageCompiler, BuiltWorldsLayTheirWallInPanelsAndPipes) {
    // The base and station walls must read as a building, not a grid: pipe
    // runs unbroken from floor to ceiling, panels of mixed heights whose
    // seams never line up across the whole wall, and only the pieces every
    // such folder draws (127 and 129 would be air to the game).
    const int columns = 48, rows = 24;
    const std::set<int> pipes = {124, 125, 126}, tops = {120, 122};
    for (const char* world : {"gfx/biomech", "gfx/spaceStation"}) {
        SCOPED_TRACE(world);
        std::vector<std::vector<int>> wall = wallOf(world, columns, rows);
        std::set<int> seen;
        std::vector<bool> pipeColumn(columns);
        std::vector<int> startsInRow(rows);
        int panelColumns = 0;
        for (int x = 0; x < columns; x++) {
            pipeColumn[x] = pipes.count(wall[0][x]) == 1;
            panelColumns += pipeColumn[x] ? 0 : 1;
            int sinceTop = 0;
            for (int y = 0; y < rows; y++) {
                int t = wall[y][x];
                seen.insert(t);
                ASSERT_EQ(pipeColumn[x], pipes.count(t) == 1) << "column " << x << " row " << y << " is " << t;
                if (pipeColumn[x]) {
                    continue;
                }
                bool top = tops.count(t) == 1;
                startsInRow[y] += top ? 1 : 0;
                sinceTop = top ? 0 : sinceTop + 1;
                EXPECT_LT(sinceTop, 4) << "a panel taller than four tiles ends at " << x << "," << y;
                if (t == 123 && y + 1 < rows) {
                    EXPECT_EQ(1u, tops.count(wall[y + 1][x])) << "a vented foot at " << x << "," << y
                                                              << " must close its panel";
                }
            }
            if (x > 0) {
                EXPECT_FALSE(pipeColumn[x] && pipeColumn[x - 1]) << "pipe columns side by side at " << x;
            }
        }
        EXPECT_EQ((std::set<int>{120, 121, 122, 123, 124, 125, 126}), seen) << "every piece turns up in a wall this size";
        for (int y = 0; y < rows; y++) {
            EXPECT_LT(startsInRow[y], panelColumns) << "a seam runs across the whole wall on row " << y;
        }
        EXPECT_EQ(wall, wallOf(world, columns, rows, 'B', "LEGEND B backdrop 120\n"))
            << "a legend's own backdrop 120 is the same wall";
    }
    // The other worlds keep their own two wall pictures and copies of them.
    for (const std::vector<int>& row : wallOf("gfx/caves", columns, rows)) {
        for (int t : row) {
            EXPECT_TRUE(t >= 120 && t <= 123) << t;
        }
    }
}

TEST(StageCompiler, MarkersBecomePositions) {
    Result r = compile(room(
        "EMHX START @S:4,-8\n"
        "EMHX ENEMY \"Pistol Zorp\" @e\n"
        "EMHX LINEDEF \"Hi\" Message \"@none@\" [e] ACTIVE\n"));
    ASSERT_TRUE(r.ok()) << stagec::formatMessages("markers", r);
    std::vector<std::string> lines = outputLines(r);
    EXPECT_EQ("EMHX START 68 408", lines[301]);
    // A repeated marker writes the line once for each of its cells.
    EXPECT_EQ("EMHX ENEMY \"Pistol Zorp\" 288 416", lines[302]);
    EXPECT_EQ("EMHX ENEMY \"Pistol Zorp\" 480 416", lines[303]);
    // A box spans all the marker's cells.
    EXPECT_EQ("EMHX LINEDEF \"Hi\" Message \"@none@\" 288 416 224 32 ACTIVE", lines[304]);
}

TEST(StageCompiler, SkipsTheSpriteCheckWithAWarningWithoutASpriteList) {
    Names names = fixtureNames();
    names.sprites.clear();
    names.haveSprites = false;
    Result r = compile(room("EMHX START @S\nEMHX ITEM 101 \"Thing\" 100 100 NoSuchSprite\n"), names);
    ASSERT_TRUE(r.ok()) << stagec::formatMessages("no sprites", r);
    int warnings = 0;
    for (const stagec::Message& m : r.messages) {
        warnings += m.text.find("sprite names are not checked") != std::string::npos;
    }
    EXPECT_EQ(1, warnings);
}

// The hero climbs three tiles, clears five on the level, swims in water he
// falls into and leaps out three tiles above its surface.
TEST(StageCompiler, WarnsAboutThingsOutOfTheHerosReach) {
    struct Case {
        const char* name;
        const char* layout;
        bool reachable;
    };
    const Case cases[] = {
        {"ledge three up", "......c...\n....####..\n..........\nS.........\n##########\n", true},
        {"ledge four up", "......c...\n....####..\n..........\n..........\nS.........\n##########\n", false},
        {"gap of four", "S.........c....\n####....#######\n", true},
        {"gap of seven", "S.............c\n####.......####\n", false},
        {"pool floor", "S.........\n###~~~~###\n###~~c~###\n##########\n", true},
        // A gap of seven: the far side is only reached out of the water.
        {"leap out of a pool", "S...........c...\n####.......#####\n...#.......#....\n...#~~~~~~~#....\n"
                               "...#~~~~~~~#....\n...#########....\n",
         true},
        {"pool too deep to leave", "S...........c...\n####.......#####\n...#.......#....\n...#.......#....\n"
                                   "...#.......#....\n...#~~~~~~~#....\n...#~~~~~~~#....\n...#########....\n",
         false},
        {"walled in", "...#..\n...#..\n...#..\nS..#.c\n######\n", false},
        {"behind crates", "S..+.c\n######\n", true},
    };
    for (const Case& c : cases) {
        // Open rows on top: the hero is never let above pixel row 5.
        Result r = compile(std::string("LAYOUT\n.\n.\n.\n.\n") + c.layout +
                           "END\nEMHX START @S\nEMHX MIA \"Al\" @c MIA_NORMAL\n");
        ASSERT_TRUE(r.ok()) << c.name << "\n" << stagec::formatMessages(c.name, r);
        bool warned = false;
        for (const stagec::Message& m : r.messages) {
            warned = warned || m.text.find("out of the hero's reach") != std::string::npos;
        }
        EXPECT_EQ(!c.reachable, warned) << c.name << "\n" << stagec::formatMessages(c.name, r);
    }
}

bool warnsOfReach(const Result& r) {
    for (const stagec::Message& m : r.messages) {
        if (m.text.find("out of the hero's reach") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Gear comes from the hub: "Dry" opens by a count of stages, "Wet" after
// the aqua lung's stage, "High" after the jetpack's.
Names hubNames() {
    Names n = fixtureNames();
    n.hub.stages = {{"Dry", "Stages 4"}, {"Wet", "BioMech Communications"}, {"High", "BioMech Assimilator"}};
    n.hub.loaded = true;
    return n;
}

std::string repeat(char c, int n) {
    return std::string(n, c);
}

// A flooded tunnel 62 tiles long between two pools under solid rock: more
// than one breath, and the MIA waits in the far pool's shaft.
std::string longDive() {
    const int W = 70;
    std::string rock = repeat('#', W - 8);
    return "S..." + rock + "...m\n" + "...." + rock + "....\n" + "...." + rock + "....\n" + "~~~~" + rock +
           "~~~~\n" + repeat('~', W) + "\n" + repeat('#', W) + "\n";
}

// What the search must find and what it must not: swimming (a waterfall of
// caves water, one breath, frozen water), the jetpack as the hub hands it
// out, doors with keys and switches, a lift and a teleporter.
TEST(StageCompiler, ReachFollowsWaterGearAndMovers) {
    const std::string mia = "EMHX MIA \"Al\" @m MIA_NORMAL\n";
    // a shelf six tiles over the floor with a column of caves water beside it
    const std::string waterfall =
        "..............\n"
        "..............\n"
        "...m..........\n"
        "..######].....\n"
        "........].....\n"
        "........].....\n"
        "........].....\n"
        "........].....\n"
        "S.......].....\n"
        "####~~~~~~~###\n"
        "####~~~~~~~###\n"
        "##############\n";
    // a ledge eight tiles over the floor; L the foot of a lift beside it
    const std::string ledge =
        "..........\n"
        "......m...\n"
        "......####\n"
        "..........\n"
        "..........\n"
        "..........\n"
        "..........\n"
        "..........\n"
        "S...L.....\n"
        "##########\n";
    // a room walled off to the top; d a door in its wall, T a pad, w a
    // switch and k a key outside, D where the pad lands, K a key inside
    const std::string walled =
        ".......#......\n"
        ".......#......\n"
        ".......#......\n"
        ".......#......\n"
        ".......d......\n"
        "S.wk.T.....DKm\n"
        "##############\n";
    const std::string sealed =
        ".......#......\n"
        ".......#......\n"
        ".......#......\n"
        ".......#......\n"
        ".......#......\n"
        "S.....T#...D.m\n"
        "##############\n";
    const std::string caves = "EMHX TILESET gfx/caves\n";
    const std::string goldDoor = "EMHX DOOR Door GOLD_DOOR @d:0,-64 @d INACTIVE\n";
    const std::string lockedDoor = "EMHX DOOR Gate LOCKED_DOOR @d:0,-64 @d INACTIVE\n";
    const std::string lever = "EMHX SWITCH \"Lever\" Gate \"@none@\" \"@none@\" SWT_PLAYER @w:0,16 INACTIVE\n";
    const std::string outsideKey = "EMHX ITEM 100 \"Gold Key\" @k DataDisk\n";
    const std::string insideKey = "EMHX ITEM 100 \"Gold Key\" @K DataDisk\n";
    const std::string noKeys = "EMHX ITEM 100 \"Disk\" @k DataDisk\nEMHX ITEM 100 \"Disk\" @K DataDisk\n";
    const std::string lift = "EMHX TRAIN Lift @L:0,-224 @L:0,16 0 TR_AT_END INACTIVE\n";
    struct Case {
        const char* name;
        std::string layout;
        std::string lines;
        bool reachable;
    };
    const Case cases[] = {
        {"exit walled off", sealed, "EMHX LINEDEF \"@none@\" Exit \"@none@\" [m] ACTIVE\n", false},
        {"swim up a caves waterfall", waterfall, caves + "EMHX STAGENAME \"Dry\"\n" + mia, true},
        {"waterfall on an ice stage", waterfall, caves + "EMHX STAGENAME \"Ice Dry\"\n" + mia, false},
        {"dive longer than a breath", longDive(), "EMHX STAGENAME \"Dry\"\n" + mia, false},
        {"dive with the aqua lung", longDive(), "EMHX STAGENAME \"Wet\"\n" + mia, true},
        {"ledge before the jetpack", ledge, "EMHX STAGENAME \"Wet\"\n" + mia, false},
        {"ledge with the jetpack", ledge, "EMHX STAGENAME \"High\"\n" + mia, true},
        {"ledge by lift", ledge, "EMHX STAGENAME \"Dry\"\n" + lift + mia, true},
        {"gold door, key outside", walled, goldDoor + outsideKey + mia, true},
        {"gold door, key behind it", walled, goldDoor + insideKey + mia, false},
        {"locked door, lever outside", walled, lockedDoor + lever + noKeys + mia, true},
        {"locked door, no lever", walled, lockedDoor + noKeys + mia, false},
        {"teleporter", sealed, "EMHX TELEPORTER Pad @T:0,16 @D ACTIVE\n" + mia, true},
        {"teleporter switched off", sealed, "EMHX TELEPORTER Pad @T:0,16 @D INACTIVE\n" + mia, false},
    };
    for (const Case& c : cases) {
        Result r = compile("LEGEND ] tile 246\nLAYOUT\n" + c.layout + "END\nEMHX START @S\n" + c.lines, hubNames());
        ASSERT_TRUE(r.ok()) << c.name << "\n" << stagec::formatMessages(c.name, r);
        EXPECT_EQ(!c.reachable, warnsOfReach(r)) << c.name << "\n" << stagec::formatMessages(c.name, r);
    }
}

// Only what the stage needs is worth a warning: a coin out of reach is
// the designer's business, a key that a required door takes is not.
TEST(StageCompiler, WarnsOnlyAboutWhatTheStageNeeds) {
    const std::string pit =
        "......#...\n"
        "......#...\n"
        "......#...\n"
        "S.....#.c.\n"
        "##########\n";
    struct Case {
        const char* name;
        std::string lines;
        bool warned;
    };
    const Case cases[] = {
        {"a coin", "EMHX ITEM 100 \"Coin\" @c DataDisk\n", false},
        {"an item an objective names", "EMHX ITEM 100 \"Disk\" @c DataDisk\nEMHX OBJECTIVE \"Get it\" \"Disk\" 1 ACTIVE\n",
         true},
        {"an item an inactive objective names",
         "EMHX ITEM 100 \"Disk\" @c DataDisk\nEMHX OBJECTIVE \"Get it\" \"Disk\" 1 INACTIVE\n", false},
        {"a key a door takes", "EMHX ITEM 100 \"Gold Key\" @c DataDisk\nEMHX DOOR Door GOLD_DOOR 0 0 0 64 ACTIVE\n", true},
        {"a switch an objective names",
         "EMHX SWITCH \"Valve\" @none@ \"@none@\" \"@none@\" SWT_PLAYER @c INACTIVE\n"
         "EMHX OBJECTIVE \"Shut it\" \"Valve\" 1 ACTIVE\n",
         true},
        {"a line nothing names", "EMHX LINEDEF \"Hi\" Message \"@none@\" [c] ACTIVE\n", false},
        {"the exit", "EMHX LINEDEF \"@none@\" Exit \"@none@\" [c] ACTIVE\n", true},
        {"an MIA", "EMHX MIA \"Al\" @c MIA_NORMAL\n", true},
    };
    for (const Case& c : cases) {
        Result r = compile("LAYOUT\n" + pit + "END\nEMHX START @S\n" + c.lines);
        ASSERT_TRUE(r.ok()) << c.name << "\n" << stagec::formatMessages(c.name, r);
        EXPECT_EQ(c.warned, warnsOfReach(r)) << c.name << "\n" << stagec::formatMessages(c.name, r);
    }
}

// The gear a Normal player owns when the hub first opens a stage.
TEST(StageCompiler, HubGivesTheGearOwnedWhenAStageOpens) {
    stagec::Hub hub;
    hub.stages = {{"Meadow", "@none@"},
                  {"Side Cave", "Stages 4"},
                  {"BioMech Depot", "Stages 5"},
                  {"BioMech Communications", "Stages 10"},
                  {"BioMech Assimilator", "Stages 15"},
                  {"BioMech HQ", "Stages 21"},
                  {"Tunnel", "BioMech Communications"},
                  {"Deeper Tunnel", "Tunnel"},
                  {"Chimney", "BioMech Assimilator"},
                  {"Tomb", "BioMech Depot"},
                  {"Loop", "Loop"}};
    struct Case {
        const char* stage;
        bool aquaLung;
        bool jetpack;
    };
    const Case cases[] = {
        {"Meadow", false, false},        {"Side Cave", false, false},     {"BioMech Depot", false, false},
        {"BioMech Communications", false, false}, {"BioMech Assimilator", true, false},
        {"BioMech HQ", true, true},      {"Tunnel", true, false},         {"Deeper Tunnel", true, false},
        {"Chimney", true, true},         {"Tomb", false, false},          {"Not In The Hub", false, false},
        {"Loop", false, false},
    };
    for (const Case& c : cases) {
        stagec::Gear g = hub.gearFor(c.stage);
        EXPECT_EQ(c.aquaLung, g.aquaLung) << c.stage;
        EXPECT_EQ(c.jetpack, g.jetpack) << c.stage;
    }
}

struct Refusal {
    const char* name;
    std::string source;
    int line;  // 0: the file as a whole
    const char* says;
};

TEST(StageCompiler, RefusesMalformedSources) {
    const std::string start = "EMHX START @S\n";
    const Refusal cases[] = {
        {"unknown keyword", room(start + "EMHX STRAT 1 2\n"), ROOM_LINES + 2, "unknown keyword 'STRAT'"},
        {"keyword case", room(start + "EMHX stagename \"A\"\n"), ROOM_LINES + 2, "unknown keyword"},
        {"skill letter", room(start + "EMZ STAGENAME \"A\"\n"), ROOM_LINES + 2, "unknown skill word 'EMZ'"},
        {"define", room(start + "EMHX MIA \"Al\" @e MIA_SCARED\n"), ROOM_LINES + 2, "unknown define name 'MIA_SCARED'"},
        {"flag define", room(start + "EMHX LINEDEF \"Hi\" Message \"@none@\" [e] ON\n"), ROOM_LINES + 2,
         "unknown define name 'ON'"},
        {"flag token", room(start + "EMHX DEFENEMY \"Bat\" PistolZorpRight PistolZorpLeft PistolZorpHurt \"Pistol\" 1 "
                                    "1 ENT_FLIES+ENT_BOGUS\n"),
         ROOM_LINES + 2, "unknown define name 'ENT_BOGUS'"},
        {"sprite", room(start + "EMHX ITEM 101 \"Disk\" @e DiskData\n"), ROOM_LINES + 2, "unknown sprite name 'DiskData'"},
        {"enemy", room(start + "EMHX ENEMY \"Pistol Zorb\" @e\n"), ROOM_LINES + 2, "unknown enemy definition"},
        {"outside the limits", room(start + "EMHX CLIPPING 0 0 0 0\nEMHX ENEMY \"Pistol Zorp\" 700 100\n"),
         ROOM_LINES + 3, "outside the clipping limits"},
        {"camera past the map layer", room(start + "EMHX CLIPPING 0 0 0 8672\n"), ROOM_LINES + 2,
         "past the camera's limits"},
        {"above the limits", room(start + "EMHX ITEM 101 \"Disk\" 100 -40 DataDisk\n"), ROOM_LINES + 2,
         "outside the clipping limits"},
        {"trap outside", room(start + "EMHX TRAP t TRAP_TYPE_MINE 10 0 0 0 9000 100 0 0 ActiveMine ACTIVE\n"),
         ROOM_LINES + 2, "outside the clipping limits"},
        {"inside a wall", room("EMHX START 0 0\n"), ROOM_LINES + 1, "inside a solid tile"},
        {"no START", room("EMHX STAGENAME \"A\"\n"), 0, "no START for skill E"},
        {"START missing a skill", room("EMH START @S\n"), 0, "no START for skill X"},
        {"marker missing", room(start + "EMHX ENEMY \"Pistol Zorp\" @q\n"), ROOM_LINES + 2, "marker 'q' is not in the layout"},
        {"two repeated markers", "LAYOUT\n.S.aa.bb.\n#########\nEND\nEMHX START @S\nEMHX TELEPORTER t @a @b ACTIVE\n",
         6, "two repeated markers on one line"},
        {"lift flag", room(start + "EMHX TRAIN t @S @S 0 TRUE ACTIVE\n"), ROOM_LINES + 2, "unknown define name 'TRUE'"},
        {"too few values", room(start + "EMHX TIMELIMIT 5\n"), ROOM_LINES + 2, "too few values"},
        {"too many values", room(start + "EMHX REQUIREDMIAS 1 2\n"), ROOM_LINES + 2, "takes 1 values, found 2"},
        {"not a number", room(start + "EMHX REQUIREDMIAS one\n"), ROOM_LINES + 2, "expected a number"},
        {"unquoted name", room(start + "EMHX STAGENAME Room\n"), ROOM_LINES + 2, "must be quoted"},
        {"empty quote", room(start + "EMHX OBJECTIVE \"\" \"Exit\" 1 ACTIVE\n"), ROOM_LINES + 2, "must have 1 to 99"},
        {"long name", room(start + "EMHX MIA \"" + std::string(50, 'a') + "\" @e MIA_NORMAL\n"), ROOM_LINES + 2,
         "must have 1 to 49"},
        {"open quote", room(start + "EMHX STAGENAME \"Room\n"), ROOM_LINES + 2, "unterminated quoted text"},
        {"alpha tiles skill", room(start + "EM ALPHATILES 130 131 -1\n"), ROOM_LINES + 2, "four letters"},
        {"alpha tiles end", room(start + "EMHX ALPHATILES 130 131\n"), ROOM_LINES + 2, "ending with -1"},
        {"lost on a revisit", room(start + "EMHX PREVIOUSLY_VISITED\nEMHX MIA \"Al\" @e MIA_NORMAL\n"),
         ROOM_LINES + 3, "after PREVIOUSLY_VISITED is lost"},
        {"doubled on a revisit", room(start + "EMHX PREVIOUSLY_VISITED\n"), ROOM_LINES + 1,
         "before PREVIOUSLY_VISITED is read twice"},
        {"layout character", "LAYOUT\n#@#\nEND\nEMHX START 0 0\n", 2, "unknown layout character '@'"},
        {"no layout", "EMHX START 0 0\n", 1, "expected LEGEND, ORIGIN or LAYOUT"},
        {"layout without END", "LAYOUT\n###\n", 0, "LAYOUT block without END"},
        {"bad legend", "LEGEND x auto 110\nLAYOUT\nx\nEND\n", 1, "bad LEGEND kind 'auto'"},
        {"layout off the map", "ORIGIN 399 0\nLAYOUT\n..\nEND\nEMHX START 0 0\n", 1, "does not fit"},
    };
    for (const Refusal& c : cases) {
        Result r = compile(c.source);
        std::string report = stagec::formatMessages(c.name, r);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_TRUE(r.output.empty()) << c.name;
        bool found = false;
        for (const stagec::Message& m : r.messages) {
            found = found || (m.error && m.line == c.line && m.text.find(c.says) != std::string::npos);
        }
        EXPECT_TRUE(found) << c.name << ": expected line " << c.line << " to say \"" << c.says << "\", got:\n"
                           << report;
    }
}

}  // namespace
