// The score compiler: instruments are synthesizer recipes, patterns are
// rows of note tokens per channel, chord-relative where a chord line gives
// the harmony, and phrases are named token runs reused with transposition.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include "../sfx/synth.h"
#include "song.h"

namespace music {

namespace {

// Limits both the nesting of phrase uses and the depth of included files.
const int MAX_PHRASE_DEPTH = 8;
const int MAX_CHANNELS = 16;
const size_t MAX_PATTERNS = 100;
const int DEFAULT_OCTAVE = 3;
const int DEFAULT_VIBRATO = 0x52;
const int VIBRATO_DELAY_ROWS = 2; // a held note starts to waver after this
// Bounds, in samples, on the loop length that chooseLoop looks for.
const int MIN_LOOP_SAMPLES = 600;
const int MAX_LOOP_SAMPLES = 4000;

// Semitone offsets above the root; in a chord without a seventh, a seventh of 12 repeats the root
// an octave up.
struct Chord {
    int root = -1; // pitch class; -1 = no chord
    int third = 4, fifth = 7, seventh = 12;
};

// A score word, together with the semitone shift gathered from the phrase uses that produced it.
struct Token {
    std::string text;
    int transpose;
};

// Holds state across every line of the score and its includes. inInstrument and pattern choose the
// handler for each line, and step is the default number of rows per token. Order names are kept
// until all files are read, so they may name patterns defined later.
struct Parser {
    std::string path;
    int line = 0;
    std::string format;
    Song* song = nullptr;
    int step = 2;
    // Several phrase lines with the same name append to one phrase.
    std::map<std::string, std::vector<std::string>> phrases;
    std::map<std::string, synth::Recipe> recipes;
    std::vector<std::string> orderNames;
    std::vector<std::pair<std::string, int>> orderPlaces; // file and line of each name
    // Pattern being read.
    Pattern* pattern = nullptr;
    // Holds the chord for each row, set by the last chord line; it is not cleared between
    // patterns.
    std::vector<Chord> chords;
    bool inInstrument = false;
    // The loop start, in seconds, for the instrument being read; -1 means a sample without a loop.
    double hold = -1;

    // Reports at the current file and line and returns false, so handlers can write "return ok ||
    // p.fail(...)".
    bool fail(const std::string& reason)
    {
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, reason.c_str());
        return false;
    }
};

// Accepts only a string that strtol reads in full: "12" and "-3" pass, while "" and "12a" fail.
bool parseInt(const std::string& s, int& out)
{
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || *end != '\0') {
        return false;
    }
    out = (int)v;
    return true;
}

int pitchClass(const std::string& s, size_t& pos)
{
    static const int semis[7] = { 9, 11, 0, 2, 4, 5, 7 };
    char letter = s.empty() ? 0 : s[0];
    if (letter < 'A' || letter > 'G') {
        return -1;
    }
    int pc = semis[letter - 'A'];
    pos = 1;
    if (pos < s.size() && (s[pos] == '#' || s[pos] == 'b')) {
        pc += s[pos] == '#' ? 1 : -1;
        pos++;
    }
    // A flat on C wraps around: Cb gives -1 + 12 = 11.
    return (pc + 12) % 12;
}

// Reads an uppercase root and a kind from the table: "Am7" gives root 9 and offsets 3, 7 and 10.
bool parseChord(const std::string& s, Chord& chord)
{
    size_t pos = 0;
    chord = Chord();
    chord.root = pitchClass(s, pos);
    if (chord.root < 0) {
        return false;
    }
    std::string kind = s.substr(pos);
    static const std::map<std::string, Chord> kinds
        = { { "", { 0, 4, 7, 12 } }, { "m", { 0, 3, 7, 12 } }, { "7", { 0, 4, 7, 10 } },
              { "m7", { 0, 3, 7, 10 } }, { "maj7", { 0, 4, 7, 11 } }, { "dim", { 0, 3, 6, 9 } },
              { "aug", { 0, 4, 8, 12 } }, { "sus4", { 0, 5, 7, 12 } }, { "sus2", { 0, 2, 7, 12 } },
              { "5", { 0, 7, 12, 12 } }, { "6", { 0, 4, 7, 9 } }, { "m6", { 0, 3, 7, 9 } } };
    auto found = kinds.find(kind);
    if (found == kinds.end()) {
        return false;
    }
    int root = chord.root;
    // The table entries carry a root of 0, so the parsed root is put back after the copy.
    chord = found->second;
    chord.root = root;
    return true;
}

