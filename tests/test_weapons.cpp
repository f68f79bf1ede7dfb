// Weapons and bullets: the weapon line, the random weapon choices, firing
// under water, the spread gun, the laser passing through a row, grenade
// bounces, blast damage by distance, combos on bodies, shots leaving the
// screen and the shooter outliving its bullets.
#include <gtest/gtest.h>

#include <vector>

#include "entities/enemies.h"
#include "resources/mathfuncs.h"
#include "test_entity_fixture.h"

using namespace enttest;

namespace {

// Fixture used by every weapon test. Each test gets a fresh world with ground laid by floor(10)
// and the hero placed. The bounce test puts grenades at 10 * 32 - 1, one pixel above that tile
// row.
class Weapons : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUpWorld();
        floor(10);
        placeHero(100, 10);
        // worldShooter is shared by all tests rather than owned by the fixture. Its position,
        // environment and flags are reset here so a water or boss setting from one test cannot
        // change whether the next one's shots fire.
        worldShooter.setPosition(0, 0);
        worldShooter.environment = ENV_AIR;
        worldShooter.flags = 0;
    }
    // Bullets and enemies live in the global map, so clearing it keeps counts such as
    // map.bullets.size() from carrying over between tests.
    void TearDown() override { map.clear(); }
};

// A bullet of a weapon slot, fired by `owner` and then put where the test
// wants it.
Entity* bullet(int slot, Entity* owner, float x, float y, float dx, float dy)
{
    // fireBullet fires the owner's current weapon, so the slot is chosen here and reload is zeroed
    // before each shot.
    owner->currentWeapon = &weapon[slot];
    owner->reload = 0;
    fireBullet(owner, dx, 0);
    // This relies on fireBullet appending the new shot at the tail of map.bullets.
    Entity* b = static_cast<Entity*>(map.bullets.getTail());
    // Position and speed are written after firing, so the shot starts exactly where the test
    // wants, whatever the owner's place or the weapon's own dx.
    b->x = x;
    b->y = y;
    b->dx = dx;
    b->dy = dy;
    return b;
}

// Walks map.bullets in list order, starting after the head node. The spread test depends on this
// order to match each shot with its offset.
std::vector<Entity*> bullets()
{
    std::vector<Entity*> list;
    for (GameObject* o = map.bullets.getHead()->next; o != nullptr; o = o->next) {
        list.push_back(static_cast<Entity*>(o));
    }
    return list;
}

TEST_F(Weapons, WeaponLineFillsItsSlot)
{
    // The fields are read in order: slot 7, name, id 9, damage 3, health 80, dx 11, dy -2, reload
    // 15, then two sprite names filling sprite[0] and sprite[1], then fire sound 6. The last field
    // is not checked.
    ASSERT_TRUE(readWeaponLine("7 \"Test Cannon\" 9 3 80 11 -2 15 Shot Grenade 6 0"));
    const Weapon& w = weapon[7];
    EXPECT_STREQ("Test Cannon", w.name);
    EXPECT_EQ(9, w.id);
    EXPECT_EQ(3, w.damage);
    EXPECT_EQ(80, w.health);
    EXPECT_EQ(11, w.dx);
    EXPECT_EQ(-2, w.dy);
    EXPECT_EQ(15, w.reload);
    EXPECT_EQ(graphics.getSprite("Grenade", true), w.sprite[1]);
    EXPECT_EQ(6, w.fireSound);
    EXPECT_FALSE(readWeaponLine("25 \"Too Far\" 1 1 1 1 1 1 Shot Shot 1 0")) << "the table has slots 0-24";
    // A line with too few fields is refused as well.
    EXPECT_FALSE(readWeaponLine("3 \"Short\" 1 1"));
}

TEST_F(Weapons, NamesAndRandomChoices)
{
    EXPECT_EQ(&weapon[11], getWeaponByName("Aimed Pistol"));
    EXPECT_EQ(&weapon[0], getWeaponByName("No Such Gun")) << "unknown names give the pistol";
    const int straight[] = {1, 17, 6, 18};
    const int aimed[] = {11, 12, 18};
    // Each seed is used twice. The first time it yields the roll the test expects; reseeding makes
    // getWeaponByName draw that same roll. For example, a roll of 7 picks straight[7 % 4], slot
    // 18, and aimed[7 % 3], slot 12.
    for (int seed = 1; seed < 40; seed++) {
        seedRandom(seed);
        int roll = prand();
        seedRandom(seed);
        EXPECT_EQ(&weapon[straight[roll % 4]], getWeaponByName("randomStraight"));
        seedRandom(seed);
        EXPECT_EQ(&weapon[aimed[roll % 3]], getWeaponByName("randomAimed"));
    }
}

// One water case: the weapon slot, the shooter's flags, and how many bullets one trigger pull
// should leave.
struct WaterCase {
    int slot;
    uint32_t flags;
    int bullets;
    const char* what;
};

