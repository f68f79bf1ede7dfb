// The song model the score compiler fills and the module writers read: a
// tracker song of 64-row patterns, an order list and synthesized samples.
#pragma once

#include <string>
#include <vector>

namespace music {

const int ROWS_PER_PATTERN = 64;
const int NOTE_NONE = -1;
const int NOTE_OFF = -2;
const int FX_NONE = 0;
const int FX_ARPEGGIO = 1;
const int FX_VIBRATO = 2;
// Samples play the instrument's base pitch at this rate, an exact octave
// above the trackers' 8363 Hz reference, so the base sits on the C one
// octave above the formats' middle C.
const int SAMPLE_RATE = 16726;

struct Cell {
    int note = NOTE_NONE; // MIDI pitch (C4 = 60), or NOTE_OFF
    int instrument = 0; // 1-based; 0 = none
    int volume = -1; // 0-64; -1 = none
    int effect = FX_NONE;
    int param = 0;
};

struct Pattern {
    std::string name;
    std::vector<Cell> cells; // ROWS_PER_PATTERN rows of `channels` cells
};

struct Instrument {
    std::string name;
    int base = 72; // the pitch the sample plays at the reference note
    int volume = 64;
    int fadeout = 1024; // XM: how fast a released note dies away
    int pan = 128; // XM: 0 left .. 255 right (MOD and S3M pan by channel)
    std::vector<float> data; // -1..1 at SAMPLE_RATE
    int loopStart = -1; // samples; -1 = one-shot
    int loopLength = 0;
};

struct Song {
    std::string title;
    int speed = 6; // ticks per row
    int tempo = 125; // beats per minute
    int channels = 4;
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
    std::vector<int> order; // pattern indices
};

// Reads a score file; prints "file:line: reason" and returns false on bad
// input. `format` is "mod", "xm" or "s3m" (MOD forces four channels).
bool readScore(const std::string& path, const std::string& format, Song& song);

// The writers check every note against the format's range.
bool writeMod(const Song& song, std::vector<unsigned char>& out, std::string& error);
bool writeXm(const Song& song, std::vector<unsigned char>& out, std::string& error);
bool writeS3m(const Song& song, std::vector<unsigned char>& out, std::string& error);

} // namespace music
