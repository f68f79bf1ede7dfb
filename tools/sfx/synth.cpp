/*
 * Turns a parsed recipe into samples. Each layer runs sample by sample through an oscillator,
 * optional low-pass and high-pass filters, an envelope and a waveshaper, and is added into a
 * shared double mix at its start offset, once per repeat. render then runs the whole-mix passes in
 * a fixed order: trim or pad to the total length, echo, DC high-pass, loop crossfade or fades,
 * mean removal, and normalisation by peak or by loudness group. applyLine is the parsing side. It
 * sends a keyword to a word handler or to a table of numeric keys, and layer keys always change
 * the most recently added layer.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace synth {

namespace {

const double PI = 3.14159265358979323846;
const double MAX_RESONANCE = 0.97;
const double SEMITONES_PER_OCTAVE = 12.0;
const double A4_HZ = 440.0;
const int A4_MIDI = 69;

// Park-Miller, so every build renders the same noise.
struct Random {
    // A zero seed is mapped to 1, because zero multiplied by 48271 stays zero.
    unsigned long state;
    explicit Random(unsigned seed)
        : state(seed == 0 ? 1 : seed)
    {
    }
    double next()
    {
        state = (state * 48271UL) % 2147483647UL;
        // Maps the state onto roughly -1..1 by dividing by the modulus.
        return (double)state / 2147483647.0 * 2.0 - 1.0;
    }
};

// Topology-preserving state-variable low-pass: stays stable while the
// cutoff sweeps, which the plain Chamberlin form does not.
struct LowPass {
    double ic1 = 0, ic2 = 0;
    double run(double in, double cutoff, double rate, double res)
    {
        // The cutoff is capped at 0.45 of the rate, keeping tan below its pole at half the rate;
        // at 22050 Hz any cutoff above 9922.5 Hz acts as 9922.5 Hz.
        double g = std::tan(PI * std::min(cutoff, rate * 0.45) / rate);
        // k is the damping: resonance 0 gives k = 2, and the 0.97 cap keeps k at 0.06 or above.
        double k = 2.0 - 2.0 * std::min(res, MAX_RESONANCE);
        double a1 = 1.0 / (1.0 + g * (g + k));
        double a2 = g * a1;
        double a3 = g * a2;
        // One trapezoidal step: v1 is the band output and v2 the low output, while ic1 and ic2
        // carry the integrator states into the next call, so a LowPass must be fed its samples in
        // order.
        double v3 = in - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return v2;
    }
};

struct HighPass {
    double lastIn = 0, lastOut = 0;
    double run(double in, double cutoff, double rate)
    {
        // One-pole RC high-pass: at 20 Hz and 22050 Hz, rc is about 0.00796 and a is about 0.9943,
        // so only changes in the input survive.
        double rc = 1.0 / (2 * PI * cutoff);
        double a = rc / (rc + 1.0 / rate);
        lastOut = a * (lastOut + in - lastIn);
        lastIn = in;
        return lastOut;
    }
};

// PolyBLEP smooths the steps of square and saw so high notes alias less.
double polyBlep(double t, double dt)
{
    // Only within dt of the wrap (t near 0 or near 1) does it return a correction that rounds off
    // the step; t is the phase and dt the phase increment per sample.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double sweep(double from, double to, double progress, bool linear)
{
    // An exponential sweep needs both ends positive, so a zero or negative end falls back to
    // linear. From 100 to 400 at progress 0.5 this gives 200 exponentially and 250 linearly.
    if (linear || from <= 0 || to <= 0) {
        return from + (to - from) * progress;
    }
    return from * std::pow(to / from, progress);
}

double progressOf(double t, double time, double length)
{
    // A negative time makes the sweep span the whole layer; a span of zero jumps straight to the
    // end value.
    double span = time < 0 ? length : time;
    if (span <= 0) {
        return 1.0;
    }
    return std::min(1.0, t / span);
}

double envelopeAt(const Layer& l, double t)
{
    double level;
    if (t < l.attack) {
        // The attack rises linearly. The env key keeps attack and decay at 0.0005 s or more, so
        // these divisions never divide by zero.
        level = t / l.attack;
    } else if (t < l.attack + l.decay) {
        double p = (t - l.attack) / l.decay;
        // The decay falls on a squared curve from 1 to sustain: halfway through with sustain 0.5,
        // the level is 0.5 + 0.5 * 0.25 = 0.625.
        level = l.sustain + (1.0 - l.sustain) * std::pow(1.0 - p, 2.0);
    } else {
        level = l.sustain;
    }
    double untilEnd = l.length - t;
    // The release is counted back from the layer's end rather than from a note-off, and scales
    // whatever level the earlier stage reached.
    if (l.release > 0 && untilEnd < l.release) {
        level *= std::max(0.0, untilEnd / l.release);
    }
    return level;
}

double frequencyAt(const Layer& l, double t)
{
    double f = sweep(l.freq0, l.freq1, progressOf(t, l.slideTime, l.length), l.slideLinear);
    if (!l.arp.empty() && l.arpStep > 0) {
        // The step index wraps around the list: with arpStep 0.05 and three steps, t = 0.17 gives
        // step 3 % 3 = 0.
        size_t step = (size_t)(t / l.arpStep) % l.arp.size();
        f *= std::pow(2.0, l.arp[step] / SEMITONES_PER_OCTAVE);
    }
    if (l.vibRate > 0 && t > l.vibDelay) {
        // The depth is in semitones, so a depth of 1 swings the pitch by up to a factor of about
        // 1.0595 either way.
        double wobble = l.vibDepth * std::sin(2 * PI * l.vibRate * (t - l.vibDelay));
        f *= std::pow(2.0, wobble / SEMITONES_PER_OCTAVE);
    }
    return f;
}

// Keeps the phase and the held noise value between samples, so one Oscillator must serve a single
// pass over a layer.
struct Oscillator {
    double phase = 0;
    double held = 0;
    Random random;
    explicit Oscillator(unsigned seed)
        : random(seed)
    {
    }

    // dt is the phase increment per sample (frequency / rate, capped at 1 by renderLayer); the
    // phase stays within 0..1.
    double step(int wave, double dt, double duty)
    {
        double out = 0;
        switch (wave) {
        case WAVE_SINE:
            out = std::sin(2 * PI * phase);
            break;
        case WAVE_SQUARE: {
            // The square is high for a width of duty. The first BLEP smooths the rising edge at
            // phase 0. shifted moves the falling edge at phase duty to 0 so that polyBlep can
            // smooth it as well.
            out = phase < duty ? 1.0 : -1.0;
            out += polyBlep(phase, dt);
            double shifted = phase - duty + (phase < duty ? 1.0 : 0.0);
            out -= polyBlep(shifted, dt);
            break;
        }
        case WAVE_SAW:
            out = 2 * phase - 1 - polyBlep(phase, dt);
            break;
        case WAVE_TRIANGLE:
            out = 4 * std::fabs(phase - 0.5) - 1;
            break;
        case WAVE_NOISE:
            // Noise holds one random value per cycle, so its frequency sets how often the value
            // changes; hiss falls into the default case and draws a new value on every sample.
            out = held;
            break;
        default:
            out = random.next();
            break;
        }
        phase += dt;
        if (phase >= 1.0) {
            // floor keeps the phase within 0..1 even when dt is 1; a new held value is drawn on
            // every wrap, whatever the wave.
            phase -= std::floor(phase);
            held = random.next();
        }
        return out;
    }
};

double shape(const Layer& l, double x)
{
    if (l.drive > 0) {
        // Dividing by tanh(1 + drive) keeps an input of 1 at 1 after saturation.
        x = std::tanh(x * (1 + l.drive)) / std::tanh(1 + l.drive);
    }
    if (l.bits > 0) {
        // bits counts the sign bit: 4 bits give 8 steps per unit, so 0.3 becomes round(2.4) / 8 =
        // 0.25.
        double steps = std::pow(2.0, l.bits - 1);
        x = std::round(x * steps) / steps;
    }
    return x;
}

void renderLayer(const Layer& l, double rate, double gain, size_t offset, std::vector<double>& mix)
{
    // A new oscillator and new filters on each call, seeded from the layer, so each repeat starts
    // at phase 0 and a noise layer replays the same random sequence.
    Oscillator osc(l.seed);
    LowPass lp;
    HighPass hp;
    // count truncates, and the mix grows to fit the layer; later layers and repeats add into the
    // same samples.
    size_t count = (size_t)(l.length * rate);
    if (mix.size() < offset + count) {
        mix.resize(offset + count, 0.0);
    }
    for (size_t i = 0; i < count; i++) {
        double t = i / rate;
        // dt is capped at 1, so a frequency above the rate moves the phase by at most one cycle
        // per sample.
        double dt = std::min(frequencyAt(l, t) / rate, 1.0);
        double duty = l.duty0 + (l.duty1 - l.duty0) * t / l.length;
        double x = osc.step(l.wave, dt, duty);
        if (l.lp0 > 0) {
            // The cutoff sweep is exponential unless one end is 0; lp0 of 0 leaves the filter off.
            double cutoff = sweep(l.lp0, l.lp1, progressOf(t, l.lpTime, l.length), false);
            x = lp.run(x, cutoff, rate, l.resonance);
        }
        if (l.hp > 0) {
            x = hp.run(x, l.hp, rate);
        }
        double amp = envelopeAt(l, t) * l.volume * gain;
        if (l.tremRate > 0) {
            // Tremolo only lowers the amplitude: a depth of 0.5 dips it to 0.5 at the sine's peaks
            // and leaves it at 1 at the troughs.
            amp *= 1.0 - l.tremDepth * (0.5 + 0.5 * std::sin(2 * PI * l.tremRate * t));
        }
        mix[offset + i] += shape(l, x) * amp;
    }
}

// A one-shot sound grows by the echo's tail; a loop keeps its length, since
// its end is blended over its start anyway.
void addEcho(const Recipe& r, std::vector<double>& mix, bool grow)
{
    size_t delay = (size_t)(r.echoDelay * r.rate);
    if (delay == 0 || r.echoFeedback <= 0) {
        return;
    }
    // The tail is how long repeats take to fall to 1%: feedback 0.5 with a 0.2 s delay at 22050 Hz
    // gives 4410 * 6.64, about 29300 samples.
    size_t tail = (size_t)(delay * std::log(0.01) / std::log(r.echoFeedback));
    mix.resize(mix.size() + (grow ? tail : 0), 0.0);
    // Runs forward in place, so each echoed sample feeds later ones and the echo keeps repeating
    // at falling levels.
    for (size_t i = delay; i < mix.size(); i++) {
        mix[i] += mix[i - delay] * r.echoFeedback;
    }
}

void cutDc(const Recipe& r, std::vector<double>& mix)
{
    // Runs after the echo, so the echo tail passes through the DC high-pass as well.
    HighPass hp;
    for (double& x : mix) {
        x = hp.run(x, r.dcCut, r.rate);
    }
}

// The tail is blended over the head, so the last sample leads straight into
// the first one when the mixer loops the sound. The blend keeps the power
// of the uncorrelated noise that ambiences are made of.
void makeLoop(const Recipe& r, std::vector<double>& mix)
{
    size_t fade = (size_t)(r.loopCrossfade * r.rate);
    // Skipped when the fade would reach half the sound or more, since the head and the tail would
    // then overlap.
    if (fade == 0 || fade * 2 >= mix.size()) {
        return;
    }
    size_t body = mix.size() - fade;
    for (size_t i = 0; i < fade; i++) {
        // Quarter-sine weights with sin² + cos² = 1. At i = 0 the head sample becomes the sample
        // at body, so playing body - 1 and then wrapping to 0 stays continuous.
        double angle = PI / 2 * i / fade;
        mix[i] = mix[i] * std::sin(angle) + mix[body + i] * std::cos(angle);
    }
    // The blended tail is dropped, leaving body samples that loop back to the start.
    mix.resize(body);
}

void applyFades(const Recipe& r, std::vector<double>& mix)
{
    // Each fade is capped at half the sound, so short sounds still get both.
    size_t in = std::min(mix.size() / 2, (size_t)(r.fadeIn * r.rate));
    size_t out = std::min(mix.size() / 2, (size_t)(r.fadeOut * r.rate));
    for (size_t i = 0; i < in; i++) {
        // Linear ramps from 0: the first sample here and the last sample below both become exactly
        // zero.
        mix[i] *= (double)i / in;
    }
    for (size_t i = 0; i < out; i++) {
        mix[mix.size() - 1 - i] *= (double)i / out;
    }
}

// Removes what is left of the mean with a Hann-shaped correction, which
// keeps the faded ends at zero.
void removeMean(std::vector<double>& mix, bool loop)
{
    if (mix.size() < 2) {
        return;
    }
    double sum = 0, windowSum = 0;
    std::vector<double> window(mix.size());
    for (size_t i = 0; i < mix.size(); i++) {
        sum += mix[i];
        // A loop has unfaded ends and gets a flat correction; otherwise a Hann window that is zero
        // at both ends keeps the faded ends at zero.
        window[i] = loop ? 1.0 : 0.5 - 0.5 * std::cos(2 * PI * i / (mix.size() - 1));
        windowSum += window[i];
    }
    // scale makes the subtracted window add up to the mix's sum, which brings the mean to zero.
    double scale = sum / windowSum;
    for (size_t i = 0; i < mix.size(); i++) {
        mix[i] -= scale * window[i];
    }
}

void normaliseByPeak(const Recipe& r, std::vector<double>& mix)
{
    double peak = 0;
    for (double x : mix) {
        peak = std::max(peak, std::fabs(x));
    }
    if (peak <= 0) {
        return;
    }
    // peakDb is in dBFS: the default of -3 gives about 0.708, and the peak key caps it at -1.
    double target = std::pow(10.0, r.peakDb / 20.0);
    for (double& x : mix) {
        x *= target / peak;
    }
}

// Above the knee the peaks bend smoothly toward the ceiling, so a sound with
// sharp transients (a pistol crack) reaches its group's loudness without
// clipping.
const double LIMIT_KNEE = 0.5;
const double LIMIT_CEILING_DB = -1.1;

double softLimit(double x)
{
    // The -1.1 dB ceiling is about 0.881. Samples at or below the 0.5 knee pass unchanged. Above
    // it, bent rises toward the ceiling without reaching it, and because tanh has slope 1 at 0 the
    // curve joins the straight part without a kink.
    double ceiling = std::pow(10.0, LIMIT_CEILING_DB / 20.0);
    double a = std::fabs(x);
    if (a <= LIMIT_KNEE) {
        return x;
    }
    double room = ceiling - LIMIT_KNEE;
    double bent = LIMIT_KNEE + room * std::tanh((a - LIMIT_KNEE) / room);
    return x < 0 ? -bent : bent;
}

// The limiter takes a little loudness back, so the gain is refined a few
// times against the limited result.
void normaliseByLoudness(const Recipe& r, double targetDb, std::vector<double>& mix)
{
    // Each pass applies its gain to this unlimited copy, so the limiter never runs over already
    // limited samples.
    const std::vector<double> dry = mix;
    double gainDb = targetDb - shortTermLoudnessDb(dry, r.rate);
    for (int pass = 0; pass < 4; pass++) {
        double gain = std::pow(10.0, gainDb / 20.0);
        for (size_t i = 0; i < mix.size(); i++) {
            mix[i] = softLimit(dry[i] * gain);
        }
        // Adds the remaining shortfall: if the limited result measures 0.4 dB under the target,
        // the next pass raises the gain by 0.4 dB.
        gainDb += targetDb - shortTermLoudnessDb(mix, r.rate);
    }
}

void normalise(const Recipe& r, std::vector<double>& mix)
{
    double targetDb = 0;
    // An empty or unknown group uses the peak target instead.
    if (!r.group.empty() && loudnessGroupDb(r.group, targetDb)) {
        normaliseByLoudness(r, targetDb, mix);
    } else {
        normaliseByPeak(r, mix);
    }
}

} // namespace

double noteFrequency(int midiNote)
{
    // Equal temperament with A4 = 440 Hz at note 69: note 60 gives 440 * 2^(-9/12), about 261.6
    // Hz.
    return A4_HZ * std::pow(2.0, (midiNote - A4_MIDI) / SEMITONES_PER_OCTAVE);
}

int parseNote(const std::string& name)
{
    static const int semis[7] = { 9, 11, 0, 2, 4, 5, 7 };
    if (name.size() < 2) {
        return -1;
    }
    // Clearing bit 0x20 upper-cases an ASCII letter, so 'c4' is read like 'C4'.
    char letter = (char)(name[0] & ~0x20);
    if (letter < 'A' || letter > 'G') {
        return -1;
    }
    int semi = semis[letter - 'A'];
    size_t pos = 1;
    if (name[pos] == '#') {
        semi++;
        pos++;
    } else if (name[pos] == 'b') {
        semi--;
        pos++;
    }
    // Exactly one octave digit must end the name, so octaves run from 0 to 9 and 'C10' is refused.
    if (pos + 1 != name.size() || name[pos] < '0' || name[pos] > '9') {
        return -1;
    }
    // Octave 4 starts at (4 + 1) * 12 = 60, so 'C4' is 60 and 'F#3' is 48 + 5 + 1 = 54.
    return (name[pos] - '0' + 1) * 12 + semi;
}

std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        // A '#' inside a word is a sharp, as in "F#5".
        if (c == '#' && word.empty()) {
            break;
        }
        // Spaces, tabs and a carriage return left by CRLF line ends all separate words.
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

std::vector<float> render(const Recipe& recipe)
{
    std::vector<double> mix;
    for (const Layer& l : recipe.layers) {
        double gain = 1.0;
        // Each repeat starts repeatPeriod later and is scaled once more by repeatFade: with a fade
        // of 0.5, the third copy plays at 0.25.
        for (int r = 0; r < l.repeat; r++) {
            size_t offset = (size_t)((l.start + r * l.repeatPeriod) * recipe.rate);
            renderLayer(l, recipe.rate, gain, offset, mix);
            gain *= l.repeatFade;
        }
    }
    // A loop crossfade above 0 puts the later stages in loop mode: no echo tail growth, no fades,
    // and a flat mean correction.
    bool loop = recipe.loopCrossfade > 0;
    if (recipe.length > 0) {
        // total sets the length exactly, cutting off or padding with silence, and runs before the
        // echo so that the echo works within that length.
        mix.resize((size_t)(recipe.length * recipe.rate), 0.0);
    }
    addEcho(recipe, mix, !loop);
    cutDc(recipe, mix);
    if (loop) {
        makeLoop(recipe, mix);
    } else if (!recipe.raw) {
        applyFades(recipe, mix);
    }
    if (!recipe.raw) {
        removeMean(mix, loop);
    }
    if (recipe.normalise) {
        normalise(recipe, mix);
    }
    // Narrowed to float only at the end; every stage works in double.
    return std::vector<float>(mix.begin(), mix.end());
}

namespace {

// Word-key handlers get the recipe, the current layer, an empty number list and the raw words.
typedef bool (*LineHandler)(
    Recipe&, Layer&, const std::vector<double>&, const std::vector<std::string>&);

bool setWave(Recipe&, Layer& l, const std::vector<double>&, const std::vector<std::string>& args)
{
    static const char* names[] = { "sine", "square", "saw", "triangle", "noise", "hiss" };
    // The list index becomes the Wave value, so the names follow the enum's order; any extra word
    // makes the line bad.
    for (int i = 0; i < 6; i++) {
        if (args.size() == 1 && args[0] == names[i]) {
            l.wave = i;
            return true;
        }
    }
    return false;
}

bool setNoteFreq(
    Recipe&, Layer& l, const std::vector<double>&, const std::vector<std::string>& args)
{
    // One note gives a steady pitch, two give a slide from the first to the second, and a third
    // word is refused.
    int a = args.empty() ? -1 : parseNote(args[0]);
    int b = args.size() > 1 ? parseNote(args[1]) : a;
    if (a < 0 || b < 0 || args.size() > 2) {
        return false;
    }
    l.freq0 = noteFrequency(a);
    l.freq1 = noteFrequency(b);
    l.freqSet = true;
    return true;
}

bool setSlide(Recipe&, Layer& l, const std::vector<double>&, const std::vector<std::string>& args)
{
    if (args.empty() || (args[0] != "exp" && args[0] != "lin")) {
        return false;
    }
    l.slideLinear = args[0] == "lin";
    if (args.size() > 1) {
        // Without a second word, the earlier slideTime stays, which by default spans the whole
        // layer.
        l.slideTime = std::atof(args[1].c_str());
    }
    return true;
}

struct NumericKey {
    const char* name;
    size_t minArgs, maxArgs;
    void (*apply)(Recipe&, Layer&, const std::vector<double>&);
};

void pick2(const std::vector<double>& v, double& a, double& b)
{
    a = v[0];
    // A single value is used for both ends, so 'freq 300' means no slide.
    b = v.size() > 1 ? v[1] : v[0];
}

// Each row gives a key, how many numbers it takes and its setter; applyLine checks the count
// first, so setters may index v up to minArgs - 1.
const NumericKey NUMERIC_KEYS[] = {
    { "start", 1, 1, [](Recipe&, Layer& l, const std::vector<double>& v) { l.start = v[0]; } },
    { "length", 1, 1,
        [](Recipe&, Layer& l, const std::vector<double>& v) {
            l.length = v[0];
            l.lengthSet = true;
        } },
    { "freq", 1, 2,
        [](Recipe&, Layer& l, const std::vector<double>& v) {
            pick2(v, l.freq0, l.freq1);
            l.freqSet = true;
        } },
    { "ratio", 1, 1, [](Recipe&, Layer& l, const std::vector<double>& v) { l.ratio = v[0]; } },
    { "duty", 1, 2,
        [](Recipe&, Layer& l, const std::vector<double>& v) { pick2(v, l.duty0, l.duty1); } },
    { "vibrato", 2, 3,
        [](Recipe&, Layer& l, const std::vector<double>& v) {
            l.vibRate = v[0];
            l.vibDepth = v[1];
            l.vibDelay = v.size() > 2 ? v[2] : 0;
        } },
    { "arp", 2, 16,
        [](Recipe&, Layer& l, const std::vector<double>& v) {
            l.arpStep = v[0];
            l.arp.assign(v.begin() + 1, v.end());
        } },
    { "env", 4, 4,
        [](Recipe&, Layer& l, const std::vector<double>& v) {
            // Attack and decay are kept at 0.5 ms or more because envelopeAt divides by them.
            l.attack = std::max(v[0], 0.0005);
            l.decay = std::max(v[1], 0.0005);
            l.sustain = v[2];
            l.release = v[3];
        } },
    { "lowpass", 1, 3,
        [](Recipe&, Layer& l, const std::vector<double>& v) {
            pick2(v, l.lp0, l.lp1);
            // Without a third number, the cutoff sweep spans the whole layer.
            l.lpTime = v.size() > 2 ? v[2] : -1;
        } },
    { "resonance", 1, 1,
        [](Recipe&, Layer& l, const std::vector<double>& v) { l.resonance = v[0]; } },
    { "highpass", 1, 1, [](Recipe&, Layer& l, const std::vector<double>& v) { l.hp = v[0]; } },
    { "volume", 1, 1, [](Recipe&, Layer& l, const std::vector<double>& v) { l.volume = v[0]; } },
    { "tremolo", 2, 2,
        [](Recipe&, Layer& l, const std::vector<double>& v) {
            l.tremRate = v[0];
            l.tremDepth = v[1];
        } },
    { "repeat", 2, 3,
        [](Recipe&, Layer& l, const std::vector<double>& v) {
            // At least one copy; a fraction is truncated, so 2.9 gives two copies.
            l.repeat = std::max(1, (int)v[0]);
            l.repeatPeriod = v[1];
            l.repeatFade = v.size() > 2 ? v[2] : 1.0;
        } },
    { "drive", 1, 1, [](Recipe&, Layer& l, const std::vector<double>& v) { l.drive = v[0]; } },
    { "bits", 1, 1, [](Recipe&, Layer& l, const std::vector<double>& v) { l.bits = (int)v[0]; } },
    { "seed", 1, 1,
        [](Recipe&, Layer& l, const std::vector<double>& v) { l.seed = (unsigned)v[0]; } },
    { "rate", 1, 1, [](Recipe& r, Layer&, const std::vector<double>& v) { r.rate = v[0]; } },
    { "peak", 1, 1,
        [](Recipe& r, Layer&, const std::vector<double>& v) { r.peakDb = std::min(v[0], -1.0); } },
    { "echo", 2, 2,
        [](Recipe& r, Layer&, const std::vector<double>& v) {
            r.echoDelay = v[0];
            // Feedback is capped at 0.9, so the echo fades away and addEcho's tail stays finite.
            r.echoFeedback = std::min(v[1], 0.9);
        } },
    { "fade", 2, 2,
        [](Recipe& r, Layer&, const std::vector<double>& v) {
            r.fadeIn = v[0];
            r.fadeOut = v[1];
        } },
    { "loop", 1, 1,
        [](Recipe& r, Layer&, const std::vector<double>& v) { r.loopCrossfade = v[0]; } },
    { "total", 1, 1, [](Recipe& r, Layer&, const std::vector<double>& v) { r.length = v[0]; } },
    { "dccut", 1, 1, [](Recipe& r, Layer&, const std::vector<double>& v) { r.dcCut = v[0]; } },
};

bool parseNumbers(const std::vector<std::string>& args, std::vector<double>& out)
{
    for (const std::string& a : args) {
        char* end = nullptr;
        // A word counts only when strtod consumes all of it, so '3x' and an empty word are
        // refused.
        double v = std::strtod(a.c_str(), &end);
        if (end == a.c_str() || *end != '\0') {
            return false;
        }
        out.push_back(v);
    }
    return true;
}

} // namespace

bool applyLine(Recipe& recipe, const std::string& key, const std::vector<std::string>& args,
    std::string& error)
{
    // A fresh layer with default settings gets the seed position * 7919, so layers differ by
    // default; a word after 'layer' is read as its wave.
    if (key == "layer") {
        recipe.layers.push_back(Layer());
        recipe.layers.back().seed = (unsigned)recipe.layers.size() * 7919u;
        if (!args.empty()) {
            return applyLine(recipe, "wave", args, error);
        }
        return true;
    }
    if (key == "group") {
        double unused = 0;
        // The table is queried here only to check the name; the loudness is looked up again when
        // the recipe is rendered.
        if (args.size() != 1 || !loudnessGroupDb(args[0], unused)) {
            error = "'group' needs one of: explosion, boss, voice, shot, world, impact, ui, pickup, ambience";
            return false;
        }
        recipe.group = args[0];
        return true;
    }
    // Global keys set recipe fields and may come before any layer; every other key needs a layer
    // to act on.
    static const char* globalKeys[] = { "rate", "peak", "echo", "fade", "loop", "total", "dccut" };
    bool global = false;
    for (const char* g : globalKeys) {
        global = global || key == g;
    }
    if (recipe.layers.empty() && !global) {
        error = "'" + key + "' comes before the first 'layer'";
        return false;
    }
    // Before the first layer, global setters receive this static layer, which belongs to no recipe
    // and is never rendered.
    static Layer unused;
    Layer& layer = recipe.layers.empty() ? unused : recipe.layers.back();
    static const std::map<std::string, LineHandler> wordKeys
        = { { "wave", setWave }, { "note", setNoteFreq }, { "slide", setSlide } };
    auto word = wordKeys.find(key);
    if (word != wordKeys.end()) {
        if (!word->second(recipe, layer, {}, args)) {
            error = "bad values for '" + key + "'";
            return false;
        }
        return true;
    }
    // The first row whose name matches decides; a word that is not a number, or the wrong count,
    // makes the line bad.
    for (const NumericKey& k : NUMERIC_KEYS) {
        if (key != k.name) {
            continue;
        }
        std::vector<double> values;
        if (!parseNumbers(args, values) || values.size() < k.minArgs || values.size() > k.maxArgs) {
            error = "bad values for '" + key + "'";
            return false;
        }
        k.apply(recipe, layer, values);
        return true;
    }
    error = "unknown keyword '" + key + "'";
    return false;
}

} // namespace synth

namespace synth {

// The mix from loud to soft: what threatens the hero is heard over what the
// hero does, and that over the small rewards; ambiences sit under it all.
bool loudnessGroupDb(const std::string& group, double& db)
{
    // RMS targets in dBFS per group, from loudest to softest.
    static const std::map<std::string, double> GROUPS = {
        { "explosion", -11 },
        { "boss", -12 },
        { "voice", -13 },
        { "shot", -15 },
        { "world", -15 },
        { "impact", -16 },
        { "ui", -17 },
        { "pickup", -18 },
        { "ambience", -20 },
    };
    auto row = GROUPS.find(group);
    if (row == GROUPS.end()) {
        return false;
    }
    db = row->second;
    return true;
}

double shortTermLoudnessDb(const std::vector<double>& samples, double rate)
{
    // 100 ms windows moved in 10 ms hops: at 22050 Hz that is 2205 samples every 220.
    size_t window = std::max<size_t>(1, (size_t)(rate * 0.1));
    size_t hop = std::max<size_t>(1, (size_t)(rate * 0.01));
    // The floor of 1e-12 reads silence as -120 dB instead of taking log10 of 0.
    double best = 1e-12;
    // The first window always runs, so a sound shorter than 100 ms is measured once, with its
    // energy still divided by the full window length.
    for (size_t start = 0; start == 0 || start + window <= samples.size(); start += hop) {
        double energy = 0;
        size_t end = std::min(samples.size(), start + window);
        for (size_t i = start; i < end; i++) {
            energy += samples[i] * samples[i];
        }
        best = std::max(best, energy / (double)window);
    }
    return 10.0 * std::log10(best);
}

} // namespace synth
