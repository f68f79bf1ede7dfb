// The mission state: the start of a stage, the fixed order of one frame,
// the mission status with its delayed transitions, the Extreme time limit
// and the way out of the stage.
#include "mission/missionloop.h"

#include <libintl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bosses/boss.h"
#include "campaign/gamedata.h"
#include "engine/globals.h"
#include "engine/states.h"
#include "entities/effects.h"
#include "entities/enemies.h"
#include "entities/entity.h"
#include "entities/movement.h"
#include "entities/player.h"
#include "entities/weapons.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "menus/replay.h"
#include "mission/hud.h"
#include "mission/items.h"
#include "mission/mias.h"
#include "mission/objectives.h"
#include "mission/pending.h"
#include "mission/timedemo.h"
#include "resources/mathfuncs.h"
#include "world/map.h"
#include "world/mapdraw.h"

namespace {
const int HOLD_MS = 1000;
const int FRAME_MS = 16;
const int GAME_COMPLETE_FRAME_MS = 64;
const int PAUSE_FRAME_MS = 16;
const int FRAMES_PER_SECOND = 60;
const int START_HEALTH = 10;
const int CONTINUE_HEALTH = 5;
const int NOT_IN_PLAY_HEALTH = -99;
const int BURST_FROM_HEALTH = -60;
const int ENVIRONMENT_PERIOD_FRAMES = 60;
const int PLAYER_OUT_IMMUNE = 130;
const int MAX_COMBO_FRAMES = 60;
const int TELEPORT_BURST_STARS = 50;
const int ESCAPE_FRAMES = 124;
const int GAME_COMPLETE_ESCAPE_FRAMES = 248;
const int ARRIVAL_FRAMES = 180;
const int ARRIVAL_BURST_EVERY = 10;
const int ARRIVAL_BURST_OFFSET_PX = 10;
const int ARRIVAL_IMMUNE = 120;
const int FULL_TANK = 7;
const int CLOCK_WARNING_SECONDS = 10;
const int SND_TELEPORT_IN = 15;
const int SND_TELEPORT_OUT = 17;
const int SND_CLOCK = 40;
const int CH_CLOCK = 5;
const int COMPLETE_PRIORITY = 10;
const int SKIP_PRIORITY = 2;
const int AUTOMAP_PRIORITY = 1;
const int MESSAGE_GREEN = 1;
const int MESSAGE_ORANGE = 2;
const char SPACE_STATION[] = "Space Station";
const char FINAL_BATTLE[] = "Final Battle";
// How close an awake boss must be to the hero before the fight tune starts:
// about a screen, so the switch comes as the boss shows up.
const float BOSS_MUSIC_RANGE_X_PX = 400;
const float BOSS_MUSIC_RANGE_Y_PX = 300;
}

bool trainingMission = false;

// Frames since the mission clock last ticked, and the tick count by which
// the current frame should be over.
static int clockFrames = 0;
// Frames since the mission started, for the playback trace.
static int missionFrames = 0;
static Uint32 frameDeadline = 0;

bool inTrainingMission()
{
    return trainingMission;
}

static bool replayRunning()
{
    return replay.mode != REPLAY_MODE_NONE;
}

// A recording or playback ends with the mission; playback says how.
static void endReplay(const char* outcome)
{
    replay.outcome = outcome;
    exit(0);
}

static const char* missionOutcome()
{
    if (game.missionStatus == MISSION_DEAD || game.missionStatus == MISSION_DEADNOCONTINUE) {
        return "dead";
    }
    if (game.missionStatus == MISSION_ESCAPED && requiredObjectivesMet()) {
        return "complete";
    }
    return "quit";
}

