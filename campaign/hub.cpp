// The world map between missions: blinking targets for every open stage,
// a pointer driven by the pad, the info panel with briefings, progress,
// the MIA list and the campaign statistics, and the icon bar.
#include "campaign/hub.h"

#include <libintl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "campaign/gamedata.h"
#include "engine/catalogue.h"
#include "engine/globals.h"
#include "engine/states.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "menus/options.h"
#include "resources/mathfuncs.h"

namespace {
const int PANEL_WIDTH = 400;
const int PANEL_HEIGHT = 300;
const int PANEL_CENTRE_X = 320;
const int PANEL_CENTRE_Y = 200;
// The panel is 400 by 300 and centred on (320, 200), so its top-left corner on screen is (120,
// 50); pagePanel adds these to the arrow positions to hit-test them in screen space.
const int PANEL_LEFT = PANEL_CENTRE_X - PANEL_WIDTH / 2;
const int PANEL_TOP = PANEL_CENTRE_Y - PANEL_HEIGHT / 2;
const int TARGET_BOX_PX = 16;
const int LABEL_RAISE_PX = 20;
const int LABEL_MARGIN_PX = 10;
const int POINTER_STEP_PX = 5;
const int ICON_Y = 440;
const int ICON_SPACING_PX = 100;
const int ICONS_ALL_X = 50;
const int ICONS_UNSELECTED_X = 250;
const int ICON_COUNT = 6;
const int ARROW_BOX_PX = 32;
const int ARROW_BACK_X = 150;
const int ARROW_ON_X = 200;
const int ARROW_Y = 260;
// The MIA list shows this many rows per page, and paging moves by the same amount.
const int MIA_ROWS = 9;
// Statistics pages run from 0 to this value: general, counts, then weapons.
const int LAST_STATS_PAGE = 2;
const int HUB_FRAME_MS = 16;
const int HUB_START_HOLD_MS = 1000;
const int ROW_STEP_PX = 20;
const int FIRST_ROW_Y = 45;
const int LABEL_X = 60;
const int VALUE_X = 260;
const int BRIEFING_Y = 40;
const int MIA_NAME_X = 20;
const int MIA_LOCATION_X = 130;
const int MIA_STATUS_X = 310;
const int COLUMN_GAP_PX = 6;
const int STATS_LABEL_X = 80;
const int STATS_VALUE_X = 270;
const int BRIEFING_SIZE = 4096;
const int MAX_BRIEFING_LINES = 9999;
const int TEXT_SIZE = 256;
const int SOUND_SELECT_SLOT = 2;
const int NEW_TARGET_HUE = -60;
const int CURSOR_FRAMES = 6;
const int CURSOR_FRAME_TIME = 10;
const int TARGET_FRAMES = 5;
const int TARGET_FRAME_TIME = 15;
const int ICON_FRAME_TIME = 60;
const char HUB_FILE[] = "data/hub";
const char BRIEFING_FILE[] = "data/levelBrief";
const char HIDDEN_OBJECTIVE[] = "???? ???????? ????";
// The space station and the final battle follow the hub's own stages.
const int STAGES_AFTER_HUB = 2;
// objective descriptions longer than this are cut for the panel
const size_t LONGEST_DESCRIPTION = 24;
// A description longer than 24 bytes keeps its first 25 bytes, or fewer at a character boundary,
// before the "..." is added.
const size_t CUT_DESCRIPTION = 25;

enum {
    ICON_START,
    ICON_INFO,
    ICON_MIAS,
    ICON_STATISTICS,
    ICON_OPTIONS,
    ICON_QUIT
};

enum {
    ARROW_LEFT,
    ARROW_LEFT_DIM,
    ARROW_RIGHT,
    ARROW_RIGHT_DIM
};

// This is the one shared panel surface. Every show function draws into it, doPanel blits it, and
// runHub frees it when the hub ends.
SDL_Surface* infoPanel = nullptr;
}

// Returns a copy of value held within low..high by limitInt, so callers can use the result inline.
static int clampInt(int value, int low, int high)
{
    limitInt(value, low, high);
    return value;
}

// The label is the name surface rendered in loadTargets; the target owns it.
HubTarget::~HubTarget()
{
    if (label != nullptr) {
        SDL_FreeSurface(label);
    }
}

// --- requirements and targets ---

bool isRequirementMet(const char* requirement)
{
    // A requirement such as "Stages 3" skips its first word and reads the number. It is met once
    // at least that many stages are completed. If the number fails to parse or is too high, the
    // check falls through to the tests below.
    if (strstr(requirement, "Stages") != nullptr) {
        int stages = 0;
        if (sscanf(requirement, "%*s %d", &stages) == 1 && game.stagesCompleted >= stages) {
            return true;
        }
    }
    // With cheatLevels on, or the requirement "@none@", every requirement counts as met. Otherwise
    // it needs a visit to the named stage.
    if (engine.cheatLevels != 0 || strcmp(requirement, "@none@") == 0) {
        return true;
    }
    return gameData.stageVisited(requirement);
}

static bool targetOpen(const char* name, const char* requirement)
{
    // BioMech stages never appear on Easy. Other stages are open only while their requirement
    // holds and they are not yet complete.
    if (game.skill == SKILL_EASY && strstr(name, "BioMech") != nullptr) {
        return false;
    }
    return isRequirementMet(requirement) && !gameData.stageComplete(name);
}

