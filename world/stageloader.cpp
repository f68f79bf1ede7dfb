// The stage file: 300 rows of 400 tile numbers, then keyword lines that
// name the stage, load its look and sound and place every object in it.
#include "world/stageloader.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "campaign/gamedata.h"
#include "engine/globals.h"
#include "entities/entity.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "mission/timedemo.h"
#include "resources/loader.h"
#include "world/map.h"
#include "world/pending.h"

namespace {
// The field sizes match the scan widths below: %49s, %99[^"] and %1023 each leave one byte for the
// terminator.
const int NAME_FIELD = 50;
const int MESSAGE_FIELD = 100;
const int LINE_FIELD = 1024;
// Room for the %63s skill word and keyword scans.
const int KEYWORD_FIELD = 64;
// ITEM kinds of 100 and up count toward the stage's item total.
const int FIRST_COLLECTABLE_ITEM = 100;
// Passed to addItem for every ITEM line.
const int STAGE_ITEM_LIFE = 60;
const int STAGE_ITEM_VALUE = 1;
// Water rows for WATERLEVEL: 281 is where the water starts when replayed from a stored state or on
// easy, and 222 is the level required on easy.
const int STORED_WATER_LEVEL_ROW = 281;
const int EASY_WATER_LEVEL_ROW = 222;
// where the tile numbers of an ALPHATILES line start after "EMHX ALPHATILES "
const size_t ALPHATILES_COLUMN = 15;
// Alpha given to each tile an ALPHATILES line lists.
const int ALPHA_TILE_ALPHA = 130;
const char AQUA_ENEMY[] = "Aqua Zorp";
// Positions may sit up to a screen beyond the map's edges (things parked
// out of sight); anything further is a damaged line, and keeping numbers
// this small keeps every sum over them far from overflowing.
const int MAP_MARGIN_PX = 640;
const int MIN_X_PX = -MAP_MARGIN_PX;
// So x runs from -640 to 13440 pixels (400 * 32 + 640) and y from -640 to 10240 (300 * 32 + 640).
const int MAX_X_PX = MAP_WIDTH * TILE_SIZE + MAP_MARGIN_PX;
const int MIN_Y_PX = -MAP_MARGIN_PX;
const int MAX_Y_PX = MAP_HEIGHT * TILE_SIZE + MAP_MARGIN_PX;
// an hour, in seconds, and in frames for the lift pauses
const int MAX_SECONDS = 3600;
// 216000 frames: an hour at 60 frames a second.
const int MAX_PAUSE_FRAMES = 3600 * 60;

// Where the line being read comes from, for the messages about it.
char sourceName[300] = "stage";
// Line number within sourceName, set by readStage from the kept lines and counted up by
// readStoredState.
int sourceLine = 0;
}

// Copies the name, cut at 299 characters, and sets the line counter every message prints.
void setStageSource(const char* name, int line)
{
    snprintf(sourceName, sizeof(sourceName), "%s", name);
    sourceLine = line;
}

// Stage-file define names become numbers; flags are true when non-zero.
static int define(const char* name)
{
    return engine.getValueOfDefine(name);
}

static bool flag(const char* name)
{
    return engine.getValueOfDefine(name) != 0;
}

// A line that does not scan is reported and dropped; loading goes on with the next line.
static void badLine(const char* keyword, const char* line)
{
    printf("Warning: %s line %d: %s line not understood, skipped: %s\n", sourceName, sourceLine, keyword, line);
}

// A number outside its range skips the whole line, with a message naming
// the file, the line and the number.
static bool inRange(const char* keyword, const char* what, int value, int low, int high)
{
    if (value >= low && value <= high) {
        return true;
    }
    printf("Warning: %s line %d: %s %s %d is outside %d to %d, line skipped\n", sourceName, sourceLine, keyword,
           what, value, low, high);
    return false;
}

static bool pointInRange(const char* keyword, int x, int y)
{
    // && stops at the first failing coordinate, so a bad point prints one message.
    return inRange(keyword, "x", x, MIN_X_PX, MAX_X_PX) && inRange(keyword, "y", y, MIN_Y_PX, MAX_Y_PX);
}

