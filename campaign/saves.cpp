// Save slots: the Game record as raw bytes, and a text file with the
// campaign records and the stored states of the stages visited so far.
#include "campaign/saves.h"

#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "campaign/gamedata.h"
#include "engine/globals.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "menus/widget.h"
#include "resources/safewrite.h"
#include "world/map.h"
#include "world/stagestate.h"

char slotDescription[SAVE_SLOTS][SLOT_DESCRIPTION_SIZE] = {};
int continueSlot = 0;

namespace {
const int PATH_SIZE = 1024;
const int FILE_LINE_SIZE = 1024;
const int RECORD_FIELD = 100;
// a reader that runs this far has met a broken file, not a long campaign
const int MAX_RECORD_LINES = 10000;
const int MAX_STATE_LINES = 100000;
const int SAVE_MENU_FRAME_MS = 16;
const int SAVE_MENU_LEAVE_MS = 250;
const int SAVE_PAUSE_MS = 500;
const int TITLE_FONT = 4;
const int MESSAGE_FONT = 1;
const int TITLE_Y = 100;
const int SAVING_Y = 220;
const int SAVED_Y = 260;
const int MENU_SLOTS = 6;
const Uint32 NOTICE_MS = 4000;
const char WRITE_ERROR[] = "File write error whilst saving game";
const char FORMAT_ERROR[] = "The save data loaded was not in the format expected";
}

// --- the seal that binds the pair ---
//
// The persistence file ends with "@SEAL@ generation length checksum", the
// length and zlib CRC-32 of everything before that line, and the Game
// record carries the same generation and checksum in its spare bytes
// (reserved2). A cut file, or a record and a persistence file from two
// different saves, then never load as one game. The previous persistence
// file stays as "persistantN.dat.bak" while a new pair is put in place:
// a crash between the two renames leaves the old record with its old
// persistence file under that name.

namespace {
struct Seal {
    uint32_t generation = 0;
    uint32_t checksum = 0;
};

const char SEAL_FORMAT[] = "@SEAL@ %u %lu %08lx\n";
// far beyond any campaign: a bigger persistence file is not one of ours
const size_t MAX_PERSISTENCE_BYTES = 16 * 1024 * 1024;
}

static uint32_t readLE32(const unsigned char* in)
{
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
           (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

static void writeLE32(unsigned char* out, uint32_t value)
{
    for (int i = 0; i < 4; i++) {
        out[i] = (value >> (8 * i)) & 0xFF;
    }
}

static Seal recordSeal(const Game& record)
{
    Seal seal;
    seal.generation = readLE32(record.reserved2);
    seal.checksum = readLE32(record.reserved2 + 4);
    return seal;
}

static void setRecordSeal(Game& record, const Seal& seal)
{
    writeLE32(record.reserved2, seal.generation);
    writeLE32(record.reserved2 + 4, seal.checksum);
}

static uint32_t textChecksum(const char* text, size_t size)
{
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(size)));
}

// Where the last line starts, or -1 when the text does not end a line.
static long lastLineStart(const char* text, size_t size)
{
    if (size == 0 || text[size - 1] != '\n') {
        return -1;
    }
    long start = static_cast<long>(size) - 1;
    while (start > 0 && text[start - 1] != '\n') {
        start--;
    }
    return start;
}

// The seal a persistence text ends with; false when it has none or the
// text before it is not what the seal says.
static bool textSeal(const char* text, size_t size, Seal& seal)
{
    long start = lastLineStart(text, size);
    if (start < 0) {
        return false;
    }
    unsigned int generation = 0;
    unsigned long length = 0;
    unsigned long checksum = 0;
    if (sscanf(text + start, "@SEAL@ %10u %20lu %8lx", &generation, &length, &checksum) != 3 ||
        length != static_cast<unsigned long>(start) || checksum != textChecksum(text, static_cast<size_t>(start))) {
        return false;
    }
    seal.generation = generation;
    seal.checksum = static_cast<uint32_t>(checksum);
    return true;
}

