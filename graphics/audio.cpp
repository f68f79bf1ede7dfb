#include "graphics/audio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"

namespace {
const int MUSIC_SETTLE_MS = 250;
const int MUSIC_HALT_MS = 5;
const int MUSIC_FADE_MS = 3500;
const int MIXER_CHANNELS = 8;
const char GAME_OVER_MUSIC[] = "music/friendDied.mod";

// Tunes that only lead up to a boss: the bases play their approach until
// the boss wakes, then the fight tune takes over.
struct WakeTune {
    const char* approach;
    const char* fight;
};
const WakeTune WAKE_TUNES[] = {
    {"music/biomech.xm", "music/boss.xm"},
};

const char* fightTuneFor(const char* approach)
{
    for (const WakeTune& row : WAKE_TUNES) {
        if (strcmp(row.approach, approach) == 0) {
            return row.fight;
        }
    }
    return nullptr;
}
}

Audio audio;

bool Audio::audioOn() const
{
    return engine != nullptr && engine->audioChannels != 0;
}

void Audio::setSoundVolume(int volume)
{
    soundVolume = volume;
    if (audioOn()) {
        Mix_Volume(-1, volume);
    }
}

void Audio::setMusicVolume(int volume)
{
    musicVolume = volume;
    if (audioOn()) {
        Mix_VolumeMusic(volume);
    }
}

void Audio::freeSlot(int slot)
{
    if (sound[slot] != nullptr) {
        Mix_FreeChunk(sound[slot]);
        sound[slot] = nullptr;
    }
}

// A bad slot number is a fault in the caller, so it stops the program even
// when audio is off and nothing would be loaded.
bool Audio::loadSound(int slot, const char* filename)
{
    if (slot >= MAX_SOUNDS || slot < 0) {
        printf("ERROR: SOUND INDEX IS HIGHER THAN MAXIMUM ALLOWED %d >= %d\n", slot, MAX_SOUNDS);
        exit(1);
    }
    if (!audioOn()) {
        return true;
    }
    freeSlot(slot);
    if (!engine->unpack(filename, PAK_SOUND)) {
        return false;
    }
    sound[slot] = Mix_LoadWAV_RW(engine->rw, 1);
    engine->rw = nullptr;
    return sound[slot] != nullptr;
}

void Audio::playSound(int slot, int channel)
{
    if (!audioOn() || soundVolume == 0 || output == 0) {
        return;
    }
    if (slot < 0 || slot >= MAX_SOUNDS || sound[slot] == nullptr) {
        return;
    }
    Mix_Volume(channel, soundVolume);
    Mix_PlayChannel(channel, sound[slot], 0);
}

void Audio::playMenuSound(int kind)
{
    if (kind == 1) {
        playSound(SND_MENU_MOVE, -1);
    } else if (kind == 2) {
        playSound(SND_MENU_SELECT, -1);
    }
}

void Audio::playAmbience()
{
    if (!audioOn() || soundVolume == 0 || output == 0 || sound[SND_AMBIENCE] == nullptr) {
        return;
    }
    Mix_Volume(CH_AMBIENCE, soundVolume);
    Mix_PlayChannel(CH_AMBIENCE, sound[SND_AMBIENCE], -1);
}

void Audio::stopAmbience()
{
    if (!audioOn() || soundVolume == 0) {
        return;
    }
    Mix_HaltChannel(CH_AMBIENCE);
}

void Audio::freeMusic()
{
    if (music != nullptr) {
        Mix_HaltMusic();
        SDL_Delay(MUSIC_HALT_MS);
        Mix_FreeMusic(music);
        music = nullptr;
    }
}

// The mixer cannot load modules from memory, so the entry goes through a
// work file first.
bool Audio::extractMusic(const char* filename)
{
    char path[1100];
    engine->workPath(path, sizeof(path), "music.mod");
    // only a playing module holds the work file; the mixer needs a moment
    // to let go of it before it is replaced
    bool hadMusic = (music != nullptr);
    freeMusic();
    if (hadMusic) {
        SDL_Delay(MUSIC_SETTLE_MS);
    }
    remove(path);
    if (!engine->unpack(filename, PAK_MUSIC)) {
        return false;
    }
    music = Mix_LoadMUS(path);
    return music != nullptr;
}

