// Switches, lines and the trigger: who may press which switch and how
// each kind goes off again, items a switch wants, the exit that waits for
// the objectives, hints, pits and checkpoints, and what a trigger does to
// every kind of named object.
#include <cstring>

#include "mission/objectives.h"
#include "mission/switches.h"
#include "mission_fixture.h"

namespace {

using missiontest::MissionTest;

const int SWITCH_X = 3000, SWITCH_Y = 600;
const int EXIT_X = 4000;

class Switches : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        config.engine = &engine;
        // These sprites are made up front for the switches, lifts, doors and traps the tests add.
        for (const char* name : {"SwitchOn", "SwitchOff", "Platform", "NormalDoor", "Barrier"}) {
            missiontest::addPlainSprite(name);
        }
    }

    // The lever targets "gate" and starts off; addSwitch appends, so the tail is the switch just
    // added.
    static Switch* addSwitch(int type, const char* required = "@none@")
    {
        map.addSwitch("Lever", "gate", required, "@none@", type, SWITCH_X, SWITCH_Y, false);
        return static_cast<Switch*>(map.switches.getTail());
    }

    // A lift called "gate" that the switches and lines run.
    static Train* addGateLift()
    {
        // The closing false adds the lift inactive, so active reads 1 only after something sets
        // it.
        map.addTrain("gate", 100, 100, 100, 200, 60, true, false);
        return static_cast<Train*>(map.trains.getTail());
    }

    static void onSwitch(Entity* e)
    {
        // A 16 by 16 box at this spot overlaps the switch at SWITCH_X, SWITCH_Y.
        e->setPosition(SWITCH_X + 10, SWITCH_Y - 10);
        e->width = e->height = 16;
    }

    // Moved 500 pixels to the left, the entity no longer overlaps the switch.
    static void offSwitch(Entity* e) { e->setPosition(SWITCH_X - 500, SWITCH_Y); }

    // One frame: the switch pass, then the hero moving (on it or not).
    static void frame(bool touching)
    {
        // The switch pass runs before the contact check, so a timer set by contact is counted down
        // first in the next frame's pass.
        doSwitches();
        if (touching) {
            checkSwitchContact(&player);
        }
    }

    static LineDef* addLine(const char* name, const char* linkName, const char* message)
    {
        // Every line shares the same box, 32 by 80 at EXIT_X, 560, so the hero placed for one line
        // is also inside the next line added.
        map.addLineDef(message, name, linkName, EXIT_X, 560, 32, 80, true);
        return static_cast<LineDef*>(map.lineDefs.getTail());
    }

    // The hero walking into the line from the left (dx 4) or the right.
    static void walkInto(const LineDef* line, float dx)
    {
        // Moving right he starts 16 pixels left of the line's left edge; moving left he starts at
        // its right edge, at a height of 600, inside the line's 560 to 640.
        float x = (dx > 0) ? line->x - 16 : line->x + line->width;
        player.setPosition(x, 600);
        player.dx = dx;
        player.dy = 0;
        engine.cameraX = line->x - 320;
        engine.cameraY = 300;
    }
};

// Says whether each of four pressers turns the switch on: the hero, a plain enemy, a train-bit
// block with id 3, and that block with id 0.
struct PressCase {
    int type;
    bool byHero, byEnemy, byBlock, byOtherBlock;
};

