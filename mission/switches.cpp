// Switches, trigger lines and the trigger: what the hero presses, what he
// walks into (the exit, checkpoints, hints, pits, a boss's wake-up call)
// and how both reach the named objects of the stage.
#include "mission/switches.h"

#include <libintl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "campaign/game.h"
#include "engine/catalogue.h"
#include "engine/globals.h"
#include "entities/effects.h"
#include "entities/entity.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "graphics/sprite.h"
#include "mission/items.h"
#include "mission/objectives.h"
#include "mission/pending.h"
#include "mission/traps.h"
#include "world/map.h"

namespace {
// Only SWITCH_NORMAL accepts it, and only from an entity that also carries ENT_TRAINBIT; the
// hero-only kinds ignore it.
const int PUSHED_BLOCK_ID = 3;        // a carried block that works switches
// checkSwitchContact resets the timer to 2 on every turn of contact, and doSwitches counts it
// down. A toggle can be pressed again only once the timer reaches 0, which is two turns after
// contact ends. A pressure plate sends its off state at that same moment.
const int TOGGLE_HOLD_FRAMES = 2;     // contact keeps these switches from acting again
// A timed switch sends state 1 when pressed and state 0 when doSwitches has counted this many
// turns.
const int TIMED_FRAMES = 240;
// Set as a normal switch becomes SWITCH_USED. doSwitches never counts that kind down, so the timer
// stays nonzero.
const int SPENT_FRAMES = 1;
// Used both to skip drawing and to skip testing lines whose position is this far from the camera
// origin.
const int DRAW_RANGE_X_PX = 800;
const int DRAW_RANGE_Y_PX = 600;
const int EXIT_GAP_PX = 2;            // a refused hero is put back this far from the exit
// obstacleBurst uses this count twice for each obstacle, once where it stood and once where it
// lands.
const int BURST_STARS = 50;
const int SND_SWITCH = 25;
const int SND_DOOR_OPEN = 24;
const int SND_TELEPORT = 16;
const int CH_SWITCH = 5;
const int MESSAGE_GREEN = 1;
const int MESSAGE_ORANGE = 2;
const int MESSAGE_CYAN = 3;
const int MESSAGE_PRIORITY = 1;
const int CHECKPOINT_PRIORITY = 9;
const int OBSTACLES_PRIORITY = 0;
// Marks an empty link, message or required object. isNone matches it exactly and is
// case-sensitive.
const char NONE[] = "@none@";
}

static bool isNone(const char* text)
{
    return strcmp(text, NONE) == 0;
}

// The trigger's own message, when the object has one.
static void showTriggerMessage(const char* message)
{
    if (!isNone(message)) {
        engine.setInfoMessage(translate(message), MESSAGE_PRIORITY, MESSAGE_CYAN);
    }
}

// Lines are matched by linkName, not by name. doLineDefs acts only on lines whose activated field
// is 0, so 1 keeps a line from firing and 0 lets it fire again. The walk starts after the list's
// head node.
void setLineDefsActivated(const char* linkName, int value)
{
    for (GameObject* o = map.lineDefs.getHead()->next; o != nullptr; o = o->next) {
        LineDef* line = static_cast<LineDef*>(o);
        if (strcmp(line->linkName, linkName) == 0) {
            line->activated = static_cast<unsigned char>(value);
        }
    }
}

// The message holds the row the water rises to; it never falls.
static void raiseWaterTo(const char* rowText)
{
    // Rows count down from the top, so a smaller row is higher water. With waterLevel 40, a
    // message of "35" sets the target to 35 and shows the notice, while "45" is ignored. Only
    // requiredWaterLevel is set here. Text that sscanf cannot read as a number leaves both values
    // unchanged.
    int row = 0;
    if (sscanf(rowText, "%d", &row) != 1) {
        printf("WARNING: water level '%s' is not a row\n", rowText);
        return;
    }
    if (row < map.waterLevel) {
        map.requiredWaterLevel = row;
        engine.setInfoMessage(gettext("Water level is rising"), MESSAGE_PRIORITY, MESSAGE_CYAN);
    }
}

static void obstacleBurst(const Entity* obstacle)
{
    addTeleportStars(obstacle->x + obstacle->width / 2, obstacle->y + obstacle->height / 2, BURST_STARS,
                     SND_TELEPORT);
}

