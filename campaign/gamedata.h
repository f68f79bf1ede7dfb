#pragma once

#include "resources/list.h"

// One line of campaign progress: an objective, an MIA, a stage's MIA count
// or a skipped hub location. Complete when current reaches target.
struct DataRecord : GameObject {
    char key[100] = {};
    char value[100] = {};
    int current = 0;
    int target = 1;

    bool isComplete() const { return current == target; }
};

// Everything the hub needs to know about the campaign so far.
class GameData {
public:
    unsigned char hqReached = 0;
    List dataList;

    void clear();
    void set(const char* key, const char* value, int current, int target);
    void addRecord(DataRecord* record);
    void setStageMiaCount(const char* stageName, int rescued, int total);
    bool isMiaRescued(const char* stageName, const char* miaName);
    bool isComplete(const char* key, const char* value);
    void getValues(const char* key, const char* value, int& current, int& target);
    bool hasRecord(const char* key, const char* value);
    bool stageVisited(const char* stageName);
    bool stageComplete(const char* stageName);
    void checkHqReached();
    // Each of the campaign's stages weighs the same: a stage's share is the
    // part of its records that is complete, and a stage never finished has
    // no records, so it counts as nothing done.
    int percentComplete(int campaignStages);
    void removeStage(const char* stageName);

private:
    DataRecord* find(const char* key, const char* value);
};

extern GameData gameData;
