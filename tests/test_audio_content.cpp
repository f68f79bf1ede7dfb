// The generated sounds and music as the mixer sees them: every effect loads
// as a chunk from a memory stream, and every module loads as music from the
// one work file name the game writes ("music.mod"), so the mixer has to
// recognise MOD, XM and S3M by their contents.
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

}  // namespace
