// The weapon table and every shot in the game: firing, the bullet pass
// with its hits on tiles, enemies, the hero and bosses, bouncing, and the
// explosion that grenades, dying droids and hazards set off.
#include "entities/weapons.h"

#include <libintl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/globals.h"
#include "entities/effects.h"
#include "entities/entity.h"
#include "entities/movement.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "mission/objectives.h"
#include "resources/mathfuncs.h"
#include "world/map.h"
#include "world/pending.h"

// Indexed by the slot number given on each line of the weapons file.
Weapon weapon[MAX_WEAPONS];
// This shooter's own position is used as the shot's start, with no half-size offset. Its shots may
// hit enemies the same way the hero's do.
Entity worldShooter;

namespace {
const char* const WEAPONS_FILE = "data/weapons";
const int WEAPON_LINE_SIZE = 1024;

// weapons that still fire under water (for shooters other than bosses)
const int WEP_UNDERWATER_PISTOL = 11;

const int SND_RICOCHET_FIRST = 4;
const int SND_GRENADE_BANG = 10;
const int SND_PUNCH = 13;
const int SND_BOUNCE = 32;
const int SND_CLANG = 38;
const int SND_STONE_BREAK = 47;
const int SND_DEATH_FIRST = 7;
const int SND_ROBOT_DEATH_FIRST = 20;
const int CH_FIRE = 0;
const int CH_BREAK = 3;
const int CH_EXPLOSION = 3;
const int CH_DEATH = 4;
const int CH_BULLET = 5;
const int CH_ANY = -1;

// With ENT_RAPIDFIRE this replaces whatever reload the weapon and skill gave.
const int RAPID_RELOAD_FRAMES = 10;
const int CHEAT_RELOAD_FRAMES = 4;
// The medal is raised when the selected weapon's count equals exactly this value, so it fires once
// as the count passes through it.
const unsigned int BULLET_MEDAL_SHOTS = 10000;
const int COMBO_MEDAL = 25;
const int COMBO_SHOWN_FROM = 3;
// Aimed shots pick a target up to 20 px off the hero on each axis.
const int AIM_SPREAD_PX = 20;

// the screen area outside which the hero's shots vanish
const int KEEP_LEFT_PX = -160;
const int KEEP_RIGHT_PX = 800;
const int KEEP_TOP_PX = -120;
const int KEEP_BOTTOM_PX = 600;

const float GRAVITY_PX = 0.1f;
// After a bounce, speed is kept at three quarters, except for lasers.
const float BOUNCE_SLOWDOWN = 0.75f;
const float BOUNCE_MAX_DY_PX = 4.0f;
const float BOUNCE_MIN_DY_PX = 2.0f;
// A hit or a kill pushes the target with a quarter of the bullet's horizontal speed.
const float KNOCK_FACTOR = 0.25f;
const float KILL_TOSS_DY_PX = -10.0f;
const int PLAYER_HIT_DY_PX = -5;
// Bullets and blasts ignore the hero once his death countdown has reached this value.
const int PLAYER_DEAD_HEALTH = -60;
const int HIT_IMMUNE_FRAMES = 120;
const int BLAST_DAMAGE_TO_PLAYER = 2;
const int DEATH_PARTICLES = 3;
const int TRAIL_SPARKS = 3;
}

// ---------------------------------------------------------------------------
// The weapon table

int weaponSlot(const Weapon* w)
{
    // The pointer difference from the table's start gives the slot. Null gives -1.
    return (w == nullptr) ? -1 : static_cast<int>(w - weapon);
}

