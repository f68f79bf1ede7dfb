#pragma once
// Shared set-up of the mission tests: a dummy display to draw on, the
// sprites the mission code asks for (small plain pictures), an empty
// stage with a floor, a fresh game record and the hero standing still.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "campaign/game.h"
#include "campaign/gamedata.h"
#include "dummy_video.h"
#include "engine/globals.h"
#include "entities/entity.h"
#include "graphics/graphics.h"
#include "world/map.h"

namespace missiontest {

const int FLOOR_ROW = 20;       // tile row of the floor: its top is at pixel 640
const int FLOOR_TILE = 20;
const int SPRITE_PX = 16;

// The 16-bit display of the handheld, on SDL's dummy driver.
using headless::startVideo;

inline void addPlainSprite(const char* name)
{
    if (graphics.getSprite(name, false) != nullptr) {
        return;
    }
    Sprite* sprite = graphics.addSprite(name);
    sprite->setFrame(0, graphics.createSurface(SPRITE_PX, SPRITE_PX), 10);
}

class MissionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startVideo();
        const char* const names[] = {"TeleportStar", "ScaredMIA", "AquaMIA", "SmallCoin", "HealthSmall",
                                     "GoldKey", "PistolItem", "DataDisk", "HealthBlock", "HealthBlockEmpty",
                                     "WarningBlock", "OxygenBlock", "OxygenBlockEmpty"};
        for (const char* name : names) {
            addPlainSprite(name);
        }
        map.clear();
        map.setName("Test Stage");
        for (int x = 0; x < MAP_WIDTH; x++) {
            map.setTile(x, FLOOR_ROW, FLOOR_TILE);
        }
        game.resetAll();
        game.clearMissionStatus();
        gameData.clear();
        engine.cameraX = 0;
        engine.cameraY = 0;
        engine.infoTimer = -1;
        engine.infoPriority = -1;
        engine.infoText[0] = '\0';
        player.setPosition(5000, 0);
        player.width = player.height = SPRITE_PX;
        player.health = 10;
        player.flags = 0;
        player.owner = &player;
    }
    void TearDown() override { map.clear(); }

    // Forgets the shown message so the next one of any priority shows.
    static void clearMessage()
    {
        engine.infoPriority = -1;
        engine.infoText[0] = '\0';
    }
};

}  // namespace missiontest