// Saves from before the seal have zero spare bytes; their persistence file
// is whole when it ends with its closing "@EOF@" line.
static bool textBelongs(const char* text, size_t size, const Seal& seal)
{
    if (seal.generation == 0 && seal.checksum == 0) {
        const char end[] = "@EOF@\n";
        size_t endSize = sizeof(end) - 1;
        return size >= endSize && memcmp(text + size - endSize, end, endSize) == 0 &&
               (size == endSize || text[size - endSize - 1] == '\n');
    }
    Seal found;
    return textSeal(text, size, found) && found.generation == seal.generation && found.checksum == seal.checksum;
}

static void savePath(char* out, int slot)
{
    char name[64];
    snprintf(name, sizeof(name), "save%d.dat", slot);
    engine.userPath(out, PATH_SIZE, name);
}

static void persistencePath(char* out, int slot)
{
    char name[64];
    snprintf(name, sizeof(name), "persistant%d.dat", slot);
    engine.userPath(out, PATH_SIZE, name);
}

static void previousPersistencePath(char* out, int slot)
{
    char name[64];
    snprintf(name, sizeof(name), "persistant%d.dat.bak", slot);
    engine.userPath(out, PATH_SIZE, name);
}

// The persistence file is looked for first under its own name (source 0),
// then as the copy kept while a save was under way (source 1).
static void persistenceSourcePath(char* out, int slot, int source)
{
    if (source == 0) {
        persistencePath(out, slot);
    } else {
        previousPersistencePath(out, slot);
    }
}

// --- checking a slot ---

// Names the screens print must end inside their fields; the skill picks
// tables and divides drop chances.
bool recordIsSound(const Game& record)
{
    return memchr(record.stageFile, '\0', sizeof(record.stageFile)) != nullptr &&
           memchr(record.stageName, '\0', sizeof(record.stageName)) != nullptr && record.skill >= SKILL_EASY &&
           record.skill <= SKILL_EXTREME;
}

namespace {
// A slot read whole: the record and the persistence text that belongs
// with it (owned, freed by the destructor).
struct SlotFiles {
    Game record;
    char* text = nullptr;
    size_t size = 0;
    // which persistence file matched: 0 the current one, 1 the kept copy
    int source = -1;
    ~SlotFiles() { free(text); }
};
}

static bool readRecordFile(int slot, Game& record, bool& exists)
{
    char path[PATH_SIZE];
    savePath(path, slot);
    char* bytes = nullptr;
    size_t size = 0;
    exists = access(path, F_OK) == 0;
    if (!readWholeFile(path, sizeof(Game), &bytes, &size)) {
        return false;
    }
    bool whole = size == sizeof(Game);
    if (whole) {
        memcpy(&record, bytes, sizeof(Game));
    }
    free(bytes);
    return whole;
}

static bool readMatchingText(int slot, SlotFiles& files)
{
    const Seal seal = recordSeal(files.record);
    for (int source = 0; source < 2; source++) {
        char path[PATH_SIZE];
        persistenceSourcePath(path, slot, source);
        char* text = nullptr;
        size_t size = 0;
        if (!readWholeFile(path, MAX_PERSISTENCE_BYTES, &text, &size)) {
            continue;
        }
        if (textBelongs(text, size, seal)) {
            files.text = text;
            files.size = size;
            files.source = source;
            return true;
        }
        free(text);
    }
    return false;
}

static int readSlot(int slot, SlotFiles& files)
{
    bool exists = false;
    files.record.resetAll();
    if (!readRecordFile(slot, files.record, exists)) {
        return exists ? SLOT_CORRUPT : SLOT_EMPTY;
    }
    if (!recordIsSound(files.record) || !readMatchingText(slot, files)) {
        return SLOT_CORRUPT;
    }
    return SLOT_GOOD;
}

int checkSlot(int slot)
{
    SlotFiles files;
    return readSlot(slot, files);
}

// --- writing ---

static void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

static void appendf(std::string& out, const char* format, ...)
{
    char buffer[FILE_LINE_SIZE * 2];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length > 0) {
        out.append(buffer, std::min(static_cast<size_t>(length), sizeof(buffer) - 1));
    }
}

static void writeRecords(std::string& out)
{
    for (GameObject* object = gameData.dataList.getHead()->next; object != nullptr; object = object->next) {
        const DataRecord* record = static_cast<DataRecord*>(object);
        appendf(out, "\"%s\" \"%s\" %d %d\n", record->key, record->value, record->current, record->target);
    }
    appendf(out, "\"@EOF@\" \"@EOF@\" -1 -1\n");
}