// --- instruments ---

// The sustained part must hold a whole number of cycles so the loop joins
// without a click; the pitch moves by well under a cent to make that so.
void chooseLoop(double freq, int& length, double& loopFreq)
{
    // Rounds each whole number of cycles that fits in MAX_LOOP_SAMPLES to an even length, because
    // MOD stores loops in words. The length of at least MIN_LOOP_SAMPLES with the smallest
    // relative error wins, and loopFreq becomes the pitch at which those cycles fill it exactly.
    // For a cycle of 100.3 samples, 7 cycles (702.1 rounded to 702) beat 6 cycles (601.8 rounded
    // to 602).
    double best = 1e9;
    length = 0;
    for (int cycles = 1; cycles * SAMPLE_RATE / freq <= MAX_LOOP_SAMPLES; cycles++) {
        double exact = cycles * SAMPLE_RATE / freq;
        int even = 2 * (int)std::lround(exact / 2);
        double err = std::fabs(even - exact) / exact;
        if (even >= MIN_LOOP_SAMPLES && err < best) {
            best = err;
            length = even;
            loopFreq = cycles * (double)SAMPLE_RATE / even;
        }
    }
    // No length qualified because one cycle is longer than MAX_LOOP_SAMPLES, so the loop falls
    // back to a single cycle.
    if (length == 0) {
        length = 2 * (int)std::lround(SAMPLE_RATE / freq / 2);
        loopFreq = SAMPLE_RATE / (double)length;
    }
}

// The recipe is a copy, so the loop changes below do not reach the stored recipe.
void renderInstrument(Instrument& inst, synth::Recipe recipe, double hold)
{
    recipe.rate = SAMPLE_RATE;
    recipe.peakDb = -0.5;
    double freq = synth::noteFrequency(inst.base);
    int loopLength = 0;
    if (hold >= 0) {
        // Retunes the instrument to the loop's pitch, which differs from the base note's pitch by
        // no more than chooseLoop's rounding.
        chooseLoop(freq, loopLength, freq);
        recipe.raw = true;
        // The render is long enough for the attack, one loop and a 10 ms margin. Layers that sound
        // across the loop are stretched to the end with no release, so the looped part stays
        // steady.
        double total = hold + (double)loopLength / SAMPLE_RATE + 0.01;
        for (synth::Layer& l : recipe.layers) {
            // A layer with a length of its own that ends before the loop is part of the attack.
            if (!l.lengthSet || l.start + l.length >= hold) {
                l.length = total - l.start;
                l.release = 0;
            }
        }
    }
    for (synth::Layer& l : recipe.layers) {
        if (!l.freqSet) {
            // A layer without its own frequency follows the instrument's pitch, times the layer's
            // ratio.
            l.freq0 = l.freq1 = freq * l.ratio;
        }
    }
    inst.data = synth::render(recipe);
    if (hold >= 0) {
        // The loop starts at hold seconds, rounded to an even sample, and the data is cut right
        // after one loop, or padded with zeros if the render was shorter.
        inst.loopStart = 2 * (int)std::lround(hold * SAMPLE_RATE / 2);
        inst.loopLength = loopLength;
        inst.data.resize(inst.loopStart + loopLength, 0.0f);
    }
}

// Applies one line of an instrument block to the latest instrument. "end" renders it with the hold
// time read so far; keywords this code does not know go to synth::applyLine.
bool instrumentLine(Parser& p, const std::vector<std::string>& w)
{
    Instrument& inst = p.song->instruments.back();
    synth::Recipe& recipe = p.recipes[inst.name];
    if (w[0] == "end") {
        renderInstrument(inst, recipe, p.hold);
        p.inInstrument = false;
        return true;
    }
    if (w[0] == "base") {
        inst.base = w.size() == 2 ? synth::parseNote(w[1]) : -1;
        return inst.base >= 0 || p.fail("bad base note");
    }
    if (w[0] == "level" || w[0] == "fadeout" || w[0] == "pan") {
        // level, pan and fadeout are not range-checked here; the writers clamp the volume to 64
        // and the pan to 0..255.
        int& target = w[0] == "level" ? inst.volume : (w[0] == "pan" ? inst.pan : inst.fadeout);
        return (w.size() == 2 && parseInt(w[1], target)) || p.fail("bad " + w[0]);
    }
    if (w[0] == "hold") {
        p.hold = w.size() == 2 ? std::atof(w[1].c_str()) : -1;
        return p.hold >= 0 || p.fail("bad hold time");
    }
    std::string error;
    std::vector<std::string> args(w.begin() + 1, w.end());
    return synth::applyLine(recipe, w[0], args, error) || p.fail(error);
}

