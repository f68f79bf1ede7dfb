#pragma once
// Where the hero can get to from his start: a search over the places he can
// stand, trying walks, falls and jumps with the game's own movement numbers
// against the stage's tiles. Water he reaches counts as reached whole, and he
// leaps out of it from its surface. Crates count as open (he shoots them);
// lifts and doors are not modelled.

#include <vector>

namespace stagec {

struct ReachMap {
    std::vector<unsigned char> tiles;    // 400 x 300 tile numbers, row by row
    std::vector<unsigned char> touched;  // cells the hero's box has been in
    int limitRight = 11520;
    int limitUp = 0;
    int limitDown = 8640;

    ReachMap();
    int tile(int x, int y) const;
    bool reached(int column, int row) const;
    // Where something dropped at a pixel comes to rest (its cell), then
    // whether the hero has been there or beside it.
    bool objectReached(int px, int py) const;
    bool boxReached(int px, int py, int w, int h) const;
};

// Fills `touched` from a start position in pixels.
void findReach(ReachMap& map, int startX, int startY);

}  // namespace stagec