// Decides from a line's first word whether it applies at a skill. A word containing // comments
// the line out everywhere; training takes every other line; Extreme also takes lines marked H.
// Otherwise the skill's own letter must appear anywhere in the word, so EMH applies at the skill
// whose letter is M. The range test runs before letters[skill], so other skill values never index
// the array.
bool lineApplies(const char* skillWord, int skill)
{
    if (strstr(skillWord, "//") != nullptr) {
        return false;
    }
    if (skill == SKILL_TRAINING) {
        return true;
    }
    const char* letters[] = {"E", "M", "H", "X"};
    if (skill == SKILL_EXTREME && strchr(skillWord, 'H') != nullptr) {
        return true;
    }
    return skill >= SKILL_EASY && skill <= SKILL_EXTREME && strstr(skillWord, letters[skill]) != nullptr;
}

static void readStageName(const char* line, bool)
{
    char name[MAP_NAME_SIZE] = {};
    // The skill word and keyword are skipped, %*c takes the opening quote and the name runs to the
    // closing one: STAGENAME "Old Mine" gives Old Mine. Empty quotes fail the scan, and 254
    // characters leave room for the terminator.
    if (sscanf(line, "%*s %*s %*c %254[^\"] %*c", name) != 1) {
        badLine("STAGENAME", line);
        return;
    }
    // The name goes to the map, where PREVIOUSLY_VISITED and stored states look it up, and to the
    // game.
    map.setName(name);
    game.setStageName(name);
}

static void readTimeLimit(const char* line, bool)
{
    if (sscanf(line, "%*s %*s %d %d", &map.remainingMinutes, &map.remainingSeconds) != 2) {
        badLine("TIMELIMIT", line);
        return;
    }
    // Only a line with both numbers turns the clock on.
    map.hasTimeLimit = true;
}

static void readTrain(const char* line, bool)
{
    char name[NAME_FIELD], fromStart[NAME_FIELD], active[NAME_FIELD];
    int sx, sy, ex, ey, pause;
    // fromStart and active are define names read as flags; the pause counts frames, up to an hour.
    if (sscanf(line, "%*s %*s %49s %d %d %d %d %d %49s %49s", name, &sx, &sy, &ex, &ey, &pause, fromStart,
               active) != 8) {
        badLine("TRAIN", line);
        return;
    }
    if (!pointInRange("TRAIN", sx, sy) || !pointInRange("TRAIN", ex, ey) ||
        !inRange("TRAIN", "pause", pause, 0, MAX_PAUSE_FRAMES)) {
        return;
    }
    map.addTrain(name, sx, sy, ex, ey, pause, flag(fromStart), flag(active));
}

static void readDoor(const char* line, bool)
{
    char name[NAME_FIELD], kind[NAME_FIELD], active[NAME_FIELD];
    int sx, sy, ex, ey;
    // The door kind is a define name turned into its number.
    if (sscanf(line, "%*s %*s %49s %49s %d %d %d %d %49s", name, kind, &sx, &sy, &ex, &ey, active) != 7) {
        badLine("DOOR", line);
        return;
    }
    if (!pointInRange("DOOR", sx, sy) || !pointInRange("DOOR", ex, ey)) {
        return;
    }
    map.addDoor(name, define(kind), sx, sy, ex, ey, flag(active));
}

static void readSwitch(const char* line, bool)
{
    char name[NAME_FIELD], link[NAME_FIELD], required[NAME_FIELD], message[MESSAGE_FIELD];
    char kind[NAME_FIELD], active[NAME_FIELD];
    int x, y;
    // Name, required object and message are quoted and may hold spaces; the link is one bare word.
    // Each quoted field needs at least one character, or the scan fails and the line is dropped.
    if (sscanf(line, "%*s %*s %*c %49[^\"] %*c %49s %*c %49[^\"] %*c %*c %99[^\"] %*c %49s %d %d %49s", name,
               link, required, message, kind, &x, &y, active) != 8) {
        badLine("SWITCH", line);
        return;
    }
    map.addSwitch(name, link, required, message, define(kind), x, y, flag(active));
}

static void readItem(const char* line, bool)
{
    char name[NAME_FIELD], sprite[NAME_FIELD];
    int kind, x, y;
    // Fields: kind number, quoted name, x, y, sprite name.
    if (sscanf(line, "%*s %*s %d %*c %49[^\"] %*c %d %d %49s", &kind, name, &x, &y, sprite) != 5) {
        badLine("ITEM", line);
        return;
    }
    // kinds below 0 would pick a weapon before the weapon table
    if (!inRange("ITEM", "kind", kind, 0, INT_MAX) || !pointInRange("ITEM", x, y)) {
        return;
    }
    addItem(kind, name, x, y, sprite, STAGE_ITEM_LIFE, STAGE_ITEM_VALUE, 0, false);
    // Only an item that passed every check counts: kind 105 raises totalItems, kind 3 does not.
    if (kind >= FIRST_COLLECTABLE_ITEM) {
        map.totalItems++;
    }
}

