/*
 * Unit tests for the clamping, wrapping and bit helpers, the seeded Park-Miller generator and its
 * ranged draws, slope and time-string formatting, and the owning singly linked List. Each test
 * sets its inputs by hand and checks the results against worked values. The cases pin down edge
 * behaviour that callers rely on, such as crossed limits, empty ranges, a zero seed and removing
 * records during a walk.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "resources/list.h"
#include "resources/mathfuncs.h"

namespace {

// One table row for limitInt or wrapInt: the input, the inclusive bounds, and the value the helper
// must leave in the variable.
struct IntCase {
    int value, min, max, expected;
};

TEST(Math, LimitAndWrapInt)
{
    const IntCase limits[] = {
        {5, 0, 3, 3}, {-1, 0, 3, 0}, {2, 0, 3, 2}, {2, 5, 1, 1},  // crossed limits: max wins
    };
    // Each helper edits its argument in place, so a copy is passed and the original value is kept
    // for the failure message.
    for (const IntCase& c : limits) {
        int v = c.value;
        limitInt(v, c.min, c.max);
        EXPECT_EQ(c.expected, v) << "limitInt(" << c.value << ", " << c.min << ", " << c.max << ")";
    }
    // Wrapping jumps to the opposite bound instead of taking a remainder. For example, -50 in 0..3
    // gives 3, whereas -50 mod 4 would give 2.
    const IntCase wraps[] = {
        {5, 0, 3, 0}, {-1, 0, 3, 3}, {4, 0, 3, 0}, {2, 0, 3, 2}, {-50, 0, 3, 3},  // no modulo
    };
    for (const IntCase& c : wraps) {
        int v = c.value;
        wrapInt(v, c.min, c.max);
        EXPECT_EQ(c.expected, v) << "wrapInt(" << c.value << ", " << c.min << ", " << c.max << ")";
    }
    // A signed char counter stepped from 59 to 60 must wrap back to 0, like a frame counter
    // cycling through 0..59.
    signed char frame = 59;
    frame++;
    wrapChar(frame, 0, 59);
    EXPECT_EQ(0, frame);
    float f = 7.5f;
    limitFloat(f, -1.0f, 2.5f);
    EXPECT_FLOAT_EQ(2.5f, f);
}

TEST(Math, FlagBitsOnlyChangeWhenNeeded)
{
    int flags = 0;
    addBit(flags, 4);
    addBit(flags, 4);
    EXPECT_EQ(4, flags);
    addBit(flags, 4 + 8);  // one bit of the mask is set already: nothing changes
    EXPECT_EQ(4, flags);
    // Removing bit 8, which was never set, leaves 4 as it is; removing 4 then clears the flags.
    removeBit(flags, 8);
    EXPECT_EQ(4, flags);
    removeBit(flags, 4);
    EXPECT_EQ(0, flags);
}

// The minimal standard's published check: seeded with 1, the 10000th
// value is 1043618065.
TEST(Math, ParkMillerCheckValue)
{
    seedRandom(1);
    int value = 0;
    for (int i = 0; i < 10000; i++) {
        value = prand();
    }
    EXPECT_EQ(1043618065, value);

    // With a seed of 0, the first draw is 0, because the multiplier can never move the state off
    // zero.
    seedRandom(0);
    EXPECT_EQ(0, prand());
}

TEST(Math, RrandRangesAndDraws)
{
    seedRandom(42);
    // With max below min, rrand returns the first argument, 3, and the next check shows
    // randomState is still the seed 42.
    EXPECT_EQ(3, rrand(3, 2));
    EXPECT_EQ(42, randomState) << "an empty range must not draw";
    // A one-value range still advances the generator, so the number of calls, not only their
    // results, decides the later sequence.
    EXPECT_EQ(0, rrand(0, 0));
    EXPECT_NE(42, randomState) << "a one-value range still draws";

    seedRandom(7);
    int first[20];
    for (int& v : first) {
        v = rrand(-5, 5);
        EXPECT_GE(v, -5);
        EXPECT_LE(v, 5);
    }
    // Reseeding with 7 must replay the same twenty draws, which is what makes seeded runs
    // repeatable.
    seedRandom(7);
    for (int v : first) {
        EXPECT_EQ(v, rrand(-5, 5));
    }
}

TEST(Math, SlopeAndTime)
{
    float dx = 1, dy = 1;
    // dx and dy start at 1, so reading 0 afterwards proves getSlope wrote them when the two points
    // coincide.
    getSlope(10, 10, 10, 10, dx, dy);
    EXPECT_EQ(0, dx);
    EXPECT_EQ(0, dy);
    // Between (100,50) and (0,0), the longer axis is scaled to 1: dx is 100/100 = 1 and dy is
    // 50/100 = 0.5.
    getSlope(100, 50, 0, 0, dx, dy);
    EXPECT_FLOAT_EQ(1.0f, dx);
    EXPECT_FLOAT_EQ(0.5f, dy);
    getSlope(0, 0, 0.5f, 0.25f, dx, dy);  // under a pixel away counts as there
    EXPECT_EQ(0, dx);

    // 3725 seconds is 3600 + 120 + 5, which is one hour, two minutes and five seconds.
    EXPECT_STREQ("1h 2m 5s", getTimeString(3725));
    EXPECT_STREQ("0h 0m 0s", getTimeString(0));
}

// Counts live instances in its constructor and destructor, so the test can see exactly when the
// List deletes its records.
struct Counted : GameObject {
    static int alive;
    int n;
    explicit Counted(int value) : n(value) { alive++; }
    ~Counted() override { alive--; }
};
int Counted::alive = 0;

TEST(List, RemoveWhileWalkingKeepsOrderAndTail)
{
    {
        List list;
        for (int i = 0; i < 5; i++) {
            list.add(new Counted(i));
        }
        // getHead is a node ahead of the first record, and the walk keeps the node before o so
        // remove(previous, o) can unlink it. previous advances only when o is kept, and each next
        // o is read from previous->next.
        GameObject* previous = list.getHead();
        for (GameObject* o = previous->next; o != nullptr; o = previous->next) {
            if (static_cast<Counted*>(o)->n % 2 == 0) {
                list.remove(previous, o);
            } else {
                previous = o;
            }
        }
        // Of 0..4, the even values are removed, leaving 1 and 3. The tail must now be 3 even
        // though the old last node, 4, was removed.
        EXPECT_EQ(2, list.size());
        EXPECT_EQ(3, static_cast<Counted*>(list.getTail())->n);
        list.add(new Counted(9));
        EXPECT_EQ(9, static_cast<Counted*>(list.getTail())->n);
        EXPECT_EQ(3, Counted::alive);
        list.clear();
        // After clear, the head and tail are the same node, which is the empty state that add
        // builds on.
        EXPECT_EQ(list.getHead(), list.getTail());
        EXPECT_EQ(0, Counted::alive);
        // This record is left in the list on purpose, so the List's destructor must free it when
        // the scope ends.
        list.add(new Counted(1));
    }
    EXPECT_EQ(0, Counted::alive) << "the list owns its records";
}

}