// Every block of that name beams back to where the stage put it.
static void resetObstacles(const char* obstacleName)
{
    // The trigger's message carries the obstacle name, not text for the player. ENT_TELEPORTING is
    // cleared and dx and dy are zeroed because a teleporting entity keeps its flight target in dx
    // and dy. The notice is shown even when no obstacle has that name.
    for (GameObject* o = map.obstacles.getHead()->next; o != nullptr; o = o->next) {
        Entity* obstacle = static_cast<Entity*>(o);
        if (strcmp(obstacle->name, obstacleName) != 0) {
            continue;
        }
        obstacleBurst(obstacle);
        obstacle->x = static_cast<float>(obstacle->tx);
        obstacle->y = static_cast<float>(obstacle->ty);
        obstacle->flags &= ~ENT_TELEPORTING;
        obstacle->dx = obstacle->dy = 0;
        obstacle->environment = ENV_AIR;
        obstacleBurst(obstacle);
    }
    engine.setInfoMessage(gettext("Obstacles Reset"), OBSTACLES_PRIORITY, MESSAGE_CYAN);
}

// The active flag takes the state as given. The message appears only for state 1, but every
// matching train that is not a lift plays the door sound for either state.
static bool triggerTrains(const char* linkName, const char* message, int state)
{
    bool matched = false;
    for (GameObject* o = map.trains.getHead()->next; o != nullptr; o = o->next) {
        Train* train = static_cast<Train*>(o);
        if (strcmp(train->name, linkName) != 0) {
            continue;
        }
        matched = true;
        train->active = static_cast<unsigned char>(state);
        if (state == 1) {
            showTriggerMessage(message);
        }
        if (train->type != TRAIN_LIFT) {
            audio.playSound(SND_DOOR_OPEN, CH_SWITCH);
        }
    }
    return matched;
}

// A spawn point flips whatever the state: triggering it twice stops it.
static bool triggerSpawnPoints(const char* linkName, const char* message)
{
    bool matched = false;
    for (GameObject* o = map.spawnPoints.getHead()->next; o != nullptr; o = o->next) {
        SpawnPoint* point = static_cast<SpawnPoint*>(o);
        if (strcmp(point->name, linkName) != 0) {
            continue;
        }
        matched = true;
        // The state argument is not used. The message follows the new value, so it shows only when
        // the point ends up active.
        point->active = !point->active;
        if (point->active) {
            showTriggerMessage(message);
        }
    }
    return matched;
}

static bool triggerTeleporters(const char* linkName, const char* message, int state)
{
    bool matched = false;
    for (GameObject* o = map.teleporters.getHead()->next; o != nullptr; o = o->next) {
        Teleporter* teleporter = static_cast<Teleporter*>(o);
        if (strcmp(teleporter->name, linkName) != 0) {
            continue;
        }
        matched = true;
        teleporter->active = static_cast<unsigned char>(state);
        if (state == 1) {
            showTriggerMessage(message);
        }
    }
    return matched;
}

// Traps are toggled whatever the state, and the message is shown on every toggle, including the
// one that turns a trap off.
static bool triggerTraps(const char* linkName, const char* message)
{
    bool matched = false;
    for (GameObject* o = map.traps.getHead()->next; o != nullptr; o = o->next) {
        Trap* trap = static_cast<Trap*>(o);
        if (strcmp(trap->name, linkName) != 0) {
            continue;
        }
        matched = true;
        toggleTrap(trap);
        showTriggerMessage(message);
    }
    return matched;
}

// Each kind is called before the `|| matched` so that all four lists are searched. Written as
// `matched || trigger...`, short-circuiting would skip the rest after the first hit. The lines
// sharing the link are armed or spent only when some object matched. WATERLEVEL and OBSTACLERESET
// return early and never touch lines.
void activateTrigger(const char* linkName, const char* message, int state)
{
    if (isNone(linkName)) {
        return;
    }
    if (strcmp(linkName, "WATERLEVEL") == 0) {
        raiseWaterTo(message);
        return;
    }
    if (strcmp(linkName, "OBSTACLERESET") == 0) {
        if (state == 1) {
            resetObstacles(message);
        }
        return;
    }
    bool matched = triggerTrains(linkName, message, state);
    matched = triggerSpawnPoints(linkName, message) || matched;
    matched = triggerTeleporters(linkName, message, state) || matched;
    matched = triggerTraps(linkName, message) || matched;
    if (matched) {
        setLineDefsActivated(linkName, state);
    }
}

// ---- switches ----

