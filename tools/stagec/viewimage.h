#pragma once
// The picture the stage viewer paints into, and its PNG output.

#include <string>
#include <vector>

#include <SDL/SDL_ttf.h>

// An RGB picture (0xRRGGBB per pixel) with the game's drawing rules.
struct Picture {
    int w = 0;
    int h = 0;
    std::vector<unsigned> px;
    bool keyed = true;  // black is transparent
    int alpha = 255;
};

class Canvas {
public:
    Canvas(int width, int height, unsigned background);
    ~Canvas();

    void fillRect(int x, int y, int w, int h, unsigned colour, int alpha);
    void outline(int x, int y, int w, int h, unsigned colour);
    void line(int x0, int y0, int x1, int y1, unsigned colour);
    // Scaled to w x h pixels, averaging the source pixels under each one.
    void drawPicture(const Picture& pic, int x, int y, int w, int h);
    void setFont(const std::string& ttfBytes, int points);
    void text(int x, int y, const std::string& text, unsigned colour);
    bool writePng(const std::string& path) const;

private:
    int width;
    int height;
    std::vector<unsigned> px;
    std::string fontBytes;
    TTF_Font* font = nullptr;

    void blend(int x, int y, unsigned colour, int alpha);
};
