#pragma once

#include <SDL/SDL.h>

#include "resources/list.h"

struct Sprite;

const int HUB_NAME_SIZE = 50;

// A stage on the world map that the player can pick: unlocked and not yet
// done to the last MIA and objective. Lives only while the hub runs.
struct HubTarget : GameObject {
    char name[HUB_NAME_SIZE] = {};
    char stageFile[HUB_NAME_SIZE] = {};
    int x = 0, y = 0;
    // the stage name rendered once, shown while the pointer is over it
    SDL_Surface* label = nullptr;
    // "NewTarget" for a stage never entered, "VisitedTarget" otherwise
    Sprite* sprite = nullptr;
    // false when the archive lacks the stage file: shown, never entered
    bool available = true;

    ~HubTarget() override;
};

// The hub state: the world map between missions. Returns the next state:
// the mission, the title, or on Easy the easy ending.
int runHub();

// "@none@", "Stages N" or the name of a stage that must have been left
// by finishing or escaping; the "levels" cheat opens everything.
bool isRequirementMet(const char* requirement);

// Reads the hub file's text (cut in place) into `targets`: every stage
// that is open and not complete. On Easy the BioMech bases are skipped.
// Sprites are looked up when they exist; labels are made by the hub.
// Adds the open targets of the hub file's text; returns how many stages the
// file names, open or not.
int readHubTargets(char* text, List& targets);

// The 400x300 info panel: a stage's records or its briefing, one page of
// the MIA list, one of the three statistics pages.
void showHubInfo(const char* stageName);
void showBriefing(const char* stageName);
void showMiaStatistics(int first, int total);
void showStatistics(int page);

// The panel the functions above draw into; made by the hub, or on demand.
SDL_Surface* hubInfoPanel();

// The briefing of a stage as one paragraph of text, from the briefing
// file's text; false when the file has no section for it.
bool findBriefing(const char* briefings, const char* stageName, char* out, int size);

// An objective description cut to fit the info panel: longer than 24
// bytes becomes its first 25 bytes (never half a character) and "...".
void shortenDescription(const char* description, char* out, int size);
