#pragma once

// MIAs: missing soldiers who wait where the stage put them, say scared
// lines, and are beamed home when the hero touches them.

// An MIA's id: where it stands.
enum {
    MIA_ON_LAND,
    MIA_IN_WATER
};

void initMiaPhrases();
void addMIA(const char* name, int x, int y, int kind);
void doMias();
