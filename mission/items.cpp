// Items: the definition table, adding and dropping items, the per-frame
// pass with its pickups, and the keys and parts the hero carries.
#include "mission/items.h"

#include <libintl.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "campaign/gamedata.h"
#include "engine/globals.h"
#include "entities/effects.h"
#include "entities/entity.h"
#include "entities/movement.h"
#include "entities/weapons.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "mission/objectives.h"
#include "resources/mathfuncs.h"
#include "world/map.h"

namespace {
const char DEFINITION_FILE[] = "data/defItems";
const int NAME_FIELD = 50;
const int SPRITE_FIELD = 51;
const int HEALTH_KINDS_FIRST = 5;
const int HEALTH_KINDS_LAST = 7;
const int MAX_HEALTH = 10;
const int EXTRA_LIFE_FRAMES = 120;        // a random part added to every item's life
const int DROP_LIFE_FRAMES = 240;
const int BLINK_FROM_FRAMES = 59;         // below this an item blinks before it goes
const int BLINK_EVERY_FRAMES = 3;
const int NEAR_CAMERA_X_PX = 800;
const int NEAR_CAMERA_Y_PX = 600;
const float ITEM_FRICTION = 0.98f;
const int REMNANT_FRAMES = 10;
const float REMNANT_RISE_PX = -5.0f;
const int HIDDEN_ITEM_SKILL = 3;
const int RESPAWN_SCATTER_PX = 6;
const float CARRIED_DROP_RISE_PX = -2.0f;
const int TELEPORT_BURST_STARS = 50;
const int SND_ITEM = 2;
const int SND_TELEPORT_OUT = 17;
const int SND_WEAPON_PICKUP = 18;
const int SND_GULP = 29;
const int SND_EAT = 30;
const int CH_ANY = -1;
// the fresh flags of every item: no air to breathe, bounces, pick-up-able
const uint32_t ITEM_FLAGS = ENT_NOENVIRONMENT | ENT_BOUNCES | ENT_ITEMBIT;
const uint32_t REMNANT_FLAGS = ENT_DIES | ENT_WEIGHTLESS | ENT_NOCOLLIDE;
const uint32_t DROPPED_CARRIED_FLAGS = ENT_NOENVIRONMENT | ENT_NOCOLLIDE | ENT_BOUNCES;
}

// Indexed by item kind. A slot that no definition line fills keeps its default state.
Entity itemDefinition[MAX_ITEM_DEFINITIONS];

// Parses one line holding an index, a quoted name, a sprite name and a value. Each %*c eats one
// quote mark, and %49[^\"] takes the name up to the closing quote. The field widths leave room for
// the terminator in the 50- and 51-byte buffers. A line that yields fewer than four fields, or an
// index outside the table, is reported and skipped. A later line with the same index overwrites
// the earlier one.
static void defineItem(const char* line)
{
    int index = -1;
    int value = 0;
    char name[NAME_FIELD] = {};
    char spriteName[SPRITE_FIELD] = {};
    if (sscanf(line, "%d %*c %49[^\"] %*c %50s %d", &index, name, spriteName, &value) != 4) {
        printf("Warning: item definition not understood, skipped: %s\n", line);
        return;
    }
    if (index < 0 || index >= MAX_ITEM_DEFINITIONS) {
        printf("Warning: item definition %d is outside 0-%d, skipped\n", index, MAX_ITEM_DEFINITIONS - 1);
        return;
    }
    Entity& definition = itemDefinition[index];
    definition.id = index;
    definition.setName(name);
    Sprite* sprite = graphics.getSprite(spriteName, true);
    definition.setSprites(sprite, sprite, sprite);
    definition.value = value;
}

void readItemDefinitions(char* text)
{
    // strtok cuts the text in place and treats a run of newlines as one, so blank lines never
    // reach defineItem. Reading stops at the first @EOF@ line or at the end of the text.
    for (char* line = strtok(text, "\n"); line != nullptr; line = strtok(nullptr, "\n")) {
        if (strcmp(line, "@EOF@") == 0) {
            break;
        }
        defineItem(line);
    }
}

void loadItemDefinitions()
{
    if (!engine.loadData(DEFINITION_FILE)) {
        graphics.showErrorAndExit("Couldn't load item definitions file (%s)", DEFINITION_FILE);
    }
    // strtok writes terminators into the text it cuts, so the loader works on a copy and leaves
    // engine.dataBuffer as it was loaded. strlen needs the buffer to be NUL-terminated.
    size_t size = strlen(reinterpret_cast<char*>(engine.dataBuffer));
    char* text = new char[size + 1];
    memcpy(text, engine.dataBuffer, size + 1);
    readItemDefinitions(text);
    delete[] text;
}

