// Writes a stage's objects back out as the keyword lines the stage loader
// reads, in the order the loader would meet them in a stage file.
#include "world/stagestate.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "campaign/game.h"
#include "engine/globals.h"
#include "entities/entity.h"
#include "graphics/graphics.h"
#include "mission/objectives.h"
#include "world/map.h"

namespace {
// Room for the formatted line before the length check; a line cut short at this size is still far
// longer than LONGEST_STATE_LINE, so a truncated line is never kept.
const int STATE_LINE_SIZE = 1024;
// longer lines do not fit the save file's line field and are dropped
const size_t LONGEST_STATE_LINE = 149;
// Turns spawn intervals held in frames into whole seconds; integer division drops the remainder,
// so 150 frames is written as 2.
const int FRAMES_PER_SECOND = 60;
// door kinds from here on lie flat and slide
const int FIRST_SLIDING_DOOR = DOOR_SLIDE;
// Used only in the error message; engine.loadDefines itself takes no file name.
const char DEFINES_FILE[] = "data/defines.h";
}

// Every line starts with the letter of the skill it was written on; hard
// covers extreme too.
static char skillLetter()
{
    switch (game.skill) {
    case SKILL_EASY:
        return 'E';
    case SKILL_NORMAL:
        return 'M';
    default:
        return 'H';
    }
}

static const char* activeWord(bool active)
{
    return active ? "ACTIVE" : "INACTIVE";
}

// "@none@" is written for a missing sprite, so the line keeps the same number of fields.
static const char* spriteName(const Sprite* sprite)
{
    return (sprite != nullptr) ? sprite->name : "@none@";
}