bool readWeaponLine(const char* line)
{
    int slot, id, damage, health, dx, dy, reload, fireSound;
    char name[WEAPON_NAME_SIZE] = {}, right[51], left[51], flags[256];
    // A line reads as: a slot, a name between quote characters (each skipped by %*c), six integers
    // (id, damage, health, dx, dy, reload), two sprite names, the firing sound and one token
    // string of flags. That makes 12 stored fields.
    int read = sscanf(line, "%d %*c %51[^\"] %*c %d %d %d %d %d %d %50s %50s %d %255s", &slot, name, &id,
                      &damage, &health, &dx, &dy, &reload, right, left, &fireSound, flags);
    // Short lines and slots outside the table are skipped. A later line with the same slot
    // overwrites the earlier one.
    if (read != 12 || slot < 0 || slot >= MAX_WEAPONS) {
        printf("Warning: weapon line not understood, skipped: %s\n", line);
        return false;
    }
    Weapon& w = weapon[slot];
    snprintf(w.name, sizeof(w.name), "%s", name);
    w.id = id;
    w.damage = damage;
    w.health = health;
    w.dx = dx;
    w.dy = dy;
    w.reload = reload;
    w.sprite[0] = graphics.getSprite(right, true);
    w.sprite[1] = graphics.getSprite(left, true);
    w.fireSound = fireSound;
    w.flags = static_cast<uint32_t>(engine.getValueOfFlagTokens(flags));
    return true;
}

void loadWeapons()
{
    // Every slot is cleared first, so slots the file never names stay default-built.
    for (Weapon& w : weapon) {
        w = Weapon();
    }
    if (!engine.loadData(WEAPONS_FILE)) {
        graphics.showErrorAndExit("Couldn't load weapon definitions file (%s)", WEAPONS_FILE);
    }
    const char* text = reinterpret_cast<const char*>(engine.dataBuffer);
    // The buffer is read line by line until its terminating zero or a line that is exactly @EOF@.
    while (*text != '\0') {
        const char* end = strchr(text, '\n');
        size_t length = (end != nullptr) ? static_cast<size_t>(end - text) : strlen(text);
        char line[WEAPON_LINE_SIZE];
        // Each line is copied with its newline dropped and truncated to 1023 characters.
        snprintf(line, sizeof(line), "%.*s", static_cast<int>(length), text);
        if (strcmp(line, "@EOF@") == 0) {
            break;
        }
        if (line[0] != '\0') {
            readWeaponLine(line);
        }
        // The step includes the newline. A last line without one moves the cursor onto the
        // terminating zero.
        text += length + (end != nullptr ? 1 : 0);
    }
}

int getWeaponSpeed(const Weapon* w, int face)
{
    // Face 0 gives the weapon's dx as it is, and any other face gives it negated.
    return (face == 0) ? w->dx : -w->dx;
}

Weapon* randomStraightWeapon()
{
    static const int slots[] = {1, 17, 6, 18};
    return &weapon[slots[prand() % 4]];
}

Weapon* randomAimedWeapon()
{
    static const int slots[] = {11, 12, 18};
    return &weapon[slots[prand() % 3]];
}

Weapon* randomEnemyWeapon()
{
    static const int slots[] = {11, 12, 18, 6};
    return &weapon[slots[prand() % 4]];
}

// The two special names draw a fresh random weapon on each call. Otherwise the first slot with a
// matching name wins, and an unknown name gets the WEP_PISTOL slot.
Weapon* getWeaponByName(const char* name)
{
    if (strcmp(name, "randomStraight") == 0) {
        return randomStraightWeapon();
    }
    if (strcmp(name, "randomAimed") == 0) {
        return randomAimedWeapon();
    }
    for (Weapon& w : weapon) {
        if (strcmp(w.name, name) == 0) {
            return &w;
        }
    }
    return &weapon[WEP_PISTOL];
}

// ---------------------------------------------------------------------------
// Firing

static bool firesUnderWater(const Entity* shooter, const Weapon* w)
{
    // Bosses fire any weapon under water. Other shooters can only use these two slots there.
    return shooter->hasFlag(ENT_BOSS) || w == &weapon[WEP_PISTOL] || w == &weapon[WEP_UNDERWATER_PISTOL];
}

// The stone sound comes first, then the explosion bang. Other shots of a weapon with a firing
// sound get one of two ricochet sounds. A value of -1 also makes bulletDeath skip every effect.
static int bulletDeathSound(const Entity* b, const Weapon* w)
{
    if (b->id == WEAPON_KIND_STONE) {
        return SND_STONE_BREAK;
    }
    if (b->hasFlag(ENT_EXPLODES)) {
        return SND_GRENADE_BANG;
    }
    if (w->fireSound >= 0) {
        return SND_RICOCHET_FIRST + prand() % 2;
    }
    return -1;
}

