#pragma once

// Switches, trigger lines and the trigger through which both act on the
// stage's named lifts, doors, spawn points, teleporters, traps, lines,
// obstacles and water. Map::addSwitch and Map::addLineDef build the
// records.

struct Entity;

// Switch kinds.
enum {
    SWITCH_NORMAL,        // pressed once by the hero (or a carried block), then spent
    SWITCH_TOGGLE,        // anything flips it; again only after contact ends
    SWITCH_TIMED,         // anything; switches back off after a while
    SWITCH_PRESSURE,      // on while something rests on it
    SWITCH_TIMED_PLAYER,  // the timed kind, for the hero only
    SWITCH_PLAYER,        // the normal kind, for the hero only
    SWITCH_USED           // spent: nobody presses it
};

void doSwitches();
void doLineDefs();
// Presses every switch the moving entity touches and may work.
void checkSwitchContact(Entity* e);
// Arms (0) or spends (1) every line whose link is this name.
void setLineDefsActivated(const char* linkName, int value);
// Acts on every stage object called linkName; the message (or "@none@")
// is what the player is told.
void activateTrigger(const char* linkName, const char* message, int state);
