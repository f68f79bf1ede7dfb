// Writers for the three tracker formats the mixer plays: ProTracker MOD
// (four channels, "M.K."), FastTracker 2 XM and Scream Tracker 3 S3M.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "song.h"

namespace music {

namespace {

// Upper limits of the MOD layout that writeMod checks the song against; all 31 sample headers are
// written, and writeModSampleHeader fills the unused ones.
const int MOD_SAMPLES = 31;
const int MOD_ORDERS = 128;
const int MOD_MAX_PATTERNS = 64;
const int MOD_REF_INDEX = 24; // period table index of the base pitch (C-3)
// MOD_PERIODS has this many entries, so a note may lie at most 24 semitones below and 11 above its
// instrument's base.
const int MOD_NOTES = 36;
// Effect numbers of each format, indexed by the song's FX_ kinds.
const int MOD_EFFECTS[] = { 0, 0x0, 0x4 };
const int XM_EFFECTS[] = { 0, 0x0, 0x4 };
const int S3M_EFFECTS[] = { 0, 10, 8 }; // J arpeggio, H vibrato
// MOD has no volume column, so modCell writes a cell's volume, or a note-off, as this effect
// instead.
const int MOD_FX_VOLUME = 0xC;
// One effect carries both speed and tempo, told apart by value; settingLine keeps speed within
// 1..31 and tempo within 32..255.
const int MOD_FX_SPEED = 0xF;
const int MOD_FX_PAN = 0x8;
const int S3M_DEFAULT_PAN = 252; // the header flag: a pan table follows the pointers
const int S3M_PAN_SET = 0x20;
const int PAN_CENTRE = 128;
const int MOD_DEFAULT_SPEED = 6;
const int MOD_DEFAULT_TEMPO = 125;
// The largest even byte count whose word count fits the 16-bit length field: 131070 / 2 = 65535.
const int MOD_MAX_SAMPLE_BYTES = 131070;
const int XM_REF_NOTE = 61; // C-5 plays a sample at twice 8363 Hz
const int XM_NOTE_OFF = 97;
const int XM_HEADER_SIZE = 276;
const int XM_INSTRUMENT_SIZE = 263;
const int XM_SAMPLE_HEADER_SIZE = 40;
const int S3M_REF_NOTE = 48; // C-4 plays a sample at its C2SPD
const int S3M_NOTE_OFF = 254;
// writeS3mInstrument writes exactly this many bytes, so writeS3m and writeS3mSamples find header i
// at instStart + i * 80.
const int S3M_INSTRUMENT_SIZE = 80;
const int S3M_MAX_CHANNELS = 16;

const int MOD_PERIODS[MOD_NOTES] = { 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151,
    143, 135, 127, 120, 113 };

// Appends integers and text to a borrowed byte vector. Every writer below shares one through
// b.out, so positions taken from out.size() stay valid for patch16 and for direct byte edits.
struct Bytes {
    std::vector<unsigned char>& out;
    void u8(int v) { out.push_back((unsigned char)(v & 0xFF)); }
    void le16(int v)
    {
        u8(v);
        u8(v >> 8);
    }
    void be16(int v)
    {
        u8(v >> 8);
        u8(v);
    }
    // Writes the low 16 bits first, then the high ones, giving little-endian order.
    void le32(long v)
    {
        le16((int)(v & 0xFFFF));
        le16((int)((v >> 16) & 0xFFFF));
    }
    // Writes exactly size bytes: a longer string is cut and a shorter one is padded with zeros.
    void text(const std::string& s, size_t size)
    {
        for (size_t i = 0; i < size; i++) {
            u8(i < s.size() ? s[i] : 0);
        }
    }
    void zeros(size_t n) { out.insert(out.end(), n, 0); }
    // S3M parapointers count 16-byte paragraphs, so anything they point at must start on a
    // multiple of 16.
    void align16()
    {
        while (out.size() % 16 != 0) {
            u8(0);
        }
    }
    // Overwrites two bytes that are already written, in little-endian order; at + 1 must lie
    // inside out.
    void patch16(size_t at, int v)
    {
        out[at] = (unsigned char)(v & 0xFF);
        out[at + 1] = (unsigned char)((v >> 8) & 0xFF);
    }
};

// Maps a -1..1 float to signed 8-bit and clamps any overshoot: 0.5 gives lround(63.5) = 64, and
// 1.2 gives 152, clamped to 127.
int toSigned8(float s)
{
    long v = std::lround(s * 127.0f);
    return (int)std::max(-128L, std::min(127L, v));
}

int toSigned16(float s)
{
    long v = std::lround(s * 32767.0f);
    return (int)std::max(-32768L, std::min(32767L, v));
}

// Puts the location of an out-of-range note into error and always returns false, so a caller can
// return it directly. The row and 1-based channel come from the cell's offset in pat.cells, so
// cell must be an element of that vector, and cell.instrument must be nonzero.
bool noteError(const Song& song, const Pattern& pat, const Cell& cell, std::string& error)
{
    const Instrument& inst = song.instruments[cell.instrument - 1];
    int index = (int)(&cell - pat.cells.data());
    char text[200];
    std::snprintf(text, sizeof text,
        "pattern %s row %d channel %d: note %d is out of range for %s (base %d)", pat.name.c_str(),
        index / song.channels, index % song.channels + 1, cell.note, inst.name.c_str(), inst.base);
    error = text;
    return false;
}

// --- MOD ---

int modSampleBytes(const Instrument& inst)
{
    // Capped, then rounded down to even, because the header stores lengths in 16-bit words.
    int n = std::min((int)inst.data.size(), MOD_MAX_SAMPLE_BYTES);
    return n & ~1;
}

void writeModSampleHeader(Bytes& b, const Instrument* inst)
{
    // An unused slot has zero length and a loop length of one word, the same values a sample
    // without a loop gets below.
    if (!inst) {
        b.zeros(22);
        b.be16(0);
        b.u8(0);
        b.u8(0);
        b.be16(0);
        b.be16(1);
        return;
    }
    b.text(inst->name, 22);
    b.be16(modSampleBytes(*inst) / 2);
    b.u8(0);
    b.u8(std::min(inst->volume, 64));
    bool looped = inst->loopStart >= 0;
    // Loop points are stored in words; renderInstrument makes loopStart and loopLength even, so
    // halving them loses nothing.
    b.be16(looped ? inst->loopStart / 2 : 0);
    b.be16(looped ? inst->loopLength / 2 : 1);
}

// Packs one cell into four bytes. The sample number is split across the high nibbles of bytes 0
// and 2, and the 12-bit period sits in the low nibble of byte 0 and in byte 1. The effect goes in
// the low nibble of byte 2 and its parameter in byte 3.
bool modCell(const Song& song, const Pattern& pat, const Cell& cell, unsigned char out[4],
    std::string& error)
{
    int period = 0, effect = 0, param = 0;
    if (cell.note >= 0) {
        // For example, base 48 and note 55 give index 24 + 7 = 31; note 20 gives -4 and is
        // reported.
        int index = MOD_REF_INDEX + cell.note - song.instruments[cell.instrument - 1].base;
        if (index < 0 || index >= MOD_NOTES) {
            return noteError(song, pat, cell, error);
        }
        period = MOD_PERIODS[index];
    }
    if (cell.effect != FX_NONE) {
        effect = MOD_EFFECTS[cell.effect];
        param = cell.param;
    }
    // Volume and note-off take over the only effect slot, replacing any arpeggio or vibrato in the
    // same cell; a note-off becomes volume zero.
    if (cell.volume >= 0 || cell.note == NOTE_OFF) {
        effect = MOD_FX_VOLUME;
        param = cell.note == NOTE_OFF ? 0 : cell.volume;
    }
    // A sample number is written only with a note, so volume-only and note-off cells carry sample
    // 0.
    int sample = cell.note >= 0 ? cell.instrument : 0;
    out[0] = (unsigned char)((sample & 0xF0) | (period >> 8));
    out[1] = (unsigned char)(period & 0xFF);
    out[2] = (unsigned char)(((sample & 0x0F) << 4) | effect);
    out[3] = (unsigned char)param;
    return true;
}

// A channel sits where the first instrument it plays sits, so the bass and
// the lead stay near the middle and the accompaniment spreads a little to
// each side, as in the XMs.
int channelPan(const Song& song, int channel)
{
    // Scans the cells in play order, pattern by pattern and row by row, and takes the pan of the
    // first instrument met on this channel; a channel never given an instrument stays centred.
    for (int index : song.order) {
        const Pattern& pat = song.patterns[index];
        for (int row = 0; row < ROWS_PER_PATTERN; row++) {
            const Cell& cell = pat.cells[row * song.channels + channel];
            if (cell.instrument > 0) {
                return song.instruments[cell.instrument - 1].pan;
            }
        }
    }
    return PAN_CENTRE;
}

// The trackers' Amiga default pans MOD channels hard left and right; a set
// pan on the first row of every pattern, where the effect slot is free,
// brings each channel in from the edge (players that ignore it keep the
// Amiga panning).
void setModPanning(const Song& song, std::vector<unsigned char>& out, size_t patternStart, int patterns)
{
    for (int p = 0; p < patterns; p++) {
        // Each pattern is ROWS_PER_PATTERN rows of 16 bytes (four channels of four bytes), so this
        // points at row 0 of pattern p.
        unsigned char* firstRow = &out[patternStart + (size_t)p * ROWS_PER_PATTERN * 16];
        for (int channel = 0; channel < 4; channel++) {
            unsigned char* cell = firstRow + channel * 4;
            // A zero effect nibble and a zero parameter mean the slot is free. This runs after
            // setModTiming, so a speed or tempo already placed keeps its slot.
            if ((cell[2] & 0x0F) + cell[3] != 0) {
                continue;
            }
            cell[2] = (unsigned char)((cell[2] & 0xF0) | MOD_FX_PAN);
            cell[3] = (unsigned char)std::max(0, std::min(channelPan(song, channel), 255));
        }
    }
}

// The speed and tempo go into free effect slots of the song's first row.
void setModTiming(const Song& song, unsigned char* firstRow)
{
    // Only values that differ from the defaults are written. Each goes into the next free channel
    // slot, from left to right, and the channel index moves on so speed and tempo never share a
    // slot; if no slot is free, the value is dropped.
    int wanted[2] = { song.speed, song.tempo };
    int defaults[2] = { MOD_DEFAULT_SPEED, MOD_DEFAULT_TEMPO };
    int channel = 0;
    for (int i = 0; i < 2; i++) {
        if (wanted[i] == defaults[i]) {
            continue;
        }
        while (channel < 4 && (firstRow[channel * 4 + 2] & 0x0F) + firstRow[channel * 4 + 3] != 0) {
            channel++;
        }
        if (channel < 4) {
            firstRow[channel * 4 + 2]
                = (unsigned char)((firstRow[channel * 4 + 2] & 0xF0) | MOD_FX_SPEED);
            firstRow[channel * 4 + 3] = (unsigned char)wanted[i];
            channel++;
        }
    }
}

} // namespace

bool writeMod(const Song& song, std::vector<unsigned char>& out, std::string& error)
{
    // MOD fixes four channels, and the counts must fit the 31 sample headers and the 128-byte
    // order table.
    if (song.channels != 4 || song.instruments.size() > MOD_SAMPLES
        || song.order.size() > MOD_ORDERS) {
        error = "a MOD has 4 channels, at most 31 instruments and 128 orders";
        return false;
    }
    // Every pattern from 0 up to the highest one in the order is written, whether it is played or
    // not; max_element needs a non-empty order, and resolveOrder refuses an empty one.
    int patterns = *std::max_element(song.order.begin(), song.order.end()) + 1;
    if (patterns > MOD_MAX_PATTERNS) {
        error = "a MOD has at most 64 patterns";
        return false;
    }
    Bytes b { out };
    b.text(song.title, 20);
    for (int i = 0; i < MOD_SAMPLES; i++) {
        writeModSampleHeader(b, i < (int)song.instruments.size() ? &song.instruments[i] : nullptr);
    }
    b.u8((int)song.order.size());
    b.u8(127);
    for (int i = 0; i < MOD_ORDERS; i++) {
        b.u8(i < (int)song.order.size() ? song.order[i] : 0);
    }
    b.text("M.K.", 4);
    // setModTiming and setModPanning edit the pattern bytes in place once every cell is written,
    // because both look for free effect slots.
    size_t patternStart = out.size();
    for (int p = 0; p < patterns; p++) {
        for (const Cell& cell : song.patterns[p].cells) {
            unsigned char bytes[4];
            if (!modCell(song, song.patterns[p], cell, bytes, error)) {
                return false;
            }
            out.insert(out.end(), bytes, bytes + 4);
        }
    }
    // Timing goes into the first row of the first pattern played, which need not be pattern 0.
    setModTiming(song, &out[patternStart + song.order[0] * ROWS_PER_PATTERN * 16]);
    setModPanning(song, out, patternStart, patterns);
    // Sample data follows the patterns in instrument order, with the same lengths modSampleBytes
    // put in each header.
    for (const Instrument& inst : song.instruments) {
        int n = modSampleBytes(inst);
        for (int i = 0; i < n; i++) {
            // A one-shot sample's first word is its silent loop on the Amiga.
            bool silent = i < 2 && inst.loopStart < 0;
            b.u8(silent ? 0 : toSigned8(inst.data[i]));
        }
    }
    return true;
}

namespace {

// --- XM ---

void writeXmPattern(Bytes& b, const Song& song, const Pattern& pat, std::string& error, bool& ok)
{
    // Cells are packed into a separate buffer first, because the pattern header that precedes them
    // carries the packed size.
    std::vector<unsigned char> packed;
    Bytes pb { packed };
    for (const Cell& cell : pat.cells) {
        int note = 0;
        if (cell.note >= 0) {
            // A note at its instrument's base becomes XM note 61, so the range 1..96 allows base -
            // 60 up to base + 35. An out-of-range note records the error and clears ok, but
            // writing goes on.
            note = XM_REF_NOTE + cell.note - song.instruments[cell.instrument - 1].base;
            if (note < 1 || note > 96) {
                ok = noteError(song, pat, cell, error);
            }
        } else if (cell.note == NOTE_OFF) {
            note = XM_NOTE_OFF;
        }
        int inst = cell.note >= 0 ? cell.instrument : 0;
        // The volume column holds 0x10 plus a volume of 0..64; 0 means no volume.
        int vol = cell.volume >= 0 ? 0x10 + cell.volume : 0;
        int effect = XM_EFFECTS[cell.effect];
        int param = cell.effect != FX_NONE ? cell.param : 0;
        // Each cell starts with a flag byte: 0x80 plus one bit for each field that follows. A zero
        // field is left out, so an empty cell is the single byte 0x80, and an arpeggio (effect 0)
        // writes only its parameter.
        int flags = 0x80 | (note ? 1 : 0) | (inst ? 2 : 0) | (vol ? 4 : 0) | (effect ? 8 : 0)
            | (param ? 16 : 0);
        pb.u8(flags);
        if (note) {
            pb.u8(note);
        }
        if (inst) {
            pb.u8(inst);
        }
        if (vol) {
            pb.u8(vol);
        }
        if (effect) {
            pb.u8(effect);
        }
        if (param) {
            pb.u8(param);
        }
    }
    // The pattern header holds its own length 9, a packing byte, the row count and the size of the
    // packed data.
    b.le32(9);
    b.u8(0);
    b.le16(ROWS_PER_PATTERN);
    b.le16((int)packed.size());
    b.out.insert(b.out.end(), packed.begin(), packed.end());
}

void writeXmInstrument(Bytes& b, const Instrument& inst)
{
    // Writes one instrument with one sample: the instrument header, a sample header of
    // XM_SAMPLE_HEADER_SIZE bytes, then the data. The 96 zero bytes map every note to sample 0.
    b.le32(XM_INSTRUMENT_SIZE);
    b.text(inst.name, 22);
    b.u8(0);
    b.le16(1);
    b.le32(XM_SAMPLE_HEADER_SIZE);
    b.zeros(96);
    // A flat volume envelope held at its first point: a released note then
    // dies away at the instrument's fadeout speed instead of stopping dead.
    b.le16(0);
    b.le16(64);
    b.le16(16);
    b.le16(64);
    b.zeros(40);
    b.zeros(48);
    b.u8(2);
    b.u8(0);
    b.zeros(6);
    b.u8(1 | 2);
    b.u8(0);
    b.zeros(4);
    b.le16(inst.fadeout);
    b.zeros(22);
    bool looped = inst.loopStart >= 0;
    // Lengths and loop points are counted in bytes, twice the sample count, because the sample is
    // 16-bit (the 0x10 type bit).
    b.le32((long)inst.data.size() * 2);
    b.le32(looped ? inst.loopStart * 2 : 0);
    b.le32(looped ? inst.loopLength * 2 : 0);
    b.u8(std::min(inst.volume, 64));
    b.u8(0);
    b.u8((looped ? 1 : 0) | 0x10);
    b.u8(std::max(0, std::min(inst.pan, 255)));
    b.u8(0);
    b.u8(0);
    b.text(inst.name, 22);
    // Each sample is stored as the difference from the previous value, starting from zero.
    int previous = 0;
    for (float s : inst.data) {
        int v = toSigned16(s);
        b.le16(v - previous);
        previous = v;
    }
}

} // namespace

// Builds the whole file even when a note is out of range; in that case it returns false, and error
// names the last bad note.
bool writeXm(const Song& song, std::vector<unsigned char>& out, std::string& error)
{
    Bytes b { out };
    b.text("Extended Module: ", 17);
    b.text(song.title, 20);
    b.u8(0x1A);
    b.text("quarrow-music", 20);
    b.le16(0x0104);
    b.le32(XM_HEADER_SIZE);
    b.le16((int)song.order.size());
    b.le16(0);
    b.le16(song.channels);
    b.le16((int)song.patterns.size());
    b.le16((int)song.instruments.size());
    b.le16(1); // linear frequencies
    b.le16(song.speed);
    b.le16(song.tempo);
    // The order table is a fixed 256 bytes, with unused entries zero.
    for (int i = 0; i < 256; i++) {
        b.u8(i < (int)song.order.size() ? song.order[i] : 0);
    }
    bool ok = true;
    for (const Pattern& pat : song.patterns) {
        writeXmPattern(b, song, pat, error, ok);
    }
    for (const Instrument& inst : song.instruments) {
        writeXmInstrument(b, inst);
    }
    return ok;
}

namespace {

// --- S3M ---

bool writeS3mPattern(Bytes& b, const Song& song, const Pattern& pat, std::string& error)
{
    // The pattern begins with its own length, which counts these two bytes and is patched in once
    // the rows are written.
    size_t start = b.out.size();
    b.le16(0);
    for (int row = 0; row < ROWS_PER_PATTERN; row++) {
        for (int ch = 0; ch < song.channels; ch++) {
            const Cell& cell = pat.cells[row * song.channels + ch];
            // The low bits hold the channel and the high bits say what follows: 0x20 a note and
            // instrument, 0x40 a volume, 0x80 an effect and parameter. A cell with none of these
            // is skipped, and a zero byte ends each row.
            int what = ch;
            what |= cell.note != NOTE_NONE ? 0x20 : 0;
            what |= cell.volume >= 0 ? 0x40 : 0;
            what |= cell.effect != FX_NONE ? 0x80 : 0;
            if (what == ch) {
                continue;
            }
            b.u8(what);
            if (cell.note >= 0) {
                // The octave goes in the high nibble and the semitone in the low one: the base
                // note becomes 48, written 0x40, and base + 2 becomes 50, written 0x42.
                int n = S3M_REF_NOTE + cell.note - song.instruments[cell.instrument - 1].base;
                if (n < 0 || n >= 96) {
                    return noteError(song, pat, cell, error);
                }
                b.u8(((n / 12) << 4) | (n % 12));
                b.u8(cell.instrument);
            } else if (cell.note == NOTE_OFF) {
                b.u8(S3M_NOTE_OFF);
                b.u8(0);
            }
            if (cell.volume >= 0) {
                b.u8(cell.volume);
            }
            if (cell.effect != FX_NONE) {
                b.u8(S3M_EFFECTS[cell.effect]);
                b.u8(cell.param);
            }
        }
        b.u8(0);
    }
    b.patch16(start, (int)(b.out.size() - start));
    return true;
}

// The sample data's position is patched in once it is known.
void writeS3mInstrument(Bytes& b, const Instrument& inst)
{
    // Writes the 80-byte sample header: type 1, an empty file name, three pointer bytes that
    // writeS3mSamples fills in, the length, the loop in samples given by its start and end, the
    // volume, the flags and the rate for the reference note.
    bool looped = inst.loopStart >= 0;
    b.u8(1);
    b.zeros(12);
    b.zeros(3);
    b.le32((long)inst.data.size());
    b.le32(looped ? inst.loopStart : 0);
    b.le32(looped ? inst.loopStart + inst.loopLength : 0);
    b.u8(std::min(inst.volume, 64));
    b.u8(0);
    b.u8(0);
    b.u8(looped ? 1 : 0);
    // With SAMPLE_RATE here, the base note (S3M note 48) plays the data at the rate it was
    // rendered at.
    b.le32(SAMPLE_RATE);
    b.zeros(12);
    b.text(inst.name, 28);
    b.text("SCRS", 4);
}

} // namespace

namespace {

// The header, channel map and order list; returns where the parapointers go.
size_t writeS3mHeader(Bytes& b, const Song& song)
{
    // Reserves one slot more than the order has, rounded up to even, with the spare slots filled
    // with 255: both 4 and 5 orders give 6 slots.
    int orders = (int)song.order.size() + 1;
    orders += orders % 2;
    int insts = (int)song.instruments.size();
    int pats = (int)song.patterns.size();
    b.text(song.title, 28);
    b.u8(0x1A);
    b.u8(16);
    b.zeros(2);
    b.le16(orders);
    b.le16(insts);
    b.le16(pats);
    b.le16(0);
    b.le16(0x1320);
    b.le16(2); // unsigned samples
    b.text("SCRM", 4);
    b.u8(64);
    b.u8(song.speed);
    b.u8(song.tempo);
    b.u8(0x80 | 48); // stereo, master volume 48
    b.u8(16);
    b.u8(S3M_DEFAULT_PAN);
    b.zeros(8);
    b.le16(0);
    // Even channels get codes 0..7 and odd ones 8..15, so channel 3 gets 9; channels the song does
    // not use get 255.
    for (int ch = 0; ch < 32; ch++) {
        // Alternate left and right; the pan table after the pointers then
        // places each channel where its first instrument sits.
        b.u8(ch < song.channels ? ((ch % 2) ? 8 + ch / 2 : ch / 2) : 255);
    }
    for (int i = 0; i < orders; i++) {
        b.u8(i < (int)song.order.size() ? song.order[i] : 255);
    }
    // Leaves room for one 16-bit parapointer per instrument and then one per pattern; writeS3m
    // fills them in.
    size_t pointers = b.out.size();
    b.zeros((size_t)(insts + pats) * 2);
    for (int ch = 0; ch < 32; ch++) {
        // Scales pans of 0..255 to 0..15: 128 gives 1920 / 255 = 7, and unused channels sit at 7.
        // Each byte carries the 0x20 flag.
        int pan = ch < song.channels ? channelPan(song, ch) * 15 / 255 : 7;
        b.u8(S3M_PAN_SET | std::max(0, std::min(pan, 15)));
    }
    // The instrument headers come right after this, so they must begin on a paragraph boundary.
    b.align16();
    return pointers;
}

void writeS3mSamples(Bytes& b, const Song& song, size_t instStart)
{
    // Puts each instrument's data on a paragraph boundary and writes its paragraph number into the
    // header's three pointer bytes: byte 13 gets the high byte, and bytes 14 and 15 the low word.
    for (size_t i = 0; i < song.instruments.size(); i++) {
        b.align16();
        size_t para = b.out.size() / 16;
        size_t header = instStart + i * S3M_INSTRUMENT_SIZE;
        b.out[header + 13] = (unsigned char)(para >> 16);
        b.patch16(header + 14, (int)(para & 0xFFFF));
        for (float s : song.instruments[i].data) {
            // Adding 128 gives the unsigned form that the header's flag 2 declares: -127 becomes 1
            // and 0 becomes 128.
            b.u8(toSigned8(s) + 128);
        }
    }
}

} // namespace

bool writeS3m(const Song& song, std::vector<unsigned char>& out, std::string& error)
{
    // Beyond 16 channels, the codes in writeS3mHeader's channel map would repeat: channel 16 would
    // get 8, as channel 1 does.
    if (song.channels > S3M_MAX_CHANNELS) {
        error = "too many channels for S3M";
        return false;
    }
    Bytes b { out };
    size_t pointers = writeS3mHeader(b, song);
    int insts = (int)song.instruments.size();
    // Patterns come before the sample data: the mixer's module loader
    // treats the end of the file right after a pattern as a damaged pattern.
    size_t instStart = out.size();
    // The instrument headers follow the aligned header back to back. At 80 bytes, five paragraphs
    // each, every header stays on a paragraph boundary, so its pointer is its offset / 16.
    for (int i = 0; i < insts; i++) {
        b.patch16(pointers + i * 2, (int)((instStart + i * S3M_INSTRUMENT_SIZE) / 16));
        writeS3mInstrument(b, song.instruments[i]);
    }
    for (size_t p = 0; p < song.patterns.size(); p++) {
        b.align16();
        // Pattern pointers follow the instrument pointers, in pattern order.
        b.patch16(pointers + (insts + p) * 2, (int)(out.size() / 16));
        // On failure, out holds a partly written file and error holds the note's location.
        if (!writeS3mPattern(b, song, song.patterns[p], error)) {
            return false;
        }
    }
    // The sample data goes last and fills in the pointers that the instrument headers left blank.
    writeS3mSamples(b, song, instStart);
    return true;
}

} // namespace music