TEST_F(Switches, WhoMayPressWhichSwitch)
{
    const PressCase cases[] = {
        {SWITCH_NORMAL, true, false, true, false},   {SWITCH_TOGGLE, true, true, true, true},
        {SWITCH_TIMED, true, true, true, true},      {SWITCH_PRESSURE, true, true, true, true},
        {SWITCH_TIMED_PLAYER, true, false, false, false}, {SWITCH_PLAYER, true, false, false, false},
        {SWITCH_USED, false, false, false, false},
    };
    Entity enemy;
    Entity block;
    // ENT_TRAINBIT marks the block; its id is set for each try below.
    block.flags = ENT_TRAINBIT;
    for (const PressCase& c : cases) {
        const struct {
            Entity* presser;
            int id;
            bool pressed;
        } tries[] = {{&player, 0, c.byHero}, {&enemy, 0, c.byEnemy}, {&block, 3, c.byBlock}, {&block, 0, c.byOtherBlock}};
        for (const auto& t : tries) {
            // Each try starts from a fresh switch and lift, so an earlier press cannot carry over.
            map.switches.clear();
            map.trains.clear();
            Switch* lever = addSwitch(c.type);
            Train* gate = addGateLift();
            t.presser->id = t.id;
            onSwitch(t.presser);
            checkSwitchContact(t.presser);
            // A press shows twice: the switch is on, and the lift named by its target is active.
            EXPECT_EQ(t.pressed, lever->on == 1) << "type " << c.type << " presser id " << t.id;
            EXPECT_EQ(t.pressed, gate->active == 1) << "type " << c.type;
        }
    }
}

TEST_F(Switches, NormalSwitchesAreSpentAfterOnePress)
{
    for (int type : {SWITCH_NORMAL, SWITCH_PLAYER}) {
        map.switches.clear();
        Switch* lever = addSwitch(type);
        onSwitch(&player);
        for (int i = 0; i < 10; i++) {
            frame(true);
        }
        // After the first press the type becomes SWITCH_USED, which no presser in the table above
        // can press, so the nine later frames change nothing.
        EXPECT_EQ(1, lever->on);
        EXPECT_EQ(SWITCH_USED, lever->type);
    }
}

TEST_F(Switches, AToggleHeldAgainstFlipsOnceAndAgainOnlyAfterContactEnds)
{
    Switch* lever = addSwitch(SWITCH_TOGGLE);
    Train* gate = addGateLift();
    onSwitch(&player);
    for (int i = 0; i < 20; i++) {
        frame(true);
    }
    EXPECT_EQ(1, lever->on);
    EXPECT_EQ(1, gate->active);
    // contact holds it for two frame passes: the pass of one frame without
    // contact and the next one let it act again
    EXPECT_EQ(2, lever->timer);
    // One frame without contact: the switch stays on while the contact hold runs out.
    frame(false);
    EXPECT_EQ(1, lever->on);
    // Contact in the next frame flips the toggle back and stops the lift.
    frame(true);
    EXPECT_EQ(0, lever->on);
    EXPECT_EQ(0, gate->active);
}

TEST_F(Switches, APlateGoesOffTwoFramesAfterTheLastContact)
{
    Switch* plate = addSwitch(SWITCH_PRESSURE);
    Train* gate = addGateLift();
    onSwitch(&player);
    for (int i = 0; i < 20; i++) {
        frame(true);
        EXPECT_EQ(1, plate->on);
        EXPECT_EQ(1, gate->active);
    }
    // The first frame without contact keeps the plate on; it goes off in the second.
    frame(false);
    EXPECT_EQ(1, plate->on);
    frame(false);
    EXPECT_EQ(0, plate->on);
    EXPECT_EQ(0, gate->active);
}

TEST_F(Switches, TimedSwitchesRunFor240Frames)
{
    Switch* lever = addSwitch(SWITCH_TIMED_PLAYER);
    Train* gate = addGateLift();
    onSwitch(&player);
    frame(true);
    offSwitch(&player);
    // The press frame's switch pass ran before the contact, so 239 more passes leave it on and the
    // 240th turns it off.
    for (int i = 0; i < 239; i++) {
        frame(false);
    }
    EXPECT_EQ(1, lever->on);
    EXPECT_EQ(1, gate->active);
    frame(false);
    EXPECT_EQ(0, lever->on);
    EXPECT_EQ(0, gate->active);
}

