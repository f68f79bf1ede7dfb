// quarrow-sfx: turns sound effect recipes into 16-bit mono WAV files.
//
//   quarrow-sfx RECIPE OUTPUT [RECIPE OUTPUT ...]
//
// A recipe is a text file of keyword lines (see content/sound/README.md).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "synth.h"

namespace {

// Reads each RECIPE argument line by line into a fresh synth::Recipe, renders it with
// synth::render and writes the float samples to the paired OUTPUT as a 16-bit mono PCM WAV file.
// Pairs are handled in argument order. The first recipe or write that fails ends the run with exit
// code 1, so later pairs are not made. readRecipe hands each line's first word and its remaining
// words to synth::applyLine. writeWav builds the whole file in memory before a single fwrite.
const int BITS_PER_SAMPLE = 16;
const double FULL_SCALE = 32767.0;

bool readRecipe(const char* path, synth::Recipe& recipe)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "quarrow-sfx: cannot open %s\n", path);
        return false;
    }
    std::string line;
    // Counted from 1 and raised for blank and comment-only lines too, so error messages name the
    // file's real line.
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        std::vector<std::string> words = synth::splitWords(line);
        if (words.empty()) {
            continue;
        }
        std::string error;
        std::vector<std::string> args(words.begin() + 1, words.end());
        if (!synth::applyLine(recipe, words[0], args, error)) {
            std::fprintf(stderr, "%s:%d: %s\n", path, number, error.c_str());
            return false;
        }
    }
    if (recipe.layers.empty()) {
        std::fprintf(stderr, "%s: no layer\n", path);
        return false;
    }
    return true;
}

void put16(std::vector<uint8_t>& out, unsigned v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

bool writeWav(const char* path, const std::vector<float>& samples, unsigned rate)
{
    // Two bytes per sample; the RIFF size below adds the 36 header bytes that follow it, so 1000
    // samples give 2000 data bytes and a RIFF size of 2036.
    uint32_t dataBytes = (uint32_t)samples.size() * 2;
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, BITS_PER_SAMPLE);
    putTag(out, "data");
    put32(out, dataBytes);
    for (float s : samples) {
        long v = std::lround(s * FULL_SCALE);
        // Clamps after rounding, so a sample of 1.2 rounds to 39320 and is stored as 32767.
        v = v > 32767 ? 32767 : (v < -32768 ? -32768 : v);
        put16(out, (unsigned)(v & 0xFFFF));
    }
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "quarrow-sfx: cannot write %s\n", path);
        return false;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose runs even after a short write, and a failed close also counts as a failure.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Needs at least one pair and an odd argc, so two pairs give argc 5.
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: quarrow-sfx RECIPE OUTPUT [RECIPE OUTPUT ...]\n");
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        synth::Recipe recipe;
        if (!readRecipe(argv[i], recipe)) {
            return 1;
        }
        std::vector<float> samples = synth::render(recipe);
        if (!writeWav(argv[i + 1], samples, (unsigned)recipe.rate)) {
            return 1;
        }
    }
    return 0;
}