static void aimAtPlayer(Entity* b, const Weapon* w)
{
    float targetX = player.x + rrand(-AIM_SPREAD_PX, AIM_SPREAD_PX);
    float targetY = player.y + rrand(-AIM_SPREAD_PX, AIM_SPREAD_PX);
    // getSlope fills dx and dy from the two points. They are then scaled by the weapon's own dx
    // and dy.
    getSlope(targetX, targetY, b->x, b->y, b->dx, b->dy);
    b->dx *= w->dx;
    b->dy *= w->dy;
}

static void setShooterReload(Entity* shooter, const Weapon* w)
{
    shooter->reload = w->reload;
    // For enemies, the reload is multiplied by (SKILL_HARD + 1 - skill). At SKILL_HARD the factor
    // is 1, and each skill below it adds another multiple of the weapon's reload.
    if (shooter != &player && game.skill <= SKILL_HARD) {
        // easier skills give enemies longer pauses between shots
        shooter->reload = (SKILL_HARD + 1 - game.skill) * w->reload;
    }
    if (shooter->hasFlag(ENT_RAPIDFIRE)) {
        shooter->reload = RAPID_RELOAD_FRAMES;
    }
    if (shooter != &player) {
        return;
    }
    game.countShot();
    if (engine.cheatReload) {
        shooter->reload = CHEAT_RELOAD_FRAMES;
    }
    int selected = game.selectedWeapon;
    // The selected weapon index is clamped into the range WEP_PISTOL to WEP_SPREAD before it is
    // used to read ammoUsed.
    limitInt(selected, WEP_PISTOL, WEP_SPREAD);
    if (game.ammoUsed[selected] == BULLET_MEDAL_SHOTS) {
        raiseMedal("10000_Bullets");
    }
}

void fireBullet(Entity* shooter, float dx, float dyOffset)
{
    Weapon* w = shooter->currentWeapon;
    if (w == nullptr) {
        return;
    }
    // Under water, a weapon that cannot fire there creates no bullet and leaves the reload
    // unchanged.
    if (shooter->environment == ENV_WATER && !firesUnderWater(shooter, w)) {
        return;
    }
    // The new bullet is handed to the map's bullet list. doBullets takes it out again when it is
    // spent.
    Entity* b = new Entity();
    float x = shooter->x, y = shooter->y;
    // Other shooters fire from the centre of their box.
    if (shooter != &worldShooter) {
        x += shooter->width / 2;
        y += shooter->height / 2;
    }
    b->setPosition(x, y);
    b->setName(w->name);
    b->dx = dx;
    b->id = w->id;
    b->dy = w->dy + dyOffset;
    b->health = w->health;
    // Only the low byte of the weapon's damage is kept.
    b->damage = static_cast<unsigned char>(w->damage & 0xff);
    b->setSprites(w->sprite[0], w->sprite[1], w->sprite[1]);
    b->face = shooter->face;
    b->owner = shooter;
    // added, not or-ed: the weapon file's flags are taken as they come
    b->flags = (shooter->flags & ENT_BOSS) + w->flags + ENT_TRAINBIT + ENT_PARTICLETRAIL;
    b->deathSound = bulletDeathSound(b, w);
    if (w->fireSound >= 0) {
        audio.playSound(w->fireSound, CH_FIRE);
    }
    // Aiming replaces both the dx passed in and the dy offset.
    if (shooter->hasFlag(ENT_AIMS)) {
        aimAtPlayer(b, w);
    }
    map.addBullet(b);
    setShooterReload(shooter, w);
}

// A deathSound of -1 makes bulletDeath skip the sound, the explosion and the particles, so the
// shot vanishes quietly.
void killBullet(Entity* bullet)
{
    bullet->health = 0;
    bullet->deathSound = -1;
    bullet->flags &= ~(ENT_PARTICLETRAIL | ENT_HITMARK | ENT_EXPLODES);
}

