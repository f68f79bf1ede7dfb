// Objectives and the MIA count of a stage: set-up on arrival, progress and
// its announcements, completion, and the books closed on leaving.
#include "mission/objectives.h"

#include <libintl.h>

#include <cstdio>
#include <cstring>

#include "campaign/gamedata.h"
#include "engine/globals.h"
#include "entities/entity.h"
#include "graphics/graphics.h"
#include "resources/mathfuncs.h"
#include "world/map.h"

namespace {
const char COMBO_PREFIX[] = "Combo-";
const char EXIT_TARGET[] = "Exit";
const char SECRET_MARK[] = "L.R.T.S.";
const int ANNOUNCE_ALWAYS_BELOW = 11;   // the last ten are always counted down
const int ANNOUNCE_EVERY = 10;
const int PROGRESS_PRIORITY = 0;
const int PROGRESS_WHITE = 0;
const int DONE_PRIORITY = 9;
const int DONE_GREEN = 1;
const int SECRET_SKILL_MAX = 2;
// stages finished at which Easy skips a hub location
const int SKIP_SUPPLY_AT = 5;
const int SKIP_COMMS_AT = 10;
const int SKIP_ASSIMILATOR_AT = 15;
const int SKIP_HQ_AT = 21;
const int NOTICE_PAUSE_MS = 250;
const int NOTICE_HOLD_MS = 2000;
const int NOTICE_Y = 420;
}

// Each object list starts with a head node that holds no objective, so the first real objective is
// the one after it; null means the stage has none.
static Objective* firstObjective()
{
    return static_cast<Objective*>(map.objectives.getHead()->next);
}

static Objective* nextObjective(Objective* objective)
{
    return static_cast<Objective*>(objective->next);
}

// Rescues made on an earlier visit stand.
static void restoreRescuedMias()
{
    // An MIA counts as rescued when its health is zero or below; a recorded rescue is replayed
    // that way and added to the found count.
    for (GameObject* o = map.mias.getHead()->next; o != nullptr; o = o->next) {
        Entity* mia = static_cast<Entity*>(o);
        if (gameData.isMiaRescued(map.name, mia->name)) {
            mia->health = 0;
            map.foundMIAs++;
        }
    }
}

// Brings back an objective's completion and its counts from the campaign records of an earlier
// visit.
static void restoreProgress(Objective* objective)
{
    if (gameData.isComplete(map.name, objective->description)) {
        objective->completed = 1;
    }
    int current = -1;
    int target = -1;
    gameData.getValues(map.name, objective->description, current, target);
    objective->currentValue = current;
    objective->targetValue = target;
    // an objective the records do not know stays open
    if (objective->completed || target < 0) {
        return;
    }
    // Keeps a count that the records overshot inside the range; for example, 12 of 10 becomes 10
    // of 10 and the objective counts as done.
    limitInt(objective->currentValue, 0, objective->targetValue);
    if (objective->currentValue == objective->targetValue) {
        objective->completed = 1;
    }
}

void initObjectives()
{
    // Rescued MIAs must be restored first, because finishedBefore reads the found count that this
    // step raises.
    restoreRescuedMias();
    bool visited = gameData.stageVisited(map.name);
    // a stage finished before asks for everything on the next visit
    bool finishedBefore = visited && map.foundMIAs >= map.requiredMIAs;
    if (finishedBefore || game.skill == SKILL_EXTREME) {
        map.requiredMIAs = map.totalMIAs;
    }
    for (Objective* objective = firstObjective(); objective != nullptr; objective = nextObjective(objective)) {
        // On Easy every objective starts optional, but the check after it can make it required
        // again, so a finished stage or Extreme skill still demands everything.
        if (game.skill == SKILL_EASY) {
            objective->required = 0;
        }
        if (finishedBefore || game.skill == SKILL_EXTREME) {
            objective->required = 1;
        }
        if (visited) {
            restoreProgress(objective);
        }
    }
}

