// The mission status as the loop moves it on, the Extreme clock, and the
// display's part in both: how long a message shows and the lost continues.
#include <SDL/SDL_ttf.h>

#include "menus/replay.h"
#include "mission/hud.h"
#include "mission/items.h"
#include "mission/missionloop.h"
#include "mission_fixture.h"

namespace {

using missiontest::MissionTest;

class Mission : public MissionTest {
protected:
    // Runs the status timer frame by frame; returns the frames until the
    // loop would end, or -1 if it goes on past `limit`.
    int framesUntilEnd(int limit)
    {
        for (int frame = 1; frame <= limit; frame++) {
            if (!runStatusTimer()) {
                return frame;
            }
        }
        return -1;
    }
};

TEST_F(Mission, CompletedStageTeleportsOutThenEnds)
{
    addItem(100, "Gold Key", 5000, 0, "GoldKey", 60, 1, 0, false);
    static_cast<Entity*>(map.items.getTail())->owner = &player;
    game.setRespawnPoint(64, 64);
    game.setMissionStatus(MISSION_COMPLETE);
    for (int frame = 0; frame < 62; frame++) {
        ASSERT_TRUE(runStatusTimer());
    }
    EXPECT_EQ(MISSION_ESCAPED, game.missionStatus);
    EXPECT_EQ(124, game.statusTimer);
    const Entity* key = static_cast<Entity*>(map.items.getTail());
    EXPECT_EQ(key, key->owner);  // the carried key lies at the respawn point
    EXPECT_EQ(64, key->y);
    EXPECT_EQ(124, framesUntilEnd(1000));
}

TEST_F(Mission, StatusTimersDecideWhenTheLoopEnds)
{
    struct Case {
        const char* stage;
        int status;
        int frames;
    };
    const Case cases[] = {
        {"Space Station", MISSION_COMPLETE, 62},   // no teleport: the final battle is next
        {"Final Battle", MISSION_GAMECOMPLETE, 496 + 248},
        {"Test Stage", MISSION_DEAD, 310},
        {"Test Stage", MISSION_QUIT, 62},
        {"Test Stage", MISSION_RESTART, 62},
    };
    for (const Case& c : cases) {
        SetUp();
        map.setName(c.stage);
        game.setMissionStatus(c.status);
        EXPECT_EQ(c.frames, framesUntilEnd(2000)) << c.stage << " status " << c.status;
    }
}

TEST_F(Mission, ExtremeClockCountsDownToDeath)
{
    replay.header.playTime = 0;
    map.hasTimeLimit = true;
    map.remainingMinutes = 1;
    map.remainingSeconds = 0;
    tickTimeLimit();
    EXPECT_EQ(0, map.remainingMinutes);
    EXPECT_EQ(59, map.remainingSeconds);
    map.remainingSeconds = 1;
    player.flags = ENT_FLIES;
    tickTimeLimit();
    EXPECT_EQ(0, player.health);
    EXPECT_EQ(0, player.immune);
    EXPECT_EQ(0u, player.flags);
    EXPECT_EQ(MISSION_DEADNOCONTINUE, game.missionStatus);
    EXPECT_EQ(310, game.statusTimer);
    EXPECT_EQ(2, replay.header.playTime);
}

// A stage without a TIMELIMIT line has no limit: its clock at 0:00 must
// not end the mission on Extreme, though the played time still counts.
TEST_F(Mission, StageWithoutTimeLimitNeverRunsOut)
{
    replay.header.playTime = 0;
    map.clear();
    game.clearMissionStatus();
    for (int second = 0; second < 3; second++) {
        tickTimeLimit();
    }
    EXPECT_EQ(MISSION_PLAYING, game.missionStatus);
    EXPECT_EQ(0, map.remainingMinutes);
    EXPECT_EQ(3, replay.header.playTime);
}

// The display needs its fonts; the staged font file serves for all six.
static void openFonts()
{
    if (TTF_WasInit() == 0) {
        TTF_Init();
    }
    for (TTF_Font*& font : graphics.fonts) {
        if (font == nullptr) {
            font = TTF_OpenFont(QUARROW_STAGE_DIR "/data/vera.ttf", 10);
        }
    }
}

TEST_F(Mission, MessagesShowFor181FramesAndTimeUpCostsTheContinues)
{
    openFonts();
    ASSERT_NE(nullptr, graphics.fonts[0]);
    engine.zoom = 0;
    engine.setInfoMessage("Hello", 5, 1);
    for (int frame = 0; frame < 180; frame++) {
        drawHud();
    }
    EXPECT_STREQ("Hello", engine.infoText);
    engine.setInfoMessage("Lower priority", 1, 0);
    EXPECT_STREQ("Hello", engine.infoText);
    drawHud();
    EXPECT_STREQ("", engine.infoText);
    engine.setInfoMessage("Lower priority", 1, 0);
    EXPECT_STREQ("Lower priority", engine.infoText);

    game.skill = SKILL_EXTREME;
    game.continuesLeft = 3;
    map.hasTimeLimit = true;
    map.remainingMinutes = 0;
    map.remainingSeconds = 1;
    drawHud();
    EXPECT_EQ(3, game.continuesLeft);
    map.remainingSeconds = 0;
    drawHud();
    EXPECT_EQ(0, game.continuesLeft);
}

}  // namespace
