// Drawing the stage around the camera, and the automap.
#include "world/mapdraw.h"

#include <libintl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/globals.h"
#include "entities/effects.h"
#include "entities/entity.h"
#include "graphics/graphics.h"
#include "graphics/spans.h"
#include "resources/mathfuncs.h"
#include "world/map.h"

namespace {
// Each pass draws 21 columns by 16 rows of 32-pixel tiles, 672 by 512 pixels, starting at the tile
// under the camera corner.
const int VIEW_COLUMNS = 21;
const int VIEW_ROWS = 16;
// These caps are column 360 and row 270 (11520 / 32, 8640 / 32); adding the further 20 columns and
// 15 rows the loops reach gives at most column 380 and row 285, inside the 400 by 300 grid, so the
// drawing passes call getTile without a bounds test.
const int CAMERA_MAX_X_PX = 11520;
const int CAMERA_MAX_Y_PX = 8640;

// 64 by 48 cells of 5 pixels make the 320 by 240 picture, drawn with its top left corner at 160,
// 120.
const int AUTOMAP_COLUMNS = 64;
const int AUTOMAP_ROWS = 48;
const int AUTOMAP_CELL_PX = 5;
const int AUTOMAP_WIDTH_PX = 320;
const int AUTOMAP_HEIGHT_PX = 240;
const int AUTOMAP_X = 160;
const int AUTOMAP_Y = 120;
// the automap window may run this far short of the right and bottom limits
const int AUTOMAP_RIGHT_MARGIN = 44;
const int AUTOMAP_BOTTOM_MARGIN = 33;
// The screen stays black this long before the automap appears and again after it closes.
const int AUTOMAP_PAUSE_MS = 500;
// Each automap frame waits 16 ms after drawing, so the loop runs at most about 62 times a second.
const int MENU_FRAME_MS = 16;
// The picture spans x 160 to 480 and y 120 to 360; a marker falling outside these slightly
// narrower bounds is replaced by an edge arrow.
const int MARKER_LEFT = 165, MARKER_RIGHT = 475, MARKER_TOP = 125, MARKER_BOTTOM = 355;
// Only item numbers of 100 and up get automap markers.
const int FIRST_COLLECTABLE_ITEM = 100;
// This item stays off the automap although it lies in the collectable range.
const int HIDDEN_ITEM = 102;

// arrow frames
enum { ARROW_UP, ARROW_RIGHT, ARROW_DOWN, ARROW_LEFT };
}

// Both drawing passes take the camera corner through this clamp, so they start from the same tile
// and never index past the grid.
static void cameraCorner(int& x, int& y)
{
    x = map.offsetX;
    y = map.offsetY;
    limitInt(x, 0, CAMERA_MAX_X_PX);
    limitInt(y, 0, CAMERA_MAX_Y_PX);
}

// Translucent water and slime fill much of an underwater screen: laid on
// by our own half blend, which gives SDL's pixels at a tenth of the cost.
static void drawTile(int t, int x, int y)
{
    // A tile number with no loaded image draws nothing.
    SDL_Surface* image = graphics.tile[t];
    if (image == nullptr) {
        return;
    }
    if (drawsByHalves(image, graphics.screen)) {
        drawHalf(image, x, y, graphics.screen);
        return;
    }
    graphics.blit(image, x, y, graphics.screen, false);
}

// Stores the engine camera in the map offset; drawMapForeground reads that stored offset, so this
// pass must run first in each frame.
void drawMapBackground()
{
    map.offsetX = engine.cameraX;
    map.offsetY = engine.cameraY;
    int ox, oy;
    cameraCorner(ox, oy);
    for (int i = 0; i < VIEW_COLUMNS; i++) {
        for (int j = 0; j < VIEW_ROWS; j++) {
            // A corner at x 1000 starts at column 31 (1000 >> 5) and draws it 8 pixels left of the
            // edge (1000 % 32), at x -8.
            int column = (ox >> TILE_SHIFT) + i;
            int row = (oy >> TILE_SHIFT) + j;
            int t = map.getTile(column, row);
            // Air shows the backdrop left by a broken crate; a backdrop of 0 falls outside the
            // drawn range and leaves the background picture visible.
            if (t == TILE_AIR) {
                t = map.getBackdrop(column, row);
            }
            // Only tiles 4 to 199, solid and background, go behind the objects; liquids, surfaces
            // and foreground decoration wait for the foreground pass.
            if (t >= TILE_BREAKABLE && t < TILE_WATER_SURFACE) {
                drawTile(t, i * TILE_SIZE - ox % TILE_SIZE, j * TILE_SIZE - oy % TILE_SIZE);
            }
        }
    }
}