// Each stored line carries its own newline. A restarted stage ("@none@")
// has nothing worth keeping.
static void writeStageStates(std::string& out)
{
    for (GameObject* object = map.persistentStages.getHead()->next; object != nullptr; object = object->next) {
        StageState* state = static_cast<StageState*>(object);
        if (strcmp(state->name, "@none@") == 0) {
            continue;
        }
        appendf(out, "%s\n%d\n", state->name, state->lines);
        for (GameObject* line = state->stateLines.getHead()->next; line != nullptr; line = line->next) {
            out += static_cast<LineText*>(line)->text;
        }
    }
    appendf(out, "@EOF@\n");
}

// A generation no file of the slot uses yet, so a new persistence file is
// never taken for an old one.
static uint32_t nextGeneration(int slot)
{
    uint32_t newest = 0;
    Game record;
    bool exists = false;
    if (readRecordFile(slot, record, exists)) {
        newest = recordSeal(record).generation;
    }
    for (int source = 0; source < 2; source++) {
        char path[PATH_SIZE];
        persistenceSourcePath(path, slot, source);
        char* text = nullptr;
        size_t size = 0;
        Seal seal;
        if (readWholeFile(path, MAX_PERSISTENCE_BYTES, &text, &size) && textSeal(text, size, seal) &&
            seal.generation > newest) {
            newest = seal.generation;
        }
        free(text);
    }
    return newest + 1;
}

// Before the new persistence file takes the name, the one that goes with
// the record on disk is kept under the copy's name.
static bool keepLoadablePersistence(int slot)
{
    SlotFiles old;
    if (readSlot(slot, old) != SLOT_GOOD || old.source != 0) {
        return true;
    }
    char path[PATH_SIZE], copy[PATH_SIZE];
    persistencePath(path, slot);
    previousPersistencePath(copy, slot);
    return keepCopy(path, copy);
}

// Order: both new files complete on disk, the old persistence file kept,
// then the persistence file renamed into place, then the record. Any
// failure leaves the old pair loadable.
bool writeSaveFiles(int slot)
{
    std::string text;
    writeRecords(text);
    writeStageStates(text);
    Seal seal;
    seal.generation = nextGeneration(slot);
    seal.checksum = textChecksum(text.data(), text.size());
    appendf(text, SEAL_FORMAT, seal.generation, static_cast<unsigned long>(text.size()),
            static_cast<unsigned long>(seal.checksum));
    Game record = game;
    setRecordSeal(record, seal);

    char recordPath[PATH_SIZE], textPath[PATH_SIZE];
    savePath(recordPath, slot);
    persistencePath(textPath, slot);
    bool good = writeTempFile(textPath, text.data(), text.size()) &&
                writeTempFile(recordPath, &record, sizeof(Game)) && keepLoadablePersistence(slot) &&
                replaceWithTemp(textPath) && replaceWithTemp(recordPath);
    if (!good) {
        removeTemp(textPath);
        removeTemp(recordPath);
    }
    return good;
}

// --- reading ---

static void tooManyLines(const char* what)
{
    printf("The save data held too many %s lines; it is not a save of this game\n", what);
    exit(1);
}

// Up to the end record, whose current and target are both -1.
static void readRecords(FILE* fp)
{
    char line[FILE_LINE_SIZE];
    int count = 0;
    while (fgets(line, sizeof(line), fp) != nullptr) {
        if (++count > MAX_RECORD_LINES) {
            tooManyLines("record");
        }
        DataRecord* record = new DataRecord();
        if (sscanf(line, "%*c %99[^\"] %*c %*c %99[^\"] %*c %d %d", record->key, record->value, &record->current,
                   &record->target) != 4) {
            printf("Warning: save record not understood, skipped: %s", line);
            delete record;
            continue;
        }
        if (record->current == -1 && record->target == -1) {
            delete record;
            return;
        }
        gameData.addRecord(record);
    }
}

static bool readStateLines(FILE* fp, StageState* state, int count, int& total)
{
    char line[FILE_LINE_SIZE];
    for (int i = 0; i < count; i++) {
        if (fgets(line, sizeof(line), fp) == nullptr) {
            return false;
        }
        if (++total > MAX_STATE_LINES) {
            tooManyLines("stage state");
        }
        state->addLine(line);
    }
    return true;
}