static bool canPress(const Switch* button, const Entity* e)
{
    // SWITCH_USED and any unknown kind fall to the default, so nothing can press them.
    switch (button->type) {
    case SWITCH_NORMAL:
        return e == &player || (e->hasFlag(ENT_TRAINBIT) && e->id == PUSHED_BLOCK_ID);
    case SWITCH_TOGGLE:
    case SWITCH_TIMED:
    case SWITCH_PRESSURE:
        return true;
    case SWITCH_TIMED_PLAYER:
    case SWITCH_PLAYER:
        return e == &player;
    default:
        return false;
    }
}

// The sound plays even for kinds that have no case below. A toggle sends the value it is about to
// take: from off it sends 1, and from on it sends 0. Timed switches and pressure plates always
// send 1 and rely on doSwitches to send 0 later.
static void pressSwitch(Switch* button)
{
    audio.playSound(SND_SWITCH, CH_SWITCH);
    switch (button->type) {
    case SWITCH_NORMAL:
    case SWITCH_PLAYER:
        button->on = !button->on;
        activateTrigger(button->linkName, button->activateMessage, button->on);
        button->timer = SPENT_FRAMES;
        button->type = SWITCH_USED;
        break;
    case SWITCH_TOGGLE:
        activateTrigger(button->linkName, button->activateMessage, !button->on);
        button->on = !button->on;
        break;
    case SWITCH_TIMED:
    case SWITCH_TIMED_PLAYER:
        activateTrigger(button->linkName, button->activateMessage, 1);
        button->on = !button->on;
        button->timer = TIMED_FRAMES;
        break;
    case SWITCH_PRESSURE:
        button->on = 1;
        activateTrigger(button->linkName, button->activateMessage, 1);
        button->timer = TOGGLE_HOLD_FRAMES;
        break;
    default:
        break;
    }
}

// A switch that wants an item takes it from the hero once; until then it
// only says what it needs. False while it is still wanted.
static bool handOverRequiredObject(Switch* button, const Entity* e)
{
    // Only the hero can hand over an item, so a switch that needs one ignores carried blocks and
    // other entities. If removeCarriedItem fails, the switch shows "<item> required" and is not
    // pressed on this turn.
    if (isNone(button->requiredObject)) {
        return true;
    }
    if (e != &player) {
        return false;
    }
    if (!removeCarriedItem(button->requiredObject)) {
        char message[OBJECT_NAME_SIZE + 32];
        snprintf(message, sizeof(message), gettext("%s required"), translate(button->requiredObject));
        engine.setInfoMessage(message, MESSAGE_PRIORITY, MESSAGE_ORANGE);
        return false;
    }
    // Only a pressure plate forgets its requirement here.
    if (button->type == SWITCH_PRESSURE) {
        snprintf(button->requiredObject, sizeof(button->requiredObject), "%s", NONE);
    }
    // The objective is counted under the switch's name before that name becomes "Switch". Any
    // later hand-over reports under "Switch".
    updateObjective(button->name, 1);
    snprintf(button->name, sizeof(button->name), "Switch");
    return true;
}

// The steps run in order: the kind and contact check, then the item, then a press only when the
// timer is 0, then the hold. A toggle under continuous contact is refreshed to 2 on every turn, so
// it is pressed once per contact, not once per turn.
void checkSwitchContact(Entity* e)
{
    for (GameObject* o = map.switches.getHead()->next; o != nullptr; o = o->next) {
        Switch* button = static_cast<Switch*>(o);
        if (!canPress(button, e) || !e->touchesSwitch(button->x, button->y)) {
            continue;
        }
        if (!handOverRequiredObject(button, e)) {
            continue;
        }
        if (button->timer == 0) {
            pressSwitch(button);
        }
        if (button->type == SWITCH_TOGGLE || button->type == SWITCH_PRESSURE) {
            button->timer = TOGGLE_HOLD_FRAMES;
        }
    }
}

static void drawSwitch(const Switch* button)
{
    // The sprite is chosen from the on flag, so a switch's picture follows its last sent state.
    int sx = button->x - engine.cameraX;
    int sy = button->y - engine.cameraY;
    if (abs(sx) > DRAW_RANGE_X_PX || abs(sy) > DRAW_RANGE_Y_PX) {
        return;
    }
    Sprite* sprite = graphics.getSprite(button->on ? "SwitchOn" : "SwitchOff", true);
    graphics.blit(sprite->getCurrentFrame(), sx, sy, graphics.screen, false);
}

// Timed switches and pressure plates switch off on their own; a toggle
// only waits for contact to end.
void doSwitches()
{
    for (GameObject* o = map.switches.getHead()->next; o != nullptr; o = o->next) {
        Switch* button = static_cast<Switch*>(o);
        drawSwitch(button);
        if (button->type < SWITCH_TOGGLE || button->type > SWITCH_TIMED_PLAYER || button->timer <= 0) {
            continue;
        }
        button->timer--;
        if (button->timer == 0 && button->type != SWITCH_TOGGLE) {
            button->on = 0;
            activateTrigger(button->linkName, button->activateMessage, 0);
        }
    }
}