TEST_F(Weapons, FiringUnderWater)
{
    const WaterCase cases[] = {
        {1, 0, 0, "machine gun: nothing"},
        {0, 0, 1, "pistol fires"},
        {11, 0, 1, "the aimed pistol fires"},
        {1, ENT_BOSS, 1, "a boss fires anything"},
    };
    for (const WaterCase& c : cases) {
        map.bullets.clear();
        // A fresh local shooter in water for each case. Only its flags and weapon differ between
        // cases.
        Entity shooter;
        shooter.environment = ENV_WATER;
        shooter.flags = c.flags;
        shooter.currentWeapon = &weapon[c.slot];
        fireBullet(&shooter, 12, 0);
        EXPECT_EQ(c.bullets, map.bullets.size()) << c.what;
        map.bullets.clear();
    }
}

TEST_F(Weapons, HerosSpreadGunFiresThree)
{
    player.currentWeapon = &weapon[4];
    game.selectedWeapon = 4;
    // ammoUsed counts shots per weapon slot, so one pull of the spread gun must add 3.
    unsigned int shotsBefore = game.ammoUsed[4];
    config.control[CONTROL_FIRE] = 1;
    player.face = 1;
    doPlayer();
    std::vector<Entity*> shots = bullets();
    ASSERT_EQ(3u, shots.size());
    // Expected dy of the three shots in firing order: straight, then +2, then -2.
    const float offsets[] = {0, 2, -2};
    for (int i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(-12, shots[i]->dx) << "facing left";
        EXPECT_FLOAT_EQ(offsets[i], shots[i]->dy);
        EXPECT_EQ(&player, shots[i]->owner);
        EXPECT_TRUE(shots[i]->hasFlag(ENT_PARTICLETRAIL | ENT_TRAINBIT));
    }
    EXPECT_EQ(shotsBefore + 3, game.ammoUsed[4]);
    // player.reload is 11 after the frame, so the weapon's reload of 12 was set and then counted
    // down once in the same doPlayer call.
    EXPECT_EQ(12, player.reload + 1) << "reloading, one frame already gone";
}

TEST_F(Weapons, LaserPassesThroughARow)
{
    Entity* row[3];
    for (int i = 0; i < 3; i++) {
        // Three zorps with 100 health, at x 200, 280 and 360, all in the laser's path at y 300.
        row[i] = zorp(200.0f + 80 * i, 290, 100);
    }
    // At dx 12 for 30 frames the laser covers 360 pixels from x 120, ending near 480, past the
    // whole row.
    Entity* laser = bullet(2, &player, 120, 300, 12, 0);
    for (int frame = 0; frame < 30; frame++) {
        doBullets();
    }
    EXPECT_EQ(1, map.bullets.size()) << "the laser flies on";
    EXPECT_GT(laser->x, 420);
    EXPECT_LT(row[0]->health, 100);
    EXPECT_EQ(row[0]->health, row[1]->health) << "each one is hit the same";
    EXPECT_EQ(row[0]->health, row[2]->health);

    for (int i = 0; i < 3; i++) {
        row[i]->health = 100;
    }
    // The same run with a pistol shot (slot 0): it takes 1 health from the first zorp and is then
    // removed.
    bullet(0, &player, 120, 300, 12, 0);
    for (int frame = 0; frame < 30; frame++) {
        doBullets();
    }
    EXPECT_EQ(99, row[0]->health) << "a pistol shot stops at the first";
    EXPECT_EQ(100, row[1]->health);
    EXPECT_EQ(0, map.bullets.size());
}

struct BounceCase {
    int slot;
    float dy;
    float expectedDy;
    const char* what;
};

TEST_F(Weapons, BouncesOffTheFloor)
{
    const BounceCase cases[] = {
        {3, 1, -2 + 0.1f, "slow: -1, raised to -2, x0.75 is -1.5, raised to -2; then gravity"},
        {3, 2.5f, -2 + 0.1f, "-2.5 x0.75 is -1.875, raised to -2"},
        {3, 4, -3 + 0.1f, "-4 x0.75"},
        {3, 9, -3 + 0.1f, "kept within 4 first"},
        {2, 3, -3, "the laser keeps its speed and has no weight"},
    };
    for (const BounceCase& c : cases) {
        map.bullets.clear();
        // Starting one pixel above the floor row, a single doBullets frame carries the shot into
        // the floor, so exactly one bounce is measured. expectedDy includes 0.1 of gravity for the
        // weighted grenade.
        Entity* b = bullet(c.slot, &worldShooter, 300, 10 * 32 - 1, 0, c.dy);
        doBullets();
        EXPECT_FLOAT_EQ(c.expectedDy, b->dy) << c.what;
        EXPECT_EQ(1, map.bullets.size()) << c.what;
    }
    map.bullets.clear();
    // The laser starts at x 150, y 300, which is column 4, row 9. Moving 12 pixels right takes it
    // into column 5 at x 160, where the solid tile is hit within one frame.
    map.setTile(5, 9, SOLID);
    Entity* b = bullet(2, &worldShooter, 150, 300, 12, 0);
    doBullets();
    EXPECT_FLOAT_EQ(-12, b->dx) << "off a wall the laser turns back at full speed";
}

