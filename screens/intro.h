#pragma once

// The intro: a live stage plays on its own while the camera glides
// through it shot by shot, with lines of story over the picture.

struct TextLines;

const int INTRO_ROWS = 64;
const int INTRO_ROW_SIZE = 128;

// One shot of the intro script: how far the camera glides, how long it
// then holds, the spawn points it wakes and its text rows.
struct IntroShot {
    int dx = 0;
    int dy = 0;
    int seconds = 0;
    // the spawn points of this name wake when the shot starts ("SPAWN")
    char spawnName[INTRO_ROW_SIZE] = {};
    int rows = 0;
    // an empty row leaves its place blank
    char text[INTRO_ROWS][INTRO_ROW_SIZE] = {};
};

// What reading the next shot of the script found.
enum {
    INTRO_SHOT,
    INTRO_END,
    // the text ran out inside a shot's text block
    INTRO_MALFORMED
};

// Reads the next shot; the script's first line has been skipped already.
int readIntroShot(TextLines& lines, IntroShot& shot);

int doIntro();