static void readObstacle(const char* line, bool)
{
    char name[NAME_FIELD], sprite[NAME_FIELD];
    int x, y;
    if (sscanf(line, "%*s %*s %*c %49[^\"] %*c %d %d %49s", name, &x, &y, sprite) != 4) {
        badLine("OBSTACLE", line);
        return;
    }
    if (!pointInRange("OBSTACLE", x, y)) {
        return;
    }
    addObstacle(name, x, y, sprite);
}

static void readObjective(const char* line, bool)
{
    char description[MESSAGE_FIELD], target[NAME_FIELD], required[NAME_FIELD];
    int targetValue;
    // Quoted description and target, the target count, then required as a define flag.
    if (sscanf(line, "%*s %*s %*c %99[^\"] %*c %*c %49[^\"] %*c %d %49s", description, target, &targetValue,
               required) != 4) {
        badLine("OBJECTIVE", line);
        return;
    }
    map.addObjective(description, target, targetValue, flag(required));
}

static void readStart(const char* line, bool)
{
    int x, y;
    if (sscanf(line, "%*s %*s %d %d", &x, &y) != 2) {
        badLine("START", line);
        return;
    }
    if (!pointInRange("START", x, y)) {
        return;
    }
    // The start point sets the hero's position and the respawn point alike.
    player.setPosition(static_cast<float>(x), static_cast<float>(y));
    game.setRespawnPoint(static_cast<float>(x), static_cast<float>(y));
    game.reachCheckpoint();
}

// On easy, a stage with rising water fills with Aqua Zorps instead.
static void readEnemy(const char* line, bool)
{
    char name[NAME_FIELD];
    int x, y;
    if (sscanf(line, "%*s %*s %*c %49[^\"] %*c %d %d", name, &x, &y) != 3) {
        badLine("ENEMY", line);
        return;
    }
    if (!pointInRange("ENEMY", x, y)) {
        return;
    }
    // -1 is the map's value before any WATERLEVEL line, so only ENEMY lines after WATERLEVEL in
    // the file are swapped.
    if (game.skill == SKILL_EASY && map.waterLevel != -1) {
        snprintf(name, sizeof(name), "%s", AQUA_ENEMY);
    }
    createEnemy(name, x, y, 0);
}

static void readMIA(const char* line, bool)
{
    char name[NAME_FIELD], kind[NAME_FIELD];
    int x, y;
    if (sscanf(line, "%*s %*s %*c %49[^\"] %*c %d %d %49s", name, &x, &y, kind) != 4) {
        badLine("MIA", line);
        return;
    }
    if (!pointInRange("MIA", x, y)) {
        return;
    }
    // totalMIAs counts only MIAs that passed the checks.
    addMIA(name, x, y, define(kind));
    map.totalMIAs++;
}

static void readRequiredMIAs(const char* line, bool)
{
    // Scans straight into the map field.
    if (sscanf(line, "%*s %*s %d", &map.requiredMIAs) != 1) {
        badLine("REQUIREDMIAS", line);
    }
}

static void readLineDef(const char* line, bool)
{
    char message[MESSAGE_FIELD], name[NAME_FIELD], link[NAME_FIELD], active[NAME_FIELD];
    int x, y, w, h;
    // Quoted message, bare name, quoted link, then the rectangle and the active flag.
    if (sscanf(line, "%*s %*s %*c %99[^\"] %*c %49s %*c %49[^\"] %*c %d %d %d %d %49s", message, name, link, &x,
               &y, &w, &h, active) != 8) {
        badLine("LINEDEF", line);
        return;
    }
    map.addLineDef(message, name, link, x, y, w, h, flag(active));
}

