// Fonts, text drawing, the medal banner and word-wrapped chat text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "engine/engine.h"
#include "graphics/graphics.h"
#include "resources/mathfuncs.h"

namespace {
const int MAX_POINT_SIZE = 100;
const int MEDAL_BANNER_FRAMES = 300;
const int MEDAL_ICON_PX = 18;
const int BANNER_TOP = 5;
const int BANNER_HEIGHT = 20;
const int BANNER_MARGIN = 5;
const int CHAT_MARGIN = 10;
const float CHAT_LINE_SPACING = 1.5f;
// The ring is nearly black because pure black is the transparent colour.
const Uint8 OUTLINE_GREY = 12;

// Banner colours of the four medals, bronze to ruby.
const SDL_Color MEDAL_COLOURS[MEDAL_ICONS] = {
    {166, 125, 61, 0},
    {192, 192, 192, 0},
    {255, 204, 51, 0},
    {255, 17, 85, 0},
};

// Drawn texts are kept: most texts of a frame (the HUD's labels, the
// clock that changes once a second) are the same as in the frame before,
// and rendering them anew cost more than drawing them.
const int TEXT_CACHE_SIZE = 24;
const int TEXT_CACHE_CHARS = 96;
struct CachedText {
    SDL_Surface* surface;
    const TTF_Font* font;
    SDL_Color foreground;
    SDL_Color background;
    unsigned lastUse;
    char text[TEXT_CACHE_CHARS];
};
CachedText textCache[TEXT_CACHE_SIZE] = {};
unsigned textCacheClock = 0;

bool sameColour(const SDL_Color& a, const SDL_Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

CachedText* findCachedText(const TTF_Font* font, const SDL_Color& fg, const SDL_Color& bg, const char* text)
{
    for (CachedText& entry : textCache) {
        if (entry.surface != nullptr && entry.font == font && sameColour(entry.foreground, fg) &&
            sameColour(entry.background, bg) && strcmp(entry.text, text) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

// The empty slot, or else the one unused longest.
CachedText& freeCacheSlot()
{
    CachedText* oldest = &textCache[0];
    for (CachedText& entry : textCache) {
        if (entry.surface == nullptr) {
            return entry;
        }
        if (entry.lastUse < oldest->lastUse) {
            oldest = &entry;
        }
    }
    SDL_FreeSurface(oldest->surface);
    oldest->surface = nullptr;
    return *oldest;
}

// Opens the font at a point size and measures how wide the digit 8 comes
// out (its maxx); none when the font does not open.
TTF_Font* openAtPointSize(const char* path, int points, int& width)
{
    TTF_Font* font = TTF_OpenFont(path, points);
    if (font == nullptr) {
        return nullptr;
    }
    int minx;
    int maxx;
    int miny;
    int maxy;
    int advance;
    if (TTF_GlyphMetrics(font, '8', &minx, &maxx, &miny, &maxy, &advance) != 0) {
        maxx = 0;
    }
    width = maxx;
    return font;
}

// The digit 8's width at every point size tried, measured once per font
// file: opening the font again for every size of every slot was the
// biggest part of start-up. -1: not measured yet, -2: does not open.
int digitWidths[MAX_POINT_SIZE + 1];
struct stat measuredFile = {};
bool widthsKnown = false;

int digitWidthAt(const char* path, int points)
{
    struct stat file = {};
    bool same = stat(path, &file) == 0 && widthsKnown && file.st_size == measuredFile.st_size &&
                file.st_mtime == measuredFile.st_mtime && file.st_ino == measuredFile.st_ino;
    if (!same) {
        for (int& width : digitWidths) {
            width = -1;
        }
        measuredFile = file;
        widthsKnown = true;
    }
    if (digitWidths[points] == -1) {
        int width = 0;
        TTF_Font* font = openAtPointSize(path, points, width);
        digitWidths[points] = (font != nullptr) ? width : -2;
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
    }
    return digitWidths[points];
}
}

// A closed font's address may come back for another font, so its texts
// go with it.
void clearTextCache()
{
    for (CachedText& entry : textCache) {
        if (entry.surface != nullptr) {
            SDL_FreeSurface(entry.surface);
        }
        entry = CachedText{};
    }
}

void showFontErrorAndExit(const char* userHome)
{
    puts("\nUnable to load font. The game cannot continue without it.");
    puts("Please confirm that the game and all required SDL libraries are installed");
    puts("The following information may be useful to you,\n");
    printf("Expected location of PAK file: %s\n", "quarrow.pak");
    printf("Location of TMP directory: %s\n", userHome);
    puts("Updates are published on the Quarrow : Ironmire project page.");
    exit(1);
}

// Sizes are picked by how wide the digit 8 comes out, so that layouts do
// not depend on the font's design.
void Graphics::loadFont(int slot, const char* filename, int size)
{
    (void)filename;  // the entry is already extracted to the work file
    clearTextCache();
    if (fonts[slot] != nullptr) {
        TTF_CloseFont(fonts[slot]);
        fonts[slot] = nullptr;
    }
    char path[1100];
    engine->workPath(path, sizeof(path), "font.ttf");
    // the first size whose digit reaches the width, or the one below it
    // when that one passes the width
    for (int points = 1; points <= MAX_POINT_SIZE; points++) {
        int width = digitWidthAt(path, points);
        if (width == -2) {
            break;
        }
        if (width >= size) {
            fonts[slot] = TTF_OpenFont(path, (width > size) ? points - 1 : points);
            break;
        }
    }
    if (fonts[slot] == nullptr) {
        showFontErrorAndExit(engine->workPrefix());
    }
    TTF_SetFontStyle(fonts[slot], TTF_STYLE_NORMAL);
}

void Graphics::setFontSize(int slot)
{
    fontSize = slot;
    limitInt(fontSize, 0, MAX_FONTS - 1);
}

void Graphics::setFontColour(int r, int g, int b, int backR, int backG, int backB)
{
    fontForeground.r = r;
    fontForeground.g = g;
    fontForeground.b = b;
    fontBackground.r = backR;
    fontBackground.g = backG;
    fontBackground.b = backB;
}

// SDL_ttf refuses an empty text, which would show as an error; it is drawn
// as one blank instead, so empty labels keep their line height.
SDL_Surface* Graphics::getString(const char* text, bool transparent)
{
    const char* shown = (text[0] == '\0') ? " " : text;
    SDL_Surface* surface = TTF_RenderUTF8_Shaded(fonts[fontSize], shown, fontForeground, fontBackground);
    if (surface == nullptr) {
        surface = TTF_RenderUTF8_Shaded(fonts[fontSize], "FONT_ERROR", fontForeground, fontBackground);
    }
    if (surface == nullptr) {
        surface = createSurface(1, 1);
    }
    if (transparent) {
        setTransparent(surface);
    }
    return surface;
}

// The text as last rendered in the current font and colours, rendered and
// kept when new. A text too long to keep is rendered for this one use and
// freed by the caller (`owned`).
static SDL_Surface* keptString(Graphics& g, const char* text, bool& owned)
{
    bool cacheable = strlen(text) < static_cast<size_t>(TEXT_CACHE_CHARS);
    const TTF_Font* font = g.fonts[g.fontSize];
    CachedText* cached = cacheable ? findCachedText(font, g.fontForeground, g.fontBackground, text) : nullptr;
    owned = false;
    if (cached == nullptr) {
        SDL_Surface* surface = g.getString(text, true);
        if (!cacheable) {
            owned = true;
            return surface;
        }
        cached = &freeCacheSlot();
        cached->surface = surface;
        cached->font = font;
        cached->foreground = g.fontForeground;
        cached->background = g.fontBackground;
        snprintf(cached->text, sizeof(cached->text), "%s", text);
    }
    cached->lastUse = ++textCacheClock;
    return cached->surface;
}

static void align(const SDL_Surface* surface, int alignment, int& x, int& y)
{
    if (alignment == ALIGN_CENTRE) {
        x -= surface->w / 2;
        y -= surface->h / 2;
    } else if (alignment == ALIGN_RIGHT) {
        x -= surface->w;
    }
}

void Graphics::drawString(const char* text, int x, int y, int alignment, SDL_Surface* dest)
{
    bool owned;
    SDL_Surface* surface = keptString(*this, text, owned);
    align(surface, alignment, x, y);
    blit(surface, x, y, dest, false);
    if (owned) {
        SDL_FreeSurface(surface);
    }
}

// Text said over a pale sky or a busy wall: a dark ring around the letters
// keeps them readable on any picture; `ring` is its width in pixels. Both
// renderings are kept, as a rescued soldier says the same words for
// seconds on end.
void Graphics::drawOutlinedString(const char* text, int x, int y, int alignment, int ring, SDL_Surface* dest)
{
    SDL_Color face = fontForeground;
    fontForeground.r = fontForeground.g = fontForeground.b = OUTLINE_GREY;
    bool darkOwned;
    SDL_Surface* dark = keptString(*this, text, darkOwned);
    fontForeground = face;
    bool faceOwned;
    SDL_Surface* surface = keptString(*this, text, faceOwned);
    align(surface, alignment, x, y);
    for (int dy = -ring; dy <= ring; dy++) {
        for (int dx = -ring; dx <= ring; dx++) {
            if (dx != 0 || dy != 0) {
                blit(dark, x + dx, y + dy, dest, false);
            }
        }
    }
    blit(surface, x, y, dest, false);
    if (darkOwned) {
        SDL_FreeSurface(dark);
    }
    if (faceOwned) {
        SDL_FreeSurface(surface);
    }
}

void Graphics::setMedalMessage(int type, const char* text)
{
    if (medalMessage != nullptr) {
        SDL_FreeSurface(medalMessage);
        medalMessage = nullptr;
    }
    setFontSize(0);
    if (type >= MEDAL_BRONZE && type <= MEDAL_RUBY) {
        const SDL_Color& c = MEDAL_COLOURS[type - 1];
        setFontColour(c.r, c.g, c.b, 0, 0, 0);
    } else {
        fontBackground.r = fontBackground.g = fontBackground.b = 0;
    }
    char banner[256];
    if (type == MEDAL_NONE) {
        snprintf(banner, sizeof(banner), "  %s  ", text);
    } else {
        snprintf(banner, sizeof(banner), "  Medal Earned - %s  ", text);
    }
    medalMessage = getString(banner, true);
    medalType = type - 1;
    medalMessageTimer = MEDAL_BANNER_FRAMES;
}

void Graphics::drawMedalBanner()
{
    if (medalMessage == nullptr) {
        return;
    }
    int w = screen->w;
    int textWidth = medalMessage->w;
    int iconWidth = (medalType >= 0) ? MEDAL_ICON_PX : 0;
    int width = iconWidth + textWidth;
    drawRect(w - width - BANNER_MARGIN, BANNER_TOP, width - 2, BANNER_HEIGHT, grey, screen);
    drawRect(w - width - BANNER_MARGIN + 1, BANNER_TOP + 1, width - 4, BANNER_HEIGHT - 2, black, screen);
    blit(medalMessage, w - textWidth - BANNER_MARGIN, BANNER_TOP + 2, screen, false);
    if (medalType >= 0 && medalType < MEDAL_ICONS && medalIcons[medalType] != nullptr) {
        blit(medalIcons[medalType], w - textWidth - BANNER_MARGIN - 16, BANNER_TOP + 2, screen, false);
    }
}

void Graphics::clearChatString()
{
    chatText[0] = '\0';
}

void Graphics::addChatString(const char* word)
{
    size_t length = strlen(chatText);
    snprintf(chatText + length, sizeof(chatText) - length, " %s", word);
}

namespace {
int nextNumber()
{
    const char* word = strtok(nullptr, " ");
    return (word != nullptr) ? static_cast<int>(strtol(word, nullptr, 10)) : 0;
}
}

// "<RGB> r g b" inside the text switches the colour of the words after it.
void Graphics::drawChatString(SDL_Surface* surface, int y)
{
    char words[sizeof(chatText)];
    memcpy(words, chatText, sizeof(words));
    int x = CHAT_MARGIN;
    for (char* word = strtok(words, " "); word != nullptr; word = strtok(nullptr, " ")) {
        if (strcmp(word, "<RGB>") == 0) {
            int r = nextNumber();
            int g = nextNumber();
            int b = nextNumber();
            if (r == 0 && g == 0 && b == 0) {
                printf("drawChatString: <RGB> 0 0 0 would draw invisible text\n");
                exit(1);
            }
            setFontColour(r, g, b, 0, 0, 0);
            continue;
        }
        char text[sizeof(chatText) + 2];
        snprintf(text, sizeof(text), "%s ", word);
        SDL_Surface* rendered = getString(text, false);
        if (x + rendered->w > surface->w - CHAT_MARGIN) {
            x = CHAT_MARGIN;
            y += static_cast<int>(rendered->h * CHAT_LINE_SPACING);
        }
        blit(rendered, x, y, surface, false);
        x += rendered->w;
        SDL_FreeSurface(rendered);
    }
}
