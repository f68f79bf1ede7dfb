// The BioMech Assimilator jetpack droid: its place in the boss table, the
// shield frequencies and what each looks like, the timers of its states,
// evading, the orb bombs, its death, and the stage hook's restocking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>

#include "bosses/boss.h"
#include "bosses/droid.h"
#include "entities/enemies.h"
#include "mission/items.h"
#include "mission/objectives.h"
#include "test_entity_fixture.h"
#include "world/objects.h"

using namespace enttest;

namespace {

const int DROID_W = 42, DROID_H = 44;
const int HALL_FLOOR_ROW = 151;

class Droid : public BossTest {
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        for (int n = 1; n <= 4; n++) {
            box(("JetpackZorpRight" + std::to_string(n)).c_str(), DROID_W, DROID_H);
            box(("JetpackZorpLeft" + std::to_string(n)).c_str(), DROID_W, DROID_H);
        }
        box("DroidOrb", 16, 16);
        box("JetpackZorpDie", DROID_W, DROID_H);
        setWeapon(1, "Machine Gun", 1, 1, 100, 12, 0, 8, ENT_WEIGHTLESS);
        setWeapon(19, "Alien Laser Cannon", 2, 1, 100, 12, 0, 25, ENT_WEIGHTLESS | ENT_BOUNCES);
        floor(HALL_FLOOR_ROW, 60, 120);
        placeHero(2600, HALL_FLOOR_ROW);
        enterBossStage("BioMech Assimilator");
    }

    static Boss* droid() { return map.bosses[0]; }

    // Runs a state once with each seed until the outcome is the wanted one,
    // putting the boss's state back before each try.
    template <class Wanted>
    static bool actUntil(Boss* boss, void (*state)(), Wanted wanted)
    {
        uint32_t flags = boss->flags;
        for (int seed = 1; seed < 3000; seed++) {
            boss->action = state;
            boss->flags = flags;
            seedRandom(seed);
            act(boss);
            if (wanted(boss)) {
                return true;
            }
        }
        return false;
    }

    static Entity* playerShot(const Boss* target, int kind)
    {
        return BossTest::playerShot(target->x + 4, target->y + 4, kind, 1, ENT_WEIGHTLESS);
    }
};

TEST_F(Droid, AssimilatorSetsUpTheDroidAwakeAndFiveParkedOrbs)
{
    ASSERT_NE(nullptr, droid());
    EXPECT_STREQ("BioMech Jetpack Zorp", droid()->name);
    EXPECT_EQ(30, droid()->health);
    EXPECT_EQ(30, droid()->maxHealth);
    EXPECT_EQ(3172, droid()->x);
    EXPECT_EQ(4646, droid()->y);
    EXPECT_TRUE(droid()->active);
    EXPECT_TRUE(droid()->hasFlag(ENT_FLIES | ENT_BOSS));
    EXPECT_EQ(1, droid()->face);
    EXPECT_EQ(getWeaponByName("Aimed Pistol"), droid()->currentWeapon);
    EXPECT_EQ(droid(), map.mainBossPart);
    EXPECT_FLOAT_EQ(200.0f / 30, map.bossBarScale);
    EXPECT_EQ(droidStageHook, map.bossHook);
    for (int slot = 1; slot <= 5; slot++) {
        Boss* orb = map.bosses[slot];
        ASSERT_NE(nullptr, orb) << slot;
        EXPECT_STREQ("Orb Bomb", orb->name);
        EXPECT_FALSE(orb->active);
        EXPECT_EQ(9999, orb->x);
        EXPECT_TRUE(orb->hasFlag(ENT_FLIES));
    }
    EXPECT_EQ(nullptr, map.bosses[6]);

    // its first state, two frames on, tunes the shield
    map.bossHook = nullptr;
    EXPECT_EQ(BOSS_NO_SHIELD, droid()->shieldFrequency);
    doBosses();
    doBosses();
    EXPECT_EQ(BOSS_NO_SHIELD, droid()->shieldFrequency);
    doBosses();
    EXPECT_NE(BOSS_NO_SHIELD, droid()->shieldFrequency);
}

