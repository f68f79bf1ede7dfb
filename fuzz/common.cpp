/*
 * Prepares the process each harness runs in and checks input lines against the game's define
 * table. A replacement exit() turns the game's deliberate exits into a longjmp back to the landing
 * the harness set. When no landing is set, it passes the call on to the next exit in the link
 * chain. startGame runs once per process: it opens the archive, forces the dummy SDL drivers,
 * unpacks and loads the font, and loads the defines. It also reads the define names into the set
 * that definesKnown and flagsKnown consult, so those checks need startGame first. Every file the
 * harness writes goes into one temporary folder, made on first use.
 */
#include "fuzz/common.h"

#include <SDL/SDL.h>
#include <SDL/SDL_ttf.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "engine/globals.h"
#include "graphics/graphics.h"
#include "tests/dummy_video.h"

namespace {
jmp_buf* exitLanding = nullptr;
}

extern "C" void exit(int status) noexcept
{
    // The landing is cleared before the jump, so a later exit() cannot longjmp into a stack frame
    // that has already returned.
    if (exitLanding != nullptr) {
        jmp_buf* landing = exitLanding;
        exitLanding = nullptr;
        longjmp(*landing, 1);
    }
    using ExitFunction = void (*)(int);
    // Looked up only once. RTLD_NEXT finds the library exit that this definition hides, so atexit
    // handlers still run.
    static ExitFunction realExit = reinterpret_cast<ExitFunction>(dlsym(RTLD_NEXT, "exit"));
    realExit(status);
    _exit(status);
}

namespace fuzzing {

void setExitLanding(jmp_buf* landing)
{
    exitLanding = landing;
}

const std::string& scratchFolder()
{
    static std::string folder;
    if (folder.empty()) {
        // mkdtemp fills in the Xs in place; without this folder no harness can write its input,
        // hence abort.
        char name[] = "/tmp/quarrow-fuzz-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            abort();
        }
        folder = std::string(name) + "/";
    }
    return folder;
}

void writeScratchFile(const std::string& name, const uint8_t* data, size_t size)
{
    FILE* file = fopen((scratchFolder() + name).c_str(), "wb");
    if (file == nullptr) {
        abort();
    }
    // The file is still created and truncated when size is zero, so an empty input replaces the
    // previous input's file.
    if (size > 0) {
        fwrite(data, 1, size, file);
    }
    fclose(file);
}

static bool looksLikeDefine(const std::string& word)
{
    // "FLAG_A+FLAG_B" passes; "Flag" or "_X" fail at the first character.
    if (word.empty() || word[0] < 'A' || word[0] > 'Z') {
        return false;
    }
    for (char c : word) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '+';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// The names of the archive's define file, read the way the engine reads
// them ("#define NAME value", first line a comment).
static std::set<std::string>& defineNames()
{
    static std::set<std::string> names;
    return names;
}

static void readDefineNames()
{
    // If the file cannot be loaded the set stays empty, and every define-like word then fails the
    // checks.
    if (!engine.loadData("data/defines.h")) {
        return;
    }
    std::string all(reinterpret_cast<char*>(engine.dataBuffer));
    size_t start = all.find('\n');
    // Reading starts at the first newline, so the first line is never read. For "#define FOO 3",
    // sscanf skips the first word and stores FOO.
    while (start != std::string::npos && start < all.size()) {
        size_t end = all.find('\n', start + 1);
        std::string line = all.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        char name[1024] = {};
        if (line.find("/*") == std::string::npos && sscanf(line.c_str(), "%*s %1023s", name) == 1) {
            defineNames().insert(name);
        }
        start = end;
    }
}

static bool defined(const std::string& name)
{
    return defineNames().count(name) != 0;
}

bool definesKnown(const std::string& line, int skip)
{
    std::string word;
    bool quoted = false;
    int index = 0;
    // The loop runs one step past the end with a space so the last word is checked too. For `0
    // ITEM 5 "Gun" FLAG_X` with skip 2, "0" and "ITEM" are skipped, "5" is not define-like, "Gun"
    // is ignored, and FLAG_X must be defined.
    for (size_t i = 0; i <= line.size(); i++) {
        char c = (i < line.size()) ? line[i] : ' ';
        if (c == '"') {
            quoted = !quoted;
            word.clear();
            continue;
        }
        if (quoted) {
            continue;
        }
        if (c != ' ' && c != '\t' && c != '\r') {
            word += c;
            continue;
        }
        if (word.empty()) {
            continue;
        }
        if (index++ >= skip && looksLikeDefine(word)) {
            size_t start = 0;
            while (start <= word.size()) {
                size_t plus = word.find('+', start);
                std::string token = word.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
                if (!defined(token)) {
                    return false;
                }
                if (plus == std::string::npos) {
                    break;
                }
                start = plus + 1;
            }
        }
        word.clear();
    }
    return true;
}

bool flagsKnown(const std::string& flags)
{
    // Outside "0", at least one non-empty token is required, so "" and "+" give false, while
    // "A++B" needs A and B.
    if (flags == "0") {
        return true;
    }
    bool any = false;
    size_t start = 0;
    while (start <= flags.size()) {
        size_t plus = flags.find('+', start);
        std::string token = flags.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (!token.empty()) {
            if (!defined(token)) {
                return false;
            }
            any = true;
        }
        if (plus == std::string::npos) {
            break;
        }
        start = plus + 1;
    }
    return any;
}

void startGame()
{
    // Harnesses may call this for every input; only the first call does the work.
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    const char* pak = getenv("QUARROW_PAK");
    engine.pak.setPakFile(pak != nullptr ? pak : QUARROW_DEFAULT_PAK);
    // a harness never opens a window, whatever the shell asks for
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    headless::startVideo();
    // the services find each other as the game's shell wires them: a stage
    // line that clears a control reaches the engine through the config
    config.engine = &engine;
    // The game's user files then resolve to the folder where writeScratchFile puts them.
    snprintf(engine.userHome, sizeof(engine.userHome), "%s", scratchFolder().c_str());
    // SDL_ttf opens fonts by file name: the archive's font goes to the
    // scratch folder as the game's work file
    if (!engine.unpack("data/vera.ttf", PAK_FONT)) {
        abort();
    }
    TTF_Init();
    static const int sizes[MAX_FONTS] = {10, 12, 14, 16, 18, 6};
    for (int slot = 0; slot < MAX_FONTS; slot++) {
        graphics.loadFont(slot, "data/vera.ttf", sizes[slot]);
    }
    engine.loadDefines();
    readDefineNames();
}

}  // namespace fuzzing
