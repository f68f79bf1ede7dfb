#pragma once

struct Entity;

const int MAX_ENEMY_DEFINITIONS = 25;

// The enemy templates: the common ones from "data/defEnemies", then the
// stage's own DEFENEMY lines. A slot is free while its name is empty.
extern Entity enemyDefinition[MAX_ENEMY_DEFINITIONS];

void clearEnemyDefinitions();
void loadEnemyDefinitions();
void defineEnemy(const char* line);
Entity* findEnemyDefinition(const char* name);
// Colour of the burst of a killed enemy when gore is off.
int enemyBloodColour(const char* name);
