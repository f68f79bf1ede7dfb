#include "campaign/game.h"

#include <cstdio>
#include <cstring>

Game::Game()
{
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
    continuesUsed = missionsStarted = escapesUsed = continuesLeft = 0;
    setStageFile("data/grasslands1");
    setStageName("Grasslands");
}

void Game::setStageFile(const char* path)
{
    snprintf(stageFile, sizeof(stageFile), "%s", path);
}

void Game::setStageName(const char* name)
{
    snprintf(stageName, sizeof(stageName), "%s", name);
}

void Game::setRespawnPoint(float x, float y)
{
    respawnX = static_cast<int32_t>(x);
    respawnY = static_cast<int32_t>(y);
}

// Continuing after a death starts again from the last checkpoint.
void Game::reachCheckpoint()
{
    continuesLeft = 3;
    checkpointX = respawnX;
    checkpointY = respawnY;
}