static void readStageStates(FILE* fp)
{
    char line[FILE_LINE_SIZE];
    char name[OBJECT_NAME_SIZE];
    int total = 0;
    while (fgets(line, sizeof(line), fp) != nullptr) {
        if (sscanf(line, "%49[^\n\r]", name) != 1 || strcmp(name, "@EOF@") == 0) {
            return;
        }
        int count = 0;
        if (fgets(line, sizeof(line), fp) == nullptr || sscanf(line, "%d", &count) != 1) {
            return;
        }
        StageState* state = map.createStageState(name);
        if (!readStateLines(fp, state, count, total)) {
            return;
        }
    }
}

void readPersistenceText(const char* text, size_t size)
{
    if (size == 0) {
        return;
    }
    FILE* fp = fmemopen(const_cast<char*>(text), size, "r");
    if (fp == nullptr) {
        return;
    }
    readRecords(fp);
    readStageStates(fp);
    fclose(fp);
}

// Nothing of a slot is taken unless the whole pair is there and belongs
// together; the seal's bytes are not part of the game.
bool readSaveFiles(int slot)
{
    SlotFiles files;
    int state = readSlot(slot, files);
    if (state == SLOT_CORRUPT) {
        printf("Save slot %d: %s\n", slot + 1, FORMAT_ERROR);
    }
    if (state != SLOT_GOOD) {
        return false;
    }
    game = files.record;
    setRecordSeal(game, Seal());
    readPersistenceText(files.text, files.size);
    return true;
}

bool loadGame(int slot)
{
    game.resetForNewGame();
    graphics.delay(SAVE_PAUSE_MS);
    return readSaveFiles(slot);
}

// --- slot list ---

// Only a slot that loads whole may be the one "Continue" takes.
static void describeSlot(int slot, time_t& newest)
{
    char* description = slotDescription[slot];
    SlotFiles files;
    int state = readSlot(slot, files);
    if (state == SLOT_EMPTY) {
        snprintf(description, SLOT_DESCRIPTION_SIZE, "%.2d - %s", slot + 1, gettext("Empty"));
        return;
    }
    if (state == SLOT_CORRUPT) {
        snprintf(description, SLOT_DESCRIPTION_SIZE, "%.2d - %s", slot + 1, gettext("Corrupt Save Data"));
        return;
    }
    const Game& record = files.record;
    snprintf(description, SLOT_DESCRIPTION_SIZE, "%.2d - %s (%.2d:%.2d:%.2d)", slot + 1, gettext(record.stageName),
             record.totalHours, record.totalMinutes, record.totalSeconds);
    char path[PATH_SIZE];
    savePath(path, slot);
    struct stat info;
    if (stat(path, &info) == 0 && (continueSlot == 0 || info.st_mtime > newest)) {
        newest = info.st_mtime;
        continueSlot = slot + 1;
    }
}

void describeSlots()
{
    continueSlot = 0;
    time_t newest = 0;
    for (int slot = 0; slot < SAVE_SLOTS; slot++) {
        describeSlot(slot, newest);
    }
}

// --- the save menu ---

struct SaveMenu {
    int slot[MENU_SLOTS] = {};
    int contYes = 0;
    int contNo = 0;
};

static void showSlotList()
{
    showGroup("gameSlots", true);
    showGroup("continueconf", false);
    highlightWidget("slot1");
}

static void prepareSaveMenu(SaveMenu& menu)
{
    if (!loadWidgets("data/saveWidgets")) {
        graphics.showErrorAndExit("A required file (%s) was not found in PAK file", gettext("data/saveWidgets"));
    }
    describeSlots();
    for (int i = 0; i < MENU_SLOTS; i++) {
        char name[16];
        snprintf(name, sizeof(name), "slot%d", i + 1);
        setWidgetVariable(name, &menu.slot[i]);
        Widget* widget = getWidgetByName(name);
        if (i < SAVE_SLOTS && widget != nullptr) {
            // a description longer than a label is cut to the label's width
            snprintf(widget->label, sizeof(widget->label), "%.*s", static_cast<int>(sizeof(widget->label) - 1),
                     slotDescription[i]);
            widget->redraw();
        }
    }
    setWidgetVariable("contyes", &menu.contYes);
    setWidgetVariable("contno", &menu.contNo);
    showSlotList();
}

