// Lifts and doors: how lifts run, wait and sleep, what riding one does,
// and how doors open by touch, by key or not at all, and never close onto
// anyone.
#include <cstring>

#include "mission/trains.h"
#include "mission_fixture.h"

namespace {

using missiontest::MissionTest;

const int LIFT_X = 1000, LIFT_TOP = 200, LIFT_BOTTOM = 300;  // a 100-pixel shaft

class Trains : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        const char* const names[] = {"Platform",   "NormalDoor", "GoldDoor",      "SilverDoor",      "BronzeDoor",
                                     "SlideDoor",  "GoldSlideDoor", "SilverSlideDoor", "BronzeSlideDoor"};
        for (const char* name : names) {
            missiontest::addPlainSprite(name);
        }
    }

    static Train* lastTrain() { return static_cast<Train*>(map.trains.getTail()); }

    static Train* addLift(int pause, bool fromStart, bool active)
    {
        map.addTrain("lift", LIFT_X, LIFT_TOP, LIFT_X, LIFT_BOTTOM, pause, fromStart, active);
        return lastTrain();
    }

    // An upright door 16 wide and 64 high, shut at (2000, 576); it opens
    // upwards by 64 pixels.
    static Train* addDoor(int type)
    {
        map.addDoor("door", type, 2000, 512, 2000, 576, false);
        return lastTrain();
    }

    static void carry(const char* itemName)
    {
        Entity* item = new Entity();
        item->setName(itemName);
        item->id = 100;
        item->health = 1;
        item->owner = &player;
        map.addItem(item);
    }

    static void runFrames(int frames)
    {
        for (int i = 0; i < frames; i++) {
            doTrains();
        }
    }

    // The hero (16 x 16) beside the door on its left, walking into it.
    static void walkIntoDoor(const Train* door)
    {
        player.setPosition(door->x - 18, door->y + (door->height - 16) / 2);
        player.dx = 4;
        player.dy = 0;
    }
};

struct LiftStop {
    int afterFrames;  // counted from the start of the case
    int y;
    bool active;
};

struct LiftCase {
    const char* what;
    int pause;
    bool fromStart;
    bool active;
    LiftStop stops[5];
};

TEST_F(Trains, LiftsShuttleWaitAndSleepAtHome)
{
    const LiftCase cases[] = {
        {"asleep at the start until woken", 0, true, false,
         {{100, LIFT_TOP, false}, {100, LIFT_TOP, false}, {100, LIFT_TOP, false}, {100, LIFT_TOP, false},
          {100, LIFT_TOP, false}}},
        // woken: down in 100 frames, 60 at the bottom, up in 100, asleep again
        {"woken at the start", 0, true, true,
         {{100, LIFT_BOTTOM, true}, {160, LIFT_BOTTOM, true}, {210, 250, true}, {260, LIFT_TOP, false},
          {400, LIFT_TOP, false}}},
        // its home is the end point: up, wait, down and asleep at the bottom
        {"woken at the end", 0, false, true,
         {{100, LIFT_TOP, true}, {160, LIFT_TOP, true}, {260, LIFT_BOTTOM, false}, {300, LIFT_BOTTOM, false},
          {400, LIFT_BOTTOM, false}}},
        // a pause: 90 frames at each end, for ever
        {"pause 90", 90, true, true,
         {{100, LIFT_BOTTOM, true}, {190, LIFT_BOTTOM, true}, {290, LIFT_TOP, true}, {380, LIFT_TOP, true},
          {480, LIFT_BOTTOM, true}}},
    };
    for (const LiftCase& c : cases) {
        map.trains.clear();
        Train* lift = addLift(c.pause, c.fromStart, c.active);
        int done = 0;
        for (const LiftStop& stop : c.stops) {
            runFrames(stop.afterFrames - done);
            done = stop.afterFrames;
            EXPECT_EQ(LIFT_X, lift->x) << c.what;
            EXPECT_EQ(stop.y, lift->y) << c.what << " after " << done;
            EXPECT_EQ(stop.active, lift->active != 0) << c.what << " after " << done;
        }
    }
}