// A hidden item shows up once the HQ has been reached, and always on
// Extreme.
static int revealedKind(int kind)
{
    if (kind == ITEM_HIDDEN && (gameData.hqReached || game.skill == HIDDEN_ITEM_SKILL)) {
        return ITEM_COLLECTABLE;
    }
    return kind;
}

static bool solidPixel(int x, int y)
{
    int column = x >> TILE_SHIFT;
    int row = y >> TILE_SHIFT;
    // Points outside the map count as open, so an item past the edge is never snapped.
    if (column < 0 || row < 0 || column >= MAP_WIDTH || row >= MAP_HEIGHT) {
        return false;
    }
    return map.isSolid(column, row);
}

// Items put into the ground sit on top of it.
static void snapToGround(Entity* item)
{
    int ix = static_cast<int>(item->x);
    int bottom = static_cast<int>(item->y) + item->height - 1;
    // Both bottom corners are tested. If either lies in a solid tile, the item's bottom is moved
    // to the top edge of that tile row, which lifts an item placed partly in the ground out of it.
    if (solidPixel(ix, bottom) || solidPixel(ix + item->width - 1, bottom)) {
        item->y = static_cast<float>((bottom >> TILE_SHIFT) * TILE_SIZE - item->height);
    }
}

void addItem(int kind, const char* name, int x, int y, const char* spriteName, int life, int value,
             int flags, bool scatter)
{
    Entity* item = new Entity();
    item->id = kind;
    item->setName(name);
    item->setPosition(static_cast<float>(x), static_cast<float>(y));
    Sprite* sprite = graphics.getSprite(spriteName, true);
    item->setSprites(sprite, sprite, sprite);
    item->health = life;
    item->value = value;
    item->flags = ITEM_FLAGS;
    snapToGround(item);
    if (scatter) {
        item->setRandomVelocity();
    }
    // Each item lives its given frames plus 0-119 more, so items dropped together don't all vanish
    // on the same frame.
    item->health = life + rrand(0, EXTRA_LIFE_FRAMES - 1);
    item->flags += flags;
    // The stored kind passes through revealedKind, so a hidden item added after the HQ is reached
    // arrives already collectable.
    item->id = revealedKind(kind);
    map.addItem(item);
}

static void addDefinedItem(int kind, int x, int y, int life, uint32_t flags, bool scatter)
{
    const Entity& definition = itemDefinition[kind];
    // A definition with no sprite passes the name "@none@" rather than a null pointer.
    const char* spriteName = (definition.sprite[0] != nullptr) ? definition.sprite[0]->name : "@none@";
    addItem(kind, definition.name, x, y, spriteName, life, definition.value, static_cast<int>(flags), scatter);
}

static void dropBossBonus(int x, int y)
{
    // Only one call in five drops anything, and then only a single item. Under water the pick is
    // limited to health kinds, while elsewhere weapons can come too. In either case one in ten of
    // these drops is turned into a medkit.
    if (prand() % 5 != 0) {
        return;
    }
    int kind = (player.environment == ENV_WATER) ? rrand(HEALTH_KINDS_FIRST, HEALTH_KINDS_LAST - 1)
                                                  : rrand(ITEM_PISTOL, HEALTH_KINDS_LAST - 1);
    if (prand() % 10 == 0) {
        kind = ITEM_MEDKIT;
    }
    addDefinedItem(kind, x, y, DROP_LIFE_FRAMES, ENT_DIES, true);
}

// The rarer a health item, the more it heals; higher skills make them
// rarer still.
static int randomHealthKind()
{
    // With skill 1, g runs 0-19. A 0 (1 in 20) gives a medkit, 1-5 (5 in 20) gives the kind just
    // below it, and anything else gives a heart.
    int g = prand() % (game.skill * 10 + 10);
    if (g == 0) {
        return ITEM_MEDKIT;
    }
    return (g <= 5) ? ITEM_MEDKIT - 1 : ITEM_HEART;
}

void dropBonus(int x, int y)
{
    // Nothing drops inside a solid tile.
    if (solidPixel(x, y)) {
        return;
    }
    if (map.bossStage) {
        dropBossBonus(x, y);
        return;
    }
    // One to five items drop. Each starts as a points kind; one in eight becomes a weapon and one
    // in thirteen a health kind. The health roll comes second, so it wins when both hit. The kind
    // goes back to a points roll after each item.
    int count = rrand(1, 5);
    int kind = rrand(ITEM_POINTS, ITEM_POINTS_END);
    for (int i = 0; i < count; i++) {
        if ((prand() & 7) == 0) {
            kind = rrand(ITEM_PISTOL, ITEM_SPREAD_GUN);
        }
        if (prand() % 13 == 0) {
            kind = randomHealthKind();
        }
        // ENT_DIES marks the drop as a bonus, which pickUpItem counts in game.totalBonuses.
        addDefinedItem(kind, x, y, DROP_LIFE_FRAMES, ENT_DIES, true);
        kind = rrand(ITEM_POINTS, ITEM_POINTS_END);
    }
}

