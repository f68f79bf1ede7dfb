// Bosses: the stage table, the two timers, player bullets against shields
// and immunity, a beaten boss's removal, and the Supply Depot tanks: their
// driving, the beam, retiring and waking each other, dying, and the
// supply drops.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <SDL/SDL_ttf.h>

#include "bosses/boss.h"
#include "entities/enemies.h"
#include "mission/hud.h"
#include "mission/items.h"
#include "mission/objectives.h"
#include "test_entity_fixture.h"
#include "world/objects.h"

using namespace enttest;

namespace {

// Tiles are 32 pixels tall: row 270 puts the floor's top at 270 * 32 = 8640.
const int ARENA_FLOOR_ROW = 270;  // top at pixel 8640
const int TANK_W = 117, TANK_H = 57;
// A 57-pixel tank standing on that floor has its top at 8640 - 57 = 8583.
const float TANK_ON_FLOOR_Y = ARENA_FLOOR_ROW * 32 - TANK_H;

// Calls to the action and react callbacks installed below are counted here; SetUp resets both
// counters.
int actions = 0;
void countAction()
{
    actions++;
}
int reactions = 0;
void countReaction()
{
    reactions++;
}

// Each test starts with box sprites for the tank images, weapon slot 20 set up, a floor across the
// arena with the hero on it, and the map named after the Supply Depot.
class Bosses : public BossTest {
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        for (const char* name : {"ZorpTankCannonRight", "ZorpTankCannonLeft", "ZorpTankGrenadeRight",
                                 "ZorpTankGrenadeLeft", "ZorpTankWreck"}) {
            // Every tank image is a 117 by 57 box, the size the floor position above is worked out
            // from.
            box(name, TANK_W, TANK_H);
        }
        // Slot 20 is the weapon the V2.6 tank carries, as the setup test checks through
        // currentWeapon.
        setWeapon(20, "Mortor Shells", 20, 20, 200, 0, -6, 40, ENT_EXPLODES);
        floor(ARENA_FLOOR_ROW, 0, 40);
        placeHero(2000, ARENA_FLOOR_ROW);
        map.setName("BioMech Supply Depot");
        actions = reactions = 0;
    }

    // After loadBosses for the depot, slot 0 holds V1.1 and slot 1 holds V2.6.
    static Boss* tank(int slot) { return map.bosses[slot]; }

    // A bare boss of the given size in a slot, awake and thinking.
    static Boss* plainBoss(int slot, float x, float y)
    {
        // Health 50 and an action that only counts its calls let a test see exactly when the boss
        // thinks.
        Boss* boss = new Boss();
        boss->setName("Test Boss");
        boss->setSprites(graphics.getSprite("ZorpRight", true), graphics.getSprite("ZorpLeft", true),
                         graphics.getSprite("ZorpHurt", true));
        boss->setPosition(x, y);
        boss->health = boss->maxHealth = 50;
        boss->action = countAction;
        map.bosses[slot] = boss;
        return boss;
    }

    static Entity* playerShot(float x, float y, int id, int damage)
    {
        // ENT_WEIGHTLESS is set so the shield test can see a deflected shot lose it.
        return BossTest::playerShot(x, y, id, damage, ENT_WEIGHTLESS | ENT_PARTICLETRAIL);
    }

    // The tanks are up; V1.1 has been woken and has driven into the yard.
    void tanksInYard()
    {
        loadBosses(map.name);
        // Clearing the hook keeps the supply drop from adding items and enemies while frames run.
        map.bossHook = nullptr;
        // The arrival state is saved so the loop can stop on the first frame the tank has both
        // stopped teleporting and moved past it; 400 frames is the limit.
        void (*arrive)() = tank(0)->action;
        activateMainBoss();
        for (int frame = 0; frame < 400; frame++) {
            doBosses();
            if (!tank(0)->hasFlag(ENT_TELEPORTING) && tank(0)->action != arrive) {
                break;
            }
        }
        // it thinks on the frame it arrives; put it back on the floor, still
        tank(0)->y = TANK_ON_FLOOR_Y;
        tank(0)->dx = tank(0)->dy = 0;
        // thinkState keeps the state the tank settles into, so later tests can put a tank back
        // into it.
        thinkState = tank(0)->action;
    }

