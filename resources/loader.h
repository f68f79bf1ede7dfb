#pragma once

// Empties and refills every shared resource before a mission: menu
// pictures, the sprite list, the sound slots, the definitions, the common
// tiles, the hero's sprites and the stage itself, behind a loading bar.
void loadResources();

// One sprite line: name, hue, saturation and value shifts, then up to
// eight pairs of frame picture and frame time ending early at "@none@".
void loadSpriteLine(const char* line);

// The sound slots the loader fills, in loading order.
struct SoundSlot {
    int slot;
    const char* file;
};
extern const SoundSlot LOADER_SOUNDS[];
extern const int LOADER_SOUND_COUNT;
