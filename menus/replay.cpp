/*
 * Records and plays back a mission's controls as a file made of a ReplayHeader followed by whole
 * blocks of 650 frames of nine signed bytes. setMode opens the file for the chosen mode: recording
 * writes a provisional header, and playback checks the header and loads the first block. Each
 * frame, the game calls setReplayData or getReplayData on the current frame, then update, which
 * advances frameIndex and swaps blocks at the boundary. close flushes the last block and writes
 * the header again over the first one, so values set while recording reach the file.
 */
#include "menus/replay.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "campaign/game.h"
#include "resources/mathfuncs.h"

namespace {
const float REPLAY_VERSION = 1.17f;
const int REPLAY_RELEASE = 1;
// Positions of the map and pause controls in a frame's nine values; playback forces both to zero.
const int CONTROL_MAP_INDEX = 6;
const int CONTROL_PAUSE_INDEX = 7;
}

Replay replay;

Replay::Replay()
{
    // The construction time is stored as recordedOn, so every new recording gets its own seed.
    header.recordedOn = static_cast<int32_t>(time(nullptr));
    header.version = REPLAY_VERSION;
    header.release = REPLAY_RELEASE;
}

Replay::~Replay()
{
    close();
}

bool skillPlayable(int skill)
{
    return skill >= SKILL_EASY && skill <= SKILL_EXTREME;
}

void Replay::reset()
{
    // Every frame starts as an end mark, so a block flushed before it is full shows where the
    // recording stopped; frame 0 is then zeroed to take the first frame's controls.
    memset(frames, REPLAY_END_MARK, sizeof(frames));
    memset(frames[0], 0, REPLAY_FRAME_BYTES);
    frameIndex = 0;
}

// The version is a single-precision field, so it is compared in single
// precision: a stored 1.17 matches, and the warning means a real mismatch.
bool Replay::versionMatches() const
{
    return header.version == REPLAY_VERSION && header.release == REPLAY_RELEASE;
}

void Replay::setMode(int newMode)
{
    mode = newMode;
    if (mode == REPLAY_MODE_PLAYBACK) {
        // A file that cannot be opened leaves file null: playback then ends the program at
        // readBlock, and recording writes nothing.
        file = fopen(fileName, "rb");
        if (file == nullptr) {
            printf("ERROR: Replay file '%s' could not be loaded.\n", fileName);
            return;
        }
        // The header is read raw into the struct, so the byte layout must match the static_assert
        // in replay.h.
        if (fread(&header, REPLAY_HEADER_BYTES, 1, file) != 1) {
            printf("ERROR: Replay file '%s' is corrupt\n", fileName);
            fclose(file);
            file = nullptr;
            return;
        }
        // Forces a terminator so a damaged name cannot run past the 4096-byte field when printed.
        header.mapName[sizeof(header.mapName) - 1] = 0;
        // the skill picks tables and divides drop chances: only the four
        // skills of a game are played
        if (!skillPlayable(header.skill)) {
            printf("ERROR: Replay file '%s' is corrupt: skill %d is not one of %d to %d\n", fileName, header.skill,
                   SKILL_EASY, SKILL_EXTREME);
            fclose(file);
            file = nullptr;
            return;
        }
        puts("\n==== REPLAY HEADER DATA ====");
        printHeader();
        if (!versionMatches()) {
            printf("\nWARNING: Replay is from a different version (%f %d) and may not play back correctly\n",
                   header.version, header.release);
        }
        puts("Press F5 to toggle Fast Playback");
        // Loads block 0, so the first getReplayData already has data.
        readBlock();
    } else if (mode == REPLAY_MODE_RECORD) {
        file = fopen(fileName, "wb");
        if (file == nullptr) {
            printf("ERROR: Replay file '%s' could not be opened for writing.\n", fileName);
            return;
        }
        // A provisional header holds the file's first 4120 bytes; close rewrites it with the final
        // values.
        fwrite(&header, REPLAY_HEADER_BYTES, 1, file);
        reset();
    }
}

void Replay::readBlock()
{
    // Any short read ends the program. Files written by this class only ever hold whole blocks.
    if (file == nullptr || fread(frames, REPLAY_BLOCK_BYTES, 1, file) != 1) {
        puts("Error reading replay data");
        exit(1);
    }
}

// A recording whose file could not be opened records nothing.
void Replay::writeBlock()
{
    if (file == nullptr) {
        return;
    }
    if (fwrite(frames, REPLAY_BLOCK_BYTES, 1, file) != 1) {
        puts("Error saving replay data");
        exit(1);
    }
}

void Replay::setReplayData(const int* controls)
{
    if (mode != REPLAY_MODE_RECORD) {
        return;
    }
    for (int i = 0; i < REPLAY_FRAME_BYTES; i++) {
        // Each control is narrowed to a signed char, so only values from -128 to 127 survive the
        // trip through the file.
        frames[frameIndex][i] = static_cast<signed char>(controls[i]);
    }
}

void Replay::getReplayData(int* controls)
{
    if (mode != REPLAY_MODE_PLAYBACK) {
        return;
    }
    for (int i = 0; i < REPLAY_FRAME_BYTES; i++) {
        // After the end, every control reads as released.
        controls[i] = endOfReplay ? 0 : frames[frameIndex][i];
    }
    // Map and pause are never replayed, so playback cannot stop on a menu.
    controls[CONTROL_MAP_INDEX] = 0;
    controls[CONTROL_PAUSE_INDEX] = 0;
}

void Replay::update()
{
    if (endOfReplay || mode == REPLAY_MODE_NONE) {
        return;
    }
    frameIndex++;
    // Example: frameIndex 648 becomes 649 and stays in the block; 649 becomes 650, so the block is
    // written or read and the index goes back to 0.
    if (frameIndex < REPLAY_BLOCK_FRAMES) {
        if (mode == REPLAY_MODE_RECORD) {
            // The new frame is cleared from its end mark before it is filled.
            memset(frames[frameIndex], 0, REPLAY_FRAME_BYTES);
        } else if (frames[frameIndex][0] == REPLAY_END_MARK) {
            puts("===== END OF REPLAY =====");
            endOfReplay = 1;
            exit(0);
        }
        return;
    }
    if (mode == REPLAY_MODE_PLAYBACK) {
        readBlock();
    } else {
        writeBlock();
        reset();
    }
    frameIndex = 0;
}

void Replay::printHeader() const
{
    time_t recorded = header.recordedOn;
    // asctime's text already ends in a newline, so this format adds none.
    printf("Recorded on : %s", asctime(localtime(&recorded)));
    printf("Map         : %s\n", header.mapName);
    printf("Score       : %d\n", header.score);
    printf("Time        : %s\n", getTimeString(header.playTime));
}

void Replay::close()
{
    if (file == nullptr) {
        return;
    }
    if (mode == REPLAY_MODE_RECORD) {
        // Writes the partly filled block; its frames after the last recorded one still carry the
        // end mark from reset.
        writeBlock();
        reset();
        // The header is rewritten last, over its provisional copy at the start of the file.
        rewind(file);
        fwrite(&header, REPLAY_HEADER_BYTES, 1, file);
    }
    fclose(file);
    file = nullptr;
}
