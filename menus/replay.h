#pragma once

#include <cstdint>
#include <cstdio>

enum {
    REPLAY_MODE_NONE,
    REPLAY_MODE_RECORD,
    REPLAY_MODE_PLAYBACK
};

const int REPLAY_BLOCK_FRAMES = 650;
const int REPLAY_FRAME_BYTES = 9;
const int REPLAY_BLOCK_BYTES = REPLAY_BLOCK_FRAMES * REPLAY_FRAME_BYTES;
const int REPLAY_HEADER_BYTES = 4120;
// First byte of a frame after the last recorded one.
const signed char REPLAY_END_MARK = -1;

// Only the four skills of a game are played back.
bool skillPlayable(int skill);

// The 4120-byte head of a replay file, little-endian on disk.
struct ReplayHeader {
    char mapName[4096];
    int32_t recordedOn;  // also the random seed of the recorded game
    float version;
    int32_t release;
    int32_t skill;
    int32_t score;
    int32_t playTime;  // seconds, counted by the Extreme time limit
};

static_assert(sizeof(ReplayHeader) == REPLAY_HEADER_BYTES, "replay header layout");

// A recording is the nine controls of every mission frame, in blocks of
// 650 frames; with the generator seeded from the header, playing them back
// repeats the mission exactly.
class Replay {
public:
    Replay();
    ~Replay();

    FILE* file = nullptr;
    int frameIndex = 0;
    signed char frames[REPLAY_BLOCK_FRAMES][REPLAY_FRAME_BYTES] = {};
    unsigned char endOfReplay = 0;
    unsigned char fastPlayback = 0;
    char fileName[4096] = {};
    int mode = REPLAY_MODE_NONE;
    ReplayHeader header = {};
    // How the played-back mission ended, printed last after playback:
    // "complete", "dead", "quit" or, when the frames ran out, "unfinished".
    const char* outcome = "unfinished";
    // During playback, every traceEvery-th mission frame prints the hero's
    // state (0: never); an aid for writing control scripts.
    int traceEvery = 0;

    void reset();
    void setMode(int newMode);
    void setReplayData(const int* controls);
    void getReplayData(int* controls);
    void update();
    void printHeader() const;
    void close();

private:
    bool versionMatches() const;
    void readBlock();
    void writeBlock();
};

extern Replay replay;