// Every frequency shows its own weapon and colours; 3 is never used, and
// only the tuned weapon kind gets through.
TEST_F(Droid, ShieldFrequencyChangesWeaponLooksAndWhatHurts)
{
    struct Case {
        int frequency;
        Weapon* weapon;
        uint32_t flag;
        const char* right;
    } cases[] = {
        {0, &weapon[11], ENT_AIMS, "JetpackZorpRight1"},
        {1, &weapon[1], ENT_BURSTFIRE, "JetpackZorpRight2"},
        {2, &weapon[19], 0, "JetpackZorpRight3"},
        {4, &weapon[12], ENT_AIMS, "JetpackZorpRight4"},
    };
    std::set<int> seen;
    for (int seed = 1; seed < 200; seed++) {
        droid()->action = droidChangeFrequency;
        seedRandom(seed);
        act(droid());
        seen.insert(droid()->shieldFrequency);
    }
    EXPECT_EQ((std::set<int>{0, 1, 2, 4}), seen);

    droid()->react = nullptr;
    for (const Case& c : cases) {
        droid()->flags |= ENT_AIMS | ENT_BURSTFIRE;
        ASSERT_TRUE(actUntil(droid(), droidChangeFrequency,
                             [&](Boss* d) { return d->shieldFrequency == c.frequency; }));
        EXPECT_EQ(c.weapon, droid()->currentWeapon) << c.frequency;
        EXPECT_EQ(c.flag, droid()->flags & (ENT_AIMS | ENT_BURSTFIRE)) << c.frequency;
        EXPECT_STREQ(c.right, droid()->sprite[0]->name) << c.frequency;
        EXPECT_EQ(droidFreakOut, droid()->action);
        EXPECT_EQ(5, droid()->counter) << "five puffs of freak-out";

        int health = droid()->health;
        Entity* wrong = playerShot(droid(), (c.frequency + 1) % 3);
        bulletHitsBosses(wrong);
        EXPECT_EQ(droid(), wrong->owner) << "deflected, frequency " << c.frequency;
        Entity* right = playerShot(droid(), c.frequency);
        bulletHitsBosses(right);
        EXPECT_EQ(health - 1, droid()->health) << c.frequency;
    }
}

TEST_F(Droid, StatesKeepTheirTimersAndReturnToThinking)
{
    // the freak-out puffs five times, ten frames apart, then thinks
    droid()->action = droidFreakOut;
    droid()->shieldFrequency = 2;
    droid()->counter = 5;
    int particles = map.particles.size();
    for (int puff = 0; puff < 5; puff++) {
        EXPECT_EQ(droidFreakOut, droid()->action) << puff;
        act(droid());
        EXPECT_EQ(10, droid()->actionTime);
        EXPECT_EQ(2, droid()->thinkTime);
    }
    EXPECT_EQ(droidThink, droid()->action);
    EXPECT_EQ(particles + 100, map.particles.size());

    // think picks every state in time
    std::set<void (*)()> picked;
    for (int seed = 1; seed < 500; seed++) {
        droid()->action = droidThink;
        seedRandom(seed);
        act(droid());
        picked.insert(droid()->action);
        EXPECT_EQ(2, droid()->actionTime);
    }
    EXPECT_EQ((std::set<void (*)()>{droidDash, droidFire, droidWander, droidLaunchOrb, droidChangeFrequency}),
              picked);

    // dash: straight at the hero, 2 along the longer axis
    droid()->setPosition(3000, 4700);
    player.setPosition(2600, 4800);
    droid()->action = droidDash;
    act(droid());
    EXPECT_FLOAT_EQ(-2, droid()->dx);
    EXPECT_FLOAT_EQ(0.5f, droid()->dy);
    EXPECT_EQ(10, droid()->actionTime);
    EXPECT_EQ(10, droid()->thinkTime);
    EXPECT_EQ(1, droid()->face);
    EXPECT_EQ(droidThink, droid()->action);

    droid()->action = droidWander;
    act(droid());
    EXPECT_EQ(90, droid()->actionTime);
    EXPECT_LE(std::fabs(droid()->dx), 2.0f);
    EXPECT_EQ(droidThink, droid()->action);

    // fire: one shot per step, the weapon's reload apart; spread plasma in
    // threes; back to think after the last
    droid()->currentWeapon = &weapon[11];
    droid()->flags |= ENT_AIMS;
    droid()->action = droidFire;
    droid()->counter = 2;
    int shots = map.bullets.size();
    act(droid());
    EXPECT_EQ(40, droid()->actionTime);
    EXPECT_EQ(droidFire, droid()->action);
    droid()->currentWeapon = &weapon[12];
    act(droid());
    EXPECT_EQ(30, droid()->actionTime);
    EXPECT_EQ(droidThink, droid()->action);
    EXPECT_EQ(shots + 4, map.bullets.size());

    // the hero down: the droid stops where it is
    player.health = 0;
    droid()->dx = droid()->dy = 3;
    droid()->action = droidThink;
    act(droid());
    EXPECT_EQ(0, droid()->dx);
    EXPECT_EQ(0, droid()->dy);
}