static HubTarget* makeTarget(const char* name, const char* stageFile, int x, int y)
{
    HubTarget* target = new HubTarget();
    snprintf(target->name, sizeof(target->name), "%s", name);
    snprintf(target->stageFile, sizeof(target->stageFile), "%s", stageFile);
    target->x = x;
    target->y = y;
    // A target whose stage file is missing from the archive is still listed and drawn, but
    // selectTarget refuses it.
    target->available = engine.pak.fileExists(stageFile);
    if (!target->available) {
        printf("Warning: the hub names the stage file '%s', which is not in the archive\n", stageFile);
    }
    // Stages already visited use the plain signal. New ones use the hue-shifted copy loaded in
    // loadHubPictures.
    const char* spriteName = gameData.stageVisited(name) ? "VisitedTarget" : "NewTarget";
    target->sprite = graphics.getSprite(spriteName, false);
    return target;
}

// strtok writes terminators into text, so the caller passes a private copy. The return value
// counts every well-formed line, whether or not its stage is open, and loadTargets uses it for the
// campaign total.
int readHubTargets(char* text, List& targets)
{
    int stages = 0;
    for (char* line = strtok(text, "\n"); line != nullptr; line = strtok(nullptr, "\n")) {
        char name[HUB_NAME_SIZE] = {}, stageFile[HUB_NAME_SIZE] = {}, requirement[HUB_NAME_SIZE] = {};
        int x = 0, y = 0;
        // A line holds a quoted name, a quoted stage file, two integers and a quoted requirement.
        // Each %*c skips a quote, and each quoted field is read up to the next quote, at most 49
        // characters.
        int fields = sscanf(line, "%*c %49[^\"] %*c %*c %49[^\"] %*c %d %d %*c %49[^\"] %*c", name, stageFile, &x,
                            &y, requirement);
        // A line whose first field is @EOF@ ends the list even though it lacks the other four
        // fields, so this is tested before the count check.
        if (fields >= 1 && strcmp(name, "@EOF@") == 0) {
            return stages;
        }
        if (fields != 5) {
            printf("Warning: hub line not understood, skipped: %s\n", line);
            continue;
        }
        stages++;
        if (targetOpen(name, requirement)) {
            targets.add(makeTarget(name, stageFile, x, y));
        }
    }
    return stages;
}

// --- the info panel ---

SDL_Surface* hubInfoPanel()
{
    // The surface is created on first use, so the show functions work even before loadHubPictures
    // has run.
    if (infoPanel == nullptr) {
        infoPanel = graphics.createSurface(PANEL_WIDTH, PANEL_HEIGHT);
    }
    return infoPanel;
}

static void freeInfoPanel()
{
    if (infoPanel != nullptr) {
        SDL_FreeSurface(infoPanel);
        infoPanel = nullptr;
    }
}

static void clearPanel()
{
    SDL_Surface* panel = hubInfoPanel();
    // Filling white and then black inset by one pixel leaves a one-pixel white border.
    graphics.drawRect(0, 0, PANEL_WIDTH, PANEL_HEIGHT, graphics.white, panel);
    graphics.drawRect(1, 1, PANEL_WIDTH - 2, PANEL_HEIGHT - 2, graphics.black, panel);
    graphics.setFontSize(0);
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
}

static void panelText(const char* text, int x, int y, int alignment)
{
    graphics.drawString(text, x, y, alignment, hubInfoPanel());
}

// Text cut with "..." until it fits `width` pixels in the current font:
// long MIA names and stage names must not run into the next column.
static void panelTextFitted(const char* text, int x, int y, int width)
{
    // Each pass renders the text to measure it. It stops once the text fits, or once four bytes or
    // fewer remain, so the loop always ends.
    std::string fitted = text;
    for (;;) {
        SDL_Surface* rendered = graphics.getString(fitted.c_str(), false);
        int w = rendered->w;
        SDL_FreeSurface(rendered);
        if (w <= width || fitted.size() <= 4) {
            break;
        }
        // The first cut drops one byte before appending "...". Later cuts drop the old "..." plus
        // one byte. For example, "Abcdefg..." (10 bytes) is cut at 6 and becomes "Abcdef...".
        size_t cut = fitted.size() - ((fitted.compare(fitted.size() - 3, 3, "...") == 0) ? 4 : 1);
        // If the cut lands on a UTF-8 continuation byte, it moves back to that character's lead
        // byte so the whole character is dropped.
        while (cut > 0 && (static_cast<unsigned char>(fitted[cut]) & 0xC0) == 0x80) {
            cut--;
        }
        fitted = fitted.substr(0, cut) + "...";
    }
    panelText(fitted.c_str(), x, y, ALIGN_LEFT);
}

static void statusColour(bool complete)
{
    if (complete) {
        graphics.setFontColour(0, 255, 0, 0, 0, 0);
    } else {
        graphics.setFontColour(255, 0, 0, 0, 0, 0);
    }
}

static void whiteText()
{
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
}

void shortenDescription(const char* description, char* out, int size)
{
    size_t length = strlen(description);
    // For example, a 30-byte description becomes its first 25 bytes plus "..." (28 bytes). One of
    // 24 bytes or fewer is copied unchanged.
    if (length <= LONGEST_DESCRIPTION) {
        snprintf(out, size, "%s", description);
        return;
    }
    size_t cut = CUT_DESCRIPTION;
    // a UTF-8 continuation byte would leave half a character behind
    while (cut > 0 && (static_cast<unsigned char>(description[cut]) & 0xC0) == 0x80) {
        cut--;
    }
    snprintf(out, size, "%.*s...", static_cast<int>(cut), description);
}