// One line of the hero's state for authors of control scripts: where he
// is, what he has left, and how far each objective has come.
static void traceFrame(int frame)
{
    printf("frame %d: x %d y %d (tile %d %d) health %d oxygen %d fuel %d status %d weapon %s enemies %d MIAs %d/%d |",
           frame, static_cast<int>(player.x), static_cast<int>(player.y), static_cast<int>(player.x) / TILE_SIZE,
           static_cast<int>(player.y) / TILE_SIZE, player.health, player.oxygen, player.fuel, game.missionStatus,
           player.currentWeapon != nullptr ? player.currentWeapon->name : "none", map.enemies.size(), map.foundMIAs,
           map.totalMIAs);
    for (GameObject* o = map.objectives.getHead()->next; o != nullptr; o = o->next) {
        const Objective* objective = static_cast<const Objective*>(o);
        printf(" %s%s %d/%d;", objective->required ? "" : "(optional) ", objective->description,
               objective->currentValue, objective->targetValue);
    }
    // a boss fight is planned from where each boss is and what still hurts it
    for (const Boss* boss : map.bosses) {
        if (boss != nullptr && boss->active) {
            printf(" [boss %s health %d x %d y %d shield %d]", boss->name, boss->health, static_cast<int>(boss->x),
                   static_cast<int>(boss->y), boss->shieldFrequency);
        }
    }
    printf(" | hero dx %.1f dy %.1f%s\n", player.dx, player.dy, player.hasFlag(ENT_FLIES) ? " flying" : "");
}

static bool isStage(const char* name)
{
    return strcmp(map.name, name) == 0;
}

// The zoomed display follows the hero while he lives.
static bool zoomFocus(int& x, int& y)
{
    if (player.health < 1) {
        return false;
    }
    x = static_cast<int>(player.x);
    y = static_cast<int>(player.y);
    return true;
}

void startNewGame(int skill)
{
    game.resetForNewGame();
    gameData.clear();
    map.persistentStages.clear();
    trainingMission = false;
    game.skill = skill;
    if (skill == SKILL_EXTREME) {
        game.hasAquaLung = 1;
        game.hasJetpack = 1;
    }
}

// The bases play their approach tune until the boss in charge is awake and
// in view. Sound only: nothing here touches the simulation.
static void doBossMusic()
{
    const Boss* boss = map.mainBossPart;
    if (boss == nullptr || !boss->active || boss->health <= 0) {
        return;
    }
    if (fabsf(boss->x - player.x) < BOSS_MUSIC_RANGE_X_PX &&
        fabsf(boss->y - player.y) < BOSS_MUSIC_RANGE_Y_PX) {
        audio.playWakeMusic();
    }
}

void doGameFrame()
{
    engine.getInput();
    config.populate();
    replay.getReplayData(config.control);
    if (game.missionStatus == MISSION_PLAYING) {
        config.doPause();
    }
    engine.doFrameLoop();
    graphics.updateScreen();
    graphics.animateSurfaces();
    graphics.drawBackground();

    doEffects();
    doTrains();
    doTraps();
    drawMapBackground();
    doLineDefs();
    doSwitches();
    doItems();
    doBullets();
    doMias();
    if (map.bossStage) {
        doBosses();
        doBossMusic();
    }
    doEnemies();
    doObstacles();
    doTeleporters();
    if (map.isArctic) {
        doWeather();
    }
    doParticles();

    replay.setReplayData(config.control);
    replay.update();
}

void tickTimeLimit()
{
    replay.header.playTime++;
    if (!map.hasTimeLimit) {
        return;
    }
    map.remainingSeconds--;
    if (map.remainingMinutes == 0 && map.remainingSeconds >= 1 && map.remainingSeconds <= CLOCK_WARNING_SECONDS) {
        audio.playSound(SND_CLOCK, CH_CLOCK);
    }
    if (map.remainingSeconds < 0 && map.remainingMinutes > 0) {
        map.remainingSeconds = 59;
        map.remainingMinutes--;
    }
    if (map.remainingMinutes == 0 && map.remainingSeconds <= 0) {
        player.immune = 0;
        player.health = 0;
        player.flags &= ~ENT_FLIES;
        game.setMissionStatus(MISSION_DEADNOCONTINUE);
    }
}

static void showBlackScreen()
{
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.black, graphics.screen);
    graphics.delay(HOLD_MS);
}