TEST_F(Droid, HitDroidSometimesEvadesImmuneAndComesBackOnANewFrequency)
{
    droid()->shieldFrequency = 1;
    int evasions = 0;
    for (int seed = 1; seed <= 1000; seed++) {
        droid()->action = droidThink;
        droid()->flags &= ~ENT_IMMUNE;
        seedRandom(seed);
        self = droid();
        droidReact();
        evasions += (droid()->action == droidEvade) ? 1 : 0;
    }
    EXPECT_GT(evasions, 50);
    EXPECT_LT(evasions, 150);
    EXPECT_TRUE(droid()->hasFlag(ENT_IMMUNE));
    ASSERT_EQ(droidEvade, droid()->action);
    EXPECT_EQ(5, droid()->counter);

    int health = droid()->health;
    droid()->react = nullptr;
    bulletHitsBosses(playerShot(droid(), droid()->shieldFrequency));
    EXPECT_EQ(health, droid()->health) << "immune while evading";

    droid()->y = 4810;
    for (int dart = 0; dart < 5; dart++) {
        EXPECT_EQ(droidEvade, droid()->action) << dart;
        act(droid());
        EXPECT_LE(std::fabs(droid()->dx), 8.0f);
        EXPECT_FLOAT_EQ(-2, droid()->dy) << "low down it always climbs";
    }
    EXPECT_FALSE(droid()->hasFlag(ENT_IMMUNE));
    EXPECT_EQ(droidChangeFrequency, droid()->action);
}

// Normal: speed 2, one health point, bursting only at random.
TEST_F(Droid, OrbsLaunchOneAtATimeHomeBurstAndReturnToTheirSlots)
{
    for (int n = 1; n <= 5; n++) {
        droid()->action = droidLaunchOrb;
        act(droid());
        Boss* orb = map.bosses[n];
        EXPECT_TRUE(orb->active) << n;
        EXPECT_EQ(1, orb->health);
        EXPECT_EQ(droid()->x, orb->x);
        EXPECT_EQ(droid()->y + 20, orb->y);
        EXPECT_EQ(orbHome, orb->action);
        EXPECT_EQ(90, droid()->actionTime);
        EXPECT_EQ(droidThink, droid()->action);
    }
    droid()->action = droidLaunchOrb;
    droid()->actionTime = 0;
    act(droid());
    EXPECT_EQ(droidThink, droid()->action) << "all five out: back to thinking";
    EXPECT_EQ(0, droid()->actionTime);

    // homing on normal: a step of 2 along the longer axis; right beside
    // the hero it still bursts only one time in ten
    Boss* orb = map.bosses[1];
    int bursts = 0;
    for (int seed = 1; seed <= 1000; seed++) {
        orb->health = 1;
        orb->setPosition(player.x + 5, player.y + 4);
        seedRandom(seed);
        act(orb);
        bursts += (orb->health < 0) ? 1 : 0;
    }
    EXPECT_FLOAT_EQ(-2, orb->dx);
    EXPECT_FLOAT_EQ(-1.6f, orb->dy);
    EXPECT_GT(bursts, 50);
    EXPECT_LT(bursts, 150);
    EXPECT_GE(orb->actionTime, 10);
    EXPECT_LE(orb->actionTime, 90);

    // from hard up, close to the hero it always bursts
    game.skill = SKILL_HARD;
    orb->health = 2;
    orb->setPosition(player.x + 10, player.y + 10);
    act(orb);
    EXPECT_EQ(-1, orb->health);

    // a burst orb blows up once and waits in its slot to go again
    map.bossHook = nullptr;
    droid()->active = false;
    doBosses();
    EXPECT_FALSE(orb->active);
    EXPECT_EQ(9999, orb->x);
    EXPECT_EQ(orb, map.bosses[1]);
    EXPECT_EQ(orbIdle, orb->action);
    droid()->action = droidLaunchOrb;
    act(droid());
    EXPECT_TRUE(orb->active);
    EXPECT_EQ(2, orb->health);
}

