/*
 * Holds the one campaign record, `game`, and the rules that change it: option and new-game resets,
 * respawn points and checkpoint continues, the mission clock, combos, per-weapon shot and hit
 * tallies, mission status timers, and folding a mission's counters into the totals.
 * reachCheckpoint copies whatever respawn point setRespawnPoint last stored, and useContinue
 * brings that copy back. Sums stop at the int32 ends because a loaded record may hold any value.
 * The statistics getters read the same ammoUsed and hits arrays that countShot and countHit fill.
 */
#include "campaign/game.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "resources/mathfuncs.h"

Game game;

Game::Game()
{
    // Zeroing first leaves the reserved bytes and every field resetAll does not touch (checkpoint,
    // respawn, missionStatus, statusTimer) at zero, so the saved bytes carry no leftovers.
    memset(static_cast<void*>(this), 0, sizeof(Game));
    resetAll();
}

void Game::resetAll()
{
    gore = 1;
    skill = SKILL_NORMAL;
    soundVolume = 64;
    musicVolume = 50;
    audioOutput = 2;
    gamma = 10;
    // Calling resetForNewGame alone keeps gore, skill, volumes, audio output and gamma as the
    // player set them.
    resetForNewGame();
}

void Game::resetForNewGame()
{
    autoSave = 1;
    hasAquaLung = hasJetpack = continueGame = 0;
    score = 0;
    totalHours = totalMinutes = totalSeconds = 0;
    missionHours = missionMinutes = missionSeconds = 0;
    totalEnemiesDefeated = totalItemsCollected = totalBonuses = 0;
    missionEnemiesDefeated = missionItemsCollected = 0;
    objectivesCompleted = miasSaved = 0;
    stagesCompleted = 0;
    comboTimer = 0;
    currentCombo = bestCombo = 0;
    saveSlot = 0;
    selectedWeapon = 0;
    memset(ammoUsed, 0, sizeof(ammoUsed));
    memset(hits, 0, sizeof(hits));
    // continuesLeft stays 0 until the first reachCheckpoint grants three.
    continuesUsed = missionsStarted = escapesUsed = continuesLeft = 0;
    setStageFile("data/grasslands1");
    setStageName("Grasslands");
}

void Game::setStageFile(const char* path)
{
    // Paths of 50 or more characters are cut to 49 plus the terminator.
    snprintf(stageFile, sizeof(stageFile), "%s", path);
}

void Game::setStageName(const char* name)
{
    snprintf(stageName, sizeof(stageName), "%s", name);
}

namespace {
const int CONTINUES_PER_CHECKPOINT = 3;
// addCombo sets comboTimer to this; the chain continues only if the timer is still nonzero at the
// next call.
const int COMBO_FRAMES = 25;
// Combos are stored as signed char, so the cap keeps them well inside that range.
const int COMBO_MAX = 99;
const int WEAPONS = 5;
// Frames until each mission status takes effect.
const int STATUS_FRAMES[] = {0, 62, 155, 310, 62, 124, 496, 310, 62};
}

void Game::setRespawnPoint(float x, float y)
{
    // The cast truncates toward zero: 12.7 becomes 12, -0.5 becomes 0.
    respawnX = static_cast<int32_t>(x);
    respawnY = static_cast<int32_t>(y);
}

void Game::getRespawnPoint(float& x, float& y) const
{
    x = respawnX;
    y = respawnY;
}

void Game::reachCheckpoint()
{
    // The checkpoint is the respawn point as it stands now, so setRespawnPoint must come first.
    continuesLeft = CONTINUES_PER_CHECKPOINT;
    checkpointX = respawnX;
    checkpointY = respawnY;
}

void Game::useContinue()
{
    continuesLeft--;
    // Any respawn point set since the checkpoint is dropped.
    respawnX = checkpointX;
    respawnY = checkpointY;
    continuesUsed++;
}

void Game::tickMissionClock()
{
    missionSeconds++;
    // Each call adds one second and carries at 60: 0:59:59 becomes 1:00:00; hours never wrap.
    if (missionSeconds == 60) {
        missionSeconds = 0;
        missionMinutes++;
    }
    if (missionMinutes == 60) {
        missionMinutes = 0;
        missionHours++;
    }
}

void Game::addCombo()
{
    // A timer that ran out breaks the chain, so this hit starts a new count at 1.
    if (comboTimer == 0) {
        currentCombo = 0;
    }
    int combo = currentCombo + 1;
    // best is taken before clamping: at 99 both stay 99.
    int best = bestCombo > combo ? bestCombo : combo;
    limitInt(combo, 0, COMBO_MAX);
    limitInt(best, 0, COMBO_MAX);
    currentCombo = static_cast<signed char>(combo);
    bestCombo = static_cast<signed char>(best);
    comboTimer = COMBO_FRAMES;
}

