#include "campaign/gamedata.h"

#include <cstdio>
#include <cstring>

namespace {
const char HQ_STAGE[] = "BioMech HQ";

bool fits(const char* text)
{
    return strlen(text) < sizeof(DataRecord::key);
}

DataRecord* record(GameObject* object)
{
    return static_cast<DataRecord*>(object);
}
}

GameData gameData;

void GameData::clear()
{
    dataList.clear();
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
    if (!fits(key) || !fits(value)) {
        return;
    }
    DataRecord* data = find(key, value);
    if (data == nullptr) {
        data = new DataRecord();
        snprintf(data->key, sizeof(data->key), "%s", key);
        snprintf(data->value, sizeof(data->value), "%s", value);
        dataList.add(data);
    }
    data->current = current;
    data->target = target;
}

void GameData::addRecord(DataRecord* added)
{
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
    snprintf(key, sizeof(key), "%s MIAs", stageName);
    set(key, "MIAs", rescued, total);
}

bool GameData::isMiaRescued(const char* stageName, const char* miaName)
{
    char value[200];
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
        if (strcmp(record(o)->key, stageName) == 0) {
            return true;
        }
    }
    return false;
}

bool GameData::stageComplete(const char* stageName)
{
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

int GameData::percentComplete()
{
    int total = 0;
    int complete = 0;
    for (GameObject* o = dataList.getHead()->next; o != nullptr; o = o->next) {
        total++;
        complete += record(o)->isComplete() ? 1 : 0;
    }
    if (total == 0 || complete == 0) {
        return 0;
    }
    return static_cast<int>(complete * (1.0f / total) * 100);
}

void GameData::removeStage(const char* stageName)
{
    char miaKey[200];
    snprintf(miaKey, sizeof(miaKey), "%s MIAs", stageName);
    GameObject* previous = dataList.getHead();
    for (GameObject* o = previous->next; o != nullptr; o = previous->next) {
        if (strcmp(record(o)->key, stageName) == 0 || strstr(record(o)->key, miaKey) != nullptr) {
            dataList.remove(previous, o);
        } else {
            previous = o;
        }
    }
}