static void readSpawnPoint(const char* line, bool)
{
    char name[NAME_FIELD], type[NAME_FIELD], subtype[NAME_FIELD], active[NAME_FIELD];
    int x, y, minSeconds, maxSeconds;
    if (sscanf(line, "%*s %*s %49s %d %d %49s %49s %d %d %49s", name, &x, &y, type, subtype, &minSeconds,
               &maxSeconds, active) != 8) {
        badLine("SPAWNPOINT", line);
        return;
    }
    // Both intervals lie within an hour and max may not be below min: 5 and 3 fail, 5 and 5 pass.
    if (!pointInRange("SPAWNPOINT", x, y) || !inRange("SPAWNPOINT", "seconds", minSeconds, 0, MAX_SECONDS) ||
        !inRange("SPAWNPOINT", "seconds", maxSeconds, minSeconds, MAX_SECONDS)) {
        return;
    }
    map.addSpawnPoint(name, x, y, define(type), define(subtype), minSeconds, maxSeconds, flag(active));
}

static void readSpawnableEnemy(const char* line, bool)
{
    char name[NAME_FIELD];
    if (sscanf(line, "%*s %*s %*c %49[^\"] %*c", name) != 1) {
        badLine("SPAWNABLE_ENEMY", line);
        return;
    }
    Entity* definition = findEnemyDefinition(name);
    // A name with no enemy definition is dropped without a message.
    if (definition != nullptr) {
        map.addSpawnableEnemy(definition);
    }
}

static void readTeleporter(const char* line, bool)
{
    char name[NAME_FIELD], active[NAME_FIELD];
    int x, y, destX, destY;
    if (sscanf(line, "%*s %*s %49s %d %d %d %d %49s", name, &x, &y, &destX, &destY, active) != 6) {
        badLine("TELEPORTER", line);
        return;
    }
    // Both the teleporter and its destination must lie within the margins.
    if (!pointInRange("TELEPORTER", x, y) || !pointInRange("TELEPORTER", destX, destY)) {
        return;
    }
    map.addTeleporter(name, x, y, destX, destY, flag(active));
}

static void readTrap(const char* line, bool)
{
    char name[NAME_FIELD], kind[NAME_FIELD], sprite[NAME_FIELD], active[NAME_FIELD];
    int v[8];
    if (sscanf(line, "%*s %*s %49s %49s %d %d %d %d %d %d %d %d %49s %49s", name, kind, &v[0], &v[1], &v[2],
               &v[3], &v[4], &v[5], &v[6], &v[7], sprite, active) != 12) {
        badLine("TRAP", line);
        return;
    }
    // The eight numbers go to addTrap in order: damage, speed, start x and y, end x and y, on
    // time, off time.
    map.addTrap(name, define(kind), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                graphics.getSprite(sprite, true), flag(active));
}

static bool restOfLine(const char* line, char* rest)
{
    // Everything after the first two words up to the line's end, carriage return excluded, at most
    // 1023 characters, for loaders that parse the rest themselves.
    return sscanf(line, "%*s %*s %1023[^\n\r]", rest) == 1;
}

static void readSprite(const char* line, bool)
{
    char rest[LINE_FIELD];
    if (!restOfLine(line, rest)) {
        badLine("SPRITE", line);
        return;
    }
    loadSpriteLine(rest);
}

static void readDefEnemy(const char* line, bool)
{
    char rest[LINE_FIELD];
    if (!restOfLine(line, rest)) {
        badLine("DEFENEMY", line);
        return;
    }
    defineEnemy(rest);
}

static bool word(const char* line, char* value)
{
    // Only the third word; anything after it is ignored.
    return sscanf(line, "%*s %*s %1023s", value) == 1;
}

static void readTileset(const char* line, bool)
{
    char name[LINE_FIELD];
    if (!word(line, name)) {
        badLine("TILESET", line);
        return;
    }
    // The tileset flags are set from the name before its tiles load.
    map.setTilesetFlags(name);
    graphics.loadMapTiles(name);
}

static void readClipping(const char* line, bool)
{
    int left, right, up, down;
    if (sscanf(line, "%*s %*s %d %d %d %d", &left, &right, &up, &down) != 4) {
        badLine("CLIPPING", line);
        return;
    }
    map.setClipping(left, right, up, down);
}

static void readAmbience(const char* line, bool)
{
    char name[LINE_FIELD];
    if (!word(line, name)) {
        badLine("AMBIENCE", line);
        return;
    }
    // A missing ambience sound ends the program.
    if (!audio.loadSound(SND_AMBIENCE, name)) {
        graphics.showErrorAndExit("A required file (%s) was not found in PAK file", name);
    }
}