// --- tokens ---

bool expandToken(
    Parser& p, const std::string& text, int transpose, int depth, std::vector<Token>& out)
{
    // A plain word becomes one token, and "$name" becomes the phrase's words, each expanded again.
    // An optional signed shift and "*count" may follow the name: "$riff+12*2" plays riff twice, an
    // octave up, and the shifts of nested phrases add up.
    if (text.empty() || text[0] != '$') {
        out.push_back({ text, transpose });
        return true;
    }
    if (depth > MAX_PHRASE_DEPTH) {
        return p.fail("phrases nest too deep at " + text);
    }
    size_t end = text.find_first_of("+-*", 1);
    std::string name = text.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    int shift = 0, times = 1;
    if (end != std::string::npos) {
        int consumed = 0;
        // A "*" right after the name makes sscanf fail, which leaves end at the "*".
        if (std::sscanf(text.c_str() + end, "%d%n", &shift, &consumed) == 1) {
            end += consumed;
        }
        // Anything after the shift must be "*" followed by a whole count.
        if (end < text.size() && (text[end] != '*' || !parseInt(text.substr(end + 1), times))) {
            return p.fail("bad phrase use " + text);
        }
    }
    auto phrase = p.phrases.find(name);
    if (phrase == p.phrases.end()) {
        return p.fail("unknown phrase " + name);
    }
    for (int t = 0; t < times; t++) {
        for (const std::string& word : phrase->second) {
            if (!expandToken(p, word, transpose + shift, depth + 1, out)) {
                return false;
            }
        }
    }
    return true;
}

// Each "+" from pos onward adds an octave and each "-" takes one away, while other characters
// count for nothing: "t+-+" gives 12.
int octaveShift(const std::string& s, size_t pos)
{
    int shift = 0;
    for (; pos < s.size(); pos++) {
        shift += s[pos] == '+' ? 12 : (s[pos] == '-' ? -12 : 0);
    }
    return shift;
}

// Records what one token asks for. arp starts an arpeggio with arpParam, keepArp continues the
// channel line's last arpeggio, and a volume of -1 means none.
struct Placed {
    int note = NOTE_NONE;
    bool arp = false;
    bool keepArp = false;
    int arpParam = 0;
    int volume = -1;
    int instrument = 0; // 0 = the channel line's
};

// Returns the 1-based index of the first instrument with that name, or 0, the value cells use for
// no instrument.
int findInstrument(const Parser& p, const std::string& name)
{
    for (size_t k = 0; k < p.song->instruments.size(); k++) {
        if (p.song->instruments[k].name == name) {
            return (int)k + 1;
        }
    }
    return 0;
}

// Splits the "=instrument" and "vNN" suffixes off a token.
bool readSuffixes(Parser& p, const Token& tok, std::string& body, int& base, Placed& out)
{
    // The "=" part is split off first, so for "C4v40=lead" the volume is then read from "C4v40".
    // Naming an instrument also changes the base note that "x" refers to.
    size_t equals = body.find('=');
    if (equals != std::string::npos) {
        out.instrument = findInstrument(p, body.substr(equals + 1));
        if (out.instrument == 0) {
            return p.fail("unknown instrument in " + tok.text);
        }
        base = p.song->instruments[out.instrument - 1].base;
        body = body.substr(0, equals);
    }
    size_t v = body.find('v');
    if (v != std::string::npos) {
        if (!parseInt(body.substr(v + 1), out.volume) || out.volume < 0 || out.volume > 64) {
            return p.fail("bad volume in " + tok.text);
        }
        body = body.substr(0, v);
    }
    return true;
}

