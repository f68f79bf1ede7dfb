#pragma once

// Teleporter pads and spawn points. The records are built by
// Map::addTeleporter and Map::addSpawnPoint; triggers switch both by name.

struct Entity;
struct SpawnPoint;

// Sends an entity stepping onto an active pad to the pad's destination.
void checkTeleporters(Entity* e);
void doTeleporters();

// Counts every point towards its next turn and lets it act: hazards,
// enemies near the hero, items, or a waking boss.
void doSpawnPoints();
bool canSpawnEnemyAt(const char* name, int column, int row);
