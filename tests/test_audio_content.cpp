// The generated sounds and music as the mixer sees them: every effect loads
// as a chunk from a memory stream, and every module loads as music from the
// one work file name the game writes ("music.mod"), so the mixer has to
// recognise MOD, XM and S3M by their contents.
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int MIXER_RATE_HZ = 22050;
const int MIXER_BUFFER_SAMPLES = 512;

std::vector<fs::path> stagedFiles(const char *folder)
{
    std::vector<fs::path> files;
    fs::path dir = fs::path(QUARROW_STAGE_DIR) / folder;
    if (fs::is_directory(dir)) {
        for (const auto &entry : fs::directory_iterator(dir)) {
            files.push_back(entry.path());
        }
    }
    return files;
}

std::vector<char> readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The mixer is opened once; a failure there fails every case instead of
// skipping it.
class AudioContent : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        opened = SDL_Init(SDL_INIT_AUDIO) == 0 &&
                 Mix_OpenAudio(MIXER_RATE_HZ, AUDIO_S16LSB, 2, MIXER_BUFFER_SAMPLES) == 0;
        openError = opened ? "" : Mix_GetError();
    }
    static void TearDownTestSuite()
    {
        if (opened) {
            Mix_CloseAudio();
        }
        SDL_Quit();
    }
    void SetUp() override { ASSERT_TRUE(opened) << "mixer not opened: " << openError; }

    static bool opened;
    static std::string openError;
};

bool AudioContent::opened = false;
std::string AudioContent::openError;

TEST_F(AudioContent, EverySoundLoadsAsAChunkFromMemory)
{
    std::vector<fs::path> sounds = stagedFiles("sound");
    ASSERT_GE(sounds.size(), 50u);
    for (const fs::path &path : sounds) {
        std::vector<char> bytes = readAll(path);
        SDL_RWops *rw = SDL_RWFromMem(bytes.data(), (int)bytes.size());
        Mix_Chunk *chunk = Mix_LoadWAV_RW(rw, 1);
        EXPECT_NE(chunk, nullptr) << path << ": " << Mix_GetError();
        if (chunk) {
            EXPECT_GT(chunk->alen, 0u) << path;
            Mix_FreeChunk(chunk);
        }
    }
}

TEST_F(AudioContent, EveryModuleLoadsFromTheMusicWorkFile)
{
    std::vector<fs::path> modules = stagedFiles("music");
    ASSERT_GE(modules.size(), 14u);
    fs::path work = fs::temp_directory_path() / ("quarrow_audio_" + std::to_string(::getpid()));
    fs::create_directories(work);
    fs::path file = work / "music.mod";
    for (const fs::path &path : modules) {
        fs::copy_file(path, file, fs::copy_options::overwrite_existing);
        Mix_Music *music = Mix_LoadMUS(file.c_str());
        EXPECT_NE(music, nullptr) << path << ": " << Mix_GetError();
        if (music) {
            Mix_FreeMusic(music);
        }
    }
    fs::remove_all(work);
}

// ---------------------------------------------------------------------------
// The effects mix, measured on the staged WAVs: every recipe names a mix
// group, and the group's loudness (RMS of the loudest 100 ms) holds its band.

const double GROUP_BAND_DB = 3.0;
const double LOUDNESS_WINDOW_S = 0.1;
const double LOUDNESS_HOP_S = 0.01;