bool readChordTone(Parser& p, const Token& tok, const std::string& body, const Chord& chord,
    int octave, Placed& out)
{
    // r is the root, t the third, f the fifth, s the seventh and o the octave; a and p sound the
    // root with an arpeggio.
    static const std::string tones = "rtfsoap";
    char c = body[0];
    if (tones.find(c) == std::string::npos) {
        return p.fail("bad token " + tok.text);
    }
    if (chord.root < 0) {
        return p.fail("chord tone " + tok.text + " without a chord");
    }
    // The octave's C is (octave + 1) * 12, so at octave 3 an Am chord has root 57 and "t" gives
    // 60.
    int root = (octave + 1) * 12 + chord.root;
    int offsets[] = { 0, chord.third, chord.fifth, chord.seventh, 12, 0, 0 };
    out.note = root + offsets[tones.find(c)] + tok.transpose + octaveShift(body, 1);
    if (c == 'a' || c == 'p') {
        out.arp = true;
        // For "a", the arpeggio steps are the chord's third and fifth, so Am gives 0x37; "p" uses
        // a fixed parameter.
        out.arpParam = c == 'a' ? (chord.third << 4) | chord.fifth : 0x7C;
    }
    return true;
}

bool readToken(Parser& p, const Token& tok, const Chord& chord, int octave, int base, Placed& out)
{
    std::string body = tok.text;
    if (!readSuffixes(p, tok, body, base, out)) {
        return false;
    }
    // A rest can still carry a volume suffix: ".v20" changes the volume without a note.
    if (body == "." || body == "-" || body.empty()) {
        return true;
    }
    if (body == "^" || body == "~") {
        // "^" stops the note, while "~" adds nothing new but lets the arpeggio run on.
        out.note = body == "^" ? NOTE_OFF : NOTE_NONE;
        out.keepArp = body == "~";
        return true;
    }
    if (body[0] >= 'A' && body[0] <= 'G') {
        // An absolute note name, shifted by the phrase transposition.
        out.note = synth::parseNote(body);
        out.note = out.note < 0 ? out.note : out.note + tok.transpose;
        return out.note >= 0 || p.fail("bad note " + tok.text);
    }
    if (body[0] == 'x') {
        // "x" plays the instrument's base note, moved by the transposition and any octave marks.
        out.note = base + tok.transpose + octaveShift(body, 1);
        return true;
    }
    return readChordTone(p, tok, body, chord, octave, out);
}

// --- patterns ---

Cell& cellAt(Parser& p, int row, int channel)
{
    // Cells are stored row by row, with song.channels cells in each row.
    return p.pattern->cells[row * p.song->channels + channel];
}

bool chordLine(Parser& p, const std::vector<std::string>& w)
{
    // Reads "chords [/N] name ...": the i-th chord starts at row i * step and holds to the next
    // chord or the end of the pattern. A "." keeps the chord in force, which at the start is the
    // last chord of the previous chord line. For example, "/16 C G" gives C on rows 0-15 and G
    // from row 16 on.
    Chord current = p.chords.empty() ? Chord() : p.chords.back();
    p.chords.assign(ROWS_PER_PATTERN, current);
    int row = 0;
    int step = p.step;
    size_t first = 1;
    if (w.size() > 1 && w[1][0] == '/') {
        if (!parseInt(w[1].substr(1), step) || step < 1) {
            return p.fail("bad chord step " + w[1]);
        }
        first = 2;
    }
    for (size_t i = first; i < w.size(); i++, row += step) {
        if (row >= ROWS_PER_PATTERN) {
            return p.fail("chord line longer than a pattern");
        }
        if (w[i] != "." && !parseChord(w[i], current)) {
            return p.fail("bad chord " + w[i]);
        }
        for (int r = row; r < ROWS_PER_PATTERN; r++) {
            p.chords[r] = current;
        }
    }
    return true;
}

// Holds the settings from the words before ":" on a channel line; channel is 0-based once read.
struct ChannelHeader {
    int channel = 0;
    int instrument = 0;
    int octave = DEFAULT_OCTAVE;
    int step = 0;
    int volume = -1;
    int vibrato = 0; // tracker vibrato parameter for held notes; 0 = none
};

