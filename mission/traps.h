#pragma once

// Traps and obstacles: the stage's crushers, mines, swinging balls,
// static hazards, electric barriers and flame jets, and the free-standing
// blocks the hero pushes about and stands on. The trap records are built
// by Map::addTrap; triggers switch them by name.

struct Entity;
struct Trap;

// Switches a trap on or off; a mine shows whether it is armed.
void toggleTrap(Trap* trap);
void doTraps();

void addObstacle(const char* name, int x, int y, const char* spriteName);
// Whether an obstacle stops the entity's next step on that axis; a block
// shoved from the side at floor level starts to move.
bool checkObstacles(Entity* e, int vertical);
void doObstacles();

// One frame of a trap's own movement and timers; true when the trap
// should make its sound this frame. For the tests.
bool stepTrap(Trap* trap);
// Hurts whatever stands in the trap; true when something was hurt.
bool trapContact(Trap* trap);