TEST_F(Droid, DestroyedDroidCompletesTheFightAndDropsTheBar)
{
    map.addObjective("Destroy the BioMech Jetpack Zorp", "BioMech Jetpack Zorp", 1, true);
    map.bossHook = nullptr;
    droid()->health = 0;
    int frame = 0;
    for (; frame < 400 && droid() != nullptr; frame++) {
        doBosses();
    }
    EXPECT_EQ(nullptr, droid());
    EXPECT_GE(frame, 50) << "it breaks up for a while first";
    EXPECT_EQ(nullptr, map.mainBossPart);
    EXPECT_TRUE(requiredObjectivesMet());
    EXPECT_NE(nullptr, map.bosses[1]) << "the orbs stay";
}

TEST_F(Droid, HookRestocksTheFourWeaponsAndSendsEyeDroids)
{
    std::string items;
    for (int kind = 0; kind < 24; kind++) {
        items += std::to_string(kind) + " \"Item " + std::to_string(kind) + "\" Shot 1\n";
    }
    readItemDefinitions(&items[0]);
    defineEnemy("\"Eye Droid V4.0\" ZorpRight ZorpLeft ZorpHurt \"Pistol\" 4 20 0");
    player.setPosition(2600, 4700);

    droidStageHook();
    std::set<int> stocked;
    int decaying = 0;
    for (GameObject* o = map.items.getHead()->next; o != nullptr; o = o->next) {
        const Entity* item = static_cast<Entity*>(o);
        if (item->hasFlag(ENT_DIES)) {
            decaying++;
            EXPECT_TRUE(item->id == 5 || item->id == 6);
        } else {
            stocked.insert(item->id);
        }
    }
    EXPECT_EQ((std::set<int>{0, 1, 2, 4}), stocked);
    EXPECT_LE(decaying, 2);
    EXPECT_GE(map.bossHookTimer, 600);
    EXPECT_LE(map.bossHookTimer, 900);

    // no second of a stocked weapon while one lies there
    int before = map.items.size();
    map.bossHookTimer = 0;
    droidStageHook();
    EXPECT_LE(map.items.size(), before + 2);

    // hard sends an eye droid every time
    game.skill = SKILL_HARD;
    for (int n = 0; n < 10; n++) {
        map.bossHookTimer = 0;
        int enemies = map.enemies.size();
        droidStageHook();
        EXPECT_EQ(enemies + 1, map.enemies.size()) << n;
    }

    // nothing while the hero is down
    player.health = 0;
    map.bossHookTimer = 0;
    before = map.items.size();
    droidStageHook();
    EXPECT_EQ(before, map.items.size());
}

// The size of a drawn frame, read from the PNG header of the staged picture.
static bool framePixels(const char* entry, int& w, int& h)
{
    std::ifstream png(std::string(QUARROW_STAGE_DIR "/") + entry, std::ios::binary);
    unsigned char header[24] = {};
    if (!png.read(reinterpret_cast<char*>(header), sizeof header)) {
        return false;
    }
    w = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
    h = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
    return true;
}