// Liquids animate; water over solid ground bubbles.
static int foregroundTile(int column, int row)
{
    int t = map.getTile(column, row);
    if (t == TILE_WATER) {
        // Bubbles rise from water resting on any tile numbered 4 or more; the row test keeps the
        // look below inside the grid on the bottom row.
        if (row + 1 < MAP_HEIGHT && map.getTile(column, row + 1) >= TILE_BREAKABLE) {
            addBubble(static_cast<float>(column * TILE_SIZE), static_cast<float>(row * TILE_SIZE));
        }
        return t;
    }
    if (t == TILE_WATER_SURFACE) {
        // Every water surface and slime cell shows one shared animation frame instead of its
        // stored number.
        return graphics.waterAnim;
    }
    if (t == TILE_SLIME) {
        return graphics.slimeAnim;
    }
    if (t >= TILE_LAVA_SURFACE && t <= TILE_LAVA_SURFACE_END) {
        // The lava frame is written back into the grid, so the next draw hands the stored frame to
        // getLavaAnim rather than the number the stage file gave.
        t = graphics.getLavaAnim(t);
        map.setTile(column, row, t);
    }
    return t;
}

void drawMapForeground()
{
    int ox, oy;
    cameraCorner(ox, oy);
    for (int i = 0; i < VIEW_COLUMNS; i++) {
        for (int j = 0; j < VIEW_ROWS; j++) {
            int column = (ox >> TILE_SHIFT) + i;
            int row = (oy >> TILE_SHIFT) + j;
            int t = map.getTile(column, row);
            // This skip is the complement of the background test, so each non-air cell is drawn by
            // exactly one of the two passes.
            if (t == TILE_AIR || (t >= TILE_BREAKABLE && t < TILE_WATER_SURFACE)) {
                continue;
            }
            drawTile(foregroundTile(column, row), i * TILE_SIZE - ox % TILE_SIZE, j * TILE_SIZE - oy % TILE_SIZE);
        }
    }
}

// Centres the 64 by 48 window on the tile, then clamps it to the stage limits: tile 100, 80 gives
// 68, 56 before clamping. The upper clamps stop only 44 columns and 33 rows short of the right and
// bottom limits, so the window can run past the grid, and the automap layers test each cell with
// insideGrid.
void getAutomapWindow(int tileX, int tileY, int& left, int& top)
{
    left = tileX - AUTOMAP_COLUMNS / 2;
    top = tileY - AUTOMAP_ROWS / 2;
    limitInt(left, map.limitLeft / TILE_SIZE, map.limitRight / TILE_SIZE - AUTOMAP_RIGHT_MARGIN);
    limitInt(top, map.limitUp / TILE_SIZE, map.limitDown / TILE_SIZE - AUTOMAP_BOTTOM_MARGIN);
}

static bool insideGrid(int column, int row)
{
    return column >= 0 && column < MAP_WIDTH && row >= 0 && row < MAP_HEIGHT;
}

// Colours are mapped into the target surface's own pixel format, so each is computed for the
// surface it is drawn on.
static Uint32 rgb(SDL_Surface* surface, int r, int g, int b)
{
    return SDL_MapRGB(surface->format, static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b));
}

// Cell i, j starts at 5 i, 5 j on the picture; w and h may span two cells for lifts and doors.
static void drawAutomapCell(SDL_Surface* picture, int i, int j, int w, int h, Uint32 colour)
{
    graphics.drawRect(i * AUTOMAP_CELL_PX, j * AUTOMAP_CELL_PX, w, h, colour, picture);
}