static void objectiveRow(const DataRecord* record, int y)
{
    char text[TEXT_SIZE];
    // On Hard or easier, an objective naming L.R.T.S. shows only a row of question marks until
    // gameData.hqReached is set.
    bool hidden = game.skill <= SKILL_HARD && strstr(record->value, "L.R.T.S.") != nullptr && !gameData.hqReached;
    shortenDescription(hidden ? HIDDEN_OBJECTIVE : gettext(record->value), text, sizeof(text));
    whiteText();
    panelText(text, LABEL_X, y, ALIGN_LEFT);
    // Single-step objectives read Completed or Incomplete. Counted ones show "current / target",
    // e.g. "2 / 5", in green only when current equals target.
    if (record->target == 1) {
        snprintf(text, sizeof(text), "%s", record->isComplete() ? gettext("Completed") : gettext("Incomplete"));
    } else {
        snprintf(text, sizeof(text), "%d / %d", record->current, record->target);
    }
    statusColour(record->isComplete());
    panelText(text, VALUE_X, y, ALIGN_LEFT);
}

static void miaCountRow(const DataRecord* record, int y)
{
    char text[TEXT_SIZE];
    whiteText();
    panelText(gettext("MIAs Rescued"), LABEL_X, y, ALIGN_LEFT);
    snprintf(text, sizeof(text), "%d / %d", record->current, record->target);
    statusColour(record->isComplete());
    panelText(text, VALUE_X, y, ALIGN_LEFT);
}

void showHubInfo(const char* stageName)
{
    clearPanel();
    char text[TEXT_SIZE];
    snprintf(text, sizeof(text), gettext("Information for %s"), gettext(stageName));
    panelText(text, PANEL_WIDTH / 2, 15, ALIGN_CENTRE);
    char miaKey[TEXT_SIZE];
    // The stage's MIA-count record has a key containing "<stage> MIAs". It is matched here along
    // with records keyed exactly by the stage name.
    snprintf(miaKey, sizeof(miaKey), "%s MIAs", stageName);
    int y = FIRST_ROW_Y;
    bool any = false;
    for (GameObject* object = gameData.dataList.getHead()->next; object != nullptr; object = object->next) {
        const DataRecord* record = static_cast<DataRecord*>(object);
        if (strcmp(record->key, stageName) != 0 && strstr(record->key, miaKey) == nullptr) {
            continue;
        }
        // any is set before the MIA-record skip below. So a stage with any record at all, even
        // only MIA records, shows no briefing.
        any = true;
        if (strstr(record->key, miaKey) != nullptr) {
            miaCountRow(record, y);
        } else if (strstr(record->value, "MIA_") != nullptr) {
            continue;
        } else {
            objectiveRow(record, y);
        }
        y += ROW_STEP_PX;
    }
    whiteText();
    // A stage with no records has not been played, so its briefing fills the panel instead.
    if (!any) {
        showBriefing(stageName);
    }
}

// Finds the section "[stage name]" and joins its lines into one paragraph.
bool findBriefing(const char* briefings, const char* stageName, char* out, int size)
{
    // out is emptied first, so a missing section yields an empty string and a false result.
    out[0] = '\0';
    bool inSection = false;
    bool found = false;
    const char* cursor = briefings;
    // The scan stops after 9999 lines, at an @EOF@ line, or at the next "[" header once inside the
    // wanted section.
    for (int lines = 0; *cursor != '\0' && lines < MAX_BRIEFING_LINES; lines++) {
        const char* end = strchr(cursor, '\n');
        size_t length = (end != nullptr) ? static_cast<size_t>(end - cursor) : strlen(cursor);
        std::string line(cursor, length);
        cursor += length + ((end != nullptr) ? 1 : 0);
        if (line.compare(0, 5, "@EOF@") == 0 || (inSection && line[0] == '[')) {
            break;
        }
        char section[TEXT_SIZE] = {};
        // Only headers seen outside the wanted section are parsed. A non-matching header leaves
        // inSection false, so its body lines are ignored.
        if (!inSection && line[0] == '[' && sscanf(line.c_str(), "%*c %255[^]]", section) == 1) {
            inSection = found = (strcmp(section, stageName) == 0);
            continue;
        }
        char text[BRIEFING_SIZE] = {};
        // The pattern drops any carriage return. An empty line fails to match and adds nothing, so
        // the joined paragraph gets no double blanks.
        if (inSection && sscanf(line.c_str(), "%4095[^\n\r]", text) == 1) {
            size_t used = strlen(out);
            // Lines are joined with one blank, and snprintf stops at the end of out, so an
            // overlong briefing is truncated, not overrun.
            snprintf(out + used, size - used, "%s%s", (used > 0) ? " " : "", text);
        }
    }
    return found;
}

void showBriefing(const char* stageName)
{
    // The file path itself goes through gettext, so a translation can name a different briefing
    // file.
    const char* path = gettext(BRIEFING_FILE);
    if (!engine.loadData(path)) {
        graphics.showErrorAndExit("Couldn't load mission briefing file (%s)", path);
    }
    // The loaded text is copied with its terminator into a vector, so findBriefing reads its own
    // copy, not engine.dataBuffer.
    std::vector<char> briefings(reinterpret_cast<char*>(engine.dataBuffer),
                                reinterpret_cast<char*>(engine.dataBuffer) +
                                    strlen(reinterpret_cast<char*>(engine.dataBuffer)) + 1);
    static char text[BRIEFING_SIZE];
    findBriefing(briefings.data(), stageName, text, sizeof(text));
    // a briefing is translated as one paragraph, its lines joined by blanks
    snprintf(text, sizeof(text), "%s", std::string(translate(text)).c_str());
    graphics.clearChatString();
    // strtok splits the translated paragraph at blanks, and each word is handed to the chat
    // string, which drawChatString then draws on the panel.
    for (char* word = strtok(text, " "); word != nullptr; word = strtok(nullptr, " ")) {
        graphics.addChatString(word);
    }
    whiteText();
    graphics.drawChatString(hubInfoPanel(), BRIEFING_Y);
    whiteText();
}

