// MIAs: creation, their scared chatter, and the rescue that beams them
// home and sets checkpoints on the way.
#include "mission/mias.h"

#include <libintl.h>

#include <cstdio>

#include "engine/catalogue.h"
#include "engine/globals.h"
#include "entities/entity.h"
#include "entities/movement.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "resources/mathfuncs.h"
#include "world/map.h"

namespace {
const int MIA_PHRASES = 7;
const int SILENT = 100;
const int START_HEALTH = 180;
const int RISE_FROM_HEALTH = 100;   // a beamed MIA starts rising here
const float RISE_SPEED_PX = 5.0f;
const int ENVIRONMENT_PERIOD_FRAMES = 60;
const int CHATTER_CHANCE = 250;     // one in this many frames
const int ACTIVE_RANGE_X_PX = 2048;
const int ACTIVE_RANGE_Y_PX = 768;
const int SPEECH_OFFSET_X_PX = 10;
const int SPEECH_RING_PX = 2;
const int SPEECH_OFFSET_Y_PX = -10;
const int SND_TELEPORT_IN = 15;
const int CH_ANY = -1;
const int MESSAGE_PRIORITY = 1;
const int MESSAGE_GREEN = 1;
}

// Untranslated phrases, indexed by an MIA's value. initMiaPhrases fills them, and drawMia
// translates at draw time and skips any that are still null.
static const char* miaPhrase[MIA_PHRASES];

void initMiaPhrases()
{
    miaPhrase[0] = N_("help me...");
    miaPhrase[1] = N_("i don't wanna die...");
    miaPhrase[2] = N_("please... someone help...");
    miaPhrase[3] = N_("i... i'm scared...");
    miaPhrase[4] = N_("i wanna go home...");
    miaPhrase[5] = N_("what was that?!");
    miaPhrase[6] = N_("i don't like it here...");
}

static void setMiaSprite(Entity* mia)
{
    Sprite* sprite = graphics.getSprite((mia->id == MIA_IN_WATER) ? "AquaMIA" : "ScaredMIA", true);
    mia->setSprites(sprite, sprite, sprite);
}

void addMIA(const char* name, int x, int y, int kind)
{
    Entity* mia = new Entity();
    mia->setName(name);
    mia->id = kind;
    mia->environmentPeriod = ENVIRONMENT_PERIOD_FRAMES;
    mia->health = START_HEALTH;
    mia->setPosition(static_cast<float>(x), static_cast<float>(y));
    // value is the phrase index, and SILENT (100) or more means quiet. A new MIA starts on one of
    // phrases 0-5.
    mia->value = rrand(0, MIA_PHRASES - 2);
    mia->flags = ENT_NOENVIRONMENT;
    setMiaSprite(mia);
    map.addMIA(mia);
}

static bool beingRescued(const Entity* mia)
{
    return mia->hasFlag(ENT_DIES);
}

static void chatter(Entity* mia)
{
    // Each frame, a talking MIA falls silent with one chance in 250, and a quiet one picks a new
    // phrase with the same chance. Talk and silence therefore alternate at random.
    if (mia->value < SILENT) {
        if (prand() % CHATTER_CHANCE == 0) {
            mia->value = SILENT;
        }
    } else if (prand() % CHATTER_CHANCE == 0) {
        mia->value = rrand(0, MIA_PHRASES - 1);
    }
}

static void drawMia(Entity* mia, int sx, int sy)
{
    // Speech stops once the rescue starts, and the phrase index is used only while it is below
    // SILENT.
    if (mia->value < SILENT && !beingRescued(mia) && miaPhrase[mia->value] != nullptr) {
        graphics.setFontColour(255, 255, 255, 0, 0, 0);
        // two logical pixels are one on the handheld's halved screen
        graphics.drawOutlinedString(gettext(miaPhrase[mia->value]), sx + SPEECH_OFFSET_X_PX,
                                    sy + SPEECH_OFFSET_Y_PX, ALIGN_CENTRE, SPEECH_RING_PX, graphics.screen);
    }
    // a sprite without pictures shows nothing rather than ending the game
    SDL_Surface* image = mia->currentImage();
    if (image != nullptr) {
        graphics.blit(image, sx, sy, graphics.screen, false);
    }
}