// The hit box is the first frame's size, so every shield's frames and the
// tumbling frame must match the box these tests fly: a frequency change
// would otherwise grow the droid into a wall.
TEST_F(Droid, DrawnFramesMatchTheBoxItFlies)
{
    const char* const firstFrames[] = {"jet1a", "jet1b", "jet2a", "jet2b", "jet3a", "jet3b", "jet4a",
                                       "jet4b", "jet1a_m", "jet4b_m", "jetDie0"};
    for (const char* frame : firstFrames) {
        std::string entry = std::string("gfx/sprites/zorps/") + frame + ".png";
        int w = 0;
        int h = 0;
        ASSERT_TRUE(framePixels(entry.c_str(), w, h)) << entry;
        EXPECT_EQ(DROID_W, w) << entry;
        EXPECT_EQ(DROID_H, h) << entry;
    }
}

// The hall is columns 72-115 and rows 128-150; its west door, rows 145-150,
// opens on the assembly corridor, and a droid chasing the hero may poke
// two tiles out through it. No box ever covers a solid cell: the mover
// tests only a box's corner rows and columns, so this is what holds a box
// taller or wider than a tile off the ledges. It may sink a fraction of a
// pixel into a wall it stops at, never a whole one.
static void expectInTheHall(const Boss* boss, int frame)
{
    const int doorTop = 145 * 32;
    const int westmost = (boss->y > doorTop - 1) ? 70 * 32 : 72 * 32;
    ASSERT_GT(boss->x, westmost - 1) << boss->name << " frame " << frame;
    ASSERT_LT(boss->x + boss->width, 116 * 32 + 1) << boss->name << " frame " << frame;
    ASSERT_GT(boss->y, 128 * 32 - 1) << boss->name << " frame " << frame;
    ASSERT_LT(boss->y + boss->height, 151 * 32 + 1) << boss->name << " frame " << frame;
    const int left = static_cast<int>(boss->x);
    const int top = static_cast<int>(boss->y);
    for (int dy = 0; dy < boss->height + 7; dy += 8) {
        for (int dx = 0; dx < boss->width + 7; dx += 8) {
            int x = left + std::min(dx, boss->width - 1);
            int y = top + std::min(dy, boss->height - 1);
            int tile = map.getTile(x / 32, y / 32);
            ASSERT_FALSE(tile >= 4 && tile <= 119) << boss->name << " in tile " << tile << " at " << x << ","
                                                   << y << " frame " << frame;
        }
    }
}

// The Assimilator is built around the droid's coordinates: every cell its
// box covers at the start, the four restock spots and the four eye droid
// doors are open cells of the hall, and a long fight with the hero on the
// hall floor keeps the droid's and the orbs' whole boxes inside the hall.
TEST_F(Droid, RealAssimilatorHoldsTheFight)
{
    ASSERT_NO_FATAL_FAILURE(loadRealStageTiles("assimilator"));
    const int open[][2] = {{3172, 4646}, {2432, 4576}, {2432, 4224}, {3552, 4384}, {3552, 4800},
                           {3648, 4704}, {3648, 4224}, {2336, 4128}, {2336, 4736}};
    for (const auto& spot : open) {
        EXPECT_EQ(0, map.getTile(spot[0] / 32, spot[1] / 32)) << spot[0] << "," << spot[1];
    }
    for (int y = 4646; y < 4646 + DROID_H; y += 8) {
        for (int x = 3172; x < 3172 + DROID_W; x += 8) {
            EXPECT_EQ(0, map.getTile(x / 32, y / 32)) << "the droid starts in a wall at " << x << "," << y;
        }
    }

    map.bossHook = nullptr;
    placeHero(2900, HALL_FLOOR_ROW);
    int launches = 0;
    for (int frame = 0; frame < 6000; frame++) {
        doBosses();
        player.health = 10;
        launches += (map.bosses[1]->active && map.bosses[1]->x < 9000) ? 1 : 0;
        for (int slot = 0; slot <= 5; slot++) {
            const Boss* boss = map.bosses[slot];
            if (!boss->active) {
                continue;
            }
            ASSERT_NO_FATAL_FAILURE(expectInTheHall(boss, frame));
        }
    }
    EXPECT_GT(launches, 0) << "it sends orbs";
    EXPECT_NE(BOSS_NO_SHIELD, droid()->shieldFrequency);
}

}  // namespace