static int weaponIndex(signed char weapon)
{
    // An out-of-range selectedWeapon, as a loaded record might hold, is counted against weapon 0
    // instead of outside the arrays.
    return (weapon >= 0 && weapon < WEAPONS) ? weapon : 0;
}

void Game::countShot()
{
    ammoUsed[weaponIndex(selectedWeapon)]++;
}

void Game::countHit()
{
    hits[weaponIndex(selectedWeapon)]++;
}

// A running timer is not restarted, so a later status cannot postpone an
// earlier one; only dying without a continue always starts its own count.
void Game::setMissionStatus(int status)
{
    missionStatus = status;
    if (statusTimer == 0 || status == MISSION_DEADNOCONTINUE) {
        // Out-of-table statuses still set missionStatus but start no timer; MISSION_DEAD (3) with
        // an idle timer waits 310 frames.
        if (status >= 0 && status <= MISSION_RESTART) {
            statusTimer = STATUS_FRAMES[status];
        }
    }
}

void Game::clearMissionStatus()
{
    missionStatus = MISSION_PLAYING;
    // A zero timer lets the next setMissionStatus start its own count.
    statusTimer = 0;
}

// Counters a loaded record brings in may sit anywhere in their range;
// sums stop at the ends instead of wrapping.
static int32_t cappedSum(int64_t a, int64_t b)
{
    // Both operands are already 64-bit, so the sum cannot overflow before the check: INT32_MAX + 5
    // gives INT32_MAX.
    int64_t sum = a + b;
    if (sum > INT32_MAX) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(sum < INT32_MIN ? INT32_MIN : sum);
}

void Game::endMission()
{
    totalEnemiesDefeated = cappedSum(totalEnemiesDefeated, missionEnemiesDefeated);
    totalItemsCollected = cappedSum(totalItemsCollected, missionItemsCollected);
    int64_t seconds = static_cast<int64_t>(totalSeconds) + missionSeconds;
    // Example: totals 0:59:50 plus mission 0:00:20 give 70 seconds and 59+0+1 = 60 minutes, stored
    // as 10 seconds, 0 minutes, one more hour.
    int64_t minutes = static_cast<int64_t>(totalMinutes) + missionMinutes + seconds / 60;
    totalSeconds = static_cast<int32_t>(seconds % 60);
    totalMinutes = static_cast<int32_t>(minutes % 60);
    totalHours = cappedSum(cappedSum(totalHours, missionHours), minutes / 60);
    // Clearing the mission counters keeps a second call from adding them twice.
    missionEnemiesDefeated = missionItemsCollected = 0;
    missionHours = missionMinutes = missionSeconds = 0;
}

void Game::addScore(int points)
{
    score = cappedSum(score, points);
}

// Hits can outnumber shots (a grenade lands after the player switched
// guns), and a loaded record may hold any counts: the share is worked out
// in 64 bits and never shown above 100%.
static int accuracy(uint64_t hitCount, uint64_t shotCount)
{
    if (hitCount == 0 || shotCount == 0) {
        return 0;
    }
    // Sums of five uint32 counts times 100 stay far below the uint64 limit.
    uint64_t percent = hitCount * 100 / shotCount;
    return static_cast<int>(percent > 100 ? 100 : percent);
}

int Game::getWeaponAccuracy(int weapon) const
{
    // weapon must be 0 to WEAPONS-1; it indexes the arrays directly.
    return accuracy(hits[weapon], ammoUsed[weapon]);
}

unsigned int Game::getTotalAmmoUsed() const
{
    unsigned int total = 0;
    for (uint32_t shots : ammoUsed) {
        total += shots;
    }
    return total;
}

int Game::getTotalAccuracy() const
{
    uint64_t totalHits = 0;
    uint64_t totalShots = 0;
    for (int i = 0; i < WEAPONS; i++) {
        totalHits += hits[i];
        totalShots += ammoUsed[i];
    }
    return accuracy(totalHits, totalShots);
}

int Game::getMostUsedWeapon() const
{
    // Ties go to the lowest index; with no shots at all the result is 0.
    int most = 0;
    for (int i = 1; i < WEAPONS; i++) {
        if (ammoUsed[i] > ammoUsed[most]) {
            most = i;
        }
    }
    return most;
}

int Game::getAverageContinueUsage() const
{
    // a damaged record's negative counts would divide INT_MIN by -1
    if (continuesUsed <= 0 || missionsStarted <= 0) {
        return 0;
    }
    // Integer division truncates: 7 continues over 3 missions gives 2.
    return continuesUsed / missionsStarted;
}