// ---------------------------------------------------------------------------
// Hits

static void deathCry(const Entity* e)
{
    if (e->hasFlag(ENT_EXPLODES)) {
        audio.playSound(SND_ROBOT_DEATH_FIRST + prand() % 3, CH_DEATH);
    } else if (game.gore) {
        audio.playSound(SND_DEATH_FIRST + prand() % 3, CH_DEATH);
    }
}

static void addComboHit()
{
    int before = game.currentCombo;
    game.addCombo();
    // The medal needs the step from 24 to 25, so it is raised once per combo that reaches 25.
    if (before == COMBO_MEDAL - 1 && game.currentCombo == COMBO_MEDAL) {
        raiseMedal("25_Hit_Combo");
    }
}

static bool playerWeaponCombos()
{
    // Laser kills and hits never add to the combo.
    return player.currentWeapon != &weapon[WEP_LASER];
}

static void hitEffects(const Entity* b, Entity* e)
{
    // Enemies that explode clang and throw sparks. Others take a punch, then blood when gore is
    // on, or sparks when it is off.
    if (e->hasFlag(ENT_EXPLODES)) {
        audio.playSound(SND_CLANG, CH_ANY);
    } else {
        audio.playSound(SND_PUNCH, CH_ANY);
        if (game.gore) {
            addBlood(e, b->dx * KNOCK_FACTOR, static_cast<float>(rrand(-6, -3)), 1);
            return;
        }
    }
    addSparks(b->x, b->y, rrand(25, 75), -1);
}

// A shielded enemy is not hurt; its owner turns on whoever shot at it.
static void deflectFromImmune(Entity* b, Entity* e)
{
    // The bullet is spent even if it is a laser.
    b->health = 0;
    Entity* leader = e->owner;
    // The enemy's owner takes the shooter's position as its target and walks toward it. At equal
    // x, its dx and facing are left as they were.
    leader->tx = static_cast<int>(b->owner->x);
    leader->ty = static_cast<int>(b->owner->y);
    if (leader->x < leader->tx) {
        leader->dx = 1;
        leader->face = 0;
    } else if (leader->x > leader->tx) {
        leader->dx = -1;
        leader->face = 1;
    }
}

static void creditKill(const Entity* e, const char* comboKey)
{
    game.addScore(e->value);
    game.missionEnemiesDefeated++;
    if (playerWeaponCombos()) {
        addComboHit();
    }
    // Three objectives advance on each kill: the bullet's combo key, "Enemy" and the enemy's own
    // name.
    updateObjective(comboKey, 0);
    updateObjective("Enemy", 0);
    updateObjective(e->name, 0);
}

// Returns false when the hit ends here (an inert enemy killed).
static bool damageEnemy(const Entity* b, Entity* e, const char* comboKey)
{
    // Already dead or immune, the enemy takes no damage, and the rest of hitEnemy still runs.
    if (e->health < 1 || e->hasFlag(ENT_IMMUNE)) {
        return true;
    }
    e->health -= b->damage;
    if (e->health >= 1) {
        return true;
    }
    if (b->owner == &player) {
        creditKill(e, comboKey);
    }
    // An inert enemy that is killed takes no toss and no death cry.
    if (e->hasFlag(ENT_INERT)) {
        return false;
    }
    // Health of exactly 0 ends here: thrown up at 10 px with a death cry. For example, health 3
    // hit for 3 gives 0. Below 0, tossBody overrides this.
    e->dx = b->dx * KNOCK_FACTOR;
    e->dy = KILL_TOSS_DY_PX;
    deathCry(e);
    return true;
}

static void tossBody(const Entity* b, Entity* e, const char* comboKey)
{
    // This also catches an enemy already dead below zero being hit again. It gets another toss
    // and, for the hero, another combo step.
    e->dx = static_cast<float>(rrand(-3, 3));
    // Vertical speed falls between -9 and 5.
    e->dy = static_cast<float>(5 - prand() % 15);
    e->health = -1;
    deathCry(e);
    if (b->owner == &player && playerWeaponCombos()) {
        addComboHit();
        updateObjective(comboKey, 0);
    }
}