    // Runs a state once with each seed until the outcome is the wanted one,
    // putting the tank back as it was before each try.
    template <class Wanted>
    bool actUntil(Boss* boss, Wanted wanted)
    {
        // State, flags, speed and timers are restored before each seed, so every try starts from
        // the same tank; seeds 1 to 1999 are tried before giving up with false.
        void (*state)() = boss->action;
        uint32_t flags = boss->flags;
        for (int seed = 1; seed < 2000; seed++) {
            boss->action = state;
            boss->flags = flags;
            boss->dx = 0;
            boss->actionTime = boss->thinkTime = boss->counter = 0;
            seedRandom(seed);
            // State functions take no argument, so the boss is handed over through self before the
            // call.
            self = boss;
            boss->action();
            if (wanted(boss)) {
                return true;
            }
        }
        return false;
    }

    // Null until tanksInYard has run.
    void (*thinkState)() = nullptr;
};

// --- the framework ------------------------------------------------------------

TEST_F(Bosses, TableCreatesTheStagesBossesOnlyOnBossStages)
{
    // A boss appears only when the map name and the stage row agree: the depot gets both tanks and
    // the supply hook, an unknown BioMech stage gets nothing, and Grasslands gets nothing even
    // with the depot's stage name.
    struct Case {
        const char* mapName;
        const char* stageName;
        int bosses;
        bool hook;
    } cases[] = {
        {"BioMech Supply Depot", "BioMech Supply Depot", 2, true},
        {"BioMech Nowhere", "BioMech Nowhere", 0, false},
        {"Grasslands", "BioMech Supply Depot", 0, false},
    };
    for (const Case& c : cases) {
        map.clear();
        map.setName(c.mapName);
        loadBosses(c.stageName);
        int count = 0;
        for (Boss* boss : map.bosses) {
            count += (boss != nullptr) ? 1 : 0;
        }
        EXPECT_EQ(c.bosses, count) << c.mapName;
        EXPECT_EQ(c.hook, map.bossHook != nullptr) << c.mapName;
        if (map.bossStage && !c.hook) {
            doBosses();  // a stage without a row runs with empty slots and no hook
        }
    }
}

TEST_F(Bosses, SupplyDepotSetsUpBothTanksDormantInTheirBays)
{
    // With skill 2 both tanks get 130 health, and the bar scale is 200 over that: 200 / 130.
    game.skill = 2;
    loadBosses(map.name);
    Boss* cannon = tank(0);
    Boss* mortar = tank(1);
    ASSERT_NE(nullptr, cannon);
    ASSERT_NE(nullptr, mortar);
    EXPECT_STREQ("BioMech Tank V1.1", cannon->name);
    EXPECT_STREQ("BioMech Tank V2.6", mortar->name);
    EXPECT_EQ(130, cannon->health);
    EXPECT_EQ(130, mortar->maxHealth);
    // The bays: V1.1 at x 900 facing 0, V2.6 at x 420 and y 8256 facing 1.
    EXPECT_EQ(900, cannon->x);
    EXPECT_EQ(420, mortar->x);
    EXPECT_EQ(8256, mortar->y);
    EXPECT_FALSE(cannon->active || mortar->active);
    EXPECT_EQ(0, cannon->face);
    EXPECT_EQ(1, mortar->face);
    EXPECT_TRUE(cannon->hasFlag(ENT_AIMS | ENT_BOSS));
    EXPECT_FALSE(mortar->hasFlag(ENT_AIMS));
    EXPECT_EQ(&weapon[6], cannon->currentWeapon);
    EXPECT_EQ(&weapon[20], mortar->currentWeapon);
    EXPECT_EQ(cannon, map.mainBossPart);
    EXPECT_FLOAT_EQ(200.0f / 130, map.bossBarScale);

    // dormant tanks are moved but never think
    map.bossHook = nullptr;
    // For a hundred frames a dormant tank stays at x 900 and does not start teleporting.
    for (int frame = 0; frame < 100; frame++) {
        doBosses();
    }
    EXPECT_EQ(900, cannon->x);
    EXPECT_FALSE(cannon->hasFlag(ENT_TELEPORTING));
}