// A stored state brings the water back low, to rise again; on easy the
// water always starts low and stops early.
static void readWaterLevel(const char* line, bool fromState)
{
    int row;
    if (sscanf(line, "%*s %*s %d", &row) != 1) {
        badLine("WATERLEVEL", line);
        return;
    }
    // A first visit with row 250 gives required 250 and level 250; replayed from a stored state
    // the level restarts at 281; on easy both become 222 and 281 whatever the line says.
    map.requiredWaterLevel = row;
    map.waterLevel = fromState ? STORED_WATER_LEVEL_ROW : static_cast<float>(row);
    if (game.skill == SKILL_EASY) {
        map.requiredWaterLevel = EASY_WATER_LEVEL_ROW;
        map.waterLevel = STORED_WATER_LEVEL_ROW;
    }
}

static void readAlphaTiles(const char* line, bool)
{
    // A line too short to reach the list changes nothing.
    if (strlen(line) <= ALPHATILES_COLUMN) {
        return;
    }
    const char* cursor = line + ALPHATILES_COLUMN;
    int tile = 0;
    int used = 0;
    // %n gives the characters each number took, moving the cursor past it; the list ends at -1 or
    // the first non-number. A list 130 131 -1 makes tiles 130 and 131 translucent, while tile 0,
    // out-of-range and unloaded tiles are skipped.
    while (sscanf(cursor, "%d%n", &tile, &used) == 1 && tile != -1) {
        cursor += used;
        if (tile > 0 && tile < MAX_TILES && graphics.tile[tile] != nullptr) {
            SDL_SetAlpha(graphics.tile[tile], SDL_SRCALPHA | SDL_RLEACCEL, ALPHA_TILE_ALPHA);
        }
    }
}

static void readBackground(const char* line, bool)
{
    char name[LINE_FIELD];
    if (!word(line, name)) {
        badLine("BACKGROUND", line);
        return;
    }
    graphics.loadBackground(name);
}

static void readMusic(const char* line, bool)
{
    char name[LINE_FIELD];
    if (!word(line, name)) {
        badLine("MUSIC", line);
        return;
    }
    audio.loadMusic(name);
}

// Each reader gets the whole line and whether it is replayed from a stored state; only
// readWaterLevel uses the flag.
struct KeywordReader {
    const char* keyword;
    void (*read)(const char* line, bool fromState);
};

// Searched front to back by exact comparison; a keyword absent here makes readStageLine return
// unknown.
static const KeywordReader KEYWORDS[] = {
    {"STAGENAME", readStageName},   {"TIMELIMIT", readTimeLimit},
    {"TRAIN", readTrain},           {"DOOR", readDoor},
    {"SWITCH", readSwitch},         {"ITEM", readItem},
    {"OBSTACLE", readObstacle},     {"OBJECTIVE", readObjective},
    {"START", readStart},           {"ENEMY", readEnemy},
    {"MIA", readMIA},               {"REQUIREDMIAS", readRequiredMIAs},
    {"LINEDEF", readLineDef},       {"SPAWNPOINT", readSpawnPoint},
    {"SPAWNABLE_ENEMY", readSpawnableEnemy}, {"TELEPORTER", readTeleporter},
    {"TRAP", readTrap},             {"SPRITE", readSprite},
    {"DEFENEMY", readDefEnemy},     {"TILESET", readTileset},
    {"CLIPPING", readClipping},     {"AMBIENCE", readAmbience},
    {"WATERLEVEL", readWaterLevel}, {"ALPHATILES", readAlphaTiles},
    {"BACKGROUND", readBackground}, {"MUSIC", readMusic},
};

// Reads one line and tells the caller what comes next. A blank line is done; @EOF@ ends the stage
// at any skill, being tested before lineApplies; lines for other skills are done unread; a skill
// word with no keyword is unknown.
int readStageLine(const char* line, bool fromState)
{
    char skillWord[KEYWORD_FIELD] = {};
    if (sscanf(line, "%63s", skillWord) != 1) {
        return STAGE_LINE_DONE;
    }
    if (strcmp(skillWord, "@EOF@") == 0) {
        return STAGE_LINE_END;
    }
    if (!lineApplies(skillWord, game.skill)) {
        return STAGE_LINE_DONE;
    }
    char keyword[KEYWORD_FIELD] = {};
    if (sscanf(line, "%*s %63s", keyword) != 1) {
        return STAGE_LINE_UNKNOWN;
    }
    // The visit is looked up by map.name, so this works only after the STAGENAME line.
    if (strcmp(keyword, "PREVIOUSLY_VISITED") == 0) {
        return gameData.stageVisited(map.name) ? STAGE_LINE_REVISIT : STAGE_LINE_DONE;
    }
    for (const KeywordReader& reader : KEYWORDS) {
        if (strcmp(keyword, reader.keyword) == 0) {
            reader.read(line, fromState);
            return STAGE_LINE_DONE;
        }
    }
    return STAGE_LINE_UNKNOWN;
}

