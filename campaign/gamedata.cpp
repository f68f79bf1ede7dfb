/*
 * Keeps progress records, each a key and value pair with current and target counts, in dataList,
 * plus a flag for whether the HQ stage has been visited. set and addRecord update a pair that is
 * already listed instead of adding it again. Stage queries walk the list from the node after
 * getHead(), matching keys against a stage name. MIA counts are stored under the stage name plus "
 * MIAs", which stageOfRecord strips so percentComplete groups them with their stage.
 */
#include "campaign/gamedata.h"

#include <cstdio>
#include <cstring>

namespace {
const char HQ_STAGE[] = "BioMech HQ";
// A stage's MIA count is kept under the stage name with this added.
const char MIA_COUNT_SUFFIX[] = " MIAs";

bool fits(const char* text)
{
    // Strictly less, so a terminator still fits.
    return strlen(text) < sizeof(DataRecord::key);
}

DataRecord* record(GameObject* object)
{
    // Every object in dataList is treated as a DataRecord.
    return static_cast<DataRecord*>(object);
}
}

GameData gameData;

void GameData::clear()
{
    dataList.clear();
    // hqReached is recomputed only by checkHqReached.
    hqReached = 0;
}

DataRecord* GameData::find(const char* key, const char* value)
{
    for (GameObject* o = dataList.getHead()->next; o != nullptr; o = o->next) {
        if (strcmp(record(o)->key, key) == 0 && strcmp(record(o)->value, value) == 0) {
            return record(o);
        }
    }
    return nullptr;
}

void GameData::set(const char* key, const char* value, int current, int target)
{
    // Too-long keys or values are dropped, not stored truncated.
    if (!fits(key) || !fits(value)) {
        return;
    }
    DataRecord* data = find(key, value);
    if (data == nullptr) {
        data = new DataRecord();
        snprintf(data->key, sizeof(data->key), "%s", key);
        snprintf(data->value, sizeof(data->value), "%s", value);
        // From here the list holds the record.
        dataList.add(data);
    }
    data->current = current;
    data->target = target;
}

void GameData::addRecord(DataRecord* added)
{
    // added is either kept in the list or deleted after its counts are copied; the caller must not
    // use it afterwards.
    DataRecord* data = find(added->key, added->value);
    if (data == nullptr) {
        dataList.add(added);
        return;
    }
    data->current = added->current;
    data->target = added->target;
    delete added;
}

void GameData::setStageMiaCount(const char* stageName, int rescued, int total)
{
    char key[200];
    // Stage "Grasslands" gives key "Grasslands MIAs" with value "MIAs".
    snprintf(key, sizeof(key), "%s%s", stageName, MIA_COUNT_SUFFIX);
    set(key, "MIAs", rescued, total);
}

bool GameData::isMiaRescued(const char* stageName, const char* miaName)
{
    char value[200];
    // Rescued MIAs are records under the stage name with value "MIA_" plus the MIA's name.
    snprintf(value, sizeof(value), "MIA_%s", miaName);
    return isComplete(stageName, value);
}

bool GameData::isComplete(const char* key, const char* value)
{
    DataRecord* data = find(key, value);
    return data != nullptr && data->isComplete();
}

void GameData::getValues(const char* key, const char* value, int& current, int& target)
{
    DataRecord* data = find(key, value);
    // Both come back -1 when the pair is absent, unlike any stored 0 of 0.
    current = (data != nullptr) ? data->current : -1;
    target = (data != nullptr) ? data->target : -1;
}

bool GameData::hasRecord(const char* key, const char* value)
{
    return find(key, value) != nullptr;
}

bool GameData::stageVisited(const char* stageName)
{
    for (GameObject* o = dataList.getHead()->next; o != nullptr; o = o->next) {
        // Only an exact key counts, so a "Grasslands MIAs" count alone does not mark Grasslands
        // visited.
        if (strcmp(record(o)->key, stageName) == 0) {
            return true;
        }
    }
    return false;
}

bool GameData::stageComplete(const char* stageName)
{
    // A stage with no records is not complete; one incomplete record under its exact name makes it
    // incomplete.
    bool found = false;
    for (GameObject* o = dataList.getHead()->next; o != nullptr; o = o->next) {
        if (strcmp(record(o)->key, stageName) != 0) {
            continue;
        }
        if (!record(o)->isComplete()) {
            return false;
        }
        found = true;
    }
    return found;
}

void GameData::checkHqReached()
{
    hqReached = stageVisited(HQ_STAGE);
}

// The stage a record belongs to: its key, less the " MIAs" of a count.
static void stageOfRecord(const DataRecord* data, char* out, int size)
{
    int length = static_cast<int>(strlen(data->key));
    int suffix = static_cast<int>(strlen(MIA_COUNT_SUFFIX));
    // A key that is exactly " MIAs" keeps its whole text.
    if (length > suffix && strcmp(data->key + length - suffix, MIA_COUNT_SUFFIX) == 0) {
        length -= suffix;
    }
    snprintf(out, size, "%.*s", length, data->key);
}

int GameData::percentComplete(int campaignStages)
{
    float doneShares = 0;
    int stagesSeen = 0;
    for (GameObject* o = dataList.getHead()->next; o != nullptr; o = o->next) {
        char stage[sizeof(DataRecord::key)];
        stageOfRecord(record(o), stage, sizeof(stage));
        bool firstOfStage = true;
        // A stage is counted only at its first record; later records of it were already counted
        // with it.
        for (GameObject* p = dataList.getHead()->next; p != o && firstOfStage; p = p->next) {
            char other[sizeof(DataRecord::key)];
            stageOfRecord(record(p), other, sizeof(other));
            firstOfStage = strcmp(stage, other) != 0;
        }
        if (!firstOfStage) {
            continue;
        }
        int total = 0;
        int complete = 0;
        for (GameObject* p = o; p != nullptr; p = p->next) {
            char other[sizeof(DataRecord::key)];
            stageOfRecord(record(p), other, sizeof(other));
            if (strcmp(stage, other) == 0) {
                total++;
                complete += record(p)->isComplete() ? 1 : 0;
            }
        }
        // Example: two Grasslands records, one complete, plus a complete "Grasslands MIAs" count
        // give 2/3.
        doneShares += static_cast<float>(complete) / static_cast<float>(total);
        stagesSeen++;
    }
    // Dividing by the larger count makes unvisited stages count as 0%: a share of 2/3 over 10
    // campaign stages gives 6.
    int stages = (campaignStages > stagesSeen) ? campaignStages : stagesSeen;
    if (stages == 0) {
        return 0;
    }
    return static_cast<int>(doneShares * 100 / static_cast<float>(stages));
}

void GameData::removeStage(const char* stageName)
{
    char miaKey[200];
    snprintf(miaKey, sizeof(miaKey), "%s MIAs", stageName);
    GameObject* previous = dataList.getHead();
    // After a removal previous stays put, and the loop takes the next node from it again.
    for (GameObject* o = previous->next; o != nullptr; o = previous->next) {
        // Removes records whose key is exactly the stage name, and any whose key contains the
        // stage's " MIAs" text.
        if (strcmp(record(o)->key, stageName) == 0 || strstr(record(o)->key, miaKey) != nullptr) {
            dataList.remove(previous, o);
        } else {
            previous = o;
        }
    }
}
