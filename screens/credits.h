#pragma once

// The credits: lines of text in several sizes rise over a black screen
// with a picture along the bottom and the device rising among them.

const int CREDIT_TEXT_SIZE = 100;

struct SDL_Surface;

// One line of the roll.
struct CreditLine {
    char text[CREDIT_TEXT_SIZE] = {};
    int font = 0;
    // centre of the line on the logical screen
    double y = 0;
    SDL_Surface* picture = nullptr;
};

// The whole roll: its lines, bottom line last, and the device picture.
struct CreditsRoll {
    CreditLine* lines = nullptr;
    int count = 0;
    double deviceY = 0;
    SDL_Surface* device = nullptr;
    ~CreditsRoll() { delete[] lines; }
};

// Reads the credits text into the roll: the line count, then one line of
// gap, font and text each; every line starts below the screen. False when
// the text does not hold the lines it announces.
bool parseCredits(const char* text, CreditsRoll& roll);

// Moves every line and the device up by `delta` hundredths of a second
// of scrolling.
void scrollCredits(CreditsRoll& roll, float delta);
// True until the last line has risen to its resting place.
bool creditsRolling(const CreditsRoll& roll);

void doCredits();