// Only some counts are announced unless announce is set: fewer than 11 left, or an exact multiple
// of ten left. For example, with a target of 25, a count of 10 leaves 15 and stays silent, while a
// count of 15 leaves 10 and is announced.
static void announceProgress(const Objective* objective, int announce)
{
    int remaining = objective->targetValue - objective->currentValue;
    if (!announce && remaining >= ANNOUNCE_ALWAYS_BELOW && remaining % ANNOUNCE_EVERY != 0) {
        return;
    }
    const char* description = gettext(objective->description);
    char message[256];
    // One of three wordings is picked at random so that repeated announcements vary.
    switch (prand() % 3) {
    case 0:
        snprintf(message, sizeof(message), gettext("%s - %d more to go..."), description, remaining);
        break;
    case 1:
        snprintf(message, sizeof(message), gettext("%s - need %d more"), description, remaining);
        break;
    default:
        snprintf(message, sizeof(message), gettext("%s - %d of %d"), description, objective->currentValue,
                 objective->targetValue);
        break;
    }
    engine.setInfoMessage(message, PROGRESS_PRIORITY, PROGRESS_WHITE);
}

static void objectiveCompleted(Objective* objective)
{
    const char* description = gettext(objective->description);
    char message[256];
    // Boss stages give no checkpoint; every other completion saves a checkpoint as well.
    if (map.bossStage) {
        snprintf(message, sizeof(message), gettext("%s - Objective Completed"), description);
    } else {
        snprintf(message, sizeof(message), gettext("%s - Objective Completed - Checkpoint Reached!"),
                 description);
        game.reachCheckpoint();
    }
    // The comparison uses the untranslated description. For these two objectives the equipment
    // message replaces the completion text, but on a non-boss stage the checkpoint was still
    // reached.
    if (strcmp(objective->description, "Get the Aqua Lung") == 0) {
        snprintf(message, sizeof(message), "%s", gettext("Got the Aqua Lung! You can now swim forever!"));
        game.hasAquaLung = 1;
    } else if (strcmp(objective->description, "Get the Jetpack") == 0) {
        snprintf(message, sizeof(message), "%s", gettext("Got the Jetpack! Press {JETPACK} to Activate!"));
        game.hasJetpack = 1;
    }
    engine.setInfoMessage(message, DONE_PRIORITY, DONE_GREEN);
    objective->completed = 1;
    game.objectivesCompleted++;
}

// Advances every open objective whose target matches name exactly, so several objectives can share
// one target; completed ones are skipped and never counted twice.
void updateObjective(const char* name, int announce)
{
    for (Objective* objective = firstObjective(); objective != nullptr; objective = nextObjective(objective)) {
        if (objective->completed || strcmp(objective->target, name) != 0) {
            continue;
        }
        // A combo objective takes the current combo as its count instead of adding one, and it is
        // never announced, only completed once the combo reaches the target.
        bool combo = strstr(objective->target, COMBO_PREFIX) != nullptr;
        if (combo) {
            objective->currentValue = game.currentCombo;
            limitInt(objective->currentValue, 0, objective->targetValue);
        } else {
            objective->currentValue++;
        }
        if (objective->currentValue != objective->targetValue) {
            if (!combo) {
                announceProgress(objective, announce);
            }
            continue;
        }
        objectiveCompleted(objective);
    }
}

bool requiredObjectivesMet()
{
    if (map.foundMIAs < map.requiredMIAs) {
        return false;
    }
    for (Objective* objective = firstObjective(); objective != nullptr; objective = nextObjective(objective)) {
        if (objective->required && !objective->completed) {
            return false;
        }
    }
    return true;
}

// Like requiredObjectivesMet, except that objectives targeting the exit do not block, so the exit
// can open while its own objective is still open.
bool exitAllowed()
{
    if (map.foundMIAs < map.requiredMIAs) {
        return false;
    }
    for (Objective* objective = firstObjective(); objective != nullptr; objective = nextObjective(objective)) {
        if (objective->required && !objective->completed && strcmp(objective->target, EXIT_TARGET) != 0) {
            return false;
        }
    }
    return true;
}

// Asks more than the required set does: every MIA in the stage and every objective, whether
// required or optional.
bool stagePerfect()
{
    if (map.foundMIAs < map.totalMIAs) {
        return false;
    }
    for (Objective* objective = firstObjective(); objective != nullptr; objective = nextObjective(objective)) {
        if (!objective->completed) {
            return false;
        }
    }
    return true;
}

// Completed objectives still match, so a name stays a target after its objective is done.
bool isObjectiveTarget(const char* name)
{
    for (Objective* objective = firstObjective(); objective != nullptr; objective = nextObjective(objective)) {
        if (strcmp(objective->target, name) == 0) {
            return true;
        }
    }
    return false;
}