static void drawArrow(int frame, int x)
{
    Sprite* arrows = graphics.getSprite("HubArrows", false);
    // A missing arrow sprite or frame simply draws nothing.
    if (arrows != nullptr && arrows->image[frame] != nullptr) {
        graphics.blit(arrows->image[frame], x, ARROW_Y, hubInfoPanel(), false);
    }
}

// The MIA's name is the part of the value between "MIA_" and the next "_".
static void miaName(const char* value, char* out, int size)
{
    // For example, in "xMIA_Name_2" the name is "Name". With no "MIA_", the whole value is used;
    // with no later "_", the name runs to the end.
    const char* start = strstr(value, "MIA_");
    start = (start != nullptr) ? start + 4 : value;
    const char* end = strchr(start, '_');
    int length = (end != nullptr) ? static_cast<int>(end - start) : static_cast<int>(strlen(start));
    snprintf(out, size, "%.*s", length, start);
}

static void miaRow(const DataRecord* record, int y)
{
    char name[TEXT_SIZE];
    miaName(record->value, name, sizeof(name));
    whiteText();
    // The name column is 130 - 20 - 6 = 104 pixels wide, and the location column below is 310 -
    // 130 - 6 = 174, so each stops short of the next.
    panelTextFitted(name, MIA_NAME_X, y, MIA_LOCATION_X - MIA_NAME_X - COLUMN_GAP_PX);
    panelTextFitted(gettext(record->key), MIA_LOCATION_X, y, MIA_STATUS_X - MIA_LOCATION_X - COLUMN_GAP_PX);
    statusColour(record->isComplete());
    panelText(record->isComplete() ? gettext("Found") : gettext("Missing"), MIA_STATUS_X, y, ALIGN_LEFT);
}

void showMiaStatistics(int first, int total)
{
    clearPanel();
    panelText(gettext("MIA Statistics"), PANEL_WIDTH / 2, 15, ALIGN_CENTRE);
    panelText(gettext("Name"), MIA_NAME_X, 35, ALIGN_LEFT);
    panelText(gettext("Location"), MIA_LOCATION_X, 35, ALIGN_LEFT);
    panelText(gettext("Status"), MIA_STATUS_X, 35, ALIGN_LEFT);
    // skipped counts MIA records passed so far. The first `first` of them are skipped, then up to
    // MIA_ROWS are drawn from y = 65 down.
    int skipped = 0;
    int shown = 0;
    for (GameObject* object = gameData.dataList.getHead()->next; object != nullptr && shown < MIA_ROWS;
         object = object->next) {
        const DataRecord* record = static_cast<DataRecord*>(object);
        if (strstr(record->value, "MIA_") == nullptr) {
            continue;
        }
        if (skipped++ < first) {
            continue;
        }
        miaRow(record, 65 + shown * ROW_STEP_PX);
        shown++;
    }
    whiteText();
    drawArrow((first == 0) ? ARROW_LEFT_DIM : ARROW_LEFT, ARROW_BACK_X);
    // The right arrow is lit only when a full page was drawn and more remain. For example, with
    // total 20 and first 9, rows 9..17 show and 18 < 20 lights it; with first 18, two rows show
    // and it stays dim.
    bool more = shown == MIA_ROWS && first + MIA_ROWS < total;
    drawArrow(more ? ARROW_RIGHT : ARROW_RIGHT_DIM, ARROW_ON_X);
}

// A label too long for its column pushes its value right instead of
// running into it.
static void statsRow(int row, const char* label, const char* value)
{
    int y = FIRST_ROW_Y + row * ROW_STEP_PX;
    const char* text = gettext(label);
    SDL_Surface* rendered = graphics.getString(text, false);
    // The value sits at x 270 unless the label is wider. A label 200 pixels wide puts the value at
    // 80 + 200 + 6 = 286.
    int valueX = std::max(STATS_VALUE_X, STATS_LABEL_X + rendered->w + COLUMN_GAP_PX);
    SDL_FreeSurface(rendered);
    panelText(text, STATS_LABEL_X, y, ALIGN_LEFT);
    panelText(value, valueX, y, ALIGN_LEFT);
}

static void statsNumber(int row, const char* label, int value)
{
    char text[32];
    snprintf(text, sizeof(text), "%d", value);
    statsRow(row, label, text);
}

// How many stages the whole campaign has, read with the hub file.
static int campaignStages = 0;

