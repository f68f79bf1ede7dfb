// The reach search: the hero's movement step against the tiles (gravity,
// one axis at a time, flush stops and landings as the game moves him),
// tried from every place he can stand with a set of ways to steer a walk,
// a fall or a jump.
#include "reach.h"

#include <cmath>
#include <deque>
#include <set>
#include <utility>

namespace stagec {

namespace {

const int COLUMNS = 400;
const int ROWS = 300;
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
const int FIRST_SOLID = 9;           // 4..8 are crates: shot away, so open
const int LAST_SOLID = 119;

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
    explicit Search(ReachMap& m) : map(m) {}
    void run(int startX, int startY);

private:
    ReachMap& map;
    std::set<std::pair<int, int>> standing;
    std::deque<std::pair<int, int>> queue;
    std::set<int> floodedWater;
    std::vector<Steer> jumps;

    bool solid(int c, int r) const;
    void touch(const Hero& h);
    bool stepX(Hero& h) const;
    void stepY(Hero& h, bool& landed) const;
    End simulate(Hero h, const Steer& steer, bool walkOneFrame, Hero& last);
    void arrive(End end, const Hero& h);
    void flood(int c, int r);
    void leapsFrom(int c, int r);
    void expand(int x, int y);
};

bool Search::solid(int c, int r) const {
    int t = map.tile(c, r);
    return t >= FIRST_SOLID && t <= LAST_SOLID;
}

void Search::touch(const Hero& h) {
    int ix = static_cast<int>(h.x), iy = static_cast<int>(h.y);
    for (int r = iy >> 5; r <= (iy + HERO_H - 1) >> 5; r++) {
        for (int c = ix >> 5; c <= (ix + HERO_W - 1) >> 5; c++) {
            if (c >= 0 && r >= 0 && c < COLUMNS && r < ROWS) {
                map.touched[r * COLUMNS + c] = 1;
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
        int ix = static_cast<int>(h.x), iy = static_cast<int>(h.y);
        if (map.tile(ix >> 5, (iy + HERO_H - 1) >> 5) == WATER) {
            return End::Water;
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
        flood(ix >> 5, (iy + HERO_H - 1) >> 5);
    }
}

// A body of water he enters is his whole; he leaps out along its surface.
void Search::flood(int c0, int r0) {
    std::vector<std::pair<int, int>> todo = {{c0, r0}};
    while (!todo.empty()) {
        auto [c, r] = todo.back();
        todo.pop_back();
        int t = map.tile(c, r);
        if ((t != WATER && t != WATER_SURFACE) || !floodedWater.insert(r * COLUMNS + c).second) {
            continue;
        }
        map.touched[r * COLUMNS + c] = 1;
        int above = map.tile(c, r - 1);
        if (above != WATER && above != WATER_SURFACE && !solid(c, r - 1)) {
            map.touched[(r - 1) * COLUMNS + c] = 1;
            leapsFrom(c, r);
        }
        todo.insert(todo.end(), {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}});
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

void Search::run(int startX, int startY) {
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
    Hero start{static_cast<float>(startX), static_cast<float>(startY), 0, 0, true};
    Hero last{};
    arrive(simulate(start, Steer{0, NEVER, 0}, true, last), last);
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        expand(x, y);
    }
}

}  // namespace

ReachMap::ReachMap() : tiles(COLUMNS * ROWS), touched(COLUMNS * ROWS) {}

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

void findReach(ReachMap& map, int startX, int startY) {
    Search search(map);
    search.run(startX, startY);
}

}  // namespace stagec