TEST_F(Trains, TheHeroWakesASleepingLiftByStandingOnIt)
{
    Train* lift = addLift(0, true, false);
    Train* busy = addLift(90, true, false);  // switched off: only a switch starts it
    busy->x = LIFT_X + 200;
    player.setPosition(LIFT_X, LIFT_TOP - 16);
    player.dy = 2;
    EXPECT_FALSE(checkTrains(&player, 1));
    EXPECT_EQ(1, lift->active);
    player.setPosition(LIFT_X + 200, LIFT_TOP - 16);
    player.dy = 2;
    checkTrains(&player, 1);
    EXPECT_EQ(0, busy->active);

    // anything else standing on it does not wake it
    map.trains.clear();
    lift = addLift(0, true, false);
    Entity crate;
    crate.setPosition(LIFT_X, LIFT_TOP - 16);
    crate.width = crate.height = 16;
    crate.dy = 2;
    checkTrains(&crate, 1);
    EXPECT_EQ(0, lift->active);
}

struct RideCase {
    const char* what;
    bool ice;
    uint32_t flags;
    float dy;
    bool blocked;
    float x, y, newDy;  // the rider afterwards
};

// A lift moving right 1 pixel a frame, the rider 16 x 16 just above it.
TEST_F(Trains, RidingALift)
{
    const RideCase cases[] = {
        {"carried along", false, 0, 2, false, 1001, 300 - 16, 1},
        {"on ice: not carried", true, 0, 2, false, 1000, 300 - 16, 1},
        {"jumping up through it", false, 0, -4, false, 1000, 290, -4},
        {"jetpack: flies through", false, ENT_FLIES, 2, false, 1000, 290, 2},
        {"lifts stop it", false, ENT_TRAINBIT, 2, true, 1000, 290, 2},
    };
    for (const RideCase& c : cases) {
        map.trains.clear();
        map.isIce = c.ice;
        map.addTrain("lift", 900, 300, 1100, 300, 0, true, true);
        Train* lift = lastTrain();
        lift->x = 1000;
        player.setPosition(1000, 290);
        player.dx = 0;
        player.dy = c.dy;
        player.flags = c.flags;
        player.falling = 1;
        EXPECT_EQ(c.blocked, checkTrains(&player, 1)) << c.what;
        EXPECT_EQ(c.x, player.x) << c.what;
        EXPECT_EQ(c.y, player.y) << c.what;
        EXPECT_EQ(c.newDy, player.dy) << c.what;
    }
    map.isIce = false;
}

TEST_F(Trains, ALiftCarriesOnlyWhileItRuns)
{
    Train* lift = addLift(60, true, true);
    EXPECT_EQ(0, liftCarryX(lift));
    EXPECT_EQ(-1, liftCarryY(lift));  // down: y - dy
    lift->timer = 5;
    EXPECT_EQ(0, liftCarryY(lift));
    lift->timer = 0;
    lift->active = 0;
    EXPECT_EQ(0, liftCarryY(lift));
}

TEST_F(Trains, AnUnlockedDoorOpensAtATouchAndSlidesOpen)
{
    Train* door = addDoor(DOOR_NORMAL);
    walkIntoDoor(door);
    EXPECT_TRUE(checkTrains(&player, 0));
    EXPECT_EQ(1, door->active);
    player.setPosition(1000, 500);  // out of the way
    runFrames(63);
    EXPECT_EQ(513, door->y);
    runFrames(1);
    EXPECT_EQ(512, door->y);
    runFrames(10);
    EXPECT_EQ(512, door->y);

    // a mover that lifts and doors stop does not open it
    map.trains.clear();
    door = addDoor(DOOR_NORMAL);
    walkIntoDoor(door);
    player.flags = ENT_TRAINBIT;
    EXPECT_TRUE(checkTrains(&player, 0));
    EXPECT_EQ(0, door->active);
}

struct KeyDoorCase {
    int type;
    const char* key;
    const char* required;
    const char* used;
    int openType;
};