void dropRandomItems(int x, int y)
{
    int count = rrand(1, 5);
    for (int i = 0; i < count; i++) {
        // Kinds run from the first weapon through the medkit, so only weapons and health come out,
        // one to five of them.
        addDefinedItem(rrand(ITEM_PISTOL, ITEM_MEDKIT), x, y, DROP_LIFE_FRAMES, ENT_DIES, true);
    }
}

static bool isCarried(const Entity* item)
{
    return item->owner == &player;
}

static bool nearCamera(const Entity* item)
{
    // The window is measured from the camera origin: 800 px either way across and 600 up or down.
    // A non-teleporting item outside it is not moved, drawn or taken.
    float sx = item->x - engine.cameraX;
    float sy = item->y - engine.cameraY;
    return sx > -NEAR_CAMERA_X_PX && sx < NEAR_CAMERA_X_PX && sy > -NEAR_CAMERA_Y_PX && sy < NEAR_CAMERA_Y_PX;
}

static bool playerCanTake(const Entity* item)
{
    // pickUpItem replaces the item's flags, which removes ENT_ITEMBIT, so a taken item can't be
    // taken twice.
    return player.health > 0 && !player.hasFlag(ENT_TELEPORTING) && item->hasFlag(ENT_ITEMBIT) &&
           item->collides(&player);
}

static void drawItem(const Entity* item)
{
    // a sprite without pictures (a name the stage got wrong) shows nothing
    SDL_Surface* image = item->currentImage();
    if (image == nullptr) {
        return;
    }
    // With more than 59 frames of life the item draws every frame. At 59 or fewer it draws only on
    // every third frame, which makes it blink.
    if (item->health > BLINK_FROM_FRAMES || engine.frameLoop % BLINK_EVERY_FRAMES == 0) {
        graphics.blit(image, static_cast<int>(item->x) - engine.cameraX,
                      static_cast<int>(item->y) - engine.cameraY, graphics.screen, false);
    }
}

// Falls, slides, blinks before it goes, and is picked up by touch.
static void updateNearItem(Entity* item)
{
    item->tick();
    if (!map.isIce) {
        // Off ice, sideways speed loses 2% each frame: 5 px becomes 4.9, then 4.802.
        item->dx *= ITEM_FRICTION;
    }
    moveEntity(item);
    drawItem(item);
    if (playerCanTake(item)) {
        pickUpItem(item);
    }
}

static void updateItem(Entity* item)
{
    if (item->hasFlag(ENT_TELEPORTING)) {
        // A teleporting item keeps moving wherever it is, but is neither drawn nor taken.
        moveEntity(item);
    } else if (nearCamera(item)) {
        updateNearItem(item);
    }
}

void doItems()
{
    // The loop keeps the node before the current one so that remove can unlink the current one.
    // After a removal, previous stays where it is and previous->next is already the following
    // item.
    GameObject* previous = map.items.getHead();
    for (GameObject* o = previous->next; o != nullptr; o = previous->next) {
        Entity* item = static_cast<Entity*>(o);
        // Hidden items are left untouched, not even animated.
        if (item->id == ITEM_HIDDEN) {
            previous = o;
            continue;
        }
        item->animate();
        // Carried items animate but are never moved, aged or removed here. Their health stays as
        // pickUpItem left it until removeCarriedItem or dropCarriedItems changes it.
        if (isCarried(item)) {
            previous = o;
            continue;
        }
        // a used-up key goes without being seen again
        if (item->health >= 1) {
            updateItem(item);
        }
        // Health is checked again after the update, so an item whose life ran out this frame is
        // removed at once.
        if (item->health < 1) {
            map.items.remove(previous, o);
        } else {
            previous = o;
        }
    }
}