bool readChannelHeader(Parser& p, const std::vector<std::string>& w, size_t colon, ChannelHeader& h)
{
    // "@N" sets the octave, "/N" the rows per token, "vib" or "vibXY" a vibrato and "vN" a default
    // volume; any other word must name an instrument. "vib" is tested first, and a "v" followed by
    // a digit is read as a volume, never as an instrument name.
    if (!parseInt(w[0], h.channel) || h.channel < 1 || h.channel > p.song->channels) {
        return p.fail("bad channel " + w[0]);
    }
    h.channel--;
    h.step = p.step;
    for (size_t i = 1; i < colon; i++) {
        const std::string& word = w[i];
        bool ok = true;
        if (word[0] == '@') {
            ok = parseInt(word.substr(1), h.octave);
        } else if (word[0] == '/') {
            ok = parseInt(word.substr(1), h.step) && h.step > 0;
        } else if (word.compare(0, 3, "vib") == 0) {
            // "vib" or "vibXY": X speed, Y depth in hexadecimal.
            h.vibrato = word.size() == 3 ? DEFAULT_VIBRATO
                                         : (int)std::strtol(word.c_str() + 3, nullptr, 16);
            ok = h.vibrato > 0 && h.vibrato < 256;
        } else if (word[0] == 'v' && word.size() > 1 && isdigit((unsigned char)word[1])) {
            ok = parseInt(word.substr(1), h.volume);
        } else {
            h.instrument = findInstrument(p, word);
            ok = h.instrument > 0;
        }
        if (!ok) {
            return p.fail("bad channel setting " + word);
        }
    }
    return h.instrument > 0 || p.fail("channel line without an instrument");
}

void placeCell(Parser& p, const ChannelHeader& h, int row, const Placed& t, int& arpParam)
{
    // A note brings the token's instrument and volume, or the channel's where the token has none.
    // A note-off sets the instrument to 0 and the volume to -1. A volume alone sets only the
    // volume column.
    Cell& cell = cellAt(p, row, h.channel);
    if (t.note != NOTE_NONE) {
        cell.note = t.note;
        cell.instrument = t.note == NOTE_OFF ? 0 : (t.instrument ? t.instrument : h.instrument);
        cell.volume = t.note == NOTE_OFF ? -1 : (t.volume >= 0 ? t.volume : h.volume);
    } else if (t.volume >= 0) {
        cell.volume = t.volume;
    }
    if (t.arp) {
        arpParam = t.arpParam;
    }
    if (t.arp || t.keepArp) {
        // An arpeggio covers all step rows of its token, cut at the end of the pattern: step 4 at
        // the second-to-last row covers 2 rows. "~" reuses the parameter of the last arpeggio on
        // this line.
        int rows = std::min(h.step, ROWS_PER_PATTERN - row);
        for (int r = 0; r < rows; r++) {
            cellAt(p, row + r, h.channel).effect = FX_ARPEGGIO;
            cellAt(p, row + r, h.channel).param = arpParam;
        }
    }
}

// Rows where a note is held, after a short delay, waver with the vibrato.
void addVibrato(Parser& p, const ChannelHeader& h)
{
    // Runs after all tokens are placed and reads the cells back. A note at row 0 wavers from row 2
    // until a note-off, and a new note restarts the count. Rows that already hold an arpeggio keep
    // it.
    int held = -1; // rows since the sounding note started; -1 = silent
    for (int row = 0; row < ROWS_PER_PATTERN; row++) {
        Cell& cell = cellAt(p, row, h.channel);
        if (cell.note >= 0) {
            held = 0;
        } else if (cell.note == NOTE_OFF) {
            held = -1;
        } else if (held >= 0) {
            held++;
        }
        if (held >= VIBRATO_DELAY_ROWS && cell.effect == FX_NONE) {
            cell.effect = FX_VIBRATO;
            cell.param = h.vibrato;
        }
    }
}