static void hitEnemy(Entity* b, Entity* e)
{
    // The buffer holds the "Combo-" prefix, the name and the terminating zero.
    char comboKey[ENTITY_NAME_SIZE + 8];
    snprintf(comboKey, sizeof(comboKey), "Combo-%s", b->name);
    // Lasers keep going through what they hit.
    if (b->id != WEAPON_KIND_LASER) {
        b->health = 0;
    }
    b->flags &= ~(ENT_PARTICLETRAIL | ENT_HITMARK);
    // An immune enemy that is also inert skips the deflection and gets only the hit effects.
    if (e->hasFlag(ENT_IMMUNE) && !e->hasFlag(ENT_INERT)) {
        deflectFromImmune(b, e);
        return;
    }
    if (b->owner == &player) {
        e->tx = static_cast<int>(player.x);
        e->ty = static_cast<int>(player.y);
        e->face = (player.x < e->x) ? 1 : 0;
        // A laser passing through an enemy already dead is not counted as a hit.
        if (!(b->id == WEAPON_KIND_LASER && e->health <= 0)) {
            game.countHit();
        }
    }
    hitEffects(b, e);
    if (!damageEnemy(b, e, comboKey) || e->hasFlag(ENT_INERT)) {
        return;
    }
    // Health 5 hit for 8 leaves -3, which is tossed. Health 5 hit for 5 leaves 0, which is not.
    if (e->health < 0) {
        tossBody(b, e, comboKey);
    }
    // The combo is shown from 3 hits on.
    if (game.currentCombo >= COMBO_SHOWN_FROM) {
        char text[64];
        snprintf(text, sizeof(text), gettext("%d Hit Combo!"), game.currentCombo);
        engine.setInfoMessage(text, 0, 0);
    }
}

static void bulletHitsEnemies(Entity* b)
{
    if (b->health < 1) {
        return;
    }
    // Only shots from the hero, the world shooter or a boss can hit enemies.
    if (b->owner != &player && b->owner != &worldShooter && !b->hasFlag(ENT_BOSS)) {
        return;
    }
    // The list head is skipped as a placeholder, and only the first enemy struck takes the hit.
    for (GameObject* o = map.enemies.getHead()->next; o != nullptr; o = o->next) {
        Entity* e = static_cast<Entity*>(o);
        if (e->hasFlag(ENT_TELEPORTING) || e->dead == 1) {
            continue;
        }
        if (e->collides(b)) {
            hitEnemy(b, e);
            return;
        }
    }
}

static void bulletHitsPlayer(Entity* b)
{
    // Nothing happens if the shot is spent, the hero is past his death countdown, he is
    // teleporting, the status timer runs, it is his own shot or there is no overlap.
    if (b->health <= 0 || player.health <= PLAYER_DEAD_HEALTH || player.hasFlag(ENT_TELEPORTING) ||
        game.statusTimer != 0 || b->owner == &player || !b->collides(&player)) {
        return;
    }
    // An immune hero or an exploding shot deals no direct damage here. Health is lost only while
    // the mission is playing, and each hit grants 120 frames of immunity.
    if (player.immune == 0 && !b->hasFlag(ENT_EXPLODES)) {
        addBlood(&player, b->dx * KNOCK_FACTOR, static_cast<float>(rrand(-6, -3)), 1);
        audio.playSound(SND_PUNCH, CH_ANY);
        if (game.missionStatus == MISSION_PLAYING) {
            player.health -= b->damage;
            player.immune = HIT_IMMUNE_FRAMES;
        }
    }
    b->flags &= ~(ENT_PARTICLETRAIL | ENT_HITMARK);
    // Health is floored at 0 so the drift countdown in doPlayer starts from zero.
    if (player.health < 1) {
        player.dx = b->dx;
        player.dy = PLAYER_HIT_DY_PX;
        audio.playSound(SND_DEATH_FIRST + prand() % 3, CH_DEATH);
        player.health = 0;
    }
    // A laser is not stopped. It pushes the hero through hurt with zero damage instead.
    if (b->id == WEAPON_KIND_LASER) {
        hurt(&player, 0, -3, 3, -8);
    } else {
        b->health = 0;
    }
}

