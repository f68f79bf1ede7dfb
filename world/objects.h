#pragma once

#include "resources/list.h"

struct Sprite;

// The records of a stage's fixed objects. The stage loader builds them
// from the stage file; the mission code that works them owns their
// behaviour.

const int OBJECT_NAME_SIZE = 50;
const int OBJECT_MESSAGE_SIZE = 100;

// Kinds of lift and door: 0 is a lift, 1-5 stand upright, 6-10 lie flat.
enum {
    TRAIN_LIFT,
    DOOR_NORMAL,
    DOOR_LOCKED,
    DOOR_GOLD,
    DOOR_SILVER,
    DOOR_BRONZE,
    DOOR_SLIDE,
    DOOR_SLIDE_LOCKED,
    DOOR_SLIDE_GOLD,
    DOOR_SLIDE_SILVER,
    DOOR_SLIDE_BRONZE
};

// A lift or a door. dx, dy is one step from the end towards the start:
// one pixel a frame along the longer axis.
struct Train : GameObject {
    float dx = 0, dy = 0;
    int pause = 0;
    int timer = 0;
    char name[OBJECT_NAME_SIZE] = {};
    int type = TRAIN_LIFT;
    unsigned char active = 0;
    float x = 0, y = 0;
    unsigned char startsAtStart = 0;
    int startX = 0, startY = 0, endX = 0, endY = 0;
    int height = 0, width = 0;
    Sprite* sprite = nullptr;

    void setDirection();
};

struct Switch : GameObject {
    char name[OBJECT_NAME_SIZE] = {};
    char linkName[OBJECT_NAME_SIZE] = {};
    char requiredObject[OBJECT_NAME_SIZE] = {};
    char activateMessage[OBJECT_MESSAGE_SIZE] = {};
    int type = 0;
    int x = 0, y = 0;
    int timer = 0;
    unsigned char on = 0;
};

struct LineDef : GameObject {
    int x = 0, y = 0, width = 0, height = 0;
    char name[OBJECT_NAME_SIZE] = {};
    char linkName[OBJECT_NAME_SIZE] = {};
    char activateMessage[OBJECT_MESSAGE_SIZE] = {};
    unsigned char activated = 0;
};

struct Objective : GameObject {
    char description[OBJECT_MESSAGE_SIZE] = {};
    char target[OBJECT_NAME_SIZE] = {};
    int currentValue = 0;
    int targetValue = 0;
    unsigned char required = 0;
    unsigned char completed = 0;
};

// Trap kinds.
enum {
    TRAP_CRUSHER,
    TRAP_MINE,
    TRAP_SWING,
    TRAP_HAZARD,
    TRAP_BARRIER,
    TRAP_FLAMEJET
};

struct Trap : GameObject {
    char name[OBJECT_NAME_SIZE] = {};
    unsigned char active = 0;
    unsigned char type = 0;
    unsigned char damage = 0;
    unsigned char timer = 0;
    unsigned char onTime = 0;
    unsigned char offTime = 0;
    unsigned char phase = 0;
    float x = 0, y = 0;
    float swingAccel = 0;
    float swingAngle = 0;
    float speed = 0;
    int width = 0, height = 0;
    int startX = 0, startY = 0, endX = 0, endY = 0;
    Sprite* sprite = nullptr;
};

struct Teleporter : GameObject {
    Sprite* sprite = nullptr;
    char name[OBJECT_NAME_SIZE] = {};
    unsigned char active = 0;
    int x = 0, y = 0;
    int destX = 0, destY = 0;
};

// Spawn point types.
enum {
    SPW_HAZARD,
    SPW_ENEMY,
    SPW_ITEM,
    SPW_BOSS
};

struct SpawnPoint : GameObject {
    char name[OBJECT_NAME_SIZE] = {};
    unsigned char active = 0;
    int x = 0, y = 0;
    int type = SPW_HAZARD;
    int subtype = 0;
    int counter = 0;
    int minInterval = 0, maxInterval = 0;
    int interval = 0;
};

// The stored state of a visited stage: keyword lines replayed on the next
// visit. Each line is a LineText whose text holds one line.
struct LineText : GameObject {
    char text[1024] = {};
};

struct StageState : GameObject {
    char name[OBJECT_NAME_SIZE] = {};
    int lines = 0;
    List stateLines;

    void addLine(const char* text);
    void clearLines();
};
