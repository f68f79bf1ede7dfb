/*
 * Declares the mission status and skill values, the campaign record Game and the global `game`
 * defined in game.cpp. Because the record is saved byte for byte, its field order, widths and
 * reserved bytes are the file format, and the asserts at the end check the size and several
 * offsets at compile time.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// Mission status values; the mission loop acts on them once statusTimer
// has run out.
enum {
    // These values index STATUS_FRAMES in game.cpp, so their order fixes each status's delay; a
    // value after MISSION_RESTART gets no timer.
    MISSION_PLAYING,
    MISSION_COMPLETE,
    MISSION_PLAYEROUT,
    MISSION_DEAD,
    MISSION_QUIT,
    MISSION_ESCAPED,
    MISSION_GAMECOMPLETE,
    MISSION_DEADNOCONTINUE,
    MISSION_RESTART
};

enum {
    // Starting at -1 makes SKILL_EASY 0 and SKILL_NORMAL 1 in the stored skill field.
    SKILL_TRAINING = -1,
    SKILL_EASY,
    SKILL_NORMAL,
    SKILL_HARD,
    SKILL_EXTREME
};

// The campaign record. It is written byte for byte into the save file, so
// its layout is a file format: 296 bytes, little-endian, no hidden gaps.
struct Game {
    int32_t checkpointX;
    int32_t checkpointY;
    // Each name holds at most 49 characters plus its terminator.
    char stageFile[50];
    char stageName[50];
    int32_t gore;
    int32_t skill;
    int32_t soundVolume;
    int32_t musicVolume;
    int32_t audioOutput;
    int32_t gamma;
    int32_t saveSlot;
    int32_t autoSave;
    int32_t score;
    int32_t stagesCompleted;
    int32_t totalHours, totalMinutes, totalSeconds;
    int32_t missionHours, missionMinutes, missionSeconds;
    int32_t totalEnemiesDefeated;
    int32_t totalItemsCollected;
    int32_t totalBonuses;
    int32_t missionEnemiesDefeated;
    int32_t missionItemsCollected;
    int32_t objectivesCompleted;
    int32_t miasSaved;
    signed char selectedWeapon;
    // Three bytes bring ammoUsed to offset 204, a multiple of four, so the compiler adds no
    // padding of its own.
    unsigned char reserved1[3];
    uint32_t ammoUsed[5];
    uint32_t hits[5];
    int32_t respawnX;
    int32_t respawnY;
    unsigned char reserved2[8];
    // These four flag bytes fill offsets 260 to 263, keeping comboTimer at 264.
    unsigned char hasAquaLung;
    unsigned char hasJetpack;
    unsigned char continueGame;
    unsigned char reserved3;
    int32_t comboTimer;
    signed char currentCombo;
    signed char bestCombo;
    // Two bytes after the combos put missionStatus at 272; the six int32 fields after it end the
    // record at 296.
    unsigned char reserved4[2];
    int32_t missionStatus;
    int32_t statusTimer;
    int32_t continuesUsed;
    int32_t missionsStarted;
    int32_t escapesUsed;
    int32_t continuesLeft;

    Game();
    void resetAll();
    void resetForNewGame();
    void setStageFile(const char* path);
    void setStageName(const char* name);
    void setRespawnPoint(float x, float y);
    void getRespawnPoint(float& x, float& y) const;
    void reachCheckpoint();
    void useContinue();
    void tickMissionClock();
    void addCombo();
    void countShot();
    void countHit();
    void setMissionStatus(int status);
    void clearMissionStatus();
    void endMission();
    void addScore(int points);

    // statistics for the screens
    int getWeaponAccuracy(int weapon) const;
    unsigned int getTotalAmmoUsed() const;
    int getTotalAccuracy() const;
    int getMostUsedWeapon() const;
    int getAverageContinueUsage() const;
};

extern Game game;

// Any change that moves the size or an asserted offset fails to compile instead of silently
// changing the save format.
static_assert(sizeof(Game) == 296, "the save file holds the Game record byte for byte");
static_assert(offsetof(Game, gore) == 108, "Game layout");
static_assert(offsetof(Game, selectedWeapon) == 200, "Game layout");
static_assert(offsetof(Game, hasAquaLung) == 260, "Game layout");
static_assert(offsetof(Game, missionStatus) == 272, "Game layout");