static void statsPageGeneral()
{
    static const char* const skills[] = {N_("Easy"), N_("Normal"), N_("Hard"), N_("Extreme")};
    // A skill value outside Easy..Extreme reads as Normal, so skills is never indexed outside its
    // four entries.
    int skill = (game.skill >= SKILL_EASY && game.skill <= SKILL_EXTREME) ? game.skill : SKILL_NORMAL;
    statsRow(0, "Skill Level:", gettext(skills[skill]));
    statsNumber(1, "Score:", game.score);
    statsNumber(2, "MIAs Saved:", game.miasSaved);
    statsNumber(3, "Objectives Completed:", game.objectivesCompleted);
    int timeY = 215;
    // The percentage row appears only on Hard or easier. Including it moves the game-time line
    // down from 215 to 235.
    if (game.skill <= SKILL_HARD) {
        char text[32];
        snprintf(text, sizeof(text), "%d%%", gameData.percentComplete(campaignStages));
        statsRow(4, "Percentage Complete:", text);
        timeY = 235;
    }
    char text[TEXT_SIZE];
    snprintf(text, sizeof(text), "%s - %.2d:%.2d:%.2d", gettext("Total Game Time"), game.totalHours,
             game.totalMinutes, game.totalSeconds);
    panelText(text, PANEL_WIDTH / 2, timeY, ALIGN_CENTRE);
}

static void statsPageCounts()
{
    char text[TEXT_SIZE];
    statsNumber(0, "Enemies Defeated:", game.totalEnemiesDefeated);
    statsNumber(1, "Items Collected:", game.totalItemsCollected);
    statsNumber(2, "Bonuses Picked Up:", game.totalBonuses);
    snprintf(text, sizeof(text), gettext("%d Hits"), game.bestCombo);
    statsRow(3, "Best Combo:", text);
    statsNumber(4, "Missions Started:", game.missionsStarted);
    statsNumber(5, "Continues Used:", game.continuesUsed);
    int row = 6;
    // The average row appears only when both counts are nonzero. When it is shown, Escapes Used
    // moves from row 6 to row 7.
    if (game.continuesUsed != 0 && game.missionsStarted != 0) {
        statsNumber(row++, "Average Continue Usage:", game.getAverageContinueUsage());
    }
    statsNumber(row, "Escapes Used:", game.escapesUsed);
}

static const char* const WEAPON_NAMES[] = {N_("Pistol"), N_("Machine Gun"), N_("Laser Cannon"), N_("Grenades"),
                                            N_("Spread Gun")};

static void weaponRow(const char* name, unsigned int shots, int accuracy, int y)
{
    char text[32];
    panelText(gettext(name), 20, y, ALIGN_LEFT);
    snprintf(text, sizeof(text), "%u", shots);
    panelText(text, 170, y, ALIGN_LEFT);
    snprintf(text, sizeof(text), "%d%%", accuracy);
    panelText(text, 300, y, ALIGN_LEFT);
}

static void statsPageWeapons()
{
    panelText(gettext("Weapon"), 20, FIRST_ROW_Y, ALIGN_LEFT);
    panelText(gettext("Ammo Used"), 170, FIRST_ROW_Y, ALIGN_LEFT);
    panelText(gettext("Accuracy"), 300, FIRST_ROW_Y, ALIGN_LEFT);
    // The five weapon rows sit at y 75 to 155. The total row at 185 leaves a gap below them.
    for (int i = 0; i < 5; i++) {
        weaponRow(WEAPON_NAMES[i], game.ammoUsed[i], game.getWeaponAccuracy(i), 75 + i * ROW_STEP_PX);
    }
    weaponRow("Total", game.getTotalAmmoUsed(), game.getTotalAccuracy(), 185);
    char text[TEXT_SIZE];
    snprintf(text, sizeof(text), "%s - %s", gettext("Most Used Weapon"),
             gettext(WEAPON_NAMES[game.getMostUsedWeapon()]));
    panelText(text, PANEL_WIDTH / 2, 235, ALIGN_CENTRE);
}

void showStatistics(int page)
{
    clearPanel();
    panelText(gettext("Ironmire : Statistics"), PANEL_WIDTH / 2, 15, ALIGN_CENTRE);
    // Any page other than 0 or 1 shows the weapons page. pagePanel keeps statsPage within
    // 0..LAST_STATS_PAGE.
    if (page == 0) {
        statsPageGeneral();
    } else if (page == 1) {
        statsPageCounts();
    } else {
        statsPageWeapons();
    }
    drawArrow((page == 0) ? ARROW_LEFT_DIM : ARROW_LEFT, ARROW_BACK_X);
    drawArrow((page == LAST_STATS_PAGE) ? ARROW_RIGHT_DIM : ARROW_RIGHT, ARROW_ON_X);
}

// --- the hub's pictures ---

static void addPicture(const char* name, const char* path)
{
    graphics.addSprite(name, graphics.loadImage(path));
}

static void addAnimation(const char* name, const char* pattern, int frames, int time, int hue)
{
    Sprite* sprite = graphics.addSprite(name);
    for (int i = 0; i < frames; i++) {
        char path[64];
        // The pattern takes the frame number from 1, so frame 0 loads file 1. Each frame is shown
        // for `time`.
        snprintf(path, sizeof(path), pattern, i + 1);
        sprite->setFrame(i, graphics.loadImage(path, hue, 0, 0), time);
    }
}

