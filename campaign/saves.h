#pragma once

#include <cstddef>

// Save games: five slots, each a pair of files in the user's directory.
// "save%d.dat" holds the Game record byte for byte; "persistant%d.dat" is
// text: every campaign record, then the stored state of every visited
// stage, then "@EOF@".

const int SAVE_SLOTS = 5;
const int SLOT_DESCRIPTION_SIZE = 80;

// One line per slot for the load and save menus ("01 - Grasslands (00:12:34)").
extern char slotDescription[SAVE_SLOTS][SLOT_DESCRIPTION_SIZE];
// The most recently written slot plus one; 0 when no save exists.
extern int continueSlot;

// Fills slotDescription and continueSlot from the files on disk.
void describeSlots();
// The slot to save into: saveSlot when autosaving, else the player's
// choice from the save menu; -1 when the player goes on without saving.
int chooseSaveSlot();
// Stores the current stage's state, then writes both files of the slot.
void saveGame();
// Replaces the Game record, the campaign records and the stage states
// with those of the slot. False, with nothing of the slot taken, when the
// slot is empty or its pair does not load whole.
bool loadGame(int slot);

// What is in a slot: nothing, a pair that does not load whole (cut,
// mismatched or not a record of this game), or a pair that loads.
enum { SLOT_EMPTY, SLOT_CORRUPT, SLOT_GOOD };
int checkSlot(int slot);

// The file work without any screen, for saveGame, loadGame and the tests.
// Writing takes the stage states as they are (saveGame stores the current
// stage first) and is crash-safe: false when it failed, with the old pair
// still loadable. Reading merges into the campaign records and stage
// states as they are.
bool writeSaveFiles(int slot);
bool readSaveFiles(int slot);

struct Game;
// The record's fields other code relies on: names ending inside their
// fields, a skill of the four.
bool recordIsSound(const Game& record);
// The persistence text's records and stage states merged into the game's.
void readPersistenceText(const char* text, size_t size);
// A message on black until a key or a few seconds; the game goes on.
void showSaveNotice(const char* first, const char* second);
