#pragma once

#include <cstddef>

// Loads a stage file from the archive: the tile grid, then its keyword
// lines, or on a revisit the stored state of the stage. Never returns
// false: a missing file ends the program on the error screen.
bool loadStage(const char* fileName);

// The same from a stage text already in memory (the text is cut into
// lines in place). For the tools and the tests.
void readStage(char* text);
// Names the text readStage reads next in its messages ("data/grasslands1"),
// with the number of the line before the first one.
void setStageSource(const char* name, int line);

// Whether a line with this skill word applies on the given skill.
bool lineApplies(const char* skillWord, int skill);

enum {
    STAGE_LINE_DONE,      // acted on, or skipped
    STAGE_LINE_END,       // @EOF@, or a revisit ending the file here
    STAGE_LINE_REVISIT,   // PREVIOUSLY_VISITED on a visited stage
    STAGE_LINE_UNKNOWN    // an applying line with an unknown keyword
};

// Acts on one keyword line; `fromState` is set for lines of a stored
// state.
int readStageLine(const char* line, bool fromState);

// The name a stage text gives itself on its STAGENAME line for the given
// skill, read without loading the stage (a stage started by file name plays
// its own opening scene); false when the text names none.
bool findStageName(const char* text, int skill, char* name, size_t size);
