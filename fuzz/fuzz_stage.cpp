// The stage loader's lines, as a stage file has them (FUZZ_STORED_STATE
// unset) or as the stored state of a revisited stage (set): the lines are
// read, every item is picked up and a few frames of the stage's machinery
// run.
//
// Lines the game is meant to stop at (an unknown keyword, a sprite, sound
// or picture the archive lacks) end the program by design, so only lines
// the loader can take without that are passed on.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "campaign/gamedata.h"
#include "engine/globals.h"
#include "entities/enemydefs.h"
#include "entities/entity.h"
#include "fuzz/common.h"
#include "graphics/graphics.h"
#include "mission/items.h"
#include "mission/switches.h"
#include "mission/teleporters.h"
#include "mission/trains.h"
#include "mission/traps.h"
#include "resources/loader.h"
#include "world/map.h"
#include "world/stageloader.h"

namespace {
const char* const TAKEN[] = {"STAGENAME", "TIMELIMIT", "TRAIN",  "DOOR",         "SWITCH",     "ITEM",
                             "OBSTACLE",  "OBJECTIVE", "START",  "ENEMY",        "MIA",        "REQUIREDMIAS",
                             "LINEDEF",   "SPAWNPOINT", "TELEPORTER", "TRAP",   "CLIPPING",   "WATERLEVEL",
                             "ALPHATILES", "SPAWNABLE_ENEMY", "PREVIOUSLY_VISITED"};

bool spriteKnown(const char* name)
{
    return graphics.getSprite(name, false) != nullptr;
}

bool numbersOnly(const std::string& line)
{
    return line.find_first_not_of("0123456789 -\r") == std::string::npos;
}

// The loader's own patterns pick out the sprite names.
bool spritesKnown(const char* keyword, const char* line)
{
    char a[64], b[64], c[64], sprite[64];
    int n = 0;
    if (strcmp(keyword, "ITEM") == 0) {
        return sscanf(line, "%*s %*s %d %*c %49[^\"] %*c %d %d %49s", &n, a, &n, &n, sprite) != 5 ||
               spriteKnown(sprite);
    }
    if (strcmp(keyword, "OBSTACLE") == 0) {
        return sscanf(line, "%*s %*s %*c %49[^\"] %*c %d %d %49s", a, &n, &n, sprite) != 4 || spriteKnown(sprite);
    }
    if (strcmp(keyword, "TRAP") == 0) {
        return sscanf(line, "%*s %*s %49s %49s %d %d %d %d %d %d %d %d %49s %49s", a, b, &n, &n, &n, &n, &n, &n,
                      &n, &n, sprite, c) != 12 ||
               spriteKnown(sprite);
    }
    return true;
}

bool lineTaken(const std::string& line)
{
    if (numbersOnly(line)) {
        return false;
    }
    char skill[64] = {}, keyword[64] = {};
    int words = sscanf(line.c_str(), "%63s %63s", skill, keyword);
    if (words == 1 && strcmp(skill, "@EOF@") == 0) {
        return true;
    }
    if (words != 2) {
        return false;
    }
    for (const char* taken : TAKEN) {
        if (strcmp(keyword, taken) == 0) {
            return spritesKnown(keyword, line.c_str()) && fuzzing::definesKnown(line, 2);
        }
    }
    return false;
}

std::vector<std::string> takenLines(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines;
    std::string all = fuzzing::text(data, size);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.find('\0') == std::string::npos && lineTaken(line)) {
            lines.push_back(line);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

void startOnce()
{
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    fuzzing::startGame();
    loadResources();
    // the loader drops the define table when it is done; stage lines need it
    engine.loadDefines();
}

void runStage()
{
    for (GameObject* o = map.items.getHead()->next; o != nullptr; o = o->next) {
        pickUpItem(static_cast<Entity*>(o));
    }
    for (int frame = 0; frame < 3; frame++) {
        doTrains();
        doTraps();
        doLineDefs();
        doSwitches();
        doItems();
        doObstacles();
        doTeleporters();
        doSpawnPoints();
    }
}
}

// Each line goes through readStageLine, the reader readStage and a
// revisit's stored state use for every line (without the loading bar,
// which costs a frame per line).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    startOnce();
    FUZZ_CATCH_EXIT();
    game.resetAll();
    gameData.clear();
    map.persistentStages.clear();
    map.clear();
    map.setName("Fuzz Stage");
#ifdef FUZZ_STORED_STATE
    const bool fromState = true;
    setStageSource("stored state of Fuzz Stage", 0);
#else
    const bool fromState = false;
    setStageSource("fuzz", 0);
#endif
    int number = 0;
    for (const std::string& line : takenLines(data, size)) {
        setStageSource(fromState ? "stored state of Fuzz Stage" : "fuzz", ++number);
        int result = readStageLine(line.c_str(), fromState);
        if (result == STAGE_LINE_END || result == STAGE_LINE_REVISIT) {
            break;
        }
    }
    runStage();
    map.clear();
    return 0;
}