static SDL_Surface* saveTitle()
{
    Sprite* sprite = graphics.getSprite("savetitle", false);
    if (sprite != nullptr) {
        return sprite->image[0];
    }
    graphics.setFontSize(TITLE_FONT);
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
    return graphics.addSprite("savetitle", graphics.getString(gettext("Save Game"), true));
}

// The menu's answer, or -2 while the player is still choosing.
static int saveMenuAnswer(SaveMenu& menu)
{
    for (int i = 0; i < SAVE_SLOTS; i++) {
        if (menu.slot[i] != 0) {
            return i;
        }
    }
    if (menu.slot[SAVE_SLOTS] != 0) {
        menu.slot[SAVE_SLOTS] = 0;
        showGroup("gameSlots", false);
        showGroup("continueconf", true);
        highlightWidget("contno");
    }
    if (menu.contNo != 0) {
        menu.contNo = 0;
        showSlotList();
    }
    return (menu.contYes != 0) ? -1 : -2;
}

int chooseSaveSlot()
{
    if (game.autoSave != 0) {
        return game.saveSlot;
    }
    SaveMenu menu;
    prepareSaveMenu(menu);
    SDL_Surface* title = saveTitle();
    engine.flushInput();
    engine.clearInput();
    int answer = -2;
    while (answer == -2) {
        graphics.updateScreen();
        graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
        engine.getInput();
        audio.playMenuSound(processWidgets());
        graphics.blit(title, SCREEN_WIDTH / 2, TITLE_Y, graphics.screen, true);
        drawWidgets();
        answer = saveMenuAnswer(menu);
        SDL_Delay(SAVE_MENU_FRAME_MS);
    }
    clearWidgets();
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    graphics.delay(SAVE_MENU_LEAVE_MS);
    return answer;
}

static void clearScreen()
{
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
}

// A message on black that stays until a key is pressed or a few seconds
// have passed; the game then goes on.
void showSaveNotice(const char* first, const char* second)
{
    clearScreen();
    graphics.setFontSize(MESSAGE_FONT);
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
    graphics.drawString(first, SCREEN_WIDTH / 2, SAVING_Y, ALIGN_CENTRE, graphics.screen);
    graphics.drawString(second, SCREEN_WIDTH / 2, SAVED_Y, ALIGN_CENTRE, graphics.screen);
    graphics.updateScreen();
    engine.flushInput();
    engine.clearInput();
    Uint32 until = SDL_GetTicks() + NOTICE_MS;
    while (SDL_GetTicks() < until) {
        engine.getInput();
        if (engine.userAccepts()) {
            break;
        }
        SDL_Delay(SAVE_MENU_FRAME_MS);
    }
    engine.clearInput();
    clearScreen();
}

void saveGame()
{
    clearScreen();
    graphics.delay(SAVE_PAUSE_MS);
    int slot = chooseSaveSlot();
    if (slot < 0 || slot >= SAVE_SLOTS) {
        return;
    }
    char message[128];
    snprintf(message, sizeof(message), gettext("Saving Game to Save Slot #%d. Please Wait..."), slot + 1);
    graphics.setFontSize(MESSAGE_FONT);
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
    graphics.drawString(message, SCREEN_WIDTH / 2, SAVING_Y, ALIGN_CENTRE, graphics.screen);
    graphics.updateScreen();
    saveStageState();
    if (!writeSaveFiles(slot)) {
        // the old save is still whole; the player decides what to do next
        printf("%s (slot %d)\n", WRITE_ERROR, slot + 1);
        showSaveNotice(gettext(WRITE_ERROR), gettext("Your previous save in this slot is kept."));
        map.clear();
        return;
    }
    map.clear();
    graphics.delay(SAVE_PAUSE_MS);
    graphics.drawString(gettext("Save Complete"), SCREEN_WIDTH / 2, SAVED_Y, ALIGN_CENTRE, graphics.screen);
    graphics.delay(SAVE_PAUSE_MS);
}
