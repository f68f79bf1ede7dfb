#pragma once

#include <SDL/SDL.h>
#include <SDL/SDL_ttf.h>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphics/sprite.h"
#include "resources/list.h"

class Engine;

const int SCREEN_WIDTH = 640;
const int SCREEN_HEIGHT = 480;
const int VIDEO_WIDTH = 320;
const int VIDEO_HEIGHT = 240;
// Desktop windows are 1 to 4 times the handheld's display.
const int MAX_WINDOW_SCALE = 4;

const int MAX_FONTS = 6;
const int MAX_TILES = 256;
const int MEDAL_ICONS = 4;
// Per-surface alpha of the fade, the info bar and translucent tiles.
const int SHADE_ALPHA = 130;

// Text alignment for drawString.
enum {
    ALIGN_LEFT,
    ALIGN_CENTRE,
    ALIGN_RIGHT
};

// Medal kinds for setMedalMessage; MEDAL_NONE shows a plain message.
enum {
    MEDAL_NONE = -1,
    MEDAL_BRONZE = 1,
    MEDAL_SILVER = 2,
    MEDAL_GOLD = 3,
    MEDAL_RUBY = 4
};

// Turns the 640x480 logical screen into the 320x240 display; chosen once
// from the display's pixel format.
typedef void (*ScaleDownFunction)(const SDL_Surface* source, SDL_Surface* dest);

// The single drawing service. The whole game draws into `screen`, the
// 640x480 logical frame; updateScreen presents it on `video`, the 320x240
// display, scaled down by two or (zoomed, in missions) as a one-to-one
// window around the hero. On a desktop `window` is larger than `video`:
// the logical screen goes onto it whole, and the zoomed view is drawn on
// `video` first and then enlarged. Graphics owns every picture it loads,
// the tile pictures, the sprite list and the fonts.
class Graphics {
public:
    Engine* engine = nullptr;
    SDL_Rect rect = {};
    TTF_Font* fonts[MAX_FONTS] = {};
    SDL_Color fontForeground = {};
    SDL_Color fontBackground = {};
    List sprites;
    // the sprites by name, first of a name first, as the list is searched:
    // explosions ask for their sprites by name dozens of times a frame
    std::unordered_map<std::string_view, Sprite*> spriteIndex;
    int fontSize = 0;
    // tile numbers currently shown for the animated liquids
    int waterAnim = 201;
    int slimeAnim = 208;
    int lavaAnim = 215;
    char screenshotPath[1200] = {};
    char chatText[1024] = {};
    SDL_Surface* medalMessage = nullptr;
    int medalMessageTimer = 0;
    // -2 for a plain message, 0-3 indexes medalIcons
    int medalType = -2;
    SDL_Surface* fadeBlack = nullptr;
    int screenshotNumber = 0;
    SDL_Surface* video = nullptr;   // the 320x240 display
    SDL_Surface* window = nullptr;  // what SDL shows; SDL owns it
    SDL_Surface* ownVideo = nullptr;  // `video` when the window is larger
    int scale = 1;                  // the window's size in displays
    int desktopWidth = 0;           // 0 when the driver does not say
    int desktopHeight = 0;
    SDL_Rect picture = {0, 0, VIDEO_WIDTH, VIDEO_HEIGHT};  // inside `window`
    SDL_Surface* screen = nullptr;  // the logical screen
    SDL_Surface* background = nullptr;
    SDL_Surface* tile[MAX_TILES] = {};
    SDL_Surface* medalIcons[MEDAL_ICONS] = {};
    SDL_Surface* infoBar = nullptr;
    // What blitting infoBar makes of every 16-bit pixel value, read back
    // from SDL itself once (shadeMasks: the format it was made for), so
    // that drawInfoBar darkens by table lookup exactly as the blit would.
    std::vector<Uint16> shadeTable;
    Uint32 shadeMasks[3] = {};
    // true when that table halves every channel, rounding down: then the
    // rows are darkened eight pixels at a time by halfRow instead
    bool shadeHalves = false;

    // the colour table, in the screen's pixel format (mapColours)
    Uint32 red = 0;
    Uint32 yellow = 0;
    Uint32 green = 0;
    Uint32 darkGreen = 0;
    Uint32 skyBlue = 0;
    Uint32 blue = 0;
    Uint32 cyan = 0;
    Uint32 white = 0;
    Uint32 lightGrey = 0;
    Uint32 grey = 0;
    Uint32 darkGrey = 0;
    Uint32 black = 0;

    int loadProgress = 0;

    ScaleDownFunction scaleDown = nullptr;

