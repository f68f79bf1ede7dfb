// The sound synthesizer shared by the effect tool and the module writer: a
// recipe is a few layers (an oscillator or noise with its envelope, pitch
// slide, vibrato, arpeggio and filters) mixed into one mono signal.
#pragma once

#include <string>
#include <vector>

namespace synth {

enum Wave { WAVE_SINE, WAVE_SQUARE, WAVE_SAW, WAVE_TRIANGLE, WAVE_NOISE, WAVE_HISS };

struct Layer {
    int wave = WAVE_SQUARE;
    double start = 0; // seconds after the recipe starts
    double length = 0.2; // seconds
    double freq0 = 440; // Hz at the start and at the end of the slide;
    double freq1 = 440; // for noise, the rate it changes value at
    double slideTime = -1; // seconds the slide takes; below 0: the whole layer
    bool slideLinear = false;
    double ratio = 1; // instrument layers: multiple of the base pitch
    double duty0 = 0.5, duty1 = 0.5;
    double vibRate = 0, vibDepth = 0; // Hz, semitones
    double vibDelay = 0; // seconds before the vibrato starts
    std::vector<double> arp; // semitone steps cycled every arpStep
    double arpStep = 0.05;
    double attack = 0.002, decay = 0.1, sustain = 1.0, release = 0.05;
    double lp0 = 0, lp1 = 0, lpTime = -1, resonance = 0; // cutoff Hz, 0 = off
    double hp = 0;
    double volume = 1;
    double tremRate = 0, tremDepth = 0;
    int repeat = 1; // retriggered copies, period apart
    double repeatPeriod = 0.1, repeatFade = 1;
    double drive = 0; // soft clipping amount
    int bits = 0; // bit crushing, 0 = off
    unsigned seed = 1;
    bool freqSet = false;
    bool lengthSet = false;
};

struct Recipe {
    std::vector<Layer> layers;
    double rate = 22050;
    double peakDb = -3; // the loudest sample after normalising
    // A mix group's loudness (see loudnessGroupDb) replaces the peak
    // target: the loudest 100 ms window is brought to it instead.
    std::string group;
    double echoDelay = 0, echoFeedback = 0;
    double fadeIn = 0.003, fadeOut = 0.012;
    double loopCrossfade = 0; // seconds; above 0 makes a seamless loop
    double length = 0; // seconds; 0 = until the last layer ends
    double dcCut = 20; // Hz of the final high-pass against DC offset
    bool normalise = true;
    bool raw = false; // no fades and no mean removal (tracker samples)
};

// Applies one recipe line's keyword; returns false with a reason when the
// keyword or its values are bad. "layer" starts a new layer.
bool applyLine(Recipe& recipe, const std::string& key, const std::vector<std::string>& args,
    std::string& error);

// Renders the recipe to samples in -1..1.
std::vector<float> render(const Recipe& recipe);

// Splits a line into words, dropping a '#' comment.
std::vector<std::string> splitWords(const std::string& line);

double noteFrequency(int midiNote);

// The loudness a mix group is normalised to, in dBFS RMS over the loudest
// 100 ms window; false for an unknown group.
bool loudnessGroupDb(const std::string& group, double& db);

// The RMS level in dBFS of the loudest 100 ms window (10 ms steps).
double shortTermLoudnessDb(const std::vector<double>& samples, double rate);

// Reads a note name such as "C4", "F#3" or "Bb5" (C4 = 60); -1 when bad.
int parseNote(const std::string& name);

} // namespace synth