// ---------------------------------------------------------------------------
// The bullet pass

// Slow bounces are raised to two pixels a frame so a shot never creeps.
static void keepBounceSpeed(float& dy)
{
    // For example, dy -0.5 becomes -2, 1.2 becomes 2, and 0 becomes -2.
    if (dy > -BOUNCE_MIN_DY_PX && dy <= 0) {
        dy = -BOUNCE_MIN_DY_PX;
    } else if (dy > 0 && dy < BOUNCE_MIN_DY_PX) {
        dy = BOUNCE_MIN_DY_PX;
    }
}

static void bounce(Entity* b, float mx, float my)
{
    bool keepsSpeed = (b->id == WEAPON_KIND_LASER);
    if (mx != 0) {
        // The speed is reversed and the bullet steps back by it, out of the tile it entered.
        b->dx = -b->dx;
        b->x += b->dx;
        if (!keepsSpeed) {
            b->dx *= BOUNCE_SLOWDOWN;
            audio.playSound(SND_BOUNCE, CH_BULLET);
        }
        // The facing flips so the mirrored sprite is shown.
        b->face = !b->face;
    }
    if (my != 0) {
        b->dy = -b->dy;
        b->y += b->dy;
        // The speed is capped at 4, slowed, then raised to 2 again. For example, dy 6 goes to -6,
        // then -4, then -3. A dy of 2 goes to -2, then -1.5, then back to -2.
        limitFloat(b->dy, -BOUNCE_MAX_DY_PX, BOUNCE_MAX_DY_PX);
        keepBounceSpeed(b->dy);
        if (!keepsSpeed) {
            b->dy *= BOUNCE_SLOWDOWN;
            audio.playSound(SND_BOUNCE, CH_BULLET);
        }
        keepBounceSpeed(b->dy);
        b->face = !b->face;
    }
}

static int bulletTile(int column, int row)
{
    // Beyond the right or bottom edge reads as air. Negative coordinates are handled by the
    // caller.
    if (column >= MAP_WIDTH || row >= MAP_HEIGHT) {
        return TILE_AIR;
    }
    return map.getTile(column, row);
}

static void breakTile(int column, int row)
{
    map.breakCrate(column, row);
    audio.playSound(SND_STONE_BREAK, CH_BREAK);
    addWallPieces(static_cast<float>(column * TILE_SIZE), static_cast<float>(row * TILE_SIZE));
}

static void hitTile(Entity* b, int column, int row)
{
    int tile = bulletTile(column, row);
    // Explosive shots always break the tile and stop bouncing. Other shots break it half the time.
    if (tile >= TILE_BREAKABLE && tile <= TILE_BREAKABLE_END) {
        if (b->hasFlag(ENT_EXPLODES)) {
            b->flags &= ~ENT_BOUNCES;
            breakTile(column, row);
        } else if (prand() % 2 == 0) {
            breakTile(column, row);
        }
    }
}

static bool moveBulletAxis(Entity* b, float mx, float my)
{
    b->x += mx;
    b->y += my;
    int column = static_cast<int>(b->x) >> TILE_SHIFT;
    int row = static_cast<int>(b->y) >> TILE_SHIFT;
    // A bullet at a negative coordinate is killed but still goes through the contact checks below.
    if (column < 0 || row < 0) {
        killBullet(b);
    } else {
        int tile = bulletTile(column, row);
        // Tiles from TILE_BREAKABLE up to TILE_SOLID_END stop the bullet on this axis.
        if (tile >= TILE_BREAKABLE && tile <= TILE_SOLID_END) {
            hitTile(b, column, row);
            if (b->hasFlag(ENT_BOUNCES)) {
                bounce(b, mx, my);
            }
            return true;
        }
    }
    bulletHitsEnemies(b);
    bulletHitsPlayer(b);
    bulletHitsBosses(b);
    checkSwitchContact(b);
    // Obstacles and trains are asked per axis, and a block either one reports is treated like a
    // wall.
    int vertical = (my != 0) ? 1 : 0;
    if (!checkObstacles(b, vertical) && !checkTrains(b, vertical)) {
        return false;
    }
    if (b->hasFlag(ENT_BOUNCES)) {
        bounce(b, mx, my);
    }
    return true;
}

