#pragma once

struct Entity;

// The one movement step of every walking, falling and swimming entity.
void moveEntity(Entity* e);
void applyGravity(Entity* e);
bool checkHorizontal(Entity* e);
bool checkVertical(Entity* e);
void checkEnvironment(Entity* e, int tile);
void hurt(Entity* e, int damage, int speedA, int speedB, int upSpeed);

// Contacts with the stage's objects, asked by the movement step. Each
// reports whether the object blocks the entity on that axis.
bool checkTrains(Entity* e, int vertical);
bool checkObstacles(Entity* e, int vertical);
void checkSwitchContact(Entity* e);
void checkTeleporters(Entity* e);
// whether the stage being played is the training mission
bool inTrainingMission();
