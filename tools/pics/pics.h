// quarrow-pics: turns the readable picture sources of content/gfx into the
// PNG, JPEG and GIF entries of the data archive.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// A true-colour canvas for the large procedural pictures and the sheets.
struct Canvas {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    void resize(int width, int height);
    void put(int x, int y, Rgb c);
    Rgb get(int x, int y) const;
    void fill(int x, int y, int width, int height, Rgb c);
};

// Palette of one pixel-art file: index 0 is always the transparent black.
struct Palette {
    std::vector<Rgb> colours;
    std::map<char, int> index;
};

// One picture of a pixel-art file, in art pixels (palette indices).
struct Frame {
    std::string name;
    std::string folder;   // archive folder the frame is written to
    int w = 0, h = 0;
    int scale = 2;        // output pixels per art pixel
    bool output = true;   // frames named with a leading '_' are parts only
    const Palette *palette = nullptr;
    std::vector<uint8_t> px;
    uint8_t at(int x, int y) const { return px[y * w + x]; }
    std::string entry(bool mirrored) const;
};

struct SpriteLine {
    std::string name;
    int hue = 0, sat = 0, val = 0;
    std::vector<std::pair<std::string, int>> frames;  // frame name ('~' = mirrored), time
    std::vector<const struct Frame *> resolved;        // the frames, found in the same file
    std::string source;   // file:line, for messages
};

struct PixFile {
    std::string path;
    Palette palette;
    std::vector<Frame> frames;
    std::vector<SpriteLine> sprites;
};

// Everything read from the source tree.
struct Library {
    std::vector<PixFile *> files;
    std::map<std::string, const Frame *> frames;   // by entry path without ".png"
    std::vector<const SpriteLine *> sprites;       // in file order
    std::map<char, std::vector<std::string>> font; // glyph rows ('#' set)
    const Frame *findFrame(const std::string &name) const;

    // the library owns its files; frames and sprites point into them
    Library() = default;
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;
    ~Library() {
        for (PixFile *file : files) {
            delete file;
        }
    }
};

// pixart.cpp
bool loadPixFile(const std::string &path, Library &lib);
bool loadFont(const std::string &path, Library &lib);

// writers.cpp
bool writeIndexedPng(const std::string &path, int w, int h, const std::vector<uint8_t> &px,
                     const std::vector<Rgb> &palette);
bool writeRgbPng(const std::string &path, const Canvas &c);
// A palette PNG when the picture has at most 256 colours, else RGB.
bool writePicturePng(const std::string &path, const Canvas &c);
bool writeJpeg(const std::string &path, const Canvas &c, int quality);
bool writeGif(const std::string &path, const Canvas &c);
bool makeParentDirs(const std::string &path);

// Renders frame pixels scaled and optionally mirrored, as palette indices.
std::vector<uint8_t> scaledPixels(const Frame &f, bool mirrored, int *w, int *h);

// recipe.cpp
bool runRecipeFile(const std::string &path, const Library &lib, const std::string &stageDir,
                   std::vector<std::string> &written);

// text drawing with the font of the library (shared by recipes and sheets)
int textWidth(const Library &lib, const std::string &text, int size);
void drawText(Canvas &c, const Library &lib, int x, int y, int size, Rgb col, const std::string &text);

// sheet.cpp
bool writeSpriteSheet(const Library &lib, const std::string &out, int zoom, const std::string &filter);
bool writeTileSheet(const Library &lib, const std::string &folder, const std::string &out);
bool writeTilePreview(const Library &lib, const std::string &folder, const std::string &out);
