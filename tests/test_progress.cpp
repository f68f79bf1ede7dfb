#include <gtest/gtest.h>

#include <cstdint>

#include "campaign/game.h"
#include "campaign/gamedata.h"

namespace {

TEST(GameRecord, ClocksCarryAtSixty)
{
    Game g;
    g.missionHours = 0;
    g.missionMinutes = 59;
    g.missionSeconds = 59;
    g.tickMissionClock();
    EXPECT_EQ(1, g.missionHours);
    EXPECT_EQ(0, g.missionMinutes);
    EXPECT_EQ(0, g.missionSeconds);

    g.missionHours = 0;
    g.missionMinutes = 40;
    g.missionSeconds = 30;
    g.totalHours = 1;
    g.totalMinutes = 30;
    g.totalSeconds = 45;
    g.missionEnemiesDefeated = 7;
    g.endMission();
    EXPECT_EQ(2, g.totalHours);
    EXPECT_EQ(11, g.totalMinutes);
    EXPECT_EQ(15, g.totalSeconds);
    EXPECT_EQ(7, g.totalEnemiesDefeated);
    EXPECT_EQ(0, g.missionMinutes);
    EXPECT_EQ(0, g.missionEnemiesDefeated);
}

TEST(GameRecord, CombosAndStatusTimers)
{
    Game g;
    g.currentCombo = 5;
    g.bestCombo = 5;
    g.comboTimer = 0;
    g.addCombo();
    EXPECT_EQ(1, g.currentCombo) << "an expired combo starts again";
    EXPECT_EQ(5, g.bestCombo);
    EXPECT_EQ(25, g.comboTimer);
    g.currentCombo = 99;
    g.bestCombo = 99;
    g.addCombo();
    EXPECT_EQ(99, g.currentCombo);
    EXPECT_EQ(99, g.bestCombo);

    g.statusTimer = 100;
    g.setMissionStatus(MISSION_QUIT);
    EXPECT_EQ(MISSION_QUIT, g.missionStatus);
    EXPECT_EQ(100, g.statusTimer);
    g.setMissionStatus(MISSION_DEADNOCONTINUE);
    EXPECT_EQ(310, g.statusTimer);
    g.clearMissionStatus();
    g.setMissionStatus(MISSION_GAMECOMPLETE);
    EXPECT_EQ(496, g.statusTimer);
}

TEST(GameRecord, WeaponStatistics)
{
    Game g;
    const uint32_t shots[5] = {5, 9, 9, 0, 0};
    for (int i = 0; i < 5; i++) {
        g.ammoUsed[i] = shots[i];
    }
    g.hits[1] = 3;
    EXPECT_EQ(1, g.getMostUsedWeapon());
    EXPECT_EQ(33, g.getWeaponAccuracy(1));
    EXPECT_EQ(0, g.getWeaponAccuracy(0));
    EXPECT_EQ(23u, g.getTotalAmmoUsed());
    EXPECT_EQ(13, g.getTotalAccuracy());
    Game none;
    EXPECT_EQ(0, none.getMostUsedWeapon());

    g.selectedWeapon = 3;
    g.countShot();
    g.countHit();
    EXPECT_EQ(1u, g.ammoUsed[3]);
    EXPECT_EQ(1u, g.hits[3]);

    g.setRespawnPoint(100.9f, 200.2f);
    g.reachCheckpoint();
    g.setRespawnPoint(5, 5);
    g.useContinue();
    EXPECT_EQ(100, g.respawnX);
    EXPECT_EQ(2, g.continuesLeft);
    EXPECT_EQ(1, g.continuesUsed);
}

// Shares stay between 0 and 100 for any counts a record can hold: hits
// without shots (a grenade landing after a switch of guns), more hits than
// shots, and counts near the top of their range.
TEST(GameRecord, AccuracyStaysAPercentageForAnyCounts)
{
    struct Case {
        uint32_t hits, shots;
        int weapon, total;
    } cases[] = {
        {3, 0, 0, 0},
        {7, 2, 100, 100},
        {UINT32_MAX, 1, 100, 100},
        {UINT32_MAX, UINT32_MAX, 100, 100},
        {UINT32_MAX / 2, UINT32_MAX, 49, 49},
        {0, UINT32_MAX, 0, 0},
    };
    for (const Case& c : cases) {
        Game g;
        g.resetAll();
        g.hits[2] = c.hits;
        g.ammoUsed[2] = c.shots;
        EXPECT_EQ(c.weapon, g.getWeaponAccuracy(2)) << c.hits << " of " << c.shots;
        EXPECT_EQ(c.total, g.getTotalAccuracy()) << c.hits << " of " << c.shots;
    }
    Game spread;
    spread.resetAll();
    for (int i = 0; i < 5; i++) {
        spread.hits[i] = UINT32_MAX;
        spread.ammoUsed[i] = UINT32_MAX;
    }
    EXPECT_EQ(100, spread.getTotalAccuracy()) << "five full counters add up without wrapping";
}

// A loaded record's counters may sit at the ends of their range: sums stop
// there instead of overflowing, and no division is by zero or by -1.
TEST(GameRecord, CountersStopAtTheirLimits)
{
    Game g;
    g.resetAll();
    g.score = INT32_MAX - 5;
    g.addScore(100);
    EXPECT_EQ(INT32_MAX, g.score);
    g.totalEnemiesDefeated = INT32_MAX;
    g.missionEnemiesDefeated = 10;
    g.totalHours = INT32_MAX;
    g.totalMinutes = INT32_MAX;
    g.totalSeconds = INT32_MAX;
    g.missionSeconds = 59;
    g.endMission();
    EXPECT_EQ(INT32_MAX, g.totalEnemiesDefeated);
    EXPECT_EQ(INT32_MAX, g.totalHours);
    EXPECT_GE(g.totalMinutes, 0);
    EXPECT_LT(g.totalMinutes, 60);

    const struct {
        int used, started, average;
    } continues[] = {{INT32_MIN, -1, 0}, {-6, 2, 0}, {6, -2, 0}, {6, 0, 0}, {7, 2, 3}};
    for (const auto& c : continues) {
        g.continuesUsed = c.used;
        g.missionsStarted = c.started;
        EXPECT_EQ(c.average, g.getAverageContinueUsage()) << c.used << " / " << c.started;
    }
}

TEST(GameRecord, NewGameKeepsSettings)
{
    Game g;
    g.gore = 0;
    g.skill = 3;
    g.score = 500;
    g.hasJetpack = 1;
    g.resetForNewGame();
    EXPECT_EQ(0, g.gore);
    EXPECT_EQ(3, g.skill);
    EXPECT_EQ(0, g.score);
    EXPECT_EQ(0, g.hasJetpack);
    EXPECT_STREQ("data/grasslands1", g.stageFile);
    EXPECT_STREQ("Grasslands", g.stageName);
    g.resetAll();
    EXPECT_EQ(1, g.gore);
    EXPECT_EQ(50, g.musicVolume);
}

TEST(CampaignData, RecordsAndCompletion)
{
    GameData d;
    EXPECT_EQ(0, d.percentComplete(24));
    EXPECT_FALSE(d.stageComplete("Grasslands"));

    d.set("Grasslands", "Rescue 4 MIAs", 4, 4);
    d.set("Grasslands", "Find the Exit", 0, 1);
    d.setStageMiaCount("Grasslands", 2, 4);
    EXPECT_EQ(33, d.percentComplete(1));
    EXPECT_EQ(1, d.percentComplete(24)) << "the stages not yet played count as nothing done";
    EXPECT_FALSE(d.stageComplete("Grasslands"));
    EXPECT_TRUE(d.stageVisited("Grasslands"));

    d.set("Grasslands", "Find the Exit", 1, 1);
    EXPECT_TRUE(d.stageComplete("Grasslands")) << "the MIA count has its own key";
    int current, target;
    d.getValues("Caves", "x", current, target);
    EXPECT_EQ(-1, current);

    d.set("Grasslands", "MIA_Gray", 1, 1);
    EXPECT_TRUE(d.isMiaRescued("Grasslands", "Gray"));
    d.set(std::string(120, 'k').c_str(), "v", 1, 1);
    EXPECT_FALSE(d.stageVisited(std::string(99, 'k').c_str())) << "over-long text is not stored";

    d.set("BioMech HQ", "Easy Mode Skip", 1, 1);
    d.checkHqReached();
    EXPECT_EQ(1, d.hqReached);
    // Grasslands: 3 of 4 records; the HQ skip: 1 of 1; two stages of four
    EXPECT_EQ(43, d.percentComplete(4));
    EXPECT_EQ(87, d.percentComplete(0)) << "never less than the stages played";

    d.removeStage("Grasslands");
    EXPECT_FALSE(d.stageVisited("Grasslands"));
    EXPECT_FALSE(d.stageVisited("Grasslands MIAs"));
    EXPECT_TRUE(d.stageVisited("BioMech HQ"));
    d.clear();
    EXPECT_EQ(0, d.hqReached);
}

}
