#pragma once
// Where the hero can get to from his start: a search over the places he can
// stand, trying walks, falls and jumps with the game's own movement numbers
// against the stage's tiles. In water he swims on one breath (unless he has
// the aqua lung) and leaps out where air is above; with the jetpack he flies
// a tankful from anywhere he has walked, jumped or fallen. Crates count as
// open (he shoots them). Shut doors fill their cells; the top of a lift at
// its stops and of a block he pushes are places he stands on; what opens
// doors, wakes lifts and pads is a fixed point over rounds of the search
// (see `StageMovers`).

#include <string>
#include <utility>
#include <vector>

namespace stagec {

struct ReachMap {
    std::vector<unsigned char> tiles;    // 400 x 300 tile numbers, row by row
    std::vector<unsigned char> touched;  // cells the hero's box has been in
    std::vector<unsigned char> shut;     // cells a shut door fills
    int limitRight = 11520;
    int limitUp = 0;
    int limitDown = 8640;
    // The tileset and stage name switch which tiles count as water or air.
    bool cavesTileset = false;
    bool grasslandsTileset = false;
    bool iceStage = false;  // water freezes: it hurts like lava
    bool aquaLung = false;
    bool jetpack = false;

    ReachMap();
    int tile(int x, int y) const;
    bool reached(int column, int row) const;
    // Where something dropped at a pixel comes to rest (its cell), then
    // whether the hero has been there or beside it.
    bool objectReached(int px, int py) const;
    bool boxReached(int px, int py, int w, int h) const;
    void shutBox(int px, int py, int w, int h);
};

// Fills `touched` from start positions in pixels: he drops from each of
// `drops` and stands (to walk or jump from) at each of `stands`.
void findReach(ReachMap& map, const std::vector<std::pair<int, int>>& drops,
               const std::vector<std::pair<int, int>>& stands = {});
void findReach(ReachMap& map, int startX, int startY);

// The stage's lifts, doors, teleporters and what sets them off, searched to
// a fixed point: each round finds where he gets to, then opens the doors,
// wakes the lifts and pads whose keys or triggers he reached, until a round
// changes nothing.
struct Door {
    std::string name;
    int kind;          // NORMAL_DOOR .. and the sliding kinds above 5
    int x, y, w, h;    // where it stands shut
    bool open;
};

struct Lift {
    std::string name;
    int x1, y1, x2, y2;
    bool awake;        // shuttles, or sleeps until the hero steps on
};

struct Pad {
    std::string name;
    int x, y, destX, destY;
    bool active;
};

// A switch or line that sets off everything named `link` once he touches
// its box (and, for a switch, hands over `needs`, an item of the stage).
struct Trigger {
    std::string link;
    std::string needs;  // empty: nothing wanted, or nothing the stage holds
    int x, y, w, h;
    bool sets;          // false: touching it switches its link off
};

// A block he pushes along the floor it stands on and climbs.
struct Block {
    int x, y;
};

struct KeyItem {
    std::string name;
    int x, y;
};

struct StageMovers {
    std::vector<Door> doors;
    std::vector<Lift> lifts;
    std::vector<Pad> pads;
    std::vector<Trigger> triggers;
    std::vector<Block> blocks;
    std::vector<KeyItem> items;  // items a door or switch takes
};

void findReach(ReachMap& map, int startX, int startY, StageMovers& movers);

}  // namespace stagec