// Lines are cut in place; empty lines disappear, and each kept line
// remembers its number in the file for the messages.
static std::vector<char*> splitLines(char* text, std::vector<int>& numbers)
{
    // "a\n\nb" gives lines a and b numbered 1 and 3. A carriage return before the newline stays on
    // its line, where the scans treat it as blank space.
    std::vector<char*> lines;
    int number = 0;
    char* cursor = text;
    while (*cursor != '\0') {
        char* end = strchr(cursor, '\n');
        if (end != nullptr) {
            *end = '\0';
        }
        number++;
        if (*cursor != '\0') {
            lines.push_back(cursor);
            numbers.push_back(number);
        }
        if (end == nullptr) {
            break;
        }
        cursor = end + 1;
    }
    return lines;
}

// Reads one decimal number as strtol would (leading blanks, a sign),
// without its locale and overflow work: a stage holds 120,000 of them.
// Null when no digit follows.
static const char* readTileNumber(const char* cursor, int& value)
{
    while (*cursor == ' ' || (*cursor >= '\t' && *cursor <= '\r')) {
        cursor++;
    }
    bool negative = (*cursor == '-');
    if (*cursor == '-' || *cursor == '+') {
        cursor++;
    }
    if (*cursor < '0' || *cursor > '9') {
        return nullptr;
    }
    long long number = 0;
    while (*cursor >= '0' && *cursor <= '9') {
        // Digits past INT_MAX stop adding, so the long long never overflows however long the digit
        // run.
        if (number < INT_MAX) {
            number = number * 10 + (*cursor - '0');
        }
        cursor++;
    }
    value = static_cast<int>(negative ? -number : number);
    return cursor;
}

static void readTileRow(int row, const char* text)
{
    const char* cursor = text;
    // A row with fewer than 400 numbers keeps the values its remaining cells already had; numbers
    // past 400 are ignored, and setTile keeps each value's low byte.
    for (int x = 0; x < MAP_WIDTH; x++) {
        int value = 0;
        cursor = readTileNumber(cursor, value);
        if (cursor == nullptr) {
            return;
        }
        map.setTile(x, row, value);
    }
}

// The bar moves with the lines read but is drawn at most 30 times a
// second: drawing it for every line cost more than the loading itself.
const Uint32 LOAD_BAR_REDRAW_MS = 33;
// Lines read since the bar was last drawn, when it was drawn, and whether it has been drawn during
// this load.
static int loadBarPending = 0;
static Uint32 loadBarDrawnAt = 0;
static bool loadBarDrawn = false;

static void flushLoadBar()
{
    graphics.showLoadBar(loadBarPending, 100);
    // Escape pressed while loading must not pause the new stage at once
    engine.keyState[SDLK_ESCAPE] = 0;
    engine.getInput();
    loadBarPending = 0;
    loadBarDrawnAt = SDL_GetTicks();
    loadBarDrawn = true;
}

static void stageLineProgress()
{
    loadBarPending++;
    // The first line of a load draws at once; after that the bar waits 33 ms, so lines at 0, 10,
    // 20 and 40 ms draw at 0 and 40. Unsigned tick subtraction stays right across a counter wrap.
    if (!loadBarDrawn || SDL_GetTicks() - loadBarDrawnAt >= LOAD_BAR_REDRAW_MS) {
        flushLoadBar();
    }
}

static void unknownKeyword(const char* line)
{
    char keyword[KEYWORD_FIELD] = {};
    sscanf(line, "%*s %63s", keyword);
    printf("%s line %d: ", sourceName, sourceLine);
    // An unknown keyword is fatal, unlike a badly formed known one, which only skips its line.
    graphics.showErrorAndExit("Symbol '%s' not recognised or not implemented in map data", keyword);
}