static void bulletDeath(Entity* b)
{
    // A deathSound of -1 marks a bullet spent quietly by killBullet.
    if (b->deathSound == -1) {
        return;
    }
    b->health = 0;
    if (b->hasFlag(ENT_PARTICLETRAIL)) {
        audio.playSound(b->deathSound, CH_BULLET);
    }
    if (b->hasFlag(ENT_EXPLODES)) {
        // The blast radius is the bullet's damage.
        addExplosion(b->x + b->width / 2, b->y + b->height / 2, b->damage, b->owner);
    }
    if (b->id == WEAPON_KIND_STONE) {
        addStalagPieces(b->x, b->y);
    }
    // The trail flag is cleared on hits and on running out of time. Such deaths give red
    // particles, while others give white.
    int colour = static_cast<int>(b->hasFlag(ENT_PARTICLETRAIL) ? graphics.white : graphics.red);
    for (int i = 0; i < DEATH_PARTICLES; i++) {
        // Particle speeds fall between -2.5 and 2.5 px per frame.
        float pdx = rrand(-30, 30) / 12.0f;
        float pdy = rrand(-30, 30) / 12.0f;
        int life = rrand(5, 30);
        map.addParticle(b->x, b->y, pdx, pdy, life, colour, nullptr, 0);
    }
}

static void drawBullet(Entity* b)
{
    SDL_Surface* image = b->currentImage();
    if (image != nullptr) {
        graphics.blit(image, static_cast<int>(b->x - engine.cameraX), static_cast<int>(b->y - engine.cameraY),
                      graphics.screen, false);
    }
    b->animate();
}

static void leaveTrails(Entity* b)
{
    if (b->hasFlag(ENT_SMOKETRAIL)) {
        float sx = b->x + rrand(-8, 8);
        float sy = b->y + rrand(-8, 8);
        addSmoke(sx, sy);
    }
    if (b->hasFlag(ENT_FIRETRAIL)) {
        addFlame(b->x, b->y);
    }
    if (b->hasFlag(ENT_SPARKTRAIL)) {
        addSparks(b->x, b->y, TRAIL_SPARKS, -1);
    }
}

static bool leftTheScreen(const Entity* b)
{
    // The bullet's position on screen is tested against the keep area.
    int sx = static_cast<int>(b->x - engine.cameraX);
    int sy = static_cast<int>(b->y - engine.cameraY);
    return sx < KEEP_LEFT_PX || sx > KEEP_RIGHT_PX || sy < KEEP_TOP_PX || sy > KEEP_BOTTOM_PX;
}

// One frame of one bullet; returns whether it is spent.
static bool moveBullet(Entity* b)
{
    b->owner->referenced = 1;
    drawBullet(b);
    leaveTrails(b);
    // Only the hero's shots vanish off screen.
    if (b->owner == &player && leftTheScreen(b)) {
        killBullet(b);
        return true;
    }
    // A blocked horizontal step sets a non-bouncing bullet's health to 0, and a blocked vertical
    // step sets it to -1. Otherwise each frame uses up one point of health as its lifetime.
    if (moveBulletAxis(b, b->dx, 0) && !b->hasFlag(ENT_BOUNCES)) {
        b->health = 0;
    }
    if (moveBulletAxis(b, 0, b->dy) && !b->hasFlag(ENT_BOUNCES)) {
        b->health = -1;
    } else {
        b->health--;
        // A shot that runs out of time this way loses its trail flag, so it dies without a sound
        // and with red particles.
        if (b->health == 0) {
            b->flags &= ~(ENT_PARTICLETRAIL | ENT_HITMARK);
        }
    }
    if (!b->hasFlag(ENT_WEIGHTLESS)) {
        // Unless weightless, shots gain 0.1 px of downward speed per frame. A level shot falls at
        // 1 px per frame after 10 frames.
        b->dy = static_cast<float>(b->dy + 0.1);
    }
    if (b->health >= 1) {
        return false;
    }
    bulletDeath(b);
    return true;
}

