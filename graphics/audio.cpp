#include "graphics/audio.h"

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <vector>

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

namespace {
// The mixer's own file reader hands MikMod one byte per C library call, and a
// module's 16-bit samples are read a byte at a time: loading a base's two
// tunes cost more than the rest of the stage. The work file is read back
// whole and handed over as a memory stream of the same bytes instead.
// The memory stream's read as SDL has it, with MikMod's one-byte reads
// taken first.
int readModuleBytes(SDL_RWops* rw, void* to, int size, int count)
{
    Uint8*& here = rw->hidden.mem.here;
    Uint8* stop = rw->hidden.mem.stop;
    if (size == 1 && count == 1) {
        if (here >= stop) {
            return 0;
        }
        *static_cast<Uint8*>(to) = *here++;
        return 1;
    }
    if (size <= 0 || count <= 0) {
        return 0;
    }
    size_t bytes = static_cast<size_t>(size) * static_cast<size_t>(count);
    size_t available = static_cast<size_t>(stop - here);
    if (bytes > available) {
        bytes = available;
    }
    memcpy(to, here, bytes);
    here += bytes;
    return static_cast<int>(bytes / static_cast<size_t>(size));
}

// Our tunes are MOD, XM and S3M modules, told apart by their signatures.
bool isTrackerModule(const std::vector<unsigned char>& bytes)
{
    auto has = [&bytes](size_t at, const char* text) {
        size_t n = strlen(text);
        return bytes.size() >= at + n && memcmp(bytes.data() + at, text, n) == 0;
    };
    return has(0, "Extended Module: ") || has(44, "SCRM") || has(1080, "M.K.");
}

// A tune of another kind is left to the mixer's own loader, which streams
// it from the work file.
Mix_Music* loadWorkFileMusic(const char* path)
{
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) {
        size = ftell(file);
    }
    if (size > 0 && size <= INT32_MAX && fseek(file, 0, SEEK_SET) == 0) {
        bytes.resize(static_cast<size_t>(size));
        if (fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            bytes.clear();
        }
    }
    fclose(file);
    if (!isTrackerModule(bytes)) {
        return Mix_LoadMUS(path);
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) {
        return nullptr;
    }
    rw->read = readModuleBytes;
    // the player copies the whole module, so the bytes may go afterwards
    return Mix_LoadMUSType_RW(rw, MUS_MOD, 1);
}
}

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
    music = loadWorkFileMusic(path);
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