TEST_F(Trains, KeyDoorsWantTheirKeyAndBecomePlainDoors)
{
    const KeyDoorCase cases[] = {
        {DOOR_GOLD, "Gold Key", "Gold Key Required", "Used Gold Key", DOOR_NORMAL},
        {DOOR_SILVER, "Silver Key", "Silver Key Required", "Used Silver Key", DOOR_NORMAL},
        {DOOR_BRONZE, "Bronze Key", "Bronze Key Required", "Used Bronze Key", DOOR_NORMAL},
        {DOOR_SLIDE_GOLD, "Gold Key", "Gold Key Required", "Used Gold Key", DOOR_SLIDE},
        {DOOR_SLIDE_SILVER, "Silver Key", "Silver Key Required", "Used Silver Key", DOOR_SLIDE},
        {DOOR_SLIDE_BRONZE, "Bronze Key", "Bronze Key Required", "Used Bronze Key", DOOR_SLIDE},
    };
    for (const KeyDoorCase& c : cases) {
        map.trains.clear();
        map.items.clear();
        Train* door = addDoor(c.type);
        clearMessage();
        walkIntoDoor(door);
        EXPECT_TRUE(checkTrains(&player, 0));
        EXPECT_STREQ(c.required, engine.infoText);
        EXPECT_EQ(0, door->active);
        EXPECT_EQ(c.type, door->type);

        carry(c.key);
        clearMessage();
        EXPECT_TRUE(checkTrains(&player, 0));
        EXPECT_STREQ(c.used, engine.infoText);
        EXPECT_EQ(1, door->active);
        EXPECT_EQ(c.openType, door->type);
        EXPECT_EQ(-999, static_cast<Entity*>(map.items.getTail())->health) << "the key is used up";
    }
}

TEST_F(Trains, ABlockedDoorSpeaksOncePerContact)
{
    Train* door = addDoor(DOOR_LOCKED);
    const Train* gold = addDoor(DOOR_GOLD);
    (void)gold;  // behind the locked door: the first door met answers
    walkIntoDoor(door);
    clearMessage();
    EXPECT_TRUE(checkTrains(&player, 0));
    EXPECT_STREQ("Door is locked", engine.infoText);
    EXPECT_EQ(0, door->active);

    // held against it frame after frame: silent
    for (int frame = 0; frame < 30; frame++) {
        clearMessage();
        doTrains();
        checkTrains(&player, 0);
        EXPECT_STREQ("", engine.infoText) << "frame " << frame;
    }
    // one frame away is not enough; two are
    doTrains();
    checkTrains(&player, 0);
    EXPECT_STREQ("", engine.infoText);
    runFrames(2);
    checkTrains(&player, 0);
    EXPECT_STREQ("Door is locked", engine.infoText);

    // enemies are stopped without a word
    runFrames(2);
    clearMessage();
    Entity zorp;
    zorp.setPosition(door->x - 18, door->y + 40);
    zorp.width = zorp.height = 16;
    zorp.dx = 2;
    EXPECT_TRUE(checkTrains(&zorp, 0));
    EXPECT_STREQ("", engine.infoText);
    EXPECT_EQ(0, door->timer);
}

TEST_F(Trains, MoversThatDoorsStopArePutFlushAgainstALockedDoor)
{
    Train* door = addDoor(DOOR_LOCKED);
    Entity block;
    block.width = block.height = 16;
    block.flags = ENT_TRAINBIT;
    block.setPosition(door->x - 17, door->y + 40);
    block.dx = 3;
    EXPECT_TRUE(checkTrains(&block, 0));
    EXPECT_EQ(door->x - 16, block.x);
    block.setPosition(door->x + 18, door->y + 40);
    block.dx = -3;
    EXPECT_TRUE(checkTrains(&block, 0));
    EXPECT_EQ(door->x + 16, block.x);  // the door picture's width

    // landing on a locked sliding door
    map.trains.clear();
    map.addDoor("hatch", DOOR_SLIDE_LOCKED, 2000, 576, 2064, 576, false);
    block.setPosition(2070, 576 - 16);
    block.dy = 3;
    block.falling = 1;
    EXPECT_TRUE(checkTrains(&block, 1));
    EXPECT_EQ(0, block.dy);
    EXPECT_EQ(0, block.falling);
}

TEST_F(Trains, ADoorNeverClosesOntoAnyone)
{
    Train* door = addDoor(DOOR_NORMAL);
    door->active = 1;
    door->y = 512;  // open
    door->active = 0;
    runFrames(30);
    EXPECT_EQ(542, door->y);

    // the hero steps under it: it stops where it was
    player.setPosition(2000, 542 + 64 + 2);
    runFrames(5);
    EXPECT_EQ(543, door->y);
    player.setPosition(1000, 500);
    runFrames(40);
    EXPECT_EQ(576, door->y);

    // an enemy does the same; an open door stays open
    door->y = 560;
    Entity* zorp = new Entity();
    zorp->setPosition(2000, 560 + 64 + 2);
    zorp->width = zorp->height = 16;
    map.addEnemy(zorp);
    runFrames(5);
    EXPECT_EQ(561, door->y);
}

}  // namespace
