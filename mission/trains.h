#pragma once

// Lifts and doors: the stage's moving platforms that carry whatever
// stands on them, and the doors that open at a touch, with a key, or only
// by a switch or a trigger line. Map::addTrain and Map::addDoor build the
// records; every moving entity and bullet asks checkTrains whether one is
// in its way.

struct Entity;
struct Train;

void doTrains();
// Whether a lift or door stops the entity's next step on that axis
// (vertical 0 or 1); standing on a lift carries the entity along.
bool checkTrains(Entity* e, int vertical);
void openDoor(Train* door);

// What a lift moves whatever stands on it this frame: its step while it
// runs, nothing while it waits or sleeps.
float liftCarryX(const Train* lift);
float liftCarryY(const Train* lift);
