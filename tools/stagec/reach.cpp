// The reach search: the hero's movement step against the tiles (gravity,
// one axis at a time, flush stops and landings as the game moves him),
// tried from every place he can stand with a set of ways to steer a walk,
// a fall or a jump; then swims on a breath of air and jetpack hops from
// what that found, until nothing new turns up.
#include "reach.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <string>
#include <utility>

namespace stagec {

namespace {

const int COLUMNS = 400;
const int ROWS = 300;
const int TILE = 32;
const int HERO_W = 24;
const int HERO_H = 28;
const float WALK_PX = 4.0f;
const float JUMP_SPEED = -10.25f;
const float GRAVITY = 0.5f;
const float MAX_FALL = 12.0f;
const int WORLD_MIN_X = 10;
const int VIEW_RIGHT_SLACK = 608;    // the hero may go this far past limitRight
const int TOP_SLACK = 5;
const int FALL_OUT_PX = 500;         // below limitDown + this he is lost
const int MAX_FRAMES = 400;
const int NEVER = 1 << 30;
const int STEER_FRAMES[] = {4, 8, 12, 16, 20, 26};
const int WATER = 1;
const int WATER_SURFACE = 200;
const int SLIME = 2;
const int LAVA = 3;
const int FIRST_SOLID = 9;           // 4..8 are crates: shot away, so open
const int LAST_SOLID = 119;
// His seven units of air last 61 frames each; after that he drowns a
// health point every 30 frames, which no route should count on.
const int BREATH_FRAMES = 7 * 61;
const int UNLIMITED = 1 << 28;
// Swimming a tile: 4 pixels a frame sideways and up, 2 down.
const int SWIM_ACROSS_FRAMES = TILE / 4;
const int SWIM_DOWN_FRAMES = TILE / 2;
// Seven fuel units of 61 frames carry him some 420 frames; speeding up and
// braking by 0.1 a frame (top speed 8) he averages about half his top
// speed over a flight with turns: about 48 tiles of path.
const int FLIGHT_TILES = 48;

// Input for a simulated move: `first` until frame `change`, then `then`.
struct Steer {
    int first;
    int change;
    int then;
};

struct Hero {
    float x, y, dx, dy;
    bool falling;
};

enum class End { Landed, Water, Lost };

class Search {
public:
    explicit Search(ReachMap& m);
    // More places to start from; what was found before stays found.
    void add(const std::vector<std::pair<int, int>>& drops, const std::vector<std::pair<int, int>>& stands);

private:
    ReachMap& map;
    std::set<std::pair<int, int>> standing;
    std::deque<std::pair<int, int>> queue;
    std::vector<int> breath;          // most air left on reaching a swim cell
    std::vector<int> flight;          // fewest tiles flown to reach a cell
    std::vector<unsigned char> ground;  // cells he walked, jumped or fell through
    std::set<std::pair<int, int>> exits;  // swim cell and way out (up, sides, down), tried once
    std::vector<Steer> jumps;
    int waterCell = 0;                // where the last simulated move entered water