// A revisit replays the stored lines; a breakable tile that grew back
// where the hero respawns is cleared.
static void readStoredState()
{
    StageState* state = map.findStageState(map.name);
    if (state != nullptr) {
        char name[sizeof(sourceName)];
        // %.250s keeps the label inside the 300-byte source name.
        snprintf(name, sizeof(name), "stored state of %.250s", map.name);
        setStageSource(name, 0);
        for (GameObject* object = state->stateLines.getHead()->next; object != nullptr; object = object->next) {
            const char* line = static_cast<LineText*>(object)->text;
            sourceLine++;
            stageLineProgress();
            int result = readStageLine(line, true);
            if (result == STAGE_LINE_END) {
                break;
            }
            if (result == STAGE_LINE_UNKNOWN) {
                unknownKeyword(line);
            }
        }
    }
    int column = game.respawnX >> TILE_SHIFT;
    int row = game.respawnY >> TILE_SHIFT;
    // The respawn point may lie up to 640 pixels outside the grid, so the cell is tested before
    // isBreakable reads it.
    if (column >= 0 && column < MAP_WIDTH && row >= 0 && row < MAP_HEIGHT && map.isBreakable(column, row)) {
        map.setTile(column, row, TILE_AIR);
    }
}

void readStage(char* text)
{
    map.clear();
    std::vector<int> numbers;
    std::vector<char*> lines = splitLines(text, numbers);
    size_t index = 0;
    // The first 300 non-empty lines are tile rows; since empty lines are dropped, a blank line
    // inside the grid is not counted as a row.
    for (int row = 0; row < MAP_HEIGHT && index < lines.size(); row++, index++) {
        readTileRow(row, lines[index]);
    }
    for (; index < lines.size(); index++) {
        sourceLine = numbers[index];
        stageLineProgress();
        int result = readStageLine(lines[index], false);
        if (result == STAGE_LINE_END) {
            break;
        }
        // a stage left without saving is visited but has no stored state:
        // its own lines place everything again
        if (result == STAGE_LINE_REVISIT && map.findStageState(map.name) != nullptr) {
            readStoredState();
            // The stored lines stand in for the rest of the file, so reading stops here.
            break;
        }
        if (result == STAGE_LINE_UNKNOWN) {
            unknownKeyword(lines[index]);
        }
    }
    // A last draw shows lines still pending, and resetting loadBarDrawn makes the next load draw
    // its first line at once.
    if (loadBarPending > 0) {
        flushLoadBar();
    }
    loadBarDrawn = false;
    // Objectives and MIA phrases are set up only after every line has placed its objects.
    initObjectives();
    initMiaPhrases();
}

// Finds the first STAGENAME line for the skill without altering the text, unlike readStage. The
// name scan also stops at a newline, so the name never takes in the next line; the result is cut
// to fit size.
bool findStageName(const char* text, int skill, char* name, size_t size)
{
    for (const char* line = text; line != nullptr && *line != '\0';) {
        char skillWord[16] = {};
        char keyword[16] = {};
        char found[MAP_NAME_SIZE] = {};
        if (sscanf(line, "%15s %15s", skillWord, keyword) == 2 && strcmp(keyword, "STAGENAME") == 0 &&
            lineApplies(skillWord, skill) && sscanf(line, "%*s %*s %*c %254[^\"\n] %*c", found) == 1) {
            snprintf(name, size, "%s", found);
            return true;
        }
        line = strchr(line, '\n');
        if (line != nullptr) {
            line++;
        }
    }
    return false;
}

bool loadStage(const char* fileName)
{
    // The timedemo marks bracket the whole load, file read included.
    timedemo.stageLoadStarts();
    if (!engine.loadData(fileName)) {
        // A missing stage file ends the program, so the function only ever returns true.
        graphics.showErrorAndExit("The requested map '%s' was not found.", fileName);
    }
    // the loaders called per line reuse the engine's data buffer, so the
    // stage text is taken out of it
    char* text = reinterpret_cast<char*>(engine.dataBuffer);
    engine.dataBuffer = nullptr;
    setStageSource(fileName, 0);
    readStage(text);
    // The stage text now belongs here and is released with free once read.
    free(text);
    // nothing reads the last inflated entries once the stage stands; kept,
    // they would hold half a megabyte through the whole stage
    engine.freeBuffers();
    timedemo.stageLoadEnds();
    return true;
}