// ---- lines ----

// The exit refuses the hero until the objectives allow it: he is put back
// beside it and his walk is cut.
static bool refuseExit(const LineDef* line)
{
    // Returning false lets actOnLine cross the line. When refused, the line stays armed and is
    // checked again on each turn the hero overlaps it.
    if (exitAllowed()) {
        return false;
    }
    config.resetControl(CONTROL_LEFT);
    config.resetControl(CONTROL_RIGHT);
    // The hero is moved back against his direction of travel. With a line at x 1000 and width 64
    // and a hero 32 wide, moving right puts him at 966 and moving left puts him at 1066. A hero
    // standing still is not moved.
    if (player.dx > 0) {
        player.x = static_cast<float>(line->x - player.width - EXIT_GAP_PX);
    } else if (player.dx < 0) {
        player.x = static_cast<float>(line->x + line->width + EXIT_GAP_PX);
    }
    player.dx = 0;
    if (!map.bossStage) {
        engine.setInfoMessage(gettext("Can't Exit Yet - Objectives Not Met"), MESSAGE_PRIORITY, MESSAGE_ORANGE);
    }
    return true;
}

// A pit: out of play, or dead when that was the last health point.
static void fallIntoPit()
{
    // A pit line is never marked activated, so it is tested again on every turn of overlap. While
    // game.statusTimer is nonzero it has no effect. Health 1 becomes 0 and gives MISSION_DEAD,
    // while health 3 becomes 2 and gives MISSION_PLAYEROUT.
    if (game.statusTimer != 0) {
        return;
    }
    player.health--;
    game.setMissionStatus(player.health < 1 ? MISSION_DEAD : MISSION_PLAYEROUT);
}

// Any other name counts towards the objectives and sets off its link.
static void crossLine(LineDef* line)
{
    updateObjective(line->name, 1);
    activateTrigger(line->linkName, line->activateMessage, 1);
    // The line is spent even when activateTrigger matched nothing, since setLineDefsActivated runs
    // only on a match.
    line->activated = 1;
    if (strcmp(line->name, "StealCrystal") == 0) {
        stealCrystal();
    }
}

static void actOnLine(LineDef* line)
{
    if (strcmp(line->name, "Exit") == 0) {
        if (!refuseExit(line)) {
            crossLine(line);
        }
    } else if (strcmp(line->name, "Message") == 0) {
        engine.setInfoMessage(translate(line->activateMessage), MESSAGE_PRIORITY, MESSAGE_ORANGE);
        // A Message line that has a link stays armed until a trigger on that link spends it, so
        // the message is shown again on each turn of overlap.
        if (isNone(line->linkName)) {
            line->activated = 1;
        }
    } else if (strcmp(line->name, "PlayerOut") == 0) {
        fallIntoPit();
    } else if (strcmp(line->name, "CheckPoint") == 0) {
        game.reachCheckpoint();
        // Priority 9, against 1 for ordinary notices.
        engine.setInfoMessage(gettext("Checkpoint Reached"), CHECKPOINT_PRIORITY, MESSAGE_GREEN);
        line->activated = 1;
    } else if (strcmp(line->name, "ActivateBoss") == 0) {
        activateMainBoss();
        line->activated = 1;
    } else {
        crossLine(line);
    }
}

static bool playerEnters(const LineDef* line)
{
    // The range test compares the line's world position with the camera origin. The overlap uses
    // the hero's next position, x plus dx, so the line acts before he moves into it.
    if (abs(line->x - engine.cameraX) > DRAW_RANGE_X_PX || abs(line->y - engine.cameraY) > DRAW_RANGE_Y_PX) {
        return false;
    }
    return boxesOverlap(player.x + player.dx, player.y + player.dy, player.width, player.height,
                        static_cast<float>(line->x), static_cast<float>(line->y), line->width, line->height);
}

void doLineDefs()
{
    for (GameObject* o = map.lineDefs.getHead()->next; o != nullptr; o = o->next) {
        LineDef* line = static_cast<LineDef*>(o);
        // Checked before every line, so once a pit in this same walk leaves the hero without
        // health, the remaining lines are not acted on.
        if (player.health < 1) {
            return;
        }
        if (!line->activated && playerEnters(line)) {
            actOnLine(line);
        }
    }
}