static void loadHubPictures()
{
    graphics.loadBackground("gfx/main/worldMap.jpg");
    addPicture("cheatHeader", "gfx/main/cheats.png");
    addPicture("optionsHeader", "gfx/main/options.png");
    addPicture("keyHeader", "gfx/main/keyConfig.png");
    addPicture("joystickHeader", "gfx/main/joystickConfig.png");
    addPicture("optionsBackground", "gfx/main/optionsBackground.png");
    addAnimation("Cursor", "gfx/main/cursor%d.png", CURSOR_FRAMES, CURSOR_FRAME_TIME, 0);
    // NewTarget and VisitedTarget load the same images. Only the hue shift tells new stages apart
    // on the map.
    addAnimation("NewTarget", "gfx/sprites/miaSignal%d.png", TARGET_FRAMES, TARGET_FRAME_TIME, NEW_TARGET_HUE);
    addAnimation("VisitedTarget", "gfx/sprites/miaSignal%d.png", TARGET_FRAMES, TARGET_FRAME_TIME, 0);
    addAnimation("HubIcons", "gfx/main/hubIcon%d.png", ICON_COUNT, ICON_FRAME_TIME, 0);
    static const char* const arrows[] = {"gfx/main/hubArrowLeft.png", "gfx/main/hubArrowLeft2.png",
                                         "gfx/main/hubArrowRight.png", "gfx/main/hubArrowRight2.png"};
    Sprite* sprite = graphics.addSprite("HubArrows");
    for (int i = 0; i < 4; i++) {
        sprite->setFrame(i, graphics.loadImage(arrows[i]), ICON_FRAME_TIME);
    }
    // The info panel is created here up front rather than on its first draw.
    hubInfoPanel();
}

static void loadTargets(List& targets)
{
    if (!engine.loadData(HUB_FILE)) {
        graphics.showErrorAndExit("A required file (%s) was not found in PAK file", HUB_FILE);
    }
    std::vector<char> text(reinterpret_cast<char*>(engine.dataBuffer),
                           reinterpret_cast<char*>(engine.dataBuffer) +
                               strlen(reinterpret_cast<char*>(engine.dataBuffer)) + 1);
    // campaignStages counts every well-formed hub line plus the two stages after the hub.
    // percentComplete divides progress by it.
    campaignStages = readHubTargets(text.data(), targets) + STAGES_AFTER_HUB;
    // Labels are rendered once here in white at font size 0. The font is set before the loop so
    // every label matches.
    graphics.setFontSize(0);
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
    for (GameObject* object = targets.getHead()->next; object != nullptr; object = object->next) {
        HubTarget* target = static_cast<HubTarget*>(object);
        char label[TEXT_SIZE];
        // A target without its stage file is labelled with the translated "(not available)" form.
        snprintf(label, sizeof(label), target->available ? "%s" : gettext("%s (not available)"),
                 gettext(target->name));
        target->label = graphics.getString(label, false);
    }
}

// This uses the same "MIA_" test as showMiaStatistics, so the paging total matches the rows that
// list can show.
static int countMiaRecords()
{
    int count = 0;
    for (GameObject* object = gameData.dataList.getHead()->next; object != nullptr; object = object->next) {
        if (strstr(static_cast<DataRecord*>(object)->value, "MIA_") != nullptr) {
            count++;
        }
    }
    return count;
}

// --- the hub's frame ---

enum {
    PANEL_NONE,
    PANEL_INFO,
    PANEL_MIAS,
    PANEL_STATISTICS
};

struct Hub {
    List targets;
    // selected is set once a destination is chosen. It brings the Start and Info icons into the
    // bar and shows the destination line.
    bool selected = false;
    // the last target chosen whose stage file is missing, named in the bar
    const HubTarget* unavailable = nullptr;
    int panel = PANEL_NONE;
    // miaFirst is the index of the first MIA record on the current page.
    int miaFirst = 0;
    int miaTotal = 0;
    int statsPage = 0;
    // -1 means the hub is still running. Any other value is the state runHub returns.
    int result = -1;
};

static bool pointerIn(int x, int y, int w, int h)
{
    int mx = engine.getMouseX();
    int my = engine.getMouseY();
    return mx >= x && mx < x + w && my >= y && my < y + h;
}

static bool takeFire()
{
    // The press is consumed when read, so one click or button press acts only once across the
    // frame and later frames.
    bool fire = config.isControl(CONTROL_FIRE) || engine.mouseLeft != 0;
    if (fire) {
        config.resetControl(CONTROL_FIRE);
        engine.mouseLeft = 0;
    }
    return fire;
}

static bool takeInfoButton()
{
    bool info = config.isControl(CONTROL_MAP) || engine.mouseRight != 0;
    if (info) {
        config.resetControl(CONTROL_MAP);
        engine.mouseRight = 0;
    }
    return info;
}

static void movePointer()
{
    int mx = engine.getMouseX();
    int my = engine.getMouseY();
    int startX = mx, startY = my;
    // Each held direction moves the pointer 5 pixels per frame. Pad controls and arrow keys add
    // together.
    if (config.isControl(CONTROL_UP) || engine.keyState[SDLK_UP]) {
        my -= POINTER_STEP_PX;
    }
    if (config.isControl(CONTROL_DOWN) || engine.keyState[SDLK_DOWN]) {
        my += POINTER_STEP_PX;
    }
    if (config.isControl(CONTROL_LEFT) || engine.keyState[SDLK_LEFT]) {
        mx -= POINTER_STEP_PX;
    }
    if (config.isControl(CONTROL_RIGHT) || engine.keyState[SDLK_RIGHT]) {
        mx += POINTER_STEP_PX;
    }
    // The pointer is moved only when a direction is held, so mouse motion is not overwritten. It
    // is kept within the screen.
    if (mx != startX || my != startY) {
        engine.setMouse(clampInt(mx, 0, SCREEN_WIDTH - 1), clampInt(my, 0, SCREEN_HEIGHT - 1));
    }
}

static void redrawPanel(Hub& hub)
{
    if (hub.panel == PANEL_INFO) {
        showHubInfo(game.stageName);
    } else if (hub.panel == PANEL_MIAS) {
        showMiaStatistics(hub.miaFirst, hub.miaTotal);
    } else if (hub.panel == PANEL_STATISTICS) {
        showStatistics(hub.statsPage);
    }
}