static void tryRescue(Entity* mia)
{
    // ENT_DIES marks a rescue under way, so a touch counts only once. A dead or teleporting player
    // can't start a rescue.
    if (beingRescued(mia) || player.health <= 0 || player.hasFlag(ENT_TELEPORTING) || !mia->collides(&player)) {
        return;
    }
    // Weightless keeps the MIA from falling while it is beamed out.
    mia->flags |= ENT_WEIGHTLESS | ENT_DIES;
    audio.playSound(SND_TELEPORT_IN, CH_ANY);
}

// Halfway there, and on Easy every time, the hero may restart from here.
static void rescueCompleted(const Entity* mia)
{
    map.foundMIAs++;
    game.miasSaved++;
    char message[128];
    // requiredMIAs / 2 rounds down, so with 5 required the checkpoint comes at the second rescue.
    // On Easy every rescue is a checkpoint.
    if (map.foundMIAs == map.requiredMIAs / 2 || game.skill == SKILL_EASY) {
        snprintf(message, sizeof(message), gettext("Rescued %s - Checkpoint Reached!"), mia->name);
        game.reachCheckpoint();
    } else {
        snprintf(message, sizeof(message), gettext("Rescued %s!"), mia->name);
    }
    // The last required rescue replaces the message and reaches a checkpoint again, even when one
    // was just reached above.
    if (map.foundMIAs == map.requiredMIAs) {
        snprintf(message, sizeof(message),
                 ngettext("Rescue %d MIA - Objective Complete - Checkpoint Reached!",
                          "Rescue %d MIAs - Objective Complete - Checkpoint Reached!", map.requiredMIAs),
                 map.requiredMIAs);
        game.reachCheckpoint();
    }
    engine.setInfoMessage(message, MESSAGE_PRIORITY, MESSAGE_GREEN);
}

static void beamUp(Entity* mia)
{
    Sprite* star = graphics.getSprite("TeleportStar", true);
    for (int i = 0; i < 2; i++) {
        float x = mia->x + rrand(-2, 15);
        // The height test keeps a zero-height MIA from a modulo by zero.
        float y = mia->y + ((mia->height > 0) ? prand() % mia->height : 0);
        // Life before rise, one draw per statement, so that every build
        // draws in the order the replays were recorded with.
        int life = rrand(30, 60);
        float dy = static_cast<float>(rrand(-5, -1));
        map.addParticle(x, y, 0, dy, life, graphics.red, star, 0);
    }
    // A rescued MIA starts at 180 health, so it sparkles in place until its health is 100 or lower
    // and only then rises 5 px per frame.
    if (mia->health <= RISE_FROM_HEALTH) {
        mia->y -= RISE_SPEED_PX;
    }
    // doMias skips MIAs under 1 health, so this runs once for each MIA.
    if (mia->health < 1) {
        rescueCompleted(mia);
    }
}

static void updateMia(Entity* mia)
{
    mia->animate();
    // While its owner teleports, the MIA is only moved, with no chatter, drawing or rescue.
    if (mia->owner->hasFlag(ENT_TELEPORTING)) {
        moveEntity(mia);
        return;
    }
    int sx = static_cast<int>(mia->x - engine.cameraX);
    int sy = static_cast<int>(mia->y - engine.cameraY);
    // Only MIAs within this window of the camera origin move, talk and draw. Rescue and beaming
    // carry on outside it.
    if (sx >= -ACTIVE_RANGE_X_PX && sx <= ACTIVE_RANGE_X_PX && sy >= -ACTIVE_RANGE_Y_PX && sy <= ACTIVE_RANGE_Y_PX) {
        moveEntity(mia);
        chatter(mia);
        drawMia(mia, sx, sy);
    }
    tryRescue(mia);
    // A land MIA that ends up in water switches to the water sprite, and nothing switches it back.
    if (mia->id == MIA_ON_LAND && mia->environment == ENV_WATER) {
        mia->id = MIA_IN_WATER;
        setMiaSprite(mia);
    }
    if (beingRescued(mia)) {
        mia->tick();
        beamUp(mia);
    }
}

void doMias()
{
    for (GameObject* o = map.mias.getHead()->next; o != nullptr; o = o->next) {
        Entity* mia = static_cast<Entity*>(o);
        // Rescued MIAs stay in the list with health below 1 and are skipped.
        if (mia->health >= 1) {
            updateMia(mia);
        }
    }
}
