#pragma once
// Shared set-up of the graphics, text and audio tests: a 16-bit 5-6-5
// display on SDL's dummy driver, a scratch folder, small archives built
// from files the test writes, and the six fonts.
#include <SDL/SDL.h>
#include <SDL/SDL_ttf.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "dummy_video.h"
#include "engine/globals.h"
#include "graphics/graphics.h"

namespace gfxtest {

using headless::startVideo;

inline int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

inline std::vector<std::string>& scratchDirs()
{
    static std::vector<std::string> dirs;
    return dirs;
}

// Scratch folders go when the process that made them ends (a forked child
// leaves its parent's folders alone).
inline void removeScratchDirs()
{
    static const pid_t owner = getpid();
    if (getpid() != owner) {
        return;
    }
    for (const std::string& dir : scratchDirs()) {
        nftw(dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
}

// A fresh folder under /tmp, ending in '/'.
inline std::string makeScratchDir()
{
    if (scratchDirs().empty()) {
        removeScratchDirs();  // fixes the owning process
        atexit(removeScratchDirs);
    }
    char name[] = "/tmp/quarrow-gfx-XXXXXX";
    const char* made = mkdtemp(name);
    if (made == nullptr) {
        return "/tmp/";
    }
    scratchDirs().push_back(made);
    return std::string(made) + "/";
}

inline void writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    // create the parent folders of archive-style paths
    for (size_t i = 1; i < path.size(); i++) {
        if (path[i] == '/') {
            mkdir(path.substr(0, i).c_str(), 0755);
        }
    }
    FILE* file = fopen(path.c_str(), "wb");
    if (file != nullptr) {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
}

inline std::vector<unsigned char> readFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return bytes;
    }
    unsigned char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    fclose(file);
    return bytes;
}

// A surface saved as BMP bytes (SDL_image reads them whatever the entry's
// name says).
inline std::vector<unsigned char> bmpBytes(SDL_Surface* surface)
{
    std::string path = makeScratchDir() + "picture.bmp";
    SDL_SaveBMP(surface, path.c_str());
    return readFile(path);
}

typedef std::vector<std::pair<std::string, std::vector<unsigned char>>> Entries;

// Packs the entries with the archive tool and makes the engine read it.
inline std::string useArchive(const Entries& entries)
{
    std::string dir = makeScratchDir();
    std::string tree = dir + "tree/";
    mkdir(tree.c_str(), 0755);
    for (const auto& entry : entries) {
        writeFile(tree + entry.first, entry.second);
    }
    std::string pak = dir + "test.pak";
    std::string command = std::string(QUARROW_BUILD_DIR) + "/quarrow-pak build " + pak + " " + tree;
    if (system(command.c_str()) != 0) {
        return "";
    }
    engine.pak.setPakFile(pak.c_str());
    return pak;
}

inline std::string fontSource()
{
    std::string staged = std::string(QUARROW_STAGE_DIR) + "/data/vera.ttf";
    struct stat info;
    if (stat(staged.c_str(), &info) == 0) {
        return staged;
    }
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// The six fonts from a work file in a scratch folder, as start-up opens them.
inline void loadFonts()
{
    static const int sizes[MAX_FONTS] = {10, 12, 14, 16, 18, 6};
    if (graphics.fonts[0] != nullptr) {
        return;
    }
    std::string home = makeScratchDir();
    snprintf(engine.userHome, sizeof(engine.userHome), "%s", home.c_str());
    writeFile(home + "font.ttf", readFile(fontSource()));
    TTF_Init();
    for (int slot = 0; slot < MAX_FONTS; slot++) {
        graphics.loadFont(slot, "data/vera.ttf", sizes[slot]);
    }
}

// Bounding box of the pixels that differ from `background`.
struct Box {
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;
    int bottom = -1;
    bool empty() const { return right < 0; }
};

inline Uint32 pixelAt(SDL_Surface* s, int x, int y)
{
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    return s->format->BytesPerPixel == 2 ? *reinterpret_cast<const Uint16*>(p)
                                         : *reinterpret_cast<const Uint32*>(p);
}

inline Box inkBox(SDL_Surface* s, Uint32 background, int x0, int y0, int x1, int y1)
{
    Box box;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            if (pixelAt(s, x, y) != background) {
                box.left = x < box.left ? x : box.left;
                box.right = x > box.right ? x : box.right;
                box.top = y < box.top ? y : box.top;
                box.bottom = y > box.bottom ? y : box.bottom;
            }
        }
    }
    return box;
}

}