static void togglePanel(Hub& hub, int panel)
{
    // Choosing the open panel again closes it.
    hub.panel = (hub.panel == panel) ? PANEL_NONE : panel;
    // The MIA list always restarts at its first page, even when this toggle closes it.
    if (panel == PANEL_MIAS) {
        hub.miaFirst = 0;
    }
    redrawPanel(hub);
}

static void selectTarget(Hub& hub, const HubTarget* target)
{
    // Choosing a target without its stage file clears any earlier selection, so Start cannot
    // launch the previously chosen stage.
    if (!target->available) {
        hub.unavailable = target;
        hub.selected = false;
        return;
    }
    hub.unavailable = nullptr;
    game.setStageFile(target->stageFile);
    game.setStageName(target->name);
    hub.selected = true;
    audio.playSound(SOUND_SELECT_SLOT, -1);
}

static void drawSelectedDestination()
{
    graphics.drawRect(10, 400, 620, 20, graphics.black, graphics.white, graphics.screen);
    char text[TEXT_SIZE];
    snprintf(text, sizeof(text), "%s : %s", gettext("Selected Destination"), gettext(game.stageName));
    graphics.setFontSize(0);
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
    graphics.drawString(text, 320, 409, ALIGN_CENTRE, graphics.screen);
}

// A hub stage whose file this copy of the game lacks is never entered.
static void drawUnavailable(const HubTarget* target)
{
    graphics.drawRect(10, 400, 620, 20, graphics.black, graphics.white, graphics.screen);
    char text[TEXT_SIZE];
    snprintf(text, sizeof(text), "%s : %s", gettext(target->name), gettext("Not available in this copy of the game"));
    graphics.setFontSize(0);
    graphics.setFontColour(255, 128, 128, 0, 0, 0);
    graphics.drawString(text, 320, 409, ALIGN_CENTRE, graphics.screen);
}

static void drawTargetLabel(const HubTarget* target)
{
    if (target->label == nullptr) {
        return;
    }
    int half = target->label->w / 2;
    // The label's centre follows the pointer but stays at least 10 pixels from either screen edge.
    // For a label 100 pixels wide, x is held within 60..SCREEN_WIDTH - 60.
    int x = clampInt(engine.getMouseX(), half + LABEL_MARGIN_PX, SCREEN_WIDTH - LABEL_MARGIN_PX - half);
    graphics.blit(target->label, x, engine.getMouseY() - LABEL_RAISE_PX, graphics.screen, true);
}

// Draws the targets; the one under the pointer shows its name and takes
// the fire or map button.
static void doTargets(Hub& hub, bool& fire, bool info)
{
    for (GameObject* object = hub.targets.getHead()->next; object != nullptr; object = object->next) {
        const HubTarget* target = static_cast<HubTarget*>(object);
        if (target->sprite != nullptr) {
            graphics.blit(target->sprite->getCurrentFrame(), target->x, target->y, graphics.screen, false);
        }
        if (!pointerIn(target->x, target->y, TARGET_BOX_PX, TARGET_BOX_PX)) {
            continue;
        }
        drawTargetLabel(target);
        // Fire selects a target only while no panel is open. Otherwise it stays for doPanel to
        // page or close the panel. Clearing fire stops a second overlapping target from also
        // taking the click.
        if (fire && hub.panel == PANEL_NONE) {
            selectTarget(hub, target);
            fire = false;
        }
        // The map button selects the target under the pointer and opens its info panel.
        // Unavailable targets are ignored here.
        if (info && target->available) {
            selectTarget(hub, target);
            hub.panel = PANEL_INFO;
            redrawPanel(hub);
        }
    }
}

static void iconChosen(Hub& hub, int icon)
{
    switch (icon) {
    case ICON_START:
        // ICON_START is reachable only when a destination is selected, since doIcons draws it only
        // then.
        hub.result = STATE_MISSION;
        break;
    case ICON_INFO:
        togglePanel(hub, PANEL_INFO);
        break;
    case ICON_MIAS:
        togglePanel(hub, PANEL_MIAS);
        break;
    case ICON_STATISTICS:
        togglePanel(hub, PANEL_STATISTICS);
        break;
    case ICON_OPTIONS:
        showOptions();
        // The options screen changes the font, so the hub's white size-0 font is restored after
        // it.
        graphics.setFontSize(0);
        graphics.setFontColour(255, 255, 255, 0, 0, 0);
        break;
    // This covers ICON_QUIT, which returns to the title screen.
    default:
        hub.result = STATE_TITLE;
        break;
    }
}

static void doIcons(Hub& hub, bool& fire)
{
    graphics.drawRect(10, 430, 620, 40, graphics.black, graphics.white, graphics.screen);
    Sprite* icons = graphics.getSprite("HubIcons", false);
    if (icons == nullptr) {
        return;
    }
    // With no destination, the bar starts at the MIA icon, so MIAs, Statistics, Options and Quit
    // sit at x 250, 350, 450 and 550. With one, all six icons run from x 50.
    int first = hub.selected ? ICON_START : ICON_MIAS;
    int x = hub.selected ? ICONS_ALL_X : ICONS_UNSELECTED_X;
    for (int icon = first; icon < ICON_COUNT; icon++, x += ICON_SPACING_PX) {
        SDL_Surface* picture = icons->image[icon];
        if (picture == nullptr) {
            continue;
        }
        graphics.blit(picture, x, ICON_Y, graphics.screen, false);
        if (fire && pointerIn(x, ICON_Y, picture->w, picture->h)) {
            // A click on an icon is consumed here. Because doIcons runs before doTargets and
            // doPanel, the same click cannot also select a target or close the panel.
            fire = false;
            iconChosen(hub, icon);
        }
    }
}