TEST_F(Switches, ASwitchThatWantsAnItemTakesItOnce)
{
    map.addObjective("Power the relay", "Lever", 1, true);
    Switch* lever = addSwitch(SWITCH_PRESSURE, "Fuse");
    Train* gate = addGateLift();
    onSwitch(&player);
    for (int i = 0; i < 3; i++) {
        // The message is cleared before each frame, so the Fuse required text is shown again on
        // every frame of contact.
        clearMessage();
        frame(true);
        EXPECT_STREQ("Fuse required", engine.infoText);
        EXPECT_EQ(0, lever->on);
        EXPECT_EQ(0, gate->active);
    }
    // An entity in the items list named Fuse and owned by the hero stands for the item the hero
    // carries.
    Entity* fuse = new Entity();
    fuse->setName("Fuse");
    fuse->owner = &player;
    fuse->health = 1;
    map.addItem(fuse);
    frame(true);
    EXPECT_EQ(1, lever->on);
    EXPECT_EQ(1, gate->active);
    // Taking the fuse sets its health to -999, renames the switch Switch and drops its
    // requirement, so it never asks again.
    EXPECT_EQ(-999, fuse->health);
    EXPECT_STREQ("Switch", lever->name);
    EXPECT_STREQ("@none@", lever->requiredObject);
    // The objective targets Lever, the switch's name before it is renamed, and it is counted
    // complete.
    EXPECT_EQ(1, static_cast<Objective*>(map.objectives.getTail())->completed);

    // an enemy cannot hand anything over
    map.switches.clear();
    lever = addSwitch(SWITCH_TOGGLE, "Fuse");
    Entity enemy;
    onSwitch(&enemy);
    clearMessage();
    checkSwitchContact(&enemy);
    EXPECT_EQ(0, lever->on);
    // An enemy on a switch that wants an item gets no message and presses nothing.
    EXPECT_STREQ("", engine.infoText);
}

TEST_F(Switches, TheExitWaitsForTheObjectives)
{
    map.addObjective("Get the Disk", "Data Disk", 1, true);
    map.addObjective("Reach the Exit", "Exit", 1, true);
    LineDef* exitLine = addLine("Exit", "@none@", "@none@");
    struct {
        float dx;
        float putBackX;
    } const sides[] = {{4, EXIT_X - 16 - 2}, {-4, EXIT_X + 32 + 2}};
    for (const auto& side : sides) {
        walkInto(exitLine, side.dx);
        // Both movement controls are set so the test can see the blocked exit clear them.
        config.control[CONTROL_LEFT] = config.control[CONTROL_RIGHT] = 1;
        clearMessage();
        doLineDefs();
        EXPECT_EQ(side.putBackX, player.x);
        EXPECT_EQ(0, player.dx);
        EXPECT_EQ(0, config.control[CONTROL_LEFT]);
        EXPECT_EQ(0, config.control[CONTROL_RIGHT]);
        EXPECT_STREQ("Can't Exit Yet - Objectives Not Met", engine.infoText);
        EXPECT_EQ(0, exitLine->activated);
    }
    map.bossStage = true;
    walkInto(exitLine, 4);
    clearMessage();
    doLineDefs();
    // On a boss stage the blocked exit shows no message.
    EXPECT_STREQ("", engine.infoText) << "a boss stage says nothing";
    map.bossStage = false;

    updateObjective("Data Disk", 1);
    // Reach the Exit is itself required and still open, so the objectives are not all met until
    // the line is crossed.
    EXPECT_FALSE(requiredObjectivesMet());
    walkInto(exitLine, 4);
    doLineDefs();
    EXPECT_EQ(1, exitLine->activated);
    // The hero keeps the position he walked in at once the exit lets him through.
    EXPECT_EQ(EXIT_X - 16, player.x) << "let through";
    EXPECT_TRUE(requiredObjectivesMet());
}