// The hero, fresh for this stage or back after a continue with the gun he
// carried.
static void preparePlayer()
{
    Weapon* carried = player.currentWeapon;
    resetPlayer();
    player.health = game.continueGame ? CONTINUE_HEALTH : START_HEALTH;
    player.environmentPeriod = ENVIRONMENT_PERIOD_FRAMES;
    if (game.continueGame) {
        setPlayerFootSprites();
        player.currentWeapon = carried;
    } else {
        player.currentWeapon = &weapon[WEP_PISTOL];
        game.selectedWeapon = WEP_PISTOL;
    }
}

static void putPlayerAtRespawnPoint()
{
    float x;
    float y;
    game.getRespawnPoint(x, y);
    player.setPosition(x, y);
}

// The hero beams aboard the Space Station in a shower of stars.
static void arriveAtSpaceStation()
{
    putPlayerAtRespawnPoint();
    audio.playSound(SND_TELEPORT_IN, -1);
    timedemo.arrivalStarts();
    for (int frame = 0; frame < ARRIVAL_FRAMES; frame++) {
        doGameFrame();
        drawMapForeground();
        if (frame % ARRIVAL_BURST_EVERY == 0) {
            addTeleportStars(player.x + ARRIVAL_BURST_OFFSET_PX, player.y + ARRIVAL_BURST_OFFSET_PX,
                             TELEPORT_BURST_STARS, -1);
        }
    }
    timedemo.arrivalEnds();
    putPlayerAtRespawnPoint();
    player.oxygen = player.fuel = FULL_TANK;
    player.immune = ARRIVAL_IMMUNE;
    player.environment = ENV_AIR;
    player.dx = player.dy = 0;
    player.flags &= ~ENT_FLIES;
    // the fresh hero has no pictures until he is given his feet: without
    // them he stayed invisible and could not walk until he used the jetpack
    setPlayerFootSprites();
}

static void startMission()
{
    graphics.getZoomFocus = zoomFocus;
    graphics.drawZoomedHud = drawCompactHud;
    graphics.setFontSize(0);
    showBlackScreen();
    engine.infoTimer = -1;
    engine.infoPriority = -1;
    audio.playMusic();
    audio.playAmbience();
    if (!game.continueGame) {
        player.health = NOT_IN_PLAY_HEALTH;
        if (!map.bossStage && !replayRunning()) {
            showStageInfo();
        }
        game.missionsStarted++;
    } else {
        game.useContinue();
    }
    preparePlayer();
    game.clearMissionStatus();
    if (isStage(SPACE_STATION) && !game.continueGame) {
        arriveAtSpaceStation();
    } else {
        respawnPlayer();
    }
    engine.flushInput();
    engine.clearInput();
    game.continueGame = 0;
    engine.paused = 0;
    clockFrames = 0;
    missionFrames = 0;
    frameDeadline = SDL_GetTicks() + FRAME_MS;
}

// Slime and lava throw the hero out of play; no health left is death.
static void checkPlayerFate()
{
    bool burning = player.environment == ENV_SLIME || player.environment == ENV_LAVA;
    if (burning && player.health > 0) {
        game.setMissionStatus(MISSION_PLAYEROUT);
        player.immune = PLAYER_OUT_IMMUNE;
    } else if (player.health <= 0 && game.missionStatus != MISSION_DEAD &&
               game.missionStatus != MISSION_DEADNOCONTINUE) {
        game.setMissionStatus(MISSION_DEAD);
        audio.fadeMusic();
        audio.stopAmbience();
    }
}

static void checkAutomap()
{
    if (!config.isControl(CONTROL_MAP)) {
        return;
    }
    config.resetControl(CONTROL_MAP);
    if (map.bossStage) {
        engine.setInfoMessage(gettext("Automap is not available!"), AUTOMAP_PRIORITY, MESSAGE_ORANGE);
        return;
    }
    showAutomap(static_cast<int>(player.x) / TILE_SIZE, static_cast<int>(player.y) / TILE_SIZE);
}