// The arrows of the MIA list and the statistics page through them.
static bool pagePanel(Hub& hub)
{
    int back = 0;
    // The arrows are hit-tested at their screen position: panel corner (120, 50) plus the arrow
    // offset. Left is at (270, 310) and right at (320, 310), each a 32-pixel box.
    if (pointerIn(PANEL_LEFT + ARROW_BACK_X, PANEL_TOP + ARROW_Y, ARROW_BOX_PX, ARROW_BOX_PX)) {
        back = 1;
    } else if (pointerIn(PANEL_LEFT + ARROW_ON_X, PANEL_TOP + ARROW_Y, ARROW_BOX_PX, ARROW_BOX_PX)) {
        back = -1;
    }
    // back is 1 for the left arrow and -1 for the right. A click elsewhere, or on an open info
    // panel, returns false so doPanel closes the panel.
    if (back == 0 || (hub.panel != PANEL_MIAS && hub.panel != PANEL_STATISTICS)) {
        return false;
    }
    if (hub.panel == PANEL_MIAS) {
        if (back == 1) {
            // Paging back never goes below the first row. For example, 9 goes to 0 and 0 stays 0.
            hub.miaFirst = clampInt(hub.miaFirst - MIA_ROWS, 0, hub.miaFirst);
        } else if (hub.miaFirst + MIA_ROWS < hub.miaTotal) {
            hub.miaFirst += MIA_ROWS;
        }
    } else {
        // Subtracting back moves left to the lower page and right to the higher one, within 0..2.
        hub.statsPage = clampInt(hub.statsPage - back, 0, LAST_STATS_PAGE);
    }
    redrawPanel(hub);
    return true;
}

static void doPanel(Hub& hub, bool fire)
{
    if (hub.panel == PANEL_NONE) {
        return;
    }
    // A click that was not spent on a target or icon, and does not hit a paging arrow, closes the
    // panel.
    if (fire && !pagePanel(hub)) {
        hub.panel = PANEL_NONE;
        return;
    }
    graphics.blit(hubInfoPanel(), PANEL_CENTRE_X, PANEL_CENTRE_Y, graphics.screen, true);
}

static void doHubFrame(Hub& hub)
{
    // The screen shows what the previous frame drew before this frame reads input and redraws.
    graphics.updateScreen();
    engine.getInput();
    config.populate();
    graphics.drawBackground();
    graphics.animateSurfaces();
    movePointer();
    bool fire = takeFire();
    bool info = takeInfoButton();
    if (hub.selected) {
        drawSelectedDestination();
    } else if (hub.unavailable != nullptr) {
        drawUnavailable(hub.unavailable);
    }
    doIcons(hub, fire);
    doTargets(hub, fire, info);
    doPanel(hub, fire);
    // The cursor is drawn last so it stays above the panel and the icon bar.
    Sprite* cursor = graphics.getSprite("Cursor", false);
    if (cursor != nullptr) {
        graphics.blit(cursor->getCurrentFrame(), engine.getMouseX(), engine.getMouseY(), graphics.screen, true);
    }
    // The pause of about 16 ms per frame holds the hub near 60 frames a second.
    SDL_Delay(HUB_FRAME_MS);
}

static void startHub(Hub& hub)
{
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    // The screen is held black for a second, and the previous state's sounds and sprites are freed
    // before the hub's own are loaded.
    graphics.delay(HUB_START_HOLD_MS);
    audio.free();
    graphics.freeSprites();
    loadHubPictures();
    audio.loadMusic("music/forAFriend.mod");
    audio.loadSound(SOUND_SELECT_SLOT, "sound/item.wav");
    // hqReached is settled before the targets and panels that depend on it are built, and before
    // goToSpaceStation tests it.
    gameData.checkHqReached();
    loadTargets(hub.targets);
    // Setting "@none@" means nothing is selected until the player picks a target.
    game.setStageName("@none@");
    hub.miaTotal = countMiaRecords();
}

// Nothing left to do but the space station; Easy ends before it.
static bool goToSpaceStation(Hub& hub)
{
    // The hub moves on only when no target is open and the HQ has been reached.
    if (hub.targets.getHead()->next != nullptr || !gameData.hqReached) {
        return false;
    }
    game.setStageFile("data/spaceStation");
    game.setStageName("Space Station");
    hub.panel = PANEL_INFO;
    showHubInfo(game.stageName);
    // On Easy the campaign ends here with the easy ending, and runHub skips the frame loop.
    if (game.skill == SKILL_EASY) {
        hub.result = STATE_EASYENDING;
        return true;
    }
    // On other skills the space station is preselected with its info panel open, and the hub runs
    // as usual.
    hub.selected = true;
    return false;
}

int runHub()
{
    Hub hub;
    startHub(hub);
    if (!goToSpaceStation(hub)) {
        audio.playMusic();
        engine.flushInput();
        engine.clearInput();
        // Each frame runs until an icon sets result to the mission or title state.
        while (hub.result == -1) {
            doHubFrame(hub);
        }
    }
    audio.haltMusic();
    // The targets and the shared panel are released, so the next visit to the hub builds both
    // again.
    hub.targets.clear();
    freeInfoPanel();
    return hub.result;
}

int doHub()
{
    return runHub();
}