TEST_F(Switches, HintsCheckpointsAndPits)
{
    // a hint without a link is said once; with one it repeats
    LineDef* hint = addLine("Message", "@none@", "Jump!");
    walkInto(hint, 4);
    doLineDefs();
    EXPECT_STREQ("Jump!", engine.infoText);
    EXPECT_EQ(1, hint->activated);
    map.lineDefs.clear();
    hint = addLine("Message", "gate", "Mind the gap");
    for (int i = 0; i < 3; i++) {
        clearMessage();
        doLineDefs();
        EXPECT_STREQ("Mind the gap", engine.infoText);
        EXPECT_EQ(0, hint->activated);
    }
    // nothing for a dead hero
    player.health = 0;
    clearMessage();
    doLineDefs();
    EXPECT_STREQ("", engine.infoText);
    player.health = 10;

    // A checkpoint line sets continuesLeft to 3, takes the checkpoint from the respawn point set
    // just before it, and is marked activated.
    map.lineDefs.clear();
    LineDef* checkpoint = addLine("CheckPoint", "@none@", "@none@");
    game.setRespawnPoint(3900, 600);
    game.continuesLeft = 0;
    clearMessage();
    doLineDefs();
    EXPECT_EQ(3, game.continuesLeft);
    EXPECT_EQ(3900, game.checkpointX);
    EXPECT_STREQ("Checkpoint Reached", engine.infoText);
    EXPECT_EQ(1, checkpoint->activated);

    map.lineDefs.clear();
    LineDef* pit = addLine("PlayerOut", "@none@", "@none@");
    player.health = 2;
    // The first pit pass costs one point of health and puts the mission into MISSION_PLAYEROUT.
    doLineDefs();
    EXPECT_EQ(1, player.health);
    EXPECT_EQ(MISSION_PLAYEROUT, game.missionStatus);
    doLineDefs();
    EXPECT_EQ(1, player.health) << "not again while the hero is out";
    // Once the status is cleared the pit takes the last point, the mission becomes MISSION_DEAD,
    // and the pit itself is never marked activated.
    game.clearMissionStatus();
    doLineDefs();
    EXPECT_EQ(0, player.health);
    EXPECT_EQ(MISSION_DEAD, game.missionStatus);
    EXPECT_EQ(0, pit->activated);
}

TEST_F(Switches, AnyOtherLineCountsAndTriggersOnce)
{
    map.addObjective("Find the cave", "CaveMouth", 1, true);
    Train* gate = addGateLift();
    LineDef* line = addLine("CaveMouth", "gate", "The lift hums");
    walkInto(line, 4);
    // A line of any other name completes the objective whose target is that name, triggers its
    // link and is marked activated.
    doLineDefs();
    EXPECT_EQ(1, static_cast<Objective*>(map.objectives.getTail())->completed);
    EXPECT_EQ(1, gate->active);
    EXPECT_EQ(1, line->activated);
    gate->active = 0;
    // The marked line does nothing on the next pass, so the lift that was switched off stays off.
    doLineDefs();
    EXPECT_EQ(0, gate->active);
}