void Audio::freeWakeMusic()
{
    if (wakeMusic != nullptr) {
        Mix_FreeMusic(wakeMusic);
        wakeMusic = nullptr;
    }
}

// The fight tune goes through the work file first, so the tune that plays
// is the one the work file holds afterwards.
bool Audio::loadMusic(const char* filename)
{
    if (!audioOn()) {
        return true;
    }
    freeWakeMusic();
    const char* fight = fightTuneFor(filename);
    if (fight != nullptr && extractMusic(fight)) {
        wakeMusic = music;
        music = nullptr;
    }
    if (!extractMusic(filename)) {
        return false;
    }
    snprintf(musicName, sizeof(musicName), "%s", filename);
    return true;
}

bool Audio::reloadMusic()
{
    if (!audioOn()) {
        return true;
    }
    freeMusic();
    char name[sizeof(musicName)];
    snprintf(name, sizeof(name), "%s", musicName);
    return loadMusic(name);
}

bool Audio::loadGameOverMusic()
{
    if (!audioOn()) {
        return true;
    }
    return extractMusic(GAME_OVER_MUSIC);
}

void Audio::playMusic()
{
    if (!audioOn() || output == 0 || music == nullptr) {
        return;
    }
    Mix_PlayMusic(music, -1);
    Mix_VolumeMusic(musicVolume);
}

void Audio::playMusicOnce()
{
    if (!audioOn() || output == 0 || music == nullptr) {
        return;
    }
    Mix_PlayMusic(music, 0);
    Mix_VolumeMusic(musicVolume);
}

void Audio::fadeMusic()
{
    if (audioOn()) {
        Mix_FadeOutMusic(MUSIC_FADE_MS);
    }
}

void Audio::haltMusic()
{
    if (audioOn()) {
        Mix_HaltMusic();
    }
}

void Audio::pause()
{
    if (!audioOn()) {
        return;
    }
    for (int channel = 0; channel < MIXER_CHANNELS; channel++) {
        Mix_Pause(channel);
    }
    Mix_PauseMusic();
}

void Audio::resume()
{
    if (!audioOn() || output == 0) {
        return;
    }
    for (int channel = 0; channel < MIXER_CHANNELS; channel++) {
        Mix_Resume(channel);
    }
    Mix_ResumeMusic();
}

void Audio::free()
{
    if (!audioOn()) {
        return;
    }
    for (int slot = 0; slot < FIRST_MENU_SOUND; slot++) {
        freeSlot(slot);
    }
    freeMusic();
    freeWakeMusic();
}

void Audio::destroy()
{
    free();
    if (!audioOn()) {
        return;
    }
    for (int slot = FIRST_MENU_SOUND; slot < MAX_SOUNDS; slot++) {
        freeSlot(slot);
    }
}

// Only switching the output on or off acts; mono to stereo leaves the music
// and the ambience playing.
void Audio::setOutput(int value)
{
    bool wasOn = output != 0;
    output = value;
    if (wasOn == (output != 0) || !audioOn()) {
        return;
    }
    if (output != 0) {
        playMusic();
        playAmbience();
    } else {
        haltMusic();
        stopAmbience();
    }
}

// No delay and no file work here: it runs inside a frame. The approach tune
// has stopped by the time it is freed, so freeing it waits for nothing, and
// a reload after a lost life brings back the fight tune.
void Audio::playWakeMusic()
{
    if (!audioOn() || wakeMusic == nullptr) {
        return;
    }
    Mix_Music* approach = music;
    music = wakeMusic;
    wakeMusic = nullptr;
    const char* fight = fightTuneFor(musicName);
    if (fight != nullptr) {
        snprintf(musicName, sizeof(musicName), "%s", fight);
    }
    if (output != 0) {
        Mix_PlayMusic(music, -1);
        Mix_VolumeMusic(musicVolume);
    }
    if (approach != nullptr) {
        Mix_FreeMusic(approach);
    }
}