static void applyPickup(Entity* item)
{
    int kind = item->id;
    // The ranges are tested in order: 0-4 picks that weapon slot, 5-7 heals and 8-14 scores.
    // Anything higher is a mission item, which the player keeps only when it is ITEM_CARRIED.
    if (kind <= ITEM_SPREAD_GUN) {
        game.selectedWeapon = static_cast<signed char>(kind);
        player.currentWeapon = &weapon[kind];
        audio.playSound(SND_WEAPON_PICKUP, CH_ANY);
    } else if (kind <= HEALTH_KINDS_LAST) {
        player.health += item->value;
        // Healing is capped: health 8 with a value of 5 gives 13, which is clamped to 10.
        limitInt(player.health, 0, MAX_HEALTH);
        audio.playSound((prand() % 2 == 0) ? SND_GULP : SND_EAT, CH_ANY);
    } else if (kind <= ITEM_POINTS_END) {
        game.addScore(item->value);
        audio.playSound(SND_ITEM, CH_ANY);
    } else {
        if (kind == ITEM_CARRIED) {
            item->owner = &player;
        }
        audio.playSound(SND_ITEM, CH_ANY);
    }
}

static void announcePickup(const Entity* item)
{
    if (map.bossStage) {
        return;
    }
    char first = static_cast<char>(toupper(static_cast<unsigned char>(item->name[0])));
    // The article follows the upper-cased first letter of the name; snprintf cuts the message at
    // 127 characters.
    bool vowel = first == 'A' || first == 'I' || first == 'O' || first == 'U';
    char message[128];
    snprintf(message, sizeof(message), vowel ? gettext("Picked up an %s") : gettext("Picked up a %s"),
             gettext(item->name));
    engine.setInfoMessage(message, 0, 0);
}

void pickUpItem(Entity* item)
{
    // A drop with ENT_DIES counts as a bonus. Otherwise only mission kinds, ITEM_CARRIED and up,
    // count toward found items.
    if (item->hasFlag(ENT_DIES)) {
        game.totalBonuses++;
    } else if (item->id >= ITEM_CARRIED) {
        map.foundItems++;
        game.missionItemsCollected++;
    }
    // The item becomes a remnant: weightless and not colliding, with an upward speed of 5 px, 10
    // frames of life and no ENT_ITEMBIT. A carried item keeps these values but is skipped by
    // doItems, so it stays in the list.
    item->flags = REMNANT_FLAGS;
    item->dx = 0;
    item->dy = REMNANT_RISE_PX;
    item->health = REMNANT_FRAMES;
    applyPickup(item);
    // Points pickups show no message and move no objective. Everything else advances the objective
    // named after the item by one.
    if (item->id >= ITEM_POINTS && item->id <= ITEM_POINTS_END) {
        return;
    }
    announcePickup(item);
    updateObjective(item->name, 1);
}

bool removeCarriedItem(const char* name)
{
    for (GameObject* o = map.items.getHead()->next; o != nullptr; o = o->next) {
        Entity* item = static_cast<Entity*>(o);
        if (isCarried(item) && strcmp(item->name, name) == 0) {
            // Health below 1 and an owner other than the player make doItems remove the item on
            // its next pass. Only the first match goes, so one of two items with the same name
            // stays carried.
            item->health = -999;
            item->owner = item;
            return true;
        }
    }
    return false;
}

void dropCarriedItems()
{
    for (GameObject* o = map.items.getHead()->next; o != nullptr; o = o->next) {
        Entity* item = static_cast<Entity*>(o);
        if (!isCarried(item)) {
            continue;
        }
        item->health = DROP_LIFE_FRAMES;
        item->dy = CARRIED_DROP_RISE_PX;
        item->dx = 0;
        item->owner = item;
        // Each item lands at the respawn point, scattered 0-6 px to the right, with 240 frames of
        // life. Its flags lack ENT_ITEMBIT, so it can't be picked up again.
        item->x = static_cast<float>(game.respawnX + rrand(0, RESPAWN_SCATTER_PX));
        item->y = static_cast<float>(game.respawnY);
        item->flags = DROPPED_CARRIED_FLAGS;
    }
}

// The crystal is beamed away to the stage's top-left corner, and with it
// go all the stage's objectives.
void stealCrystal()
{
    // Every objective is marked complete, required or not.
    for (GameObject* o = map.objectives.getHead()->next; o != nullptr; o = o->next) {
        Objective* objective = static_cast<Objective*>(o);
        objective->currentValue = objective->targetValue;
        objective->completed = 1;
    }
    for (GameObject* o = map.items.getHead()->next; o != nullptr; o = o->next) {
        Entity* item = static_cast<Entity*>(o);
        // Every item with this name gets ENT_TELEPORTING. Once it is not carried, doItems only
        // moves it and never draws it or lets it be taken.
        if (strcmp(item->name, "Reality Crystal") != 0) {
            continue;
        }
        item->dx = item->dy = 0;
        item->flags |= ENT_TELEPORTING;
        addTeleportStars(item->x + item->width / 2, item->y + item->height / 2, TELEPORT_BURST_STARS,
                         SND_TELEPORT_OUT);
    }
}