static void checkInGameMenu()
{
    if (!engine.keyState[SDLK_ESCAPE] || game.statusTimer != 0) {
        return;
    }
    // a recording or playback ends where the player would open the menu
    if (replayRunning()) {
        endReplay("quit");
    }
    runInGameMenu();
}

static void checkCompletion()
{
    if (game.statusTimer != 0 || !requiredObjectivesMet()) {
        return;
    }
    if (map.bossStage) {
        map.killAllEnemies();
    }
    audio.haltMusic();
    audio.stopAmbience();
    game.setMissionStatus(MISSION_COMPLETE);
    engine.setInfoMessage(gettext("All Required Objectives Met - Mission Complete"), COMPLETE_PRIORITY,
                          MESSAGE_GREEN);
}

static void teleportOut(int frames)
{
    addTeleportStars(player.x, player.y, TELEPORT_BURST_STARS, SND_TELEPORT_OUT);
    game.missionStatus = MISSION_ESCAPED;
    game.statusTimer = frames;
}

// The status has shown for its time: act on it. Returns false when the
// mission loop ends.
static bool statusExpired()
{
    switch (game.missionStatus) {
    case MISSION_PLAYEROUT:
        showBlackScreen();
        engine.flushInput();
        engine.clearInput();
        respawnPlayer();
        game.clearMissionStatus();
        return true;
    case MISSION_COMPLETE:
        if (isStage(SPACE_STATION)) {
            // the beam-over to the final battle ends a recording of the station
            if (replayRunning()) {
                endReplay("complete");
            }
            return false;
        }
        dropCarriedItems();
        teleportOut(ESCAPE_FRAMES);
        return true;
    case MISSION_GAMECOMPLETE:
        teleportOut(GAME_COMPLETE_ESCAPE_FRAMES);
        return true;
    default:
        if (replayRunning()) {
            endReplay(missionOutcome());
        }
        return false;
    }
}

bool runStatusTimer()
{
    if (game.statusTimer <= 0) {
        return true;
    }
    game.statusTimer--;
    return game.statusTimer != 0 || statusExpired();
}

static void runMissionClock()
{
    game.comboTimer--;
    limitInt(game.comboTimer, 0, MAX_COMBO_FRAMES);
    if (clockFrames < FRAMES_PER_SECOND) {
        return;
    }
    clockFrames = 0;
    if (game.missionStatus == MISSION_PLAYING || game.missionStatus == MISSION_PLAYEROUT) {
        game.tickMissionClock();
        if (game.skill == SKILL_EXTREME) {
            tickTimeLimit();
        }
    }
}

static void runPause()
{
    if (!engine.paused) {
        return;
    }
    engine.missionView = 0;
    drawPauseScreen();
    audio.pause();
    while (engine.paused) {
        engine.getInput();
        config.doPause();
        graphics.updateScreen();
        SDL_Delay(PAUSE_FRAME_MS);
    }
    audio.resume();
}

static void checkSkipCheat()
{
    if (!engine.cheatSkipLevel) {
        return;
    }
    if (engine.keyState[SDLK_F3] || (engine.keyState[SDLK_PAGEUP] && engine.keyState[SDLK_PAGEDOWN])) {
        completeAllObjectives();
        engine.keyState[SDLK_F3] = 0;
        engine.setInfoMessage(gettext("Skipping Mission..."), SKIP_PRIORITY, MESSAGE_GREEN);
    }
}

// Headless runs (the dummy display) and fast playback go flat out; on a
// real display the frame waits for its deadline.
static void paceFrame()
{
    if (replay.mode == REPLAY_MODE_PLAYBACK && engine.keyState[SDLK_F5]) {
        replay.fastPlayback = !replay.fastPlayback;
        engine.keyState[SDLK_F5] = 0;
    }
    if (replay.mode != REPLAY_MODE_PLAYBACK || !replay.fastPlayback) {
        engine.waitFrame(frameDeadline);
        char driver[32] = {};
        bool dummy = SDL_VideoDriverName(driver, sizeof(driver)) != nullptr && strcmp(driver, "dummy") == 0;
        Uint32 now = SDL_GetTicks();
        if (!dummy && now < frameDeadline) {
            SDL_Delay(frameDeadline - now);
        }
    }
    int frameMs = (game.missionStatus == MISSION_GAMECOMPLETE) ? GAME_COMPLETE_FRAME_MS : FRAME_MS;
    frameDeadline = SDL_GetTicks() + frameMs;
}

