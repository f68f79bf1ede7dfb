#pragma once

// Items: pickups placed by the stage, dropped by the fallen and thrown out
// by spawn points; keys and parts the hero carries until something uses
// them up.

struct Entity;

// Item kinds (an item's id).
enum {
    ITEM_PISTOL = 0,
    ITEM_SPREAD_GUN = 4,   // 0-4 weapons, by weapon slot
    ITEM_HEART = 5,
    ITEM_MEDKIT = 7,       // 5-7 health
    ITEM_POINTS = 8,
    ITEM_POINTS_END = 14,  // 8-14 points
    ITEM_CARRIED = 100,    // keys, parts, crystals: the hero keeps them
    ITEM_COLLECTABLE = 101,
    ITEM_HIDDEN = 102      // waits for the HQ to be reached, or Extreme
};

const int MAX_ITEM_DEFINITIONS = 24;

// The drop table, one per item kind 0-23: id, name, sprites and value.
extern Entity itemDefinition[MAX_ITEM_DEFINITIONS];

void loadItemDefinitions();
// Reads the definition file's text (cut into lines in place); for the
// loader and the tests.
void readItemDefinitions(char* text);

void addItem(int kind, const char* name, int x, int y, const char* spriteName, int life, int value,
             int flags, bool scatter);
void dropBonus(int x, int y);
void dropRandomItems(int x, int y);
void doItems();
void pickUpItem(Entity* item);
bool removeCarriedItem(const char* name);
void dropCarriedItems();
void stealCrystal();