TEST_F(Bosses, ActionRunsOnceBothTimersHaveRunOut)
{
    struct Case {
        int actionTime, thinkTime, firstFrame;
    } cases[] = {{5, 2, 6}, {1, 1, 1}, {0, 0, 1}, {2, 2, 3}};
    for (const Case& c : cases) {
        map.clear();
        map.setName("BioMech Test");
        Boss* boss = plainBoss(3, 300, 300);
        boss->actionTime = c.actionTime;
        boss->thinkTime = c.thinkTime;
        actions = 0;
        int frame = 0;
        // The 20-frame cap keeps a boss that never acts from hanging the test.
        while (actions == 0 && frame < 20) {
            frame++;
            doBosses();
        }
        EXPECT_EQ(c.firstFrame, frame) << c.actionTime << "/" << c.thinkTime;
    }
}

TEST_F(Bosses, PlayerShotsAgainstShieldsAndImmunity)
{
    struct Case {
        const char* what;
        int shield;
        uint32_t flags;
        int bulletKind;
        int healthLost;
        bool deflected;
        // A shield of another kind bounces the shot back unharmed with no reaction; a matching
        // kind or no shield lets 3 damage through; ENT_IMMUNE takes no damage but still reacts;
        // kind 2 damages and keeps flying.
        bool bulletLives;
    } cases[] = {
        {"plain hit", BOSS_NO_SHIELD, 0, 0, 3, false, false},
        {"shield of another kind", 4, 0, 0, 0, true, true},
        {"shield of the same kind", 4, 0, 4, 3, false, false},
        {"immune", BOSS_NO_SHIELD, ENT_IMMUNE, 0, 0, false, false},
        {"laser passes through", BOSS_NO_SHIELD, 0, 2, 3, false, true},
    };
    for (const Case& c : cases) {
        map.clear();
        map.setName("BioMech Test");
        Boss* boss = plainBoss(0, 300, 300);
        boss->shieldFrequency = c.shield;
        boss->flags |= c.flags;
        boss->react = countReaction;
        reactions = 0;
        Entity* shot = playerShot(305, 305, c.bulletKind, 3);
        bulletHitsBosses(shot);
        EXPECT_EQ(50 - c.healthLost, boss->health) << c.what;
        EXPECT_EQ(c.deflected, shot->owner == boss) << c.what;
        EXPECT_EQ(c.bulletLives, shot->health > 0) << c.what;
        EXPECT_EQ(c.deflected ? 0 : 1, reactions) << c.what;
        if (c.deflected) {
            // The bounced shot flies back at -3, -2 with health 110 and without weightlessness, so
            // it falls.
            EXPECT_FLOAT_EQ(-3, shot->dx) << c.what;
            EXPECT_FLOAT_EQ(-2, shot->dy) << c.what;
            EXPECT_EQ(110, shot->health) << c.what;
            EXPECT_FALSE(shot->hasFlag(ENT_WEIGHTLESS)) << c.what;
        }
    }
}

TEST_F(Bosses, EnemyShotsAndMissesLeaveBossesAlone)
{
    map.setName("BioMech Test");
    Boss* boss = plainBoss(0, 300, 300);
    Entity* enemyShot = playerShot(305, 305, 0, 3);
    // A shot owned by the boss does it no harm, and the second shot, 300 pixels to the right,
    // misses and stays alive.
    enemyShot->owner = boss;
    bulletHitsBosses(enemyShot);
    Entity* miss = playerShot(600, 305, 0, 3);
    bulletHitsBosses(miss);
    EXPECT_EQ(50, boss->health);
    EXPECT_GT(miss->health, 0);
}