// Water is laid first, so trains and tiles drawn later cover it where they overlap.
static void drawAutomapWater(SDL_Surface* picture, int left, int top)
{
    for (int i = 0; i < AUTOMAP_COLUMNS; i++) {
        for (int j = 0; j < AUTOMAP_ROWS; j++) {
            if (insideGrid(left + i, top + j) && map.getTile(left + i, top + j) == TILE_WATER) {
                drawAutomapCell(picture, i, j, AUTOMAP_CELL_PX, AUTOMAP_CELL_PX, rgb(picture, 0, 0, 255));
            }
        }
    }
}

static Uint32 doorColour(SDL_Surface* picture, int type)
{
    // The upright and flat form of each door share a colour; a plain sliding door, a lift and any
    // other number fall through to white.
    switch (type) {
    case DOOR_NORMAL:
    case DOOR_LOCKED:
    case DOOR_SLIDE_LOCKED:
        return rgb(picture, 255, 0, 255);
    case DOOR_GOLD:
    case DOOR_SLIDE_GOLD:
        return rgb(picture, 255, 255, 0);
    case DOOR_SILVER:
    case DOOR_SLIDE_SILVER:
        return rgb(picture, 136, 136, 136);
    case DOOR_BRONZE:
    case DOOR_SLIDE_BRONZE:
        return rgb(picture, 255, 153, 0);
    default:
        return rgb(picture, 255, 255, 255);
    }
}

static void drawAutomapTrains(SDL_Surface* picture, int left, int top)
{
    // The list's head node holds no object; the walk starts at the node after it.
    for (GameObject* object = map.trains.getHead()->next; object != nullptr; object = object->next) {
        Train* train = static_cast<Train*>(object);
        int i = (static_cast<int>(train->x) >> TILE_SHIFT) - left;
        int j = (static_cast<int>(train->y) >> TILE_SHIFT) - top;
        if (i < 0 || i >= AUTOMAP_COLUMNS || j < 0 || j >= AUTOMAP_ROWS) {
            continue;
        }
        // Types 1 to 5 stand upright and get a 5 by 10 pixel bar; lifts and flat doors get 10 by
        // 5.
        bool upright = train->type >= DOOR_NORMAL && train->type <= DOOR_BRONZE;
        int w = upright ? AUTOMAP_CELL_PX : 2 * AUTOMAP_CELL_PX;
        int h = upright ? 2 * AUTOMAP_CELL_PX : AUTOMAP_CELL_PX;
        drawAutomapCell(picture, i, j, w, h, doorColour(picture, train->type));
    }
}

static bool nextToWater(int column, int row)
{
    // Only rows are bounds-checked; callers pass a column that already passed insideGrid.
    return (row > 0 && map.getTile(column, row - 1) == TILE_WATER) ||
           (row + 1 < MAP_HEIGHT && map.getTile(column, row + 1) == TILE_WATER);
}

static void drawAutomapTiles(SDL_Surface* picture, int left, int top)
{
    for (int i = 0; i < AUTOMAP_COLUMNS; i++) {
        for (int j = 0; j < AUTOMAP_ROWS; j++) {
            if (!insideGrid(left + i, top + j)) {
                continue;
            }
            int t = map.getTile(left + i, top + j);
            int cell = AUTOMAP_CELL_PX;
            // Air and plain water draw nothing here; any tile numbered 120 or more, decoration and
            // surfaces alike, is painted as water when the cell directly above or below holds
            // water.
            if (t == TILE_SLIME) {
                drawAutomapCell(picture, i, j, cell, cell, rgb(picture, 0, 255, 0));
            } else if (t == TILE_LAVA) {
                drawAutomapCell(picture, i, j, cell, cell, rgb(picture, 255, 0, 0));
            } else if (t >= TILE_BREAKABLE && t <= TILE_SOLID_END) {
                drawAutomapCell(picture, i, j, cell, cell, rgb(picture, 0, 119, 0));
            } else if (t >= TILE_BACKGROUND && nextToWater(left + i, top + j)) {
                drawAutomapCell(picture, i, j, cell, cell, rgb(picture, 0, 0, 255));
            }
        }
    }
}

