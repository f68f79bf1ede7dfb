// Save slots: the Game record as raw bytes, and a text file with the
// campaign records and the stored states of the stages visited so far.
#include "campaign/saves.h"

#include <libintl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "campaign/gamedata.h"
#include "engine/globals.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "menus/widget.h"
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
const char WRITE_ERROR[] = "File write error whilst saving game";
const char FORMAT_ERROR[] = "The save data loaded was not in the format expected";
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

// --- writing ---

static void writeRecords(FILE* fp)
{
    for (GameObject* object = gameData.dataList.getHead()->next; object != nullptr; object = object->next) {
        const DataRecord* record = static_cast<DataRecord*>(object);
        fprintf(fp, "\"%s\" \"%s\" %d %d\n", record->key, record->value, record->current, record->target);
    }
    fprintf(fp, "\"@EOF@\" \"@EOF@\" -1 -1\n");
}

// Each stored line carries its own newline. A restarted stage ("@none@")
// has nothing worth keeping.
static void writeStageStates(FILE* fp)
{
    for (GameObject* object = map.persistentStages.getHead()->next; object != nullptr; object = object->next) {
        StageState* state = static_cast<StageState*>(object);
        if (strcmp(state->name, "@none@") == 0) {
            continue;
        }
        fprintf(fp, "%s\n%d\n", state->name, state->lines);
        for (GameObject* line = state->stateLines.getHead()->next; line != nullptr; line = line->next) {
            fputs(static_cast<LineText*>(line)->text, fp);
        }
    }
    fprintf(fp, "@EOF@\n");
}

static void writeFailed()
{
    graphics.showErrorAndExit("%s", WRITE_ERROR);
}

void writeSaveFiles(int slot)
{
    char path[PATH_SIZE];
    savePath(path, slot);
    FILE* fp = fopen(path, "wb");
    if (fp == nullptr) {
        writeFailed();
    }
    size_t written = fwrite(&game, sizeof(Game), 1, fp);
    if (fclose(fp) != 0 || written != 1) {
        writeFailed();
    }
    persistencePath(path, slot);
    fp = fopen(path, "wt");
    if (fp == nullptr) {
        writeFailed();
    }
    writeRecords(fp);
    writeStageStates(fp);
    if (ferror(fp) != 0) {
        fclose(fp);
        writeFailed();
    }
    if (fclose(fp) != 0) {
        writeFailed();
    }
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

bool readSaveFiles(int slot)
{
    char path[PATH_SIZE];
    savePath(path, slot);
    FILE* fp = fopen(path, "rb");
    if (fp == nullptr) {
        return false;
    }
    Game loaded;
    size_t read = fread(&loaded, sizeof(Game), 1, fp);
    fclose(fp);
    if (read != 1) {
        graphics.showErrorAndExit("%s", FORMAT_ERROR);
    }
    game = loaded;
    persistencePath(path, slot);
    fp = fopen(path, "rt");
    if (fp == nullptr) {
        return false;
    }
    readRecords(fp);
    readStageStates(fp);
    fclose(fp);
    return true;
}

bool loadGame(int slot)
{
    game.resetForNewGame();
    graphics.delay(SAVE_PAUSE_MS);
    return readSaveFiles(slot);
}

// --- slot list ---

static void describeSlot(int slot, time_t& newest)
{
    char path[PATH_SIZE];
    savePath(path, slot);
    char* description = slotDescription[slot];
    FILE* fp = fopen(path, "rb");
    if (fp == nullptr) {
        snprintf(description, SLOT_DESCRIPTION_SIZE, "%.2d - %s", slot + 1, gettext("Empty"));
        return;
    }
    Game scratch;
    scratch.resetAll();
    size_t read = fread(&scratch, sizeof(Game), 1, fp);
    fclose(fp);
    if (read != 1) {
        snprintf(description, SLOT_DESCRIPTION_SIZE, "%.2d - %s", slot + 1, gettext("Corrupt Save Data"));
    } else {
        scratch.stageName[sizeof(scratch.stageName) - 1] = '\0';
        snprintf(description, SLOT_DESCRIPTION_SIZE, "%.2d - %s (%.2d:%.2d:%.2d)", slot + 1,
                 gettext(scratch.stageName), scratch.totalHours, scratch.totalMinutes, scratch.totalSeconds);
    }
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
    writeSaveFiles(slot);
    map.clear();
    graphics.delay(SAVE_PAUSE_MS);
    graphics.drawString(gettext("Save Complete"), SCREEN_WIDTH / 2, SAVED_Y, ALIGN_CENTRE, graphics.screen);
    graphics.delay(SAVE_PAUSE_MS);
}