TEST_F(Bosses, BeatenBossWaitsForItsBulletsThenLeavesItsSlot)
{
    map.setName("BioMech Test");
    map.addObjective("Destroy the test boss", "Test Boss", 1, true);
    Boss* boss = plainBoss(4, 300, 300);
    setMainBossPart(boss);
    // Health below zero beats the boss, while referenced 1 keeps its slot for one more frame even
    // though the objective is already met.
    boss->health = -100;
    boss->referenced = 1;
    doBosses();
    EXPECT_EQ(boss, map.bosses[4]) << "a bullet it fired still names it";
    EXPECT_TRUE(requiredObjectivesMet());
    doBosses();
    EXPECT_EQ(nullptr, map.bosses[4]);
    EXPECT_EQ(nullptr, map.mainBossPart);
}

TEST_F(Bosses, SpawnPointAndLineWakeOnlyLivingBosses)
{
    map.setName("BioMech Test");
    Boss* living = plainBoss(2, 300, 300);
    Boss* beaten = plainBoss(3, 400, 300);
    living->active = beaten->active = false;
    beaten->health = 0;
    wakeBossSlot(2);
    wakeBossSlot(3);
    // Slot 12 holds no boss, and waking it changes nothing; the beaten boss at health 0 is not
    // woken.
    wakeBossSlot(12);
    EXPECT_TRUE(living->active);
    EXPECT_FALSE(beaten->active);

    living->active = false;
    setMainBossPart(living);
    // The scale is 200 over maxHealth: 200 / 50 = 4.
    EXPECT_FLOAT_EQ(4.0f, map.bossBarScale);
    activateMainBoss();
    EXPECT_TRUE(living->active);
}

TEST_F(Bosses, BarShowsWhatIsLeftOfTheMainBossPart)
{
    // drawHud draws text, so TTF is started and any missing font is opened from the staged
    // vera.ttf.
    if (TTF_WasInit() == 0) {
        TTF_Init();
    }
    for (TTF_Font*& font : graphics.fonts) {
        if (font == nullptr) {
            font = TTF_OpenFont(QUARROW_STAGE_DIR "/data/vera.ttf", 10);
        }
    }
    for (const char* name : {"HealthBlock", "HealthBlockEmpty", "WarningBlock", "OxygenBlock", "OxygenBlockEmpty"}) {
        box(name, 10, 10);
    }
    engine.zoom = 0;
    engine.infoTimer = -1;
    map.setName("BioMech Test");
    Boss* boss = plainBoss(0, 300, 300);
    boss->maxHealth = 90;
    setMainBossPart(boss);
    struct Case {
        int health, redPixels;
    } cases[] = {{90, 200}, {45, 100}, {1, 2}, {0, 0}};
    for (const Case& c : cases) {
        boss->health = c.health;
        drawHud();
        int red = 0;
        for (int x = 260; x < 480; x++) {
            red += (gfxtest::pixelAt(graphics.screen, x, 468) == graphics.red) ? 1 : 0;
        }
        EXPECT_EQ(c.redPixels, red) << "health " << c.health;
    }
    // With no main boss part there is no bar: the pixel at x 300 is not red.
    setMainBossPart(nullptr);
    drawHud();
    EXPECT_NE(graphics.red, gfxtest::pixelAt(graphics.screen, 300, 468)) << "no bar without a boss";
}

// --- the tanks ------------------------------------------------------------------

TEST_F(Bosses, WokenCannonTankTeleportsIntoTheYard)
{
    tanksInYard();
    Boss* cannon = tank(0);
    EXPECT_TRUE(cannon->active);
    // V1.1 arrives somewhere between x 416 and 928, while V2.6 stays dormant.
    EXPECT_GE(cannon->x, 416);
    EXPECT_LE(cannon->x, 928);
    EXPECT_FALSE(tank(1)->active);
    EXPECT_NE(nullptr, thinkState);
}