static SDL_Surface* makeAutomapPicture(int left, int top)
{
    // The picture is built once per opening; the caller owns it and frees it.
    SDL_Surface* picture = graphics.createSurface(AUTOMAP_WIDTH_PX, AUTOMAP_HEIGHT_PX);
    graphics.drawRect(0, 0, AUTOMAP_WIDTH_PX, AUTOMAP_HEIGHT_PX, rgb(picture, 0, 0, 0), picture);
    SDL_Surface* backdrop = graphics.loadImage("gfx/main/mapBackground.png");
    // The background image is made translucent before the blit so it shows dimmed over the black
    // fill, then freed, since only its blended pixels are kept.
    SDL_SetAlpha(backdrop, SDL_SRCALPHA | SDL_RLEACCEL, SHADE_ALPHA);
    graphics.blit(backdrop, 0, 0, picture, false);
    SDL_FreeSurface(backdrop);
    // Layer order decides overlaps: tiles go last, so a solid tile covers a door or lift in the
    // same cell.
    drawAutomapWater(picture, left, top);
    drawAutomapTrains(picture, left, top);
    drawAutomapTiles(picture, left, top);
    return picture;
}

struct Marker {
    Sprite* sprite;
    int frame;  // -1: the sprite's own animation
    int x, y;
};

// A marker off the window becomes an arrow at the edge it lies beyond.
static Marker placeMarker(const Entity* e, int left, int top, const char* signal, const char* arrow, int k)
{
    // Markers sit at the cell under the entity's bottom right corner: x 3200 with width 32 gives
    // column 101, so with a window left of 68 the marker lands at x 33 * 5 + 160 = 325.
    int mx = ((static_cast<int>(e->x) + e->width) >> TILE_SHIFT) - left;
    int my = ((static_cast<int>(e->y) + e->height) >> TILE_SHIFT) - top;
    Marker marker = {graphics.getSprite(signal, true), -1, mx * AUTOMAP_CELL_PX + AUTOMAP_X,
                     my * AUTOMAP_CELL_PX + AUTOMAP_Y};
    Sprite* arrowSprite = graphics.getSprite(arrow, true);
    // Left and right are tested before up and down, so a marker beyond a corner becomes a side
    // arrow. Arrow spots depend only on k, so all markers of one kind beyond one edge share a
    // spot: k 1 to 3 puts side arrows at y 190, 240, 290 and top or bottom arrows at x 270, 320,
    // 370.
    if (marker.x < MARKER_LEFT) {
        marker = {arrowSprite, ARROW_LEFT, 125, k * 50 + 140};
    } else if (marker.x > MARKER_RIGHT) {
        marker = {arrowSprite, ARROW_RIGHT, 510, k * 50 + 140};
    } else if (marker.y < MARKER_TOP) {
        marker = {arrowSprite, ARROW_UP, k * 50 + 220, 100};
    } else if (marker.y > MARKER_BOTTOM) {
        marker = {arrowSprite, ARROW_DOWN, k * 50 + 220, 380};
    }
    return marker;
}

static bool enemyIsObjective(const Entity* enemy)
{
    // An enemy is marked only while an uncompleted objective names it exactly as its target.
    for (GameObject* object = map.objectives.getHead()->next; object != nullptr; object = object->next) {
        const Objective* objective = static_cast<Objective*>(object);
        if (!objective->completed && strcmp(objective->target, enemy->name) == 0) {
            return true;
        }
    }
    return false;
}

static bool shownOnAutomap(const Entity* e, int kind)
{
    // Kinds follow automapMarkers' numbering, 1 MIAs, 2 items, 3 enemies; dead entities never show
    // and living MIAs always do.
    if (e->health <= 0) {
        return false;
    }
    if (kind == 2) {
        return e->id >= FIRST_COLLECTABLE_ITEM && e->id != HIDDEN_ITEM;
    }
    return kind != 3 || enemyIsObjective(e);
}

static std::vector<Marker> automapMarkers(int cx, int cy, int left, int top)
{
    std::vector<Marker> markers;
    // The hero's marker comes first and never becomes an arrow; vector order is drawing order, so
    // later markers cover it.
    markers.push_back({graphics.getSprite("BobSignal", true), -1, (cx - left) * AUTOMAP_CELL_PX + AUTOMAP_X,
                       (cy - top) * AUTOMAP_CELL_PX + AUTOMAP_Y});
    struct Kind {
        List* list;
        const char* signal;
        const char* arrow;
    };
    const Kind kinds[] = {{&map.mias, "MIASignal", "MIAArrow"},
                          {&map.items, "ItemSignal", "ItemArrow"},
                          {&map.enemies, "EnemySignal", "EnemyArrow"}};
    // k starts at 1 so it is both the kind number shownOnAutomap tests and the spacing factor
    // placeMarker gives arrows.
    for (int k = 1; k <= 3; k++) {
        const Kind& kind = kinds[k - 1];
        for (GameObject* object = kind.list->getHead()->next; object != nullptr; object = object->next) {
            const Entity* e = static_cast<Entity*>(object);
            if (shownOnAutomap(e, k)) {
                markers.push_back(placeMarker(e, left, top, kind.signal, kind.arrow, k));
            }
        }
    }
    return markers;
}