// One frame of play; false when the mission is over.
static bool missionFrame()
{
    clockFrames++;
    if (game.missionStatus != MISSION_PLAYEROUT) {
        engine.setPlayerPosition(static_cast<int>(player.x), static_cast<int>(player.y), map.limitLeft,
                                 map.limitRight, map.limitUp, map.limitDown);
    }
    doSpawnPoints();
    doGameFrame();
    doPlayer();
    map.raiseWater();
    checkPlayerFate();
    checkAutomap();
    drawMapForeground();
    drawHud();
    checkInGameMenu();
    checkCompletion();
    if (replay.traceEvery > 0 && replay.mode == REPLAY_MODE_PLAYBACK && missionFrames % replay.traceEvery == 0) {
        traceFrame(missionFrames);
    }
    missionFrames++;
    if (!runStatusTimer()) {
        return false;
    }
    runMissionClock();
    runPause();
    checkSkipCheat();
    paceFrame();
    return true;
}

static int finishCompletedStage()
{
    if (isStage(SPACE_STATION)) {
        graphics.fadeToBlack();
        endStageBookkeeping();
        saveGame();
        game.setStageFile("data/finalBattle");
        game.setStageName(FINAL_BATTLE);
        return STATE_MISSION;
    }
    graphics.delay(HOLD_MS);
    if (audio.loadMusic("music/commando.xm")) {
        audio.playMusic();
    }
    graphics.fadeToBlack();
    bool hadRecords = gameData.stageVisited(map.name);
    showAreaClear();
    if (trainingMission) {
        return STATE_TITLE;
    }
    if (!hadRecords) {
        showStageScene();
    }
    return STATE_HUB;
}

static int finishGame()
{
    graphics.drawRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, graphics.white, graphics.screen);
    graphics.updateScreen();
    graphics.fadeToBlack();
    engine.extremeUnlocked = 1;
    map.clear();
    graphics.freeSprites();
    audio.free();
    showEndingScene();
    return STATE_CREDITS;
}

static int playerDied()
{
    if (player.health > BURST_FROM_HEALTH) {
        player.health = NOT_IN_PLAY_HEALTH;
        playerBurst();
    }
    return STATE_GAMEOVER;
}

// A restarted stage starts from its file again, as if never visited.
static int restartStage()
{
    forgetStage(map.name);
    StageState* state = map.findStageState(map.name);
    if (state != nullptr) {
        state->clearLines();
        snprintf(state->name, sizeof(state->name), "@none@");
    }
    return STATE_MISSION;
}

static int endMission()
{
    if (requiredObjectivesMet()) {
        game.missionStatus = isStage(FINAL_BATTLE) ? MISSION_GAMECOMPLETE : MISSION_COMPLETE;
    }
    switch (game.missionStatus) {
    case MISSION_COMPLETE:
        return finishCompletedStage();
    case MISSION_ESCAPED:
        game.escapesUsed++;
        if (gameData.stageVisited(map.name)) {
            endStageBookkeeping();
            saveGame();
        }
        return STATE_HUB;
    case MISSION_GAMECOMPLETE:
        return finishGame();
    case MISSION_DEADNOCONTINUE:
        game.continuesLeft = 0;
        return playerDied();
    case MISSION_DEAD:
        return playerDied();
    case MISSION_RESTART:
        return restartStage();
    default:
        return STATE_TITLE;
    }
}

int doMission()
{
    startMission();
    timedemo.missionStarts();
    for (;;) {
        timedemo.frameStarts();
        bool going = missionFrame();
        timedemo.frameEnds();
        if (!going) {
            break;
        }
    }
    return endMission();
}
