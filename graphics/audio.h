#pragma once

#include <SDL/SDL_mixer.h>

class Engine;

const int MAX_SOUNDS = 75;
// Slots from here on are loaded at start-up and survive a free().
const int FIRST_MENU_SOUND = 72;
const int SND_CHEAT = 72;
const int SND_MENU_MOVE = 73;
const int SND_MENU_SELECT = 74;
const int SND_AMBIENCE = 28;
const int CH_AMBIENCE = 6;

// Sound slots, music and volumes on top of SDL_mixer. Every call is a
// no-op while the engine has no audio channels.
class Audio {
public:
    char musicName[128] = {};
    Engine* engine = nullptr;
    Mix_Chunk* sound[MAX_SOUNDS] = {};
    int musicVolume = 100;
    int soundVolume = 80;
    Mix_Music* music = nullptr;
    int output = 2;
    // The fight tune of a stage whose own tune is only the approach: held
    // in memory from the stage load so the switch costs no file work.
    Mix_Music* wakeMusic = nullptr;

    void setSoundVolume(int volume);
    void setMusicVolume(int volume);
    bool loadSound(int slot, const char* filename);
    void playSound(int slot, int channel);
    void playMenuSound(int kind);
    void playAmbience();
    void stopAmbience();
    bool loadMusic(const char* filename);
    bool reloadMusic();
    bool loadGameOverMusic();
    void playMusic();
    void playMusicOnce();
    void fadeMusic();
    void haltMusic();
    void pause();
    void resume();
    void free();
    void destroy();
    void setOutput(int value);
    // Swaps to the held fight tune once; nothing when there is none.
    void playWakeMusic();

private:
    bool audioOn() const;
    bool extractMusic(const char* filename);
    void freeMusic();
    void freeWakeMusic();
    void freeSlot(int slot);
};

extern Audio audio;