TEST_F(Bosses, TankDrivesTowardsAPointHalfAScreenLeftOfTheHero)
{
    tanksInYard();
    Boss* cannon = tank(0);
    struct Case {
        float heroX;
        float dx;
    } cases[] = {{cannon->x + 400, 2}, {cannon->x + 100, -2}, {cannon->x - 300, -2}};
    for (const Case& c : cases) {
        player.x = c.heroX;
        cannon->action = thinkState;
        // The drive is the outcome that sets actionTime to 60; other seeds choose other moves.
        ASSERT_TRUE(actUntil(cannon, [](Boss* b) { return b->actionTime == 60; }));
        EXPECT_FLOAT_EQ(c.dx, cannon->dx) << "hero at " << c.heroX;
        EXPECT_EQ(1, cannon->thinkTime);
        // The tank faces 0 when it is left of the hero and 1 otherwise.
        EXPECT_EQ(cannon->x < player.x ? 0 : 1, cannon->face);
    }
}

TEST_F(Bosses, BeamChargesImmuneThenBurnsEverythingInItsPath)
{
    tanksInYard();
    Boss* cannon = tank(0);
    player.x = cannon->x + 300;  // on the floor, under the beam
    cannon->action = thinkState;
    // First a seed that brings the tank to a stop, then from that stop a seed that starts the
    // charge, which sets ENT_IMMUNE and a count between 35 and 80.
    ASSERT_TRUE(actUntil(cannon, [](Boss* b) { return b->thinkTime == 2 && b->dx == 0 && b->actionTime == 0; }));
    ASSERT_TRUE(actUntil(cannon, [](Boss* b) { return b->hasFlag(ENT_IMMUNE); }));
    EXPECT_GE(cannon->counter, 35);
    EXPECT_LE(cannon->counter, 80);
    EXPECT_EQ(0, cannon->face);

    // no damage and no retreat while charging, however often it is hit
    for (int hit = 0; hit < 300; hit++) {
        // Three hundred one-damage hits leave health at 65 and do not start a retreat.
        bulletHitsBosses(playerShot(cannon->x + 5, cannon->y + 5, 0, 1));
    }
    EXPECT_FALSE(cannon->hasFlag(ENT_TELEPORTING));
    EXPECT_EQ(65, cannon->health);

    int charges = cannon->counter;
    map.particles.clear();
    int frame = 0;
    // One charge step every other frame, each adding two particles: a count of 40 takes about 80
    // frames and leaves 80 particles.
    while (cannon->counter > 0 && frame < 400) {
        doBosses();
        frame++;
    }
    EXPECT_NEAR(charges * 2, frame, 2) << "one charge step every other frame";
    EXPECT_EQ(charges * 2, map.particles.size());
    void (*fire)() = cannon->action;
    // The beam fires until immunity drops; with nothing in its path it adds 800 * 25 sparks, then
    // the tank goes back to thinking, and the hero on the floor below keeps 10 health.
    while (cannon->hasFlag(ENT_IMMUNE) && frame < 400) {
        doBosses();
        frame++;
    }
    EXPECT_EQ(charges * 2 + 800 * 25, map.particles.size()) << "an empty path: only the beam's own sparks";
    EXPECT_EQ(90, cannon->actionTime);
    EXPECT_EQ(2, cannon->thinkTime);
    EXPECT_EQ(thinkState, cannon->action);
    EXPECT_EQ(10, player.health);

    // the hero and a trooper in the air, level with the beam
    player.y = cannon->y;
    Entity* trooper = zorp(cannon->x + 500, cannon->y, 5);
    // The fire state is run again by hand with immunity set, as after a charge; level with the
    // beam, the hero burns and is thrown at dx 10, the trooper ends at -1, and immunity ends.
    cannon->action = fire;
    cannon->flags |= ENT_IMMUNE;
    self = cannon;
    cannon->action();
    EXPECT_LE(player.health, 0) << "the beam burns the hero";
    EXPECT_FLOAT_EQ(10, player.dx) << "thrown the way the beam points";
    EXPECT_EQ(-1, trooper->health);
    EXPECT_FALSE(cannon->hasFlag(ENT_IMMUNE));
}

