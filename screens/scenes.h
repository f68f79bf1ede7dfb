#pragma once

// Cut scenes: still pictures with a caption panel below them, faded in one
// after the other over music. Every scene of the game lives in the text
// file "data/ending", in named sections: "<stage> Start" plays before a
// stage, "<stage> End" after it is first finished, "Final Battle End" is
// the ending of the game and "Easy Game Finished" ends a game on Easy.

#include "resources/list.h"

const int SCENE_IMAGE_SIZE = 50;
const int SCENE_TEXT_SIZE = 1025;

// One picture of a cut scene.
struct Scene : GameObject {
    // archive path of the picture and the name of the sprite holding it;
    // empty for a caption on black
    char image[SCENE_IMAGE_SIZE] = {};
    // the caption lines, each after one space
    char text[SCENE_TEXT_SIZE] = {};
    // hundredths of a second
    int duration = 0;
};

// The scenes of the section loaded last.
extern List sceneList;

// Walks a text buffer line by line the way the data files are read: a line
// ends at "\n", and a "\r" before it is dropped. Lines longer than the
// caller's buffer are cut.
struct TextLines {
    const char* next = nullptr;
    explicit TextLines(const char* text) : next(text) {}
    // false at the end of the text
    bool read(char* line, int size);
};

// Fills `scenes` with the scenes of the section `name` of the cut scene
// text; false when the text has no such section. Pictures are only named.
bool parseCutscene(const char* text, const char* name, List& scenes);

// The section from "data/ending", its pictures loaded as sprites.
bool loadCutscene(const char* name);
void playCutscene(bool skippable);

// The opening scene of the stage about to load (not on Easy).
void doStageStart();
// The closing scene of the stage just finished for the first time.
void showStageScene();
// The closing scene of the final battle: the end of the game.
void showEndingScene();
// A game on Easy ends before the last bases.
void doEasyEnding();
