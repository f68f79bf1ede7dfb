// MIAs: which rescues set checkpoints and what they say, and who can
// start a rescue.
#include <string>

#include "mission/mias.h"
#include "mission_fixture.h"

namespace {

using missiontest::MissionTest;

class Mias : public MissionTest {
protected:
    Entity* addAt(float x, float y)
    {
        addMIA("Pvt. Test", static_cast<int>(x), static_cast<int>(y), MIA_ON_LAND);
        return static_cast<Entity*>(map.mias.getTail());
    }

    // Runs the MIA pass until the beam has taken this MIA home.
    void finishRescue(Entity* mia)
    {
        mia->flags |= ENT_WEIGHTLESS | ENT_DIES;
        for (int frame = 0; frame < 200 && mia->health >= 1; frame++) {
            doMias();
        }
    }
};

struct RescueCase {
    int skill;
    int required;
    const char* messages[4];   // after each rescue; "" ends the list
    bool checkpoint[4];
};

TEST_F(Mias, RescuesSetCheckpointsHalfwayAndAtTheEnd)
{
    const RescueCase cases[] = {
        {SKILL_NORMAL, 4,
         {"Rescued Pvt. Test!", "Rescued Pvt. Test - Checkpoint Reached!", "Rescued Pvt. Test!",
          "Rescue 4 MIAs - Objective Complete - Checkpoint Reached!"},
         {false, true, false, true}},
        {SKILL_EASY, 3,
         {"Rescued Pvt. Test - Checkpoint Reached!", "Rescued Pvt. Test - Checkpoint Reached!",
          "Rescue 3 MIAs - Objective Complete - Checkpoint Reached!", ""},
         {true, true, true, false}},
        // half of one is none: only the objective message, about one MIA
        {SKILL_NORMAL, 1, {"Rescue 1 MIA - Objective Complete - Checkpoint Reached!", "", "", ""},
         {true, false, false, false}},
    };
    for (const RescueCase& c : cases) {
        SetUp();
        game.skill = c.skill;
        map.requiredMIAs = c.required;
        for (int i = 0; i < 4 && c.messages[i][0] != '\0'; i++) {
            Entity* mia = addAt(1000.0f + 100 * i, 600);
            clearMessage();
            game.continuesLeft = 0;
            finishRescue(mia);
            EXPECT_EQ(i + 1, map.foundMIAs);
            EXPECT_EQ(i + 1, game.miasSaved);
            EXPECT_STREQ(c.messages[i], engine.infoText) << "rescue " << i + 1;
            EXPECT_EQ(c.checkpoint[i] ? 3 : 0, game.continuesLeft) << "rescue " << i + 1;
        }
    }
}

TEST_F(Mias, OnlyALivingHeroStandingStillStartsARescue)
{
    Entity* mia = addAt(2000, 600);
    player.setPosition(2000, 600);
    player.health = 0;
    doMias();
    EXPECT_FALSE(mia->hasFlag(ENT_DIES));
    player.health = 5;
    player.flags = ENT_TELEPORTING;
    player.dx = 2000;
    player.dy = 600;
    doMias();
    EXPECT_FALSE(mia->hasFlag(ENT_DIES));
    player.flags = 0;
    doMias();
    EXPECT_TRUE(mia->hasFlag(ENT_DIES));
}

TEST_F(Mias, FarAwayMiasStandStillButCanBeRescued)
{
    Entity* mia = addAt(3000, 100);
    engine.cameraX = 3000 - 2049;
    doMias();
    EXPECT_EQ(100, mia->y);  // no gravity out here
    player.setPosition(3000, 100);
    doMias();
    EXPECT_TRUE(mia->hasFlag(ENT_DIES));
    engine.cameraX = 3000 - 100;
    doMias();
    EXPECT_EQ(100, mia->y);  // and once beamed, it no longer falls
}

}  // namespace