TEST_F(Bosses, HitTankRetiresAndWakesTheOther)
{
    tanksInYard();
    Boss* cannon = tank(0);
    Boss* mortar = tank(1);
    int frame = 0;
    // Zero-damage shots are fired until the tank starts to teleport, with 1000 as the limit.
    while (!cannon->hasFlag(ENT_TELEPORTING) && frame < 1000) {
        bulletHitsBosses(playerShot(cannon->x + 5, cannon->y + 5, 0, 0));
        frame++;
    }
    ASSERT_TRUE(cannon->hasFlag(ENT_TELEPORTING));
    // While teleporting, dx and dy hold the destination rather than a speed: here 915, 8256.
    EXPECT_EQ(915, cannon->dx);
    EXPECT_EQ(8256, cannon->dy);
    // Once V1.1 is inactive, V2.6 becomes the main part and teleports towards x 416 to 928, y
    // 8576.
    for (frame = 0; frame < 400 && cannon->active; frame++) {
        doBosses();
    }
    EXPECT_FALSE(cannon->active);
    EXPECT_TRUE(mortar->active);
    EXPECT_EQ(mortar, map.mainBossPart);
    EXPECT_TRUE(mortar->hasFlag(ENT_TELEPORTING));
    EXPECT_GE(mortar->dx, 416);
    EXPECT_LE(mortar->dx, 928);
    EXPECT_EQ(8576, mortar->dy);

    // with V2.6 gone V1.1 never retires
    deleteBoss(mortar);
    map.bosses[1] = nullptr;
    cannon->active = true;
    for (int hit = 0; hit < 300; hit++) {
        bulletHitsBosses(playerShot(cannon->x + 5, cannon->y + 5, 0, 0));
    }
    EXPECT_FALSE(cannon->hasFlag(ENT_TELEPORTING));
}

// The tanks come home to the shelves of the real Supply Depot: a tank
// teleporting up from the yard arrives short of its spot, and must still
// end up on its shelf rather than in a wall or back in the yard.
TEST_F(Bosses, RetiredTanksRestInTheirBaysOfTheSupplyDepot)
{
    // The test stops here if the real depot tiles failed to load.
    ASSERT_NO_FATAL_FAILURE(loadRealStageTiles("supply"));
    tanksInYard();
    Boss* cannon = tank(0);
    Boss* mortar = tank(1);
    // The shelf is row 262, whose top is at 8384, so a tank resting there has y 8384 - 57 = 8327.
    const float bayFloorY = 262 * 32 - TANK_H;
    // V1.1 leaves, then V2.6, then V1.1 again after coming back from its bay.
    for (Boss* leaving : {cannon, mortar, cannon}) {
        for (int hit = 0; hit < 1000 && !leaving->hasFlag(ENT_TELEPORTING); hit++) {
            bulletHitsBosses(playerShot(leaving->x + 5, leaving->y + 5, 0, 0));
        }
        ASSERT_TRUE(leaving->hasFlag(ENT_TELEPORTING));
        Boss* coming = (leaving == cannon) ? mortar : cannon;
        // Frames run until the leaving tank is inactive, then 200 more so it can settle on its
        // shelf and the other tank can arrive.
        for (int frame = 0; frame < 400 && leaving->active; frame++) {
            doBosses();
        }
        for (int frame = 0; frame < 200; frame++) {
            doBosses();
        }
        EXPECT_FALSE(leaving->active);
        EXPECT_FLOAT_EQ(bayFloorY, leaving->y) << leaving->name << " rests on its shelf";
        EXPECT_TRUE(coming->active);
        // Anything below y 8500 is down in the yard, well under the shelves.
        EXPECT_GT(coming->y, 8500) << coming->name << " is down in the yard";
        coming->action = thinkState;  // both tanks' own think would drive it about; hold it
        coming->actionTime = 10000;
    }
}

