#pragma once

// Clamp: below min becomes min, then above max becomes max, so max wins
// when the limits are crossed.
void limitChar(signed char& value, int min, int max);
void limitChar(unsigned char& value, int min, int max);
void limitInt(int& value, int min, int max);
void limitFloat(float& value, float min, float max);

// One step past an end jumps to the other end; no modulo.
void wrapChar(signed char& value, int min, int max);
void wrapInt(int& value, int min, int max);
void wrapFloat(float& value, float min, float max);

// Flag words: add only when no bit of the mask is set, remove only when
// some bit is set, so an unbalanced call never corrupts other bits' sums.
void addBit(long& flags, long bit);
void removeBit(long& flags, long bit);
void addBit(int& flags, int bit);
void removeBit(int& flags, int bit);

// The one random generator of the game (Park-Miller minimal standard).
// Replays rely on it being seeded once and drawn in a fixed order.
extern int randomState;
void seedRandom(int seed);
int prand();
int rrand(int min, int max);

// Unit-step direction from (x2, y2) towards (x1, y1).
void getSlope(float x1, float y1, float x2, float y2, float& dx, float& dy);

// "%dh %dm %ds"; the text lives in one static buffer that the next call
// overwrites.
const char* getTimeString(int seconds);
