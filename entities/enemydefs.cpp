// The enemy templates: read from "data/defEnemies" and from a stage's
// DEFENEMY lines, looked up by name when enemies are created.
#include "entities/enemydefs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/globals.h"
#include "entities/entity.h"
#include "entities/weapons.h"
#include "graphics/graphics.h"

// Whole Entity records used as templates; a slot whose name begins with a zero byte is free for
// defineEnemy and skipped by findEnemyDefinition.
Entity enemyDefinition[MAX_ENEMY_DEFINITIONS];

namespace {
const char* const DEFINITIONS_FILE = "data/defEnemies";
const int DEFINITION_LINE_SIZE = 1024;

struct BloodColour {
    const char* name;
    int r, g, b;
};

// The gore-free burst of each kind of Zorp matches its armour.
const BloodColour BLOOD_COLOURS[] = {
    {"Pistol Zorp", 0, 255, 0},
    {"Grenade Zorp", 102, 102, 255},
    {"Aqua Zorp", 0, 153, 255},
    {"Laser Zorp", 255, 0, 255},
    {"Machine Gun Zorp", 200, 64, 24},
};
}

// Only the first byte of each name is cleared, which frees every slot; sprites, weapon and numbers
// stay until readDefinition overwrites them.
void clearEnemyDefinitions()
{
    for (Entity& definition : enemyDefinition) {
        definition.name[0] = '\0';
    }
}

// Reads one definition line into a slot; false when the line is not
// understood.
static bool readDefinition(Entity* definition, const char* line)
{
    char name[ENTITY_NAME_SIZE], right[51], left[51], hurt[51], weaponName[WEAPON_NAME_SIZE], flags[256];
    int health, value;
    // Each %*c consumes one character around a quoted name, so a line reads as: quoted name, three
    // sprite names, quoted weapon name, health, value, then one flag token string without
    // whitespace.
    int read = sscanf(line, "%*c %49[^\"] %*c %50s %50s %50s %*c %51[^\"] %*c %d %d %255s", name, right, left,
                      hurt, weaponName, &health, &value, flags);
    // All eight fields must convert; otherwise the slot is left as it was.
    if (read != 8) {
        printf("Warning: enemy definition not understood, skipped: %s\n", line);
        return false;
    }
    definition->setName(name);
    definition->setSprites(graphics.getSprite(right, true), graphics.getSprite(left, true),
                           graphics.getSprite(hurt, true));
    // the random weapons are chosen here, once for every enemy of this kind
    definition->currentWeapon = getWeaponByName(weaponName);
    definition->health = health;
    definition->value = value;
    definition->flags = static_cast<uint32_t>(engine.getValueOfFlagTokens(flags));
    return true;
}

// Fills the first free slot, after those loaded from the file; a rejected line leaves that slot
// free for the next one. With no free slot the program exits.
void defineEnemy(const char* line)
{
    for (Entity& definition : enemyDefinition) {
        if (definition.name[0] == '\0') {
            readDefinition(&definition, line);
            return;
        }
    }
    puts("Out of enemy define space!");
    exit(1);
}

void loadEnemyDefinitions()
{
    clearEnemyDefinitions();
    if (!engine.loadData(DEFINITIONS_FILE)) {
        graphics.showErrorAndExit("Couldn't load enemy definitions file (%s)", DEFINITIONS_FILE);
    }
    const char* text = reinterpret_cast<const char*>(engine.dataBuffer);
    int slot = 0;
    // Stops at the end of the text, at the @EOF@ line, or once every slot is filled, after which
    // later lines are ignored.
    while (*text != '\0' && slot < MAX_ENEMY_DEFINITIONS) {
        const char* end = strchr(text, '\n');
        size_t length = (end != nullptr) ? static_cast<size_t>(end - text) : strlen(text);
        char line[DEFINITION_LINE_SIZE];
        // Copies only this line; snprintf cuts it to 1023 characters and always ends it with a
        // zero.
        snprintf(line, sizeof(line), "%.*s", static_cast<int>(length), text);
        if (strcmp(line, "@EOF@") == 0) {
            break;
        }
        // Empty and rejected lines do not advance slot, so the filled slots stay contiguous.
        if (line[0] != '\0' && readDefinition(&enemyDefinition[slot], line)) {
            slot++;
        }
        text += length + (end != nullptr ? 1 : 0);
    }
}

// The earliest slot wins, so a later definition reusing a name is never found; null when no name
// matches.
Entity* findEnemyDefinition(const char* name)
{
    for (Entity& definition : enemyDefinition) {
        if (definition.name[0] != '\0' && strcmp(definition.name, name) == 0) {
            return &definition;
        }
    }
    return nullptr;
}

// Maps the listed colour to a pixel in the screen's format; an unlisted name, or no screen yet,
// gives yellow.
int enemyBloodColour(const char* name)
{
    for (const BloodColour& colour : BLOOD_COLOURS) {
        if (strcmp(colour.name, name) == 0 && graphics.screen != nullptr) {
            return static_cast<int>(SDL_MapRGB(graphics.screen->format, colour.r, colour.g, colour.b));
        }
    }
    return static_cast<int>(graphics.yellow);
}