TEST_F(Bosses, DestroyingBothTanksMeetsTheObjectivesAndDropsTheBar)
{
    map.addObjective("Destroy BioMech Tank V1.1", "BioMech Tank V1.1", 1, true);
    map.addObjective("Destroy BioMech Tank V2.6", "BioMech Tank V2.6", 1, true);
    tanksInYard();
    Boss* mortar = tank(1);
    // At zero health the tank burns for at least 50 frames before its slot empties; with V2.6
    // still alive the objectives are not yet met.
    tank(0)->health = 0;
    int frame = 0;
    for (; frame < 400 && tank(0) != nullptr; frame++) {
        doBosses();
    }
    EXPECT_EQ(nullptr, tank(0));
    EXPECT_GE(frame, 50) << "it burns for a while first";
    EXPECT_FALSE(requiredObjectivesMet());
    EXPECT_TRUE(mortar->active) << "the other tank comes in";
    EXPECT_EQ(mortar, map.mainBossPart);

    // V2.6 is killed only after its teleport into the yard has ended.
    for (frame = 0; frame < 400 && mortar->hasFlag(ENT_TELEPORTING); frame++) {
        doBosses();
    }
    mortar->health = 0;
    for (frame = 0; frame < 400 && tank(1) != nullptr; frame++) {
        doBosses();
    }
    EXPECT_EQ(nullptr, tank(1));
    // With both tanks gone, the bar has no part left and both objectives are met.
    EXPECT_EQ(nullptr, map.mainBossPart);
    EXPECT_TRUE(requiredObjectivesMet());
}

TEST_F(Bosses, SupplyHookDropsAnItemAndKeepsTheTwoGuardsUp)
{
    std::string items;
    // Item kinds 0 to 23 are defined, so any drop id has a definition: an id, a quoted name, then
    // the remaining fields.
    for (int kind = 0; kind < 24; kind++) {
        items += std::to_string(kind) + " \"Item " + std::to_string(kind) + "\" Shot 1\n";
    }
    readItemDefinitions(&items[0]);
    // These are the three enemy names the hook may spawn.
    for (const char* name : {"Red Zorp", "Red Zorp 1", "Red Zorp 2"}) {
        defineEnemy(("\"" + std::string(name) + "\" ZorpRight ZorpLeft ZorpHurt \"Pistol\" 10 40 0").c_str());
    }
    loadBosses(map.name);
    ASSERT_EQ(supplyDropHook, map.bossHook);

    supplyDropHook();
    EXPECT_EQ(1, map.items.size());
    const Entity* item = static_cast<Entity*>(map.items.getHead()->next);
    // The drop is one of ids 1, 5, 6 or 7 and carries ENT_DIES.
    EXPECT_TRUE(item->id == 1 || item->id == 5 || item->id == 6 || item->id == 7);
    EXPECT_TRUE(item->hasFlag(ENT_DIES));
    ASSERT_NE(nullptr, findEnemy("Red Zorp 1"));
    // The guards stand at x 1100 and x 120, and the timer is set to between 600 and 900.
    EXPECT_EQ(1100, findEnemy("Red Zorp 1")->x);
    EXPECT_EQ(120, findEnemy("Red Zorp 2")->x);
    EXPECT_GE(map.bossHookTimer, 600);
    EXPECT_LE(map.bossHookTimer, 900);

    // Normal sends only the two guards, and never a second of either
    for (int drop = 0; drop < 20; drop++) {
        // The timer is zeroed before each of the 20 drops, so every call is due.
        map.bossHookTimer = 0;
        supplyDropHook();
    }
    EXPECT_EQ(2, map.enemies.size());
    EXPECT_EQ(nullptr, findEnemy("Red Zorp"));

    // a fallen guard is replaced at the next drop, and not before
    map.enemies.remove(map.enemies.getHead(), map.enemies.getHead()->next);
    EXPECT_EQ(nullptr, findEnemy("Red Zorp 1"));
    // The previous drop has already reset the timer, so this call brings no replacement.
    supplyDropHook();
    EXPECT_EQ(nullptr, findEnemy("Red Zorp 1"));
    map.bossHookTimer = 0;
    supplyDropHook();
    EXPECT_NE(nullptr, findEnemy("Red Zorp 1"));

    // nothing happens while the hero is down
    map.bossHookTimer = 0;
    // With the hero at zero health the hook adds nothing, even though the timer is due.
    player.health = 0;
    int itemsBefore = map.items.size();
    supplyDropHook();
    EXPECT_EQ(itemsBefore, map.items.size());
}

}  // namespace