bool channelLine(Parser& p, const std::vector<std::string>& w)
{
    // Expands phrases first, then places the tokens at rows 0, step, 2 * step and so on, reading
    // each against the chord of its own row.
    size_t colon = 0;
    while (colon < w.size() && w[colon] != ":") {
        colon++;
    }
    ChannelHeader h;
    if (colon == w.size() || !readChannelHeader(p, w, colon, h)) {
        // When ":" was found, readChannelHeader has already reported the error.
        return colon < w.size() ? false : p.fail("channel line without ':'");
    }
    std::vector<Token> tokens;
    for (size_t i = colon + 1; i < w.size(); i++) {
        if (!expandToken(p, w[i], 0, 0, tokens)) {
            return false;
        }
    }
    // The base note of the channel's instrument, used by "x" tokens without their own "=".
    int base = p.song->instruments[h.instrument - 1].base;
    int arpParam = 0;
    int row = 0;
    for (const Token& tok : tokens) {
        if (row >= ROWS_PER_PATTERN) {
            return p.fail("channel line longer than a pattern");
        }
        Placed placed;
        // Without any chord line, the chord's root is -1, so chord tones fail.
        Chord chord = p.chords.empty() ? Chord() : p.chords[row];
        if (!readToken(p, tok, chord, h.octave, base, placed)) {
            return false;
        }
        placeCell(p, h, row, placed, arpParam);
        row += h.step;
    }
    if (h.vibrato) {
        addVibrato(p, h);
    }
    return true;
}

bool patternLine(Parser& p, const std::vector<std::string>& w)
{
    if (w[0] == "end") {
        p.pattern = nullptr;
        return true;
    }
    if (w[0] == "chords") {
        return chordLine(p, w);
    }
    return channelLine(p, w);
}

// --- top level ---

bool startPattern(Parser& p, const std::vector<std::string>& w)
{
    // Each pattern name may be defined once; order lines refer to patterns by name.
    if (w.size() != 2) {
        return p.fail("pattern needs a name");
    }
    if (p.song->patterns.size() >= MAX_PATTERNS) {
        return p.fail("too many patterns");
    }
    for (const Pattern& existing : p.song->patterns) {
        if (existing.name == w[1]) {
            return p.fail("pattern " + w[1] + " defined twice");
        }
    }
    p.song->patterns.push_back(Pattern());
    // The pointer into song.patterns stays valid only because readScore reserves MAX_PATTERNS and
    // the check above stops more patterns from being added.
    p.pattern = &p.song->patterns.back();
    p.pattern->name = w[1];
    // Cells are sized by the channel count at this point, so "channels" must come before any
    // pattern.
    p.pattern->cells.assign(ROWS_PER_PATTERN * p.song->channels, Cell());
    return true;
}

bool startInstrument(Parser& p, const std::vector<std::string>& w)
{
    if (w.size() != 2) {
        return p.fail("instrument needs a name");
    }
    p.song->instruments.push_back(Instrument());
    p.song->instruments.back().name = w[1];
    // A recipe with the same name is replaced, not added to.
    p.recipes[w[1]] = synth::Recipe();
    p.inInstrument = true;
    p.hold = -1;
    return true;
}

bool settingLine(Parser& p, const std::vector<std::string>& w)
{
    int value = 0;
    if (w.size() != 2 || !parseInt(w[1], value)) {
        return p.fail("bad " + w[0]);
    }
    if (w[0] == "speed" && value >= 1 && value <= 31) {
        p.song->speed = value;
    } else if (w[0] == "tempo" && value >= 32 && value <= 255) {
        p.song->tempo = value;
    } else if (w[0] == "step" && value >= 1) {
        p.step = value;
    } else if (w[0] == "channels" && value >= 1 && value <= MAX_CHANNELS && p.format != "mod") {
        // A MOD keeps the song's default channel count, and an XM rounds an odd count up: 5
        // channels become 6.
        p.song->channels = value + (p.format == "xm" ? value % 2 : 0);
    } else {
        return p.fail("bad " + w[0]);
    }
    return true;
}

bool topLine(Parser& p, const std::vector<std::string>& w, const std::string& raw)
{
    const std::string& key = w[0];
    if (key == "title") {
        // The title is the rest of the raw line after "title ", spaces included.
        p.song->title = raw.substr(raw.find("title") + 6);
        return true;
    }
    if (key == "speed" || key == "tempo" || key == "step" || key == "channels") {
        return settingLine(p, w);
    }
    if (key == "instrument") {
        return startInstrument(p, w);
    }
    if (key == "pattern") {
        return startPattern(p, w);
    }
    if (key == "phrase" && w.size() > 2) {
        std::vector<std::string>& words = p.phrases[w[1]];
        words.insert(words.end(), w.begin() + 2, w.end());
        return true;
    }
    if (key == "order") {
        p.orderNames.insert(p.orderNames.end(), w.begin() + 1, w.end());
        // Each new name remembers the file and line of this order line, for resolveOrder's errors.
        p.orderPlaces.resize(p.orderNames.size(), std::make_pair(p.path, p.line));
        return true;
    }
    return p.fail("unknown keyword " + key);
}