static void drawLegend(int x, const char* text, Uint32 colour)
{
    graphics.drawRect(x, 414, 7, 7, colour, graphics.white, graphics.screen);
    graphics.drawString(gettext(text), x + 15, 410, ALIGN_LEFT, graphics.screen);
}

static void drawAutomapTexts()
{
    // The texts are drawn once before the loop; frames redraw only the map rectangle and markers,
    // so the texts stay on screen.
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
    graphics.drawString(map.name, 320, 30, ALIGN_CENTRE, graphics.screen);
    drawLegend(160, "MIAs", graphics.yellow);
    drawLegend(290, "Items", graphics.blue);
    drawLegend(415, "Enemies", graphics.red);
    char clock[100];
    // %.2d pads to two digits, so 1 hour 5 minutes 9 seconds reads 01:05:09; snprintf cuts a
    // longer translated line at 99 characters.
    snprintf(clock, sizeof(clock), "%s - %.2d:%.2d:%.2d", gettext("Mission Time"), game.missionHours,
             game.missionMinutes, game.missionSeconds);
    graphics.drawString(clock, 320, 60, ALIGN_CENTRE, graphics.screen);
    graphics.drawString(gettext("Press Button to Continue..."), 320, 450, ALIGN_CENTRE, graphics.screen);
}

static void blankScreenFor(int ms)
{
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    graphics.delay(ms);
}

static bool automapClosed()
{
    // The map control that opened the automap closes it again; pause and Escape also close it.
    return config.isControl(CONTROL_MAP) || config.isControl(CONTROL_PAUSE) || engine.keyState[SDLK_ESCAPE];
}

static void drawAutomapFrame(SDL_Surface* picture, const std::vector<Marker>& markers)
{
    graphics.drawRect(AUTOMAP_X, AUTOMAP_Y, AUTOMAP_WIDTH_PX, AUTOMAP_HEIGHT_PX, graphics.black, graphics.white,
                      graphics.screen);
    graphics.blit(picture, AUTOMAP_X, AUTOMAP_Y, graphics.screen, false);
    for (const Marker& marker : markers) {
        // A frame of -1 takes the sprite's current frame, which animateSurfaces advances, so
        // signals animate while arrows keep a fixed image; markers with no image are skipped.
        SDL_Surface* image = (marker.frame < 0) ? marker.sprite->getCurrentFrame() : marker.sprite->image[marker.frame];
        if (image != nullptr) {
            graphics.blit(image, marker.x, marker.y, graphics.screen, true);
        }
    }
}

void showAutomap(int tileX, int tileY)
{
    int left, top;
    // The picture and markers are built once, so nothing on the automap moves while it is open
    // apart from sprite animation.
    getAutomapWindow(tileX, tileY, left, top);
    blankScreenFor(AUTOMAP_PAUSE_MS);
    SDL_Surface* picture = makeAutomapPicture(left, top);
    std::vector<Marker> markers = automapMarkers(tileX, tileY, left, top);
    drawAutomapTexts();
    // Input is cleared so the press that opened the automap is not read as the press that closes
    // it.
    engine.clearInput();
    while (true) {
        engine.getInput();
        config.populate();
        if (automapClosed()) {
            break;
        }
        drawAutomapFrame(picture, markers);
        graphics.animateSurfaces();
        graphics.updateScreen();
        SDL_Delay(MENU_FRAME_MS);
    }
    SDL_FreeSurface(picture);
    blankScreenFor(AUTOMAP_PAUSE_MS);
    // Cleared again so the key that closed the automap does not reach the game as a fresh press.
    engine.clearInput();
}