// Marks every MIA as rescued with the same zero-health rule that the records use. It does not add
// to game.objectivesCompleted.
void completeAllObjectives()
{
    map.requiredMIAs = map.foundMIAs = map.totalMIAs;
    map.foundItems = map.totalItems;
    for (Objective* objective = firstObjective(); objective != nullptr; objective = nextObjective(objective)) {
        objective->currentValue = objective->targetValue;
        objective->completed = 1;
    }
    for (GameObject* o = map.mias.getHead()->next; o != nullptr; o = o->next) {
        static_cast<Entity*>(o)->health = 0;
    }
}

bool objectiveHidden(const Objective* objective)
{
    // Skills up to SECRET_SKILL_MAX hide these objectives until the HQ is reached.
    return game.skill <= SECRET_SKILL_MAX && strstr(objective->description, SECRET_MARK) != nullptr &&
           !gameData.hqReached;
}

// The equipment an Easy game hands out at a skip is announced on a black
// screen.
static void showSkipNotice(const char* text)
{
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    graphics.delay(NOTICE_PAUSE_MS);
    graphics.setFontSize(0);
    graphics.setFontColour(255, 255, 255, 0, 0, 0);
    graphics.drawString(text, SCREEN_WIDTH / 2, NOTICE_Y, ALIGN_CENTRE, graphics.screen);
    graphics.delay(NOTICE_HOLD_MS);
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    graphics.updateScreen();
}

// Runs after the stage count has grown. When the count lands exactly on a threshold, the hub stage
// is written as done and counted, which moves the count one past the threshold. The else-if chain
// allows at most one skip per stage.
static void doEasyModeSkips()
{
    if (game.stagesCompleted == SKIP_SUPPLY_AT) {
        gameData.set("BioMech Supply Depot", "Easy Mode Skip", 1, 1);
        game.stagesCompleted = SKIP_SUPPLY_AT + 1;
    } else if (game.stagesCompleted == SKIP_COMMS_AT) {
        gameData.set("BioMech Communications", "Easy Mode Skip", 1, 1);
        game.stagesCompleted = SKIP_COMMS_AT + 1;
        game.hasAquaLung = 1;
        showSkipNotice(gettext("You got the Aqua Lung!"));
    } else if (game.stagesCompleted == SKIP_ASSIMILATOR_AT) {
        gameData.set("BioMech Assimilator", "Easy Mode Skip", 1, 1);
        game.stagesCompleted = SKIP_ASSIMILATOR_AT + 1;
        game.hasJetpack = 1;
        showSkipNotice(gettext("You got the Jetpack!"));
    } else if (game.stagesCompleted == SKIP_HQ_AT) {
        gameData.set("BioMech HQ", "Easy Mode Skip", 1, 1);
        game.stagesCompleted = SKIP_HQ_AT + 1;
    }
}

// Only a finished stage has records (leaving one early writes nothing),
// so records mean the stage was counted once.
void forgetStage(const char* stageName)
{
    // The decrement is guarded so that the count cannot go below zero.
    if (gameData.stageVisited(stageName) && game.stagesCompleted > 0) {
        game.stagesCompleted--;
    }
    gameData.removeStage(stageName);
}

void endStageBookkeeping()
{
    // This must be checked before the records below are written, because writing them makes the
    // stage visited, and a revisit would then never count.
    if (!gameData.stageVisited(map.name)) {
        game.stagesCompleted++;
    }
    if (game.skill == SKILL_EASY) {
        doEasyModeSkips();
    }
    gameData.setStageMiaCount(map.name, map.foundMIAs, map.totalMIAs);
    for (Objective* objective = firstObjective(); objective != nullptr; objective = nextObjective(objective)) {
        gameData.set(map.name, objective->description, objective->currentValue, objective->targetValue);
    }
    for (GameObject* o = map.mias.getHead()->next; o != nullptr; o = o->next) {
        Entity* mia = static_cast<Entity*>(o);
        // The 8 extra bytes hold the "MIA_" prefix and the terminator; a rescued MIA is stored as
        // 1 of 1 and any other as 0 of 1.
        char value[ENTITY_NAME_SIZE + 8];
        snprintf(value, sizeof(value), "MIA_%s", mia->name);
        gameData.set(map.name, value, (mia->health <= 0) ? 1 : 0, 1);
    }
    game.endMission();
}