bool resolveOrder(Parser& p)
{
    // Maps order names to pattern indexes once all patterns are known, and points any error at the
    // order line that gave the name.
    for (size_t k = 0; k < p.orderNames.size(); k++) {
        int found = -1;
        for (size_t i = 0; i < p.song->patterns.size(); i++) {
            found = p.song->patterns[i].name == p.orderNames[k] ? (int)i : found;
        }
        if (found < 0) {
            p.path = p.orderPlaces[k].first;
            p.line = p.orderPlaces[k].second;
            return p.fail("order names unknown pattern " + p.orderNames[k]);
        }
        p.song->order.push_back(found);
    }
    return !p.song->order.empty() || p.fail("no order");
}

} // namespace

namespace {

// A shared instrument set is included whole; only what the song plays is
// kept, so a MOD stays within its 31 samples and every file stays small.
void dropUnusedInstruments(Song& song)
{
    // Marks every instrument that any cell of any pattern uses, whether or not the order plays
    // that pattern, then keeps those instruments in their original order and renumbers them. If
    // instruments 2 and 5 of five are used, 2 becomes 1 and 5 becomes 2, while 0 stays 0.
    std::vector<int> renumber(song.instruments.size() + 1, 0);
    for (const Pattern& pat : song.patterns) {
        for (const Cell& cell : pat.cells) {
            renumber[cell.instrument] = cell.instrument > 0 ? 1 : 0;
        }
    }
    std::vector<Instrument> kept;
    for (size_t i = 1; i < renumber.size(); i++) {
        if (renumber[i]) {
            kept.push_back(song.instruments[i - 1]);
            renumber[i] = (int)kept.size();
        }
    }
    for (Pattern& pat : song.patterns) {
        for (Cell& cell : pat.cells) {
            cell.instrument = renumber[cell.instrument];
        }
    }
    song.instruments.swap(kept);
}

// Reads one file line by line. "include" is taken only outside instrument and pattern blocks,
// names a file beside the including one and nests at most MAX_PHRASE_DEPTH deep. path and line are
// switched to the file being read, so errors name it, and they stay there on failure.
bool readLines(Parser& p, const std::string& path, int depth)
{
    std::ifstream in(path);
    std::string outerPath = p.path;
    int outerLine = p.line;
    p.path = path;
    p.line = 0;
    if (!in) {
        return p.fail("cannot open");
    }
    std::string raw;
    while (std::getline(in, raw)) {
        p.line++;
        std::vector<std::string> w = synth::splitWords(raw);
        if (w.empty()) {
            continue;
        }
        bool ok;
        if (w[0] == "include" && !p.inInstrument && !p.pattern) {
            // Shared instrument sets live beside the scores.
            size_t slash = path.rfind('/');
            std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
            ok = w.size() == 2 && depth < MAX_PHRASE_DEPTH ? readLines(p, dir + w[1], depth + 1)
                                                           : p.fail("bad include");
        } else {
            ok = p.inInstrument ? instrumentLine(p, w)
                : p.pattern     ? patternLine(p, w)
                                : topLine(p, w, raw);
        }
        if (!ok) {
            return false;
        }
    }
    // The top file keeps its place, so a missing 'end' points at its last line.
    if (depth > 0) {
        p.path = outerPath;
        p.line = outerLine;
    }
    return true;
}

} // namespace

bool readScore(const std::string& path, const std::string& format, Song& song)
{
    // Reads the score, requires every block to be closed, resolves the order and drops instruments
    // that no cell uses; after true, the song is ready for a writer.
    Parser p;
    p.format = format;
    p.song = &song;
    // Patterns are kept by pointer while they are read.
    song.patterns.reserve(MAX_PATTERNS);
    if (!readLines(p, path, 0)) {
        return false;
    }
    if (p.inInstrument || p.pattern) {
        return p.fail("missing 'end'");
    }
    if (!resolveOrder(p)) {
        return false;
    }
    dropUnusedInstruments(song);
    return true;
}

} // namespace music