    // Set by the mission code for the zoomed view: where the hero stands in
    // stage pixels (false while he is dead, so the display keeps its last
    // picture), and the compact heads-up display drawn on `video`.
    bool (*getZoomFocus)(int& x, int& y) = nullptr;
    void (*drawZoomedHud)() = nullptr;

    // --- graphics core (graphics.cpp, present.cpp) ---
    // Picks the scale-down for the display's pixel format; run once when
    // the display and the logical screen exist.
    void chooseScaleDown();
    // --- display (display.cpp) ---
    void readDesktopSize();
    bool desktopIsRoomy() const;
    // The window, or `video` where no window was opened (tests).
    SDL_Surface* display() const;
    // Opens the window for the Engine's fullscreen flag and scale setting;
    // false when SDL refuses the mode.
    bool openDisplay();
    void setFullScreen(bool on);
    void setWindowScale(int setting);
    void mapColours();
    SDL_Surface* createSurface(int w, int h);
    SDL_Surface* alphaRect(int w, int h, int r, int g, int b);
    void setTransparent(SDL_Surface* surface);
    SDL_Surface* loadImage(const char* path);
    SDL_Surface* loadImage(const char* path, int hue, int saturation, int value);
    void loadBackground(const char* path);
    void drawBackground();
    void darkenScreen(int alpha);
    void loadMapTiles(const char* folder);
    void blit(SDL_Surface* image, int x, int y, SDL_Surface* dest, bool centred);
    // The translucent info bar across dest at row y: the same pixels as
    // blitting infoBar there, a table lookup per pixel on 16-bit surfaces.
    void drawInfoBar(int y, SDL_Surface* dest);
    // The same onto `video`, bounded by the 320x240 display: for the
    // compact heads-up display of the zoomed view.
    void blitZoomed(SDL_Surface* image, int x, int y, bool centred);
    void drawRect(int x, int y, int w, int h, Uint32 colour, SDL_Surface* dest);
    void drawRect(int x, int y, int w, int h, Uint32 colour, Uint32 borderColour, SDL_Surface* dest);
    void drawWidgetRect(int x, int y, int w, int h, bool highlighted);
    void putPixel(int x, int y, Uint32 colour, SDL_Surface* surface);
    void lock(SDL_Surface* surface);
    void unlock(SDL_Surface* surface);
    void showLoadBar(int step, int limitPercent);
    void delay(int ms);
    void fadeToBlack();
    void animateSurfaces();
    int getLavaAnim(int current);
    void updateScreen();
    [[noreturn]] void showErrorAndExit(const char* format, const char* argument);

    // --- sprites (sprites.cpp) ---
    Sprite* addSprite(const char* name);
    SDL_Surface* addSprite(const char* name, SDL_Surface* picture);
    Sprite* getSprite(const char* name, bool required);
    GameObject* getSpriteHead();
    void freeSprites();

    // --- text (text.cpp) ---
    void loadFont(int slot, const char* filename, int size);
    void setFontSize(int slot);
    void setFontColour(int r, int g, int b, int backR, int backG, int backB);
    SDL_Surface* getString(const char* text, bool transparent);
    void drawString(const char* text, int x, int y, int alignment, SDL_Surface* dest);
    void drawOutlinedString(const char* text, int x, int y, int alignment, int ring, SDL_Surface* dest);
    void setMedalMessage(int type, const char* text);
    void clearChatString();
    void addChatString(const char* word);
    void drawChatString(SDL_Surface* surface, int y);
    void drawMedalBanner();

    void destroy();

private:
    void presentFrame();
    void takeScreenshot();
    void toggleFullScreen();
    void placePicture();
    void freeOwnVideo();
    void reopenDisplay();
    void enlargeOntoWindow(SDL_Surface* source);
    void fillBorders();
    void freeTiles();
    void drawFatalText();
    void drawFatalMessage(const char* message, int y);
    int fatalOverflow(const char* text, int x);
};

// The font error report; ends the program with status 1.
[[noreturn]] void showFontErrorAndExit(const char* userHome);
// Forgets the texts drawString keeps; needed whenever a font is closed.
void clearTextCache();

// The largest window scale (1 to 4) whose window fits the desktop below
// its panel; 1 when the size is unknown.
int fitScale(int desktopWidth, int desktopHeight);
// A scale setting of 1 to 4 is kept; anything else fits the desktop.
int chooseScale(int setting, int desktopWidth, int desktopHeight);

// One past the highest screenshot number already in the folder.
int nextScreenshotNumber(const char* folder);
// F10, F11, or Alt with Return or keypad Enter.
bool fullScreenKeysHeld(const unsigned char* keys);

// Left and top edge of the 320x240 zoom window inside the 640x480 view for
// a hero at (px, py) within that view.
void getZoomWindow(int px, int py, int& left, int& top);

extern Graphics graphics;