    bool inside(int c, int r) const { return c >= 0 && r >= 0 && c < COLUMNS && r < ROWS; }
    int at(int c, int r) const { return r * COLUMNS + c; }
    bool solid(int c, int r) const;
    bool airLike(int t) const;
    bool water(int t) const;
    bool swimmable(int c, int r) const;
    bool open(int c, int r) const;
    void touch(const Hero& h);
    bool stepX(Hero& h) const;
    void stepY(Hero& h, bool& landed) const;
    bool enteredWater(const Hero& h);
    End simulate(Hero h, const Steer& steer, bool walkOneFrame, Hero& last);
    void arrive(End end, const Hero& h);
    void dive(int c0, int r0);
    void leapsFrom(int c, int r);
    void walksOut(int c, int r, int d);
    void fallsOut(int c, int r);
    void expand(int x, int y);
    bool fly();
};

bool Search::solid(int c, int r) const {
    int t = map.tile(c, r);
    return (t >= FIRST_SOLID && t <= LAST_SOLID) || (inside(c, r) && map.shut[at(c, r)] != 0);
}

// The tiles that put him back into air (and leap him out of water).
bool Search::airLike(int t) const {
    return t == 0 || t == 127 || t == 129 || t == 242 || t == 243 || (t == 244 && map.cavesTileset) ||
           (t == 247 && map.grasslandsTileset);
}

bool Search::water(int t) const {
    return t == WATER || (t == 246 && map.cavesTileset) ||
           (t == 247 && map.cavesTileset && !map.grasslandsTileset);
}

// In water he keeps swimming through anything that is neither air-like nor
// another liquid: the surface row, waterfalls, backdrop.
bool Search::swimmable(int c, int r) const {
    int t = map.tile(c, r);
    return inside(c, r) && !solid(c, r) && !airLike(t) && t != SLIME && t != LAVA && !(t >= 214 && t <= 220);
}

// Room for him in flight: not solid, not a liquid he would drop into.
bool Search::open(int c, int r) const {
    int t = map.tile(c, r);
    return inside(c, r) && !solid(c, r) && !water(t) && t != WATER_SURFACE && t != SLIME && t != LAVA &&
           !(t >= 214 && t <= 220) && r * TILE + TILE > map.limitUp + TOP_SLACK &&
           r * TILE <= map.limitDown + FALL_OUT_PX && c * TILE <= map.limitRight + VIEW_RIGHT_SLACK;
}

void Search::touch(const Hero& h) {
    int ix = static_cast<int>(h.x), iy = static_cast<int>(h.y);
    for (int r = iy >> 5; r <= (iy + HERO_H - 1) >> 5; r++) {
        for (int c = ix >> 5; c <= (ix + HERO_W - 1) >> 5; c++) {
            if (inside(c, r)) {
                map.touched[at(c, r)] = 1;
                ground[at(c, r)] = 1;
            }
        }
    }
}

// The horizontal half of the movement step; true when a wall stopped him.
bool Search::stepX(Hero& h) const {
    if (h.dx == 0) {
        return false;
    }
    int ix = static_cast<int>(std::lround((h.x + h.dx) * 100) / 100), iy = static_cast<int>(h.y);
    int cl = ix >> 5, cr = (ix + HERO_W - 1) >> 5, rt = iy >> 5, rb = (iy + HERO_H - 1) >> 5;
    bool blocked = ix < 0 || iy < 0;
    if (!blocked && h.dx > 0 && (solid(cr, rt) || solid(cr, rb))) {
        h.x = static_cast<float>(((ix + HERO_W - 1) & ~31) - HERO_W);
        blocked = true;
    } else if (!blocked && h.dx < 0 && (solid(cl, rt) || solid(cl, rb))) {
        h.x = static_cast<float>(cl * 32 + 32);
        blocked = true;
    }
    if (!blocked) {
        h.x += h.dx;
    }
    return blocked;
}

void Search::stepY(Hero& h, bool& landed) const {
    landed = false;
    int ix = static_cast<int>(h.x), iy = static_cast<int>(h.y + h.dy);
    int cl = ix >> 5, cr = (ix + HERO_W - 1) >> 5, rt = iy >> 5, rb = (iy + HERO_H - 1) >> 5;
    if (h.dy < 0 && (iy < 0 || solid(cl, rt) || solid(cr, rt))) {
        h.y = static_cast<float>(rt * 32 + 32);
        h.dy = 0;
        return;
    }
    if (h.dy > 0 && (solid(cl, rb) || solid(cr, rb))) {
        h.y = static_cast<float>(((iy + HERO_H - 1) & ~31) - HERO_H);
        h.dy = 0;
        h.falling = false;
        landed = true;
        return;
    }
    h.y += h.dy;
}

// The game takes his environment from the tile at his bottom-left corner
// when he moves sideways, and from the top-left one (rising) or the
// bottom-left one (falling) when he moves up or down.
bool Search::enteredWater(const Hero& h) {
    int ix = static_cast<int>(h.x), iy = static_cast<int>(h.y);
    int c = ix >> 5, bottom = (iy + HERO_H - 1) >> 5, top = iy >> 5;
    bool bottomWet = inside(c, bottom) && water(map.tile(c, bottom));
    if ((h.dx != 0 || h.dy >= 0) && bottomWet) {
        waterCell = at(c, bottom);
        return true;
    }
    if (h.dy < 0 && inside(c, top) && water(map.tile(c, top))) {
        waterCell = at(c, top);
        return true;
    }
    return false;
}

// Moves the hero frame by frame until he stands, swims or is lost.
End Search::simulate(Hero h, const Steer& steer, bool walkOneFrame, Hero& last) {
    for (int frame = 0; frame < MAX_FRAMES; frame++) {
        int input = frame < steer.change ? steer.first : steer.then;
        h.dx = input * WALK_PX;
        h.falling = true;
        h.dy = std::min(MAX_FALL, std::max(-MAX_FALL, h.dy + GRAVITY));
        stepX(h);
        bool landed = false;
        stepY(h, landed);
        h.x = std::max(static_cast<float>(WORLD_MIN_X), std::min(h.x, static_cast<float>(map.limitRight + VIEW_RIGHT_SLACK)));
        if (h.y < map.limitUp + TOP_SLACK) {
            h.y = static_cast<float>(map.limitUp + TOP_SLACK);
            h.dy = std::max(0.0f, h.dy);
        }
        touch(h);
        last = h;
        if (enteredWater(h)) {
            // frozen water burns like lava: never a way on
            return map.iceStage ? End::Lost : End::Water;
        }
        if (h.y > map.limitDown + FALL_OUT_PX) {
            return End::Lost;
        }
        if (landed && (walkOneFrame || frame > 0)) {
            return End::Landed;
        }
    }
    return End::Lost;
}

void Search::arrive(End end, const Hero& h) {
    int ix = static_cast<int>(h.x), iy = static_cast<int>(h.y);
    if (end == End::Landed && standing.insert({ix, iy}).second) {
        queue.push_back({ix, iy});
    } else if (end == End::Water) {
        dive(waterCell % COLUMNS, waterCell / COLUMNS);
    }
}

// Swimming on one breath (all the air he wants with the aqua lung), filled
// again wherever his head comes up into air; from there he leaps out, and
// he steps or drops out where air lies beside or below.
void Search::dive(int c0, int r0) {
    int full = map.aquaLung ? UNLIMITED : BREATH_FRAMES;
    std::vector<std::pair<int, int>> todo = {{at(c0, r0), full}};
    while (!todo.empty()) {
        auto [cell, air] = todo.back();
        todo.pop_back();
        int c = cell % COLUMNS, r = cell / COLUMNS;
        if (!swimmable(c, r) || air <= breath[cell]) {
            continue;
        }
        map.touched[cell] = 1;
        bool surface = r > 0 && airLike(map.tile(c, r - 1)) && !solid(c, r - 1);
        if (surface) {
            air = full;
            map.touched[at(c, r - 1)] = 1;
            if (exits.insert({cell, 0}).second) {
                leapsFrom(c, r);
            }
        }
        breath[cell] = air;
        for (int d : {-1, 1}) {
            if (inside(c + d, r) && airLike(map.tile(c + d, r)) && !solid(c + d, r) &&
                exits.insert({cell, d + 2}).second) {
                walksOut(c, r, d);
            }
        }
        if (r + 1 < ROWS && airLike(map.tile(c, r + 1)) && !solid(c, r + 1) && exits.insert({cell, 4}).second) {
            fallsOut(c, r);
        }
        // with the aqua lung every stroke is free: one visit a cell
        int across = map.aquaLung ? 0 : SWIM_ACROSS_FRAMES;
        int down = map.aquaLung ? 0 : SWIM_DOWN_FRAMES;
        const std::pair<int, int> moves[] = {{-1, across}, {1, across}, {-COLUMNS, across}, {COLUMNS, down}};
        for (auto [step, frames] : moves) {
            int next = cell + step;
            bool sameRow = step == -COLUMNS || step == COLUMNS || next / COLUMNS == r;
            if (next >= 0 && next < COLUMNS * ROWS && sameRow && air - frames > breath[next] &&
                air - frames >= 0) {
                todo.push_back({next, air - frames});
            }
        }
    }
}

// Swimming up, he leaves the water at the leap speed once his head is out.
void Search::leapsFrom(int c, int r) {
    for (int offset : {0, 8}) {
        Hero h{static_cast<float>(c * 32 + offset), static_cast<float>(r * 32 - 4), 0, JUMP_SPEED, true};
        int ix = static_cast<int>(h.x), iy = static_cast<int>(h.y);
        if (solid(ix >> 5, iy >> 5) || solid((ix + HERO_W - 1) >> 5, iy >> 5)) {
            continue;
        }
        for (const Steer& s : jumps) {
            Hero last{};
            End end = simulate(h, s, false, last);
            if (end != End::Water) {
                arrive(end, last);
            }
        }
    }
}

// Swimming sideways into air-like tiles, he is on foot again there.
void Search::walksOut(int c, int r, int d) {
    Hero h{static_cast<float>(d > 0 ? (c + 1) * TILE : c * TILE - HERO_W), static_cast<float>(r * TILE + 2), 0, 0,
           true};
    for (const Steer& s : {Steer{d, NEVER, d}, Steer{d, 4, 0}, Steer{d, 8, 0}, Steer{d, 8, -d}}) {
        Hero last{};
        End end = simulate(h, s, true, last);
        if (end != End::Water) {
            arrive(end, last);
        }
    }
}

// Swimming down out of the bottom of a waterfall, he drops into the air.
void Search::fallsOut(int c, int r) {
    Hero h{static_cast<float>(c * TILE + 4), static_cast<float>((r + 1) * TILE), 0, 0, true};
    for (int d : {-1, 0, 1}) {
        Hero last{};
        End end = simulate(h, Steer{d, NEVER, d}, false, last);
        if (end != End::Water) {
            arrive(end, last);
        }
    }
}

void Search::expand(int x, int y) {
    Hero stand{static_cast<float>(x), static_cast<float>(y), 0, 0, false};
    for (int d : {-1, 1}) {
        for (const Steer& s : {Steer{d, NEVER, d}, Steer{d, 4, 0}, Steer{d, 8, 0}, Steer{d, 16, 0},
                               Steer{d, 8, -d}, Steer{d, 16, -d}}) {
            Hero last{};
            arrive(simulate(stand, s, true, last), last);
        }
    }
    Hero jump = stand;
    jump.dy = JUMP_SPEED;
    for (const Steer& s : jumps) {
        Hero last{};
        arrive(simulate(jump, s, false, last), last);
    }
}

// Jetpack hops: from every open cell he has been in on foot (with a full
// tank: he waits for it to fill), a tankful of flight through open cells;
// where a flight ends over ground he stands, over water he swims.
bool Search::fly() {
    std::deque<int> todo;
    for (int cell = 0; cell < COLUMNS * ROWS; cell++) {
        if (ground[cell] != 0 && flight[cell] != 0 && open(cell % COLUMNS, cell / COLUMNS)) {
            flight[cell] = 0;
            todo.push_back(cell);
        }
    }
    bool found = false;
    while (!todo.empty()) {
        int cell = todo.front();
        todo.pop_front();
        int c = cell % COLUMNS, r = cell / COLUMNS;
        map.touched[cell] = 1;
        if (solid(c, r + 1) && standing.insert({c * TILE + 4, r * TILE + TILE - HERO_H}).second) {
            queue.push_back({c * TILE + 4, r * TILE + TILE - HERO_H});
            found = true;
        }
        if (inside(c, r + 1) && (water(map.tile(c, r + 1)) || map.tile(c, r + 1) == WATER_SURFACE) &&
            !map.iceStage && breath[at(c, r + 1)] < 0) {
            dive(c, r + 1);
            found = true;
        }
        if (flight[cell] >= FLIGHT_TILES) {
            continue;
        }
        for (auto [dc, dr] : {std::pair<int, int>{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            if (open(c + dc, r + dr) && flight[at(c + dc, r + dr)] > flight[cell] + 1) {
                flight[at(c + dc, r + dr)] = flight[cell] + 1;
                todo.push_back(at(c + dc, r + dr));
            }
        }
    }
    return found;
}

Search::Search(ReachMap& m)
    : map(m), breath(COLUMNS * ROWS, -1), flight(COLUMNS * ROWS, NEVER), ground(COLUMNS * ROWS, 0) {
    for (int d : {-1, 0, 1}) {
        jumps.push_back(Steer{d, NEVER, d});
        for (int k : STEER_FRAMES) {
            for (int e : {-1, 0, 1}) {
                if (e != d) {
                    jumps.push_back(Steer{d, k, e});
                }
            }
        }
    }
}

void Search::add(const std::vector<std::pair<int, int>>& drops, const std::vector<std::pair<int, int>>& stands) {
    for (auto [x, y] : drops) {
        Hero start{static_cast<float>(x), static_cast<float>(y), 0, 0, true};
        Hero last{};
        arrive(simulate(start, Steer{0, NEVER, 0}, true, last), last);
    }
    for (auto [x, y] : stands) {
        touch(Hero{static_cast<float>(x), static_cast<float>(y), 0, 0, false});
        arrive(End::Landed, Hero{static_cast<float>(x), static_cast<float>(y), 0, 0, false});
    }
    do {
        while (!queue.empty()) {
            auto [x, y] = queue.front();
            queue.pop_front();
            expand(x, y);
        }
    } while (map.jetpack && fly());
}

const int NORMAL_DOOR = 1;
const int LOCKED_DOOR = 2;
const int GOLD_DOOR = 3;
const int SLIDE_DOOR = 6;
const int SLIDE_LOCKED_DOOR = 7;
const int SLIDE_GOLD_DOOR = 8;
const char* const DOOR_KEYS[] = {"Gold Key", "Silver Key", "Bronze Key"};
const int PAD_X = 16;  // the pad's touch box within its picture
const int PAD_Y = -20;
const int PAD_W = 32;
const int PAD_H = 25;
const int LIFT_W = 64;
const int LIFT_H = 16;

// The key a gold, silver or bronze door (upright or sliding) takes.
const char* doorKey(int kind) {
    int k = kind >= SLIDE_GOLD_DOOR ? kind - SLIDE_GOLD_DOOR : kind - GOLD_DOOR;
    return kind >= GOLD_DOOR && kind != SLIDE_DOOR && kind != SLIDE_LOCKED_DOOR && k >= 0 && k < 3 ? DOOR_KEYS[k]
                                                                                                  : nullptr;
}

// The movers' fixed point: the search from START and from every lift stop,
// block and pad destination found so far; a door that opens starts the
// search afresh, since moves it stopped may now go on.
class MoverRound {
public:
    MoverRound(ReachMap& m, StageMovers& v)
        : map(m), movers(v), ridden(v.lifts.size()), used(v.pads.size()), pushed(v.blocks.size()) {}
    void run(int startX, int startY);

private:
    ReachMap& map;
    StageMovers& movers;
    std::vector<bool> ridden;
    std::vector<bool> used;
    std::vector<bool> pushed;
    std::vector<std::pair<int, int>> drops;
    std::vector<std::pair<int, int>> stands;

    void shutDoors();
    void startPlaces(int startX, int startY);
    void pushRange(const Block& b);
    bool itemReached(const std::string& name) const;
    bool holds(const std::string& name) const;
    std::set<std::string> firedLinks() const;
    bool openDoors();
    bool rideAndPush();
};

void MoverRound::shutDoors() {
    std::fill(map.shut.begin(), map.shut.end(), 0);
    for (const Door& d : movers.doors) {
        if (!d.open) {
            map.shutBox(d.x, d.y, d.w, d.h);
        }
    }
}

void MoverRound::startPlaces(int startX, int startY) {
    drops = {{startX, startY}};
    stands.clear();
    for (size_t i = 0; i < movers.lifts.size(); i++) {
        const Lift& l = movers.lifts[i];
        if (ridden[i]) {
            stands.push_back({l.x1 + (LIFT_W - HERO_W) / 2, l.y1 - HERO_H});
            stands.push_back({l.x2 + (LIFT_W - HERO_W) / 2, l.y2 - HERO_H});
        }
    }
    for (size_t i = 0; i < movers.blocks.size(); i++) {
        if (pushed[i]) {
            pushRange(movers.blocks[i]);
        }
    }
    for (size_t i = 0; i < movers.pads.size(); i++) {
        if (used[i]) {
            drops.push_back({movers.pads[i].destX, movers.pads[i].destY});
        }
    }
}

// A block he has reached can be pushed anywhere along its flat floor, so
// he can stand on its top at each of those places (one block counted as
// many: he only ever needs it where he climbs).
void MoverRound::pushRange(const Block& b) {
    int c0 = b.x >> 5, r = b.y >> 5;
    for (int d : {-1, 1}) {
        for (int c = c0; c >= 0 && c < COLUMNS; c += d) {
            int below = map.tile(c, r + 1), here = map.tile(c, r);
            bool floor = below >= FIRST_SOLID && below <= LAST_SOLID;
            bool free = !(here >= FIRST_SOLID && here <= LAST_SOLID) && map.shut[r * COLUMNS + c] == 0;
            if (!floor || !free) {
                break;
            }
            stands.push_back({c * TILE + (TILE - HERO_W) / 2, r * TILE - HERO_H});
        }
    }
}

// Whether he can have the item: he reached one that the stage holds, or
// the stage holds none (it is carried in or dropped, which the search does
// not follow).
bool MoverRound::itemReached(const std::string& name) const {
    bool held = false;
    for (const KeyItem& k : movers.items) {
        if (k.name == name) {
            held = true;
            if (map.objectReached(k.x, k.y)) {
                return true;
            }
        }
    }
    return !held;
}

bool MoverRound::holds(const std::string& name) const {
    for (const KeyItem& k : movers.items) {
        if (k.name == name) {
            return true;
        }
    }
    return false;
}

std::set<std::string> MoverRound::firedLinks() const {
    std::set<std::string> links;
    for (const Trigger& t : movers.triggers) {
        if (t.sets && map.boxReached(t.x, t.y, t.w, t.h) && (t.needs.empty() || itemReached(t.needs))) {
            links.insert(t.link);
        }
    }
    return links;
}

// Opens the doors whose keys or triggers he reached; true when one opened.
bool MoverRound::openDoors() {
    std::set<std::string> links = firedLinks();
    bool opened = false;
    for (Door& d : movers.doors) {
        const char* key = doorKey(d.kind);
        bool opens = (key != nullptr && itemReached(key)) ||
                     ((d.kind == LOCKED_DOOR || d.kind == SLIDE_LOCKED_DOOR) && links.count(d.name) != 0);
        if (!d.open && opens) {
            d.open = true;
            opened = true;
        }
    }
    return opened;
}

// Wakes the lifts and pads that reached triggers name, rides the lifts,
// pushes the blocks and steps on the pads he reached; true when any is new.
bool MoverRound::rideAndPush() {
    std::set<std::string> links = firedLinks();
    bool changed = false;
    for (size_t i = 0; i < movers.lifts.size(); i++) {
        Lift& l = movers.lifts[i];
        l.awake = l.awake || links.count(l.name) != 0;
        bool atStop = map.boxReached(l.x1, l.y1 - HERO_H, LIFT_W, HERO_H + LIFT_H) ||
                      map.boxReached(l.x2, l.y2 - HERO_H, LIFT_W, HERO_H + LIFT_H);
        if (l.awake && !ridden[i] && atStop) {
            ridden[i] = true;
            changed = true;
        }
    }
    for (size_t i = 0; i < movers.blocks.size(); i++) {
        if (!pushed[i] && map.boxReached(movers.blocks[i].x, movers.blocks[i].y, TILE, TILE)) {
            pushed[i] = true;
            changed = true;
        }
    }
    for (size_t i = 0; i < movers.pads.size(); i++) {
        Pad& p = movers.pads[i];
        p.active = p.active || links.count(p.name) != 0;
        if (p.active && !used[i] && map.boxReached(p.x + PAD_X, p.y + PAD_Y, PAD_W, PAD_H)) {
            used[i] = true;
            changed = true;
        }
    }
    return changed;
}

void MoverRound::run(int startX, int startY) {
    // Plain doors open when walked into; a key the stage does not hold is
    // carried in or dropped, which the search does not follow.
    for (Door& d : movers.doors) {
        const char* key = doorKey(d.kind);
        d.open = d.open || d.kind == NORMAL_DOOR || d.kind == SLIDE_DOOR || (key != nullptr && !holds(key));
    }
    bool opened = true;
    while (opened) {
        shutDoors();
        std::fill(map.touched.begin(), map.touched.end(), 0);
        Search search(map);
        bool more = true;
        while (more) {
            startPlaces(startX, startY);
            search.add(drops, stands);
            opened = openDoors();
            more = !opened && rideAndPush();
        }
    }
}

}  // namespace

ReachMap::ReachMap() : tiles(COLUMNS * ROWS), touched(COLUMNS * ROWS), shut(COLUMNS * ROWS) {}

int ReachMap::tile(int x, int y) const {
    if (x < 0 || y < 0 || x >= COLUMNS || y >= ROWS) {
        return 0;
    }
    return tiles[y * COLUMNS + x];
}

bool ReachMap::reached(int column, int row) const {
    if (column < 0 || row < 0 || column >= COLUMNS || row >= ROWS) {
        return false;
    }
    return touched[row * COLUMNS + column] != 0;
}

// Things fall (and sink) until something solid is below them.
bool ReachMap::objectReached(int px, int py) const {
    int c = px >> 5, r = py >> 5;
    while (r + 1 < ROWS && !(tile(c, r + 1) >= FIRST_SOLID && tile(c, r + 1) <= LAST_SOLID)) {
        if (reached(c, r)) {
            return true;
        }
        r++;
    }
    return reached(c, r) || reached(c - 1, r) || reached(c + 1, r);
}

bool ReachMap::boxReached(int px, int py, int w, int h) const {
    for (int r = py >> 5; r <= (py + h - 1) >> 5; r++) {
        for (int c = px >> 5; c <= (px + w - 1) >> 5; c++) {
            if (reached(c, r)) {
                return true;
            }
        }
    }
    return false;
}

void ReachMap::shutBox(int px, int py, int w, int h) {
    for (int r = py >> 5; r <= (py + h - 1) >> 5; r++) {
        for (int c = px >> 5; c <= (px + w - 1) >> 5; c++) {
            if (c >= 0 && r >= 0 && c < COLUMNS && r < ROWS) {
                shut[r * COLUMNS + c] = 1;
            }
        }
    }
}

void findReach(ReachMap& map, const std::vector<std::pair<int, int>>& drops,
               const std::vector<std::pair<int, int>>& stands) {
    std::fill(map.touched.begin(), map.touched.end(), 0);
    Search search(map);
    search.add(drops, stands);
}

void findReach(ReachMap& map, int startX, int startY) {
    findReach(map, std::vector<std::pair<int, int>>{{startX, startY}});
}

void findReach(ReachMap& map, int startX, int startY, StageMovers& movers) {
    MoverRound round(map, movers);
    round.run(startX, startY);
}

}  // namespace stagec