// 16-bit mono PCM samples of a staged WAV, scaled to -1..1, and its rate.
bool readWav(const fs::path &path, std::vector<double> &samples, int &rate)
{
    std::vector<char> bytes = readAll(path);
    auto u32 = [&](size_t at) {
        return (uint32_t)(uint8_t)bytes[at] | (uint32_t)(uint8_t)bytes[at + 1] << 8 |
               (uint32_t)(uint8_t)bytes[at + 2] << 16 | (uint32_t)(uint8_t)bytes[at + 3] << 24;
    };
    if (bytes.size() < 12 || std::string(bytes.data(), 4) != "RIFF") {
        return false;
    }
    rate = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        std::string tag(bytes.data() + at, 4);
        uint32_t size = u32(at + 4);
        if (tag == "fmt " && at + 16 <= bytes.size()) {
            rate = (int)u32(at + 12);
        } else if (tag == "data") {
            size_t end = std::min(bytes.size(), at + 8 + size);
            for (size_t i = at + 8; i + 1 < end; i += 2) {
                int16_t v = (int16_t)((uint8_t)bytes[i] | (uint8_t)bytes[i + 1] << 8);
                samples.push_back(v / 32768.0);
            }
            return rate > 0;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

double loudestWindowDb(const std::vector<double> &samples, int rate)
{
    size_t window = (size_t)(rate * LOUDNESS_WINDOW_S);
    size_t hop = (size_t)(rate * LOUDNESS_HOP_S);
    double best = 1e-12;
    for (size_t start = 0; start == 0 || start + window <= samples.size(); start += hop) {
        double energy = 0;
        for (size_t i = start; i < std::min(samples.size(), start + window); i++) {
            energy += samples[i] * samples[i];
        }
        best = std::max(best, energy / (double)window);
    }
    return 10.0 * std::log10(best);
}

struct MixEntry {
    std::string group;
    double loudnessDb;
};

// Effect name (the staged file name) -> its recipe's group and its measured
// loudness; a recipe without a group line gets the group "".
std::map<std::string, MixEntry> measureMix()
{
    std::map<std::string, MixEntry> mix;
    fs::path recipes = fs::path(QUARROW_SOURCE_DIR) / "content" / "sound";
    for (const auto &entry : fs::directory_iterator(recipes)) {
        if (entry.path().extension() != ".sfx") {
            continue;
        }
        std::string name = entry.path().stem().string();
        std::ifstream in(entry.path());
        std::string line, group;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string key;
            if (words >> key && key == "group") {
                words >> group;
            }
        }
        std::vector<double> samples;
        int rate = 0;
        fs::path wav = fs::path(QUARROW_STAGE_DIR) / "sound" / name;
        double db = readWav(wav, samples, rate) ? loudestWindowDb(samples, rate) : -120.0;
        mix[name] = MixEntry{group, db};
    }
    return mix;
}

TEST(EffectMix, EveryGroupHoldsItsLoudnessBand)
{
    std::map<std::string, MixEntry> mix = measureMix();
    ASSERT_FALSE(mix.empty());
    std::map<std::string, std::vector<std::string>> members;
    for (const auto &item : mix) {
        EXPECT_FALSE(item.second.group.empty()) << item.first << " names no mix group";
        EXPECT_GT(item.second.loudnessDb, -60.0) << item.first << " is missing or silent";
        members[item.second.group].push_back(item.first);
    }
    for (const auto &group : members) {
        double sum = 0;
        for (const std::string &name : group.second) {
            sum += mix[name].loudnessDb;
        }
        double centre = sum / (double)group.second.size();
        for (const std::string &name : group.second) {
            EXPECT_NEAR(mix[name].loudnessDb, centre, GROUP_BAND_DB)
                << name << " strays from the '" << group.first << "' group";
        }
    }
}

// The sounds a player hears most, in the groups and order the mix is built
// on: what explodes over what shoots over what is picked up.
TEST(EffectMix, LoudSoundsStayAboveSoftOnes)
{
    struct Member {
        const char *name;
        const char *group;
    };
    const Member members[] = {
        {"grenade.wav", "explosion"},   {"rocket.wav", "explosion"}, {"pistol.wav", "shot"},
        {"machinegun.wav", "shot"},     {"laser.wav", "shot"},       {"plasma.wav", "shot"},
        {"item.wav", "pickup"},         {"weaponPickup.wav", "pickup"},
    };
    struct Pair {
        const char *louder;
        const char *softer;
        double byDb;
    };
    const Pair pairs[] = {
        {"grenade.wav", "pistol.wav", 3.0},     {"grenade.wav", "rico1.wav", 3.0},
        {"rocket.wav", "machinegun.wav", 3.0},  {"pistol.wav", "item.wav", 2.0},
        {"laser.wav", "weaponPickup.wav", 2.0},
    };
    std::map<std::string, MixEntry> mix = measureMix();
    for (const Member &m : members) {
        ASSERT_EQ(mix.count(m.name), 1u) << m.name;
        EXPECT_EQ(mix[m.name].group, m.group) << m.name;
    }
    for (const Pair &p : pairs) {
        ASSERT_EQ(mix.count(p.louder) + mix.count(p.softer), 2u) << p.louder << " " << p.softer;
        EXPECT_GE(mix[p.louder].loudnessDb - mix[p.softer].loudnessDb, p.byDb)
            << p.louder << " against " << p.softer;
    }
    // the most-heard shot may not hide under the rarest one
    EXPECT_NEAR(mix["pistol.wav"].loudnessDb, mix["laser.wav"].loudnessDb, GROUP_BAND_DB);
}

}  // namespace