struct BlastCase {
    int offset;
    int damage;
};

TEST_F(Weapons, BlastDamageFallsWithDistance)
{
    // With radius 40, the damage is the radius minus the distance from the zorp's centre: 0 → 40,
    // 30 → 10, 39 → 1, and from 40 on nothing.
    const BlastCase cases[] = {{0, 40}, {30, 10}, {39, 1}, {40, 0}, {60, 0}};
    for (const BlastCase& c : cases) {
        map.enemies.clear();
        Entity* e = zorp(300, 200, 100);
        // Distances are measured from the enemy's centre, so the blast is placed relative to x +
        // ZORP_W / 2, y + ZORP_H / 2.
        float centreX = e->x + ZORP_W / 2, centreY = e->y + ZORP_H / 2;
        addExplosion(centreX + c.offset, centreY, 40, &player);
        EXPECT_EQ(c.damage, 100 - e->health) << c.offset << " pixels away";
    }
}

TEST_F(Weapons, BlastHurtsTheHeroOnlyWhenNotHisOwn)
{
    float centreX = player.x + HERO_W / 2, centreY = player.y + HERO_H / 2;
    // The hero's own blast, right on his centre, leaves his health at 10.
    addExplosion(centreX, centreY, 20, &player);
    EXPECT_EQ(10, player.health);
    addExplosion(centreX + 20, centreY, 20, &worldShooter);
    EXPECT_EQ(8, player.health) << "radius minus distance 0 still hurts";
    EXPECT_EQ(180, player.immune);
}

TEST_F(Weapons, KillsAndBodiesBuildTheCombo)
{
    // A zorp with 1 health, so one pistol shot kills it and starts the combo.
    Entity* e = zorp(300, 290, 1);
    bullet(0, &player, 310, 300, 12, 0);
    doBullets();
    EXPECT_LE(e->health, 0);
    EXPECT_EQ(1, game.currentCombo);
    EXPECT_EQ(10, game.score);
    EXPECT_FLOAT_EQ(-10, e->dy) << "the kill tosses him up";

    // A body with health below zero is shot twice more. Each hit sets it back to -1 and raises the
    // combo to 2, then 3.
    e->health = -5;
    for (int hit = 2; hit <= 3; hit++) {
        bullet(0, &player, e->x + 2, e->y + 4, 12, 0);
        doBullets();
        EXPECT_EQ(-1, e->health) << "a shot body stays at -1";
        EXPECT_EQ(hit, game.currentCombo);
    }
    EXPECT_STREQ("3 Hit Combo!", engine.infoText);

    player.currentWeapon = &weapon[2];
    // A laser shot on the same body must leave the combo at 3.
    bullet(2, &player, e->x + 2, e->y + 4, 12, 0);
    doBullets();
    EXPECT_EQ(3, game.currentCombo) << "the laser builds no combo";
}

TEST_F(Weapons, HerosShotsVanishOffScreen)
{
    // Two grenades at the same spot, x 805, which lies off the screen; one is the hero's and one
    // is worldShooter's.
    bullet(3, &player, 805, 100, 12, 0);
    bullet(3, &worldShooter, 805, 100, 12, 0);
    doBullets();
    std::vector<Entity*> left = bullets();
    ASSERT_EQ(1u, left.size()) << "only the hero's shot is removed";
    EXPECT_EQ(&worldShooter, left[0]->owner);
    EXPECT_EQ(0, map.particles.size()) << "silently: no blast, no sparks";
}

TEST_F(Weapons, ShooterOutlivesItsBullets)
{
    Entity* e = zorp(300, 200, 5);
    // Marked dead while still owning a bullet. doEnemies must keep him while that bullet exists.
    e->dead = 1;
    Entity* shot = bullet(5, e, 400, 100, 7, 0);
    for (int frame = 0; frame < 5; frame++) {
        doBullets();
        doEnemies();
        EXPECT_EQ(1, map.enemies.size()) << "a bullet of his still flies";
    }
    // After killBullet, the bullet still counts during the next frame. The owner is removed only
    // one frame after the bullet is gone.
    killBullet(shot);
    doBullets();
    doEnemies();
    EXPECT_EQ(0, map.bullets.size());
    EXPECT_EQ(1, map.enemies.size()) << "his last bullet was still there this frame";
    doBullets();
    doEnemies();
    EXPECT_EQ(0, map.enemies.size());
}

}  // namespace
