/*
 * Clamps and wraps numbers in place, sets and clears flag bits, runs the Park-Miller generator
 * whose only state is randomState, turns two points into a per-step direction and formats seconds
 * as text. seedRandom sets the state, each prand call advances it once, and rrand draws one prand
 * value unless its range is zero.
 */
#include "resources/mathfuncs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
const int PM_MODULUS = 2147483647;
const int PM_MULTIPLIER = 16807;
const int PM_QUOTIENT = 127773;  // modulus / multiplier
const int PM_REMAINDER = 2836;   // modulus % multiplier
}

int randomState = 0;

template <typename T, typename L>
static void limitValue(T& value, L min, L max)
{
    if (value < min) {
        value = static_cast<T>(min);
    }
    if (value > max) {
        value = static_cast<T>(max);
    }
}

template <typename T, typename L>
static void wrapValue(T& value, L min, L max)
{
    if (value < min) {
        value = static_cast<T>(max);
    } else if (value > max) {
        value = static_cast<T>(min);
    }
}

void limitChar(signed char& value, int min, int max) { limitValue(value, min, max); }
void limitChar(unsigned char& value, int min, int max) { limitValue(value, min, max); }
void limitInt(int& value, int min, int max) { limitValue(value, min, max); }
void limitFloat(float& value, float min, float max) { limitValue(value, min, max); }

void wrapChar(signed char& value, int min, int max) { wrapValue(value, min, max); }
void wrapInt(int& value, int min, int max) { wrapValue(value, min, max); }
void wrapFloat(float& value, float min, float max) { wrapValue(value, min, max); }

void addBit(long& flags, long bit)
{
    if ((flags & bit) == 0) {
        flags += bit;
    }
}

void removeBit(long& flags, long bit)
{
    if ((flags & bit) != 0) {
        flags -= bit;
    }
}

void addBit(int& flags, int bit)
{
    if ((flags & bit) == 0) {
        flags += bit;
    }
}

void removeBit(int& flags, int bit)
{
    if ((flags & bit) != 0) {
        flags -= bit;
    }
}

void seedRandom(int seed)
{
    randomState = seed;
}

// Schrage's method keeps every intermediate product inside 32 bits.
int prand()
{
    int next = PM_MULTIPLIER * (randomState % PM_QUOTIENT) - PM_REMAINDER * (randomState / PM_QUOTIENT);
    // Seed 1 gives 16807·1 − 2836·0 = 16807; the next draw gives 16807·16807 = 282475249. A
    // negative difference is brought back into range by adding the modulus.
    if (next < 0) {
        next += PM_MODULUS;
    }
    randomState = next;
    return next;
}

int rrand(int min, int max)
{
    // range counts the values from min to max inclusive: rrand(3, 5) has a range of 3 and returns
    // 3 + prand() % 3, one of 3, 4 or 5.
    int range = max + 1 - min;
    if (range == 0) {
        return min;
    }
    return min + (prand() % range);
}

void getSlope(float x1, float y1, float x2, float y2, float& dx, float& dy)
{
    float rawX = x1 - x2;
    float rawY = y1 - y2;
    // steps is the longer axis distance, truncated: with (x1, y1) = (10, 4) and (x2, y2) = (0, 0)
    // it is 10, giving dx 1 and dy 0.4. A distance under 1 on both axes gives 0 and a zero
    // direction.
    int steps = static_cast<int>(std::fmax(std::fabs(rawX), std::fabs(rawY)));
    if (steps == 0) {
        dx = 0;
        dy = 0;
        return;
    }
    float step = 1.0f / steps;
    dx = rawX * step;
    dy = rawY * step;
}

const char* getTimeString(int seconds)
{
    static char text[64];
    // Example: 3725 seconds gives "1h 2m 5s".
    int hours = seconds / 3600;
    int minutes = (seconds % 3600) / 60;
    int secs = seconds % 60;
    snprintf(text, sizeof(text), "%dh %dm %ds", hours, minutes, secs);
    return text;
}