// Formats one line and drops it whole, with a warning, instead of cutting it; the trailing newline
// of each format string counts toward the limit.
static void addLine(StageState* state, const char* format, ...)
{
    char line[STATE_LINE_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (strlen(line) > LONGEST_STATE_LINE) {
        printf("Warning: stage state line too long, not kept: %s", line);
        return;
    }
    state->addLine(line);
}

static void writeEnemies(StageState* state, char skill)
{
    // The walk starts at the node after the head, so the head itself is never written; every list
    // below is walked the same way.
    for (GameObject* object = map.enemies.getHead()->next; object != nullptr; object = object->next) {
        const Entity* enemy = static_cast<Entity*>(object);
        // Positions are cast to int, so any fractional part is cut off.
        addLine(state, "%c ENEMY \"%s\" %d %d\n", skill, enemy->name, static_cast<int>(enemy->x),
                static_cast<int>(enemy->y));
    }
}

// Items that vanish on their own (drops, bonuses) are not worth keeping.
static void writeItems(StageState* state, char skill)
{
    for (GameObject* object = map.items.getHead()->next; object != nullptr; object = object->next) {
        const Entity* item = static_cast<Entity*>(object);
        if (item->hasFlag(ENT_DIES)) {
            continue;
        }
        // Unlike enemies, items also carry their id and the name of their first sprite.
        addLine(state, "%c ITEM %d \"%s\" %d %d %s\n", skill, item->id, item->name, static_cast<int>(item->x),
                static_cast<int>(item->y), spriteName(item->sprite[0]));
    }
}

static void writeObstacles(StageState* state, char skill)
{
    for (GameObject* object = map.obstacles.getHead()->next; object != nullptr; object = object->next) {
        const Entity* obstacle = static_cast<Entity*>(object);
        addLine(state, "%c OBSTACLE \"%s\" %d %d %s\n", skill, obstacle->name, static_cast<int>(obstacle->x),
                static_cast<int>(obstacle->y), spriteName(obstacle->sprite[0]));
    }
}

static void writeSwitches(StageState* state, char skill)
{
    for (GameObject* object = map.switches.getHead()->next; object != nullptr; object = object->next) {
        const Switch* swt = static_cast<Switch*>(object);
        // getDefineOfValue turns the numeric switch type back into its define name under the
        // "SWT_" prefix, which is why the define table must be loaded first.
        addLine(state, "%c SWITCH \"%s\" %s \"%s\" \"%s\" %s %d %d %s\n", skill, swt->name, swt->linkName,
                swt->requiredObject, swt->activateMessage, engine.getDefineOfValue("SWT_", swt->type), swt->x,
                swt->y, activeWord(swt->on));
    }
}

// Doors and lifts share one list and one pass.
static void writeTrains(StageState* state, char skill)
{
    for (GameObject* object = map.trains.getHead()->next; object != nullptr; object = object->next) {
        const Train* train = static_cast<Train*>(object);
        // Only lifts become TRAIN lines, with their start position written as a "TR_A" define;
        // every other kind in this list is written as a DOOR.
        if (train->type == TRAIN_LIFT) {
            addLine(state, "%c TRAIN %s %d %d %d %d %d %s %s\n", skill, train->name, train->startX, train->startY,
                    train->endX, train->endY, train->pause, engine.getDefineOfValue("TR_A", train->startsAtStart),
                    activeWord(train->active));
            continue;
        }
        // Door kinds below FIRST_SLIDING_DOOR are named from the "_DOO" defines, the rest from the
        // "_SLIDE" defines.
        const char* prefix = (train->type < FIRST_SLIDING_DOOR) ? "_DOO" : "_SLIDE";
        addLine(state, "%c DOOR %s %s %d %d %d %d %s\n", skill, train->name,
                engine.getDefineOfValue(prefix, train->type), train->startX, train->startY, train->endX,
                train->endY, activeWord(train->active));
    }
}

static void writeTraps(StageState* state, char skill)
{
    for (GameObject* object = map.traps.getHead()->next; object != nullptr; object = object->next) {
        const Trap* trap = static_cast<Trap*>(object);
        // Speed is written as an int, so a fractional speed loses its fraction.
        addLine(state, "%c TRAP %s %s %d %d %d %d %d %d %d %d %s %s\n", skill, trap->name,
                engine.getDefineOfValue("TRAP_TYPE", trap->type), trap->damage, static_cast<int>(trap->speed),
                trap->startX, trap->startY, trap->endX, trap->endY, trap->onTime, trap->offTime,
                spriteName(trap->sprite), activeWord(trap->active));
    }
}

static void writeTeleporters(StageState* state, char skill)
{
    for (GameObject* object = map.teleporters.getHead()->next; object != nullptr; object = object->next) {
        const Teleporter* teleporter = static_cast<Teleporter*>(object);
        addLine(state, "%c TELEPORTER %s %d %d %d %d %s\n", skill, teleporter->name, teleporter->x,
                teleporter->y, teleporter->destX, teleporter->destY, activeWord(teleporter->active));
    }
}

// A line that has fired is stored as inactive.
static void writeLineDefs(StageState* state, char skill)
{
    for (GameObject* object = map.lineDefs.getHead()->next; object != nullptr; object = object->next) {
        const LineDef* line = static_cast<LineDef*>(object);
        // The activation message comes before the name in this line, unlike the order used in
        // SWITCH lines.
        addLine(state, "%c LINEDEF \"%s\" %s \"%s\" %d %d %d %d %s\n", skill, line->activateMessage, line->name,
                line->linkName, line->x, line->y, line->width, line->height, activeWord(!line->activated));
    }
}

// Intervals are kept in frames and written in seconds.
static void writeSpawnPoints(StageState* state, char skill)
{
    for (GameObject* object = map.spawnPoints.getHead()->next; object != nullptr; object = object->next) {
        const SpawnPoint* point = static_cast<SpawnPoint*>(object);
        const char* type = engine.getDefineOfValue("SPW_", point->type);
        // The subtype is looked up under a prefix chosen by the type's own define name: a type
        // whose name contains "HAZARD" uses the "HAZARD_" defines, any other uses "SPW_".
        const char* subtypePrefix = (strstr(type, "HAZARD") != nullptr) ? "HAZARD_" : "SPW_";
        addLine(state, "%c SPAWNPOINT %s %d %d %s %s %d %d %s\n", skill, point->name, point->x, point->y, type,
                engine.getDefineOfValue(subtypePrefix, point->subtype), point->minInterval / FRAMES_PER_SECOND,
                point->maxInterval / FRAMES_PER_SECOND, activeWord(point->active));
    }
}

static void writeSpawnableEnemies(StageState* state, char skill)
{
    // Empty slots are skipped, and the filled ones are written in slot order.
    for (int i = 0; i < MAX_SPAWNABLE_ENEMIES; i++) {
        if (map.spawnableEnemy[i] != nullptr) {
            addLine(state, "%c SPAWNABLE_ENEMY \"%s\"\n", skill, map.spawnableEnemy[i]->name);
        }
    }
}

void writeStageStateLines(StageState* state)
{
    // Worked out once, so every line of this record carries the same letter.
    char skill = skillLetter();
    // The respawn point is written first, ahead of all object lines.
    addLine(state, "%c START %d %d\n", skill, game.respawnX, game.respawnY);
    writeEnemies(state, skill);
    writeItems(state, skill);
    writeObstacles(state, skill);
    writeSwitches(state, skill);
    writeTrains(state, skill);
    writeTraps(state, skill);
    writeTeleporters(state, skill);
    writeLineDefs(state, skill);
    writeSpawnPoints(state, skill);
    writeSpawnableEnemies(state, skill);
    // A water level of -1 means the stage has none, and then no line is written.
    if (map.waterLevel != -1) {
        addLine(state, "%c WATERLEVEL %d\n", skill, static_cast<int>(map.waterLevel));
    }
}

void saveStageState()
{
    // The write functions name types through the define table, so it is loaded here and cleared
    // again once writing is done; a failed load ends the program on the error screen.
    if (!engine.loadDefines()) {
        graphics.showErrorAndExit("Could not load map define list '%s'", DEFINES_FILE);
    }
    StageState* state = map.createStageState(map.name);
    // The record's old lines are cleared first, so a new save replaces the earlier state instead
    // of adding to it.
    state->clearLines();
    // A perfect stage still has its record cleared, so it is left with no lines at all.
    if (!stagePerfect()) {
        writeStageStateLines(state);
    }
    // The define table is needed only while writing, so it is emptied on every path that returns
    // from here.
    engine.defineList.clear();
}
