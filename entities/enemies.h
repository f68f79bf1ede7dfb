/*
 * Declares the enemy routines over a forward-declared Entity, so this header needs no other
 * include.
 */
#pragma once

struct Entity;

Entity* createEnemy(const char* definitionName, int x, int y, int extraFlags);
Entity* findEnemy(const char* name);
void doEnemies();
void enemyThink(Entity* e);
void enemyAttack(Entity* e);
bool canSeePlayer(Entity* e);
void enemyDeathBurst(Entity* e);