void doBullets()
{
    // Keeping the node before the current one lets a spent bullet be unlinked without restarting
    // the walk.
    GameObject* previous = map.bullets.getHead();
    while (previous->next != nullptr) {
        Entity* b = static_cast<Entity*>(previous->next);
        if (moveBullet(b)) {
            map.bullets.remove(previous, b);
        } else {
            previous = b;
        }
    }
}

// ---------------------------------------------------------------------------
// Explosions

static int distanceTo(float x, float y, const Entity* e)
{
    // Measured from the target's box centre, with offsets truncated to whole pixels.
    int ox = static_cast<int>(e->x + e->width / 2 - x);
    int oy = static_cast<int>(e->y + e->height / 2 - y);
    return static_cast<int>(std::sqrt(static_cast<double>(ox * ox + oy * oy)));
}

static void blastEnemy(Entity* e, int damage, const Entity* owner)
{
    // Only living enemies take damage. The objectives advance in the blast that drops health below
    // 1. The cry and the hero's score come on every blast hit, even when the enemy survives.
    if (e->health > 0) {
        e->health -= damage;
        if (e->health < 1) {
            updateObjective("Enemy", 0);
            updateObjective(e->name, 0);
        }
        if (!e->hasFlag(ENT_INERT)) {
            deathCry(e);
        }
        if (owner == &player) {
            game.addScore(e->value);
        }
    }
    // Four pieces are thrown: debris for exploding enemies, blood otherwise.
    for (int i = 0; i < 4; i++) {
        if (e->hasFlag(ENT_EXPLODES)) {
            float ddx = static_cast<float>(rrand(-15, 5));
            float ddy = static_cast<float>(rrand(-15, 5));
            addDebris(e, ddx, ddy, 2);
        } else {
            float bdx = static_cast<float>(rrand(-5, 5));
            float bdy = static_cast<float>(rrand(-5, 5));
            addBlood(e, bdx, bdy, 1);
        }
    }
    if (!e->hasFlag(ENT_INERT)) {
        e->dx = static_cast<float>(rrand(-5, 5));
        e->dy = static_cast<float>(rrand(-5, 0));
    }
}

void addExplosion(float x, float y, int radius, Entity* owner)
{
    audio.playSound(SND_GRENADE_BANG, CH_EXPLOSION);
    Sprite* flash = graphics.getSprite("Explosion", true);
    // There is one flash particle per unit of radius, each with up to a tenth of the radius as
    // speed.
    for (int i = 0; i < radius; i++) {
        float pdx = rrand(-radius, radius) * 0.1f;
        float pdy = rrand(-radius, radius) * 0.1f;
        int life = rrand(5, 30);
        map.addParticle(x, y, pdx, pdy, life, static_cast<int>(graphics.white), flash, PAR_WEIGHTLESS);
    }
    for (GameObject* o = map.enemies.getHead()->next; o != nullptr; o = o->next) {
        Entity* e = static_cast<Entity*>(o);
        if (e->hasFlag(ENT_IMMUNE) || e->hasFlag(ENT_EXPLOSIONPROOF) || e->dead) {
            continue;
        }
        // Damage falls by one per pixel of distance. With radius 20, an enemy centred 12 px away
        // takes 8.
        int damage = radius - distanceTo(x, y, e);
        if (damage >= 1) {
            blastEnemy(e, damage, owner);
        }
    }
    // The hero takes a fixed 2 damage anywhere within the radius, the edge included, unless the
    // blast is his own or he is immune.
    if (player.immune == 0 && player.health > PLAYER_DEAD_HEALTH && owner != &player && game.statusTimer == 0 &&
        radius - distanceTo(x, y, &player) >= 0) {
        hurt(&player, BLAST_DAMAGE_TO_PLAYER, -3, 3, -8);
    }
}