TEST_F(Switches, ATriggerReachesEveryKindOfNamedObject)
{
    map.addTrain("A", 100, 100, 100, 200, 60, true, false);
    Train* lift = static_cast<Train*>(map.trains.getTail());
    // addDoor puts the door into the trains list, so the door is read back from there as a Train.
    map.addDoor("A", DOOR_LOCKED, 300, 100, 300, 164, false);
    Train* door = static_cast<Train*>(map.trains.getTail());
    map.addTeleporter("A", 500, 100, 900, 100, false);
    Teleporter* pad = static_cast<Teleporter*>(map.teleporters.getTail());
    map.addSpawnPoint("A", 600, 100, SPW_ITEM, 0, 1, 2, false);
    SpawnPoint* point = static_cast<SpawnPoint*>(map.spawnPoints.getTail());
    map.addTrap("A", TRAP_BARRIER, 1, 0, 700, 100, 700, 100, 0, 0, graphics.getSprite("Barrier", true), false);
    Trap* trap = static_cast<Trap*>(map.traps.getTail());
    LineDef* line = addLine("Hint", "A", "@none@");
    LineDef* other = addLine("Hint", "B", "@none@");

    // Every object named A answers, whether lift, door, teleporter, spawn point, trap or line; the
    // line linked to B does not.
    activateTrigger("A", "All systems go", 1);
    EXPECT_EQ(1, lift->active);
    EXPECT_EQ(1, door->active);
    EXPECT_EQ(DOOR_LOCKED, door->type) << "a trigger opens a locked door without unlocking it";
    EXPECT_EQ(1, pad->active);
    EXPECT_EQ(1, point->active);
    EXPECT_EQ(1, trap->active);
    EXPECT_EQ(1, line->activated);
    EXPECT_EQ(0, other->activated);
    EXPECT_STREQ("All systems go", engine.infoText);

    // State 0 switches the lift, door and teleporter off.
    activateTrigger("A", "@none@", 0);
    EXPECT_EQ(0, lift->active);
    EXPECT_EQ(0, door->active);
    EXPECT_EQ(0, pad->active);
    EXPECT_EQ(0, point->active);
    EXPECT_EQ(0, trap->active);
    EXPECT_EQ(0, line->activated) << "state 0 re-arms the lines";

    // spawn points and traps flip whatever the state
    activateTrigger("A", "@none@", 1);
    activateTrigger("A", "@none@", 1);
    EXPECT_EQ(0, point->active);
    EXPECT_EQ(0, trap->active);
    EXPECT_EQ(1, lift->active);

    // a name nothing answers to leaves the lines alone
    activateTrigger("B", "@none@", 1);
    EXPECT_EQ(0, other->activated);
    // With the name @none@ nothing answers and the message is not shown; infoText was not cleared
    // since the first trigger, so it still holds that message.
    activateTrigger("@none@", "Nothing", 1);
    EXPECT_STREQ("All systems go", engine.infoText);
}

TEST_F(Switches, TheWaterOnlyRises)
{
    map.waterLevel = 281;
    map.requiredWaterLevel = 281;
    // A smaller level number means higher water: 290 would lower it and is ignored without a
    // message, while 250 is taken.
    activateTrigger("WATERLEVEL", "290", 1);
    EXPECT_EQ(281, map.requiredWaterLevel);
    EXPECT_STREQ("", engine.infoText);
    activateTrigger("WATERLEVEL", "250", 1);
    EXPECT_EQ(250, map.requiredWaterLevel);
    EXPECT_STREQ("Water level is rising", engine.infoText);
}

TEST_F(Switches, ObstaclesBeamBackToWhereTheyStarted)
{
    Entity* crate = new Entity();
    crate->setName("crate");
    crate->width = crate->height = 32;
    crate->setPosition(1500, 300);
    // tx and ty hold the place the crate beams back to.
    crate->tx = 800;
    crate->ty = 608;
    map.addObstacle(crate);
    Entity* other = new Entity();
    other->setName("rock");
    other->setPosition(1500, 300);
    map.addObstacle(other);

    crate->flags = ENT_TELEPORTING;
    crate->dx = 3;
    crate->dy = 4;
    crate->environment = ENV_WATER;
    // With state 0 the crate stays where it is.
    activateTrigger("OBSTACLERESET", "crate", 0);
    EXPECT_EQ(1500, crate->x) << "only with state 1";
    // State 1 moves only the obstacle named crate to tx, ty, clears its flags and speed, puts it
    // in air and shows Obstacles Reset; rock is untouched, and at least 100 particles are added.
    activateTrigger("OBSTACLERESET", "crate", 1);
    EXPECT_EQ(800, crate->x);
    EXPECT_EQ(608, crate->y);
    EXPECT_EQ(0u, crate->flags);
    EXPECT_EQ(0, crate->dx);
    EXPECT_EQ(0, crate->dy);
    EXPECT_EQ(ENV_AIR, crate->environment);
    EXPECT_EQ(1500, other->x);
    EXPECT_STREQ("Obstacles Reset", engine.infoText);
    EXPECT_GE(map.particles.size(), 100);
}

}  // namespace
