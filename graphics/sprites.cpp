// Sprites and the sprite list.
#include <cstdio>
#include <cstring>

#include "graphics/graphics.h"

namespace {
// single pictures (menu headers, scene pictures) stay on their one frame
const int STILL_FRAME_TIME = 60;
}

Sprite::~Sprite()
{
    // The sprite owns its stored pictures, so each non-null frame is freed with it.
    for (int i = 0; i < MAX_SPRITE_FRAMES; i++) {
        if (image[i] != nullptr) {
            SDL_FreeSurface(image[i]);
        }
    }
}

void Sprite::setFrame(int index, SDL_Surface* picture, int time)
{
    if (index < 0 || index >= MAX_SPRITE_FRAMES) {
        return;
    }
    // Setting the same surface again keeps it alive; a different one frees the picture it
    // replaces.
    if (image[index] != nullptr && image[index] != picture) {
        SDL_FreeSurface(image[index]);
    }
    image[index] = picture;
    frameTime[index] = static_cast<unsigned char>(time);
    currentFrame = 0;
    // The animation restarts at frame 0 with frame 0's time, whichever index was set.
    currentTime = frameTime[0];
    // Holds the highest index ever set and never shrinks.
    if (maxFrame < index) {
        maxFrame = static_cast<unsigned char>(index);
    }
}

void Sprite::animate()
{
    // The timer is decremented first, so a time of n shows the picture for n calls; a timer of 0
    // wraps to 255 and lasts 256.
    currentTime--;
    if (currentTime != 0) {
        return;
    }
    currentFrame++;
    // The bounds test comes first so frameTime is never read past index 7; a zero time marks the
    // end of the sequence.
    if (currentFrame >= MAX_SPRITE_FRAMES || frameTime[currentFrame] == 0) {
        currentFrame = 0;
    }
    currentTime = frameTime[currentFrame];
}

SDL_Surface* Sprite::getCurrentFrame() const
{
    return image[currentFrame];
}

void Sprite::getFrame(unsigned char& frame, unsigned char& timer) const
{
    if (frame >= MAX_SPRITE_FRAMES || frameTime[frame] == 0) {
        frame = 0;
    }
    timer = frameTime[frame];
}

void Sprite::getFrame(int& frame, int& timer) const
{
    if (frame < 0 || frame >= MAX_SPRITE_FRAMES || frameTime[frame] == 0) {
        frame = 0;
    }
    timer = frameTime[frame];
}

Sprite* Graphics::addSprite(const char* name)
{
    Sprite* sprite = new Sprite();
    // Names longer than 50 characters are cut to fit the buffer.
    snprintf(sprite->name, sizeof(sprite->name), "%s", name);
    sprites.add(sprite);
    // The index keys on the sprite's own name buffer, not the caller's string.
    spriteIndex.emplace(std::string_view(sprite->name), sprite);
    return sprite;
}

SDL_Surface* Graphics::addSprite(const char* name, SDL_Surface* picture)
{
    Sprite* sprite = addSprite(name);
    // With no frame 1, each time the 60-frame timer runs out animate() finds a zero time and
    // returns to frame 0.
    sprite->setFrame(0, picture, STILL_FRAME_TIME);
    return sprite->getCurrentFrame();
}

Sprite* Graphics::getSprite(const char* name, bool required)
{
    auto found = spriteIndex.find(std::string_view(name));
    if (found != spriteIndex.end()) {
        return found->second;
    }
    if (required) {
        showErrorAndExit("The requested sprite '%s' does not exist", name);
    }
    return nullptr;
}

GameObject* Graphics::getSpriteHead()
{
    return sprites.getHead();
}

void Graphics::freeSprites()
{
    // The index holds pointers to the listed sprites and their names, so both are emptied
    // together.
    sprites.clear();
    spriteIndex.clear();
    freeTiles();
    if (background != nullptr) {
        SDL_FreeSurface(background);
        background = nullptr;
    }
}
