#include "fuzz/common.h"

#include <SDL/SDL.h>
#include <SDL/SDL_ttf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/globals.h"
#include "graphics/graphics.h"

namespace fuzzing {

static void startVideo()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
    graphics.video = SDL_SetVideoMode(VIDEO_WIDTH, VIDEO_HEIGHT, 16, SDL_SWSURFACE);
    SDL_Surface* frame =
        SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, 16, 0xF800, 0x07E0, 0x001F, 0);
    graphics.screen = SDL_DisplayFormat(frame);
    SDL_FreeSurface(frame);
    graphics.engine = &engine;
    graphics.chooseScaleDown();
    graphics.mapColours();
}

const std::string& scratchFolder()
{
    static std::string folder;
    if (folder.empty()) {
        char name[] = "/tmp/quarrow-fuzz-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            abort();
        }
        folder = std::string(name) + "/";
    }
    return folder;
}

void writeScratchFile(const std::string& name, const uint8_t* data, size_t size)
{
    FILE* file = fopen((scratchFolder() + name).c_str(), "wb");
    if (file == nullptr) {
        abort();
    }
    if (size > 0) {
        fwrite(data, 1, size, file);
    }
    fclose(file);
}

void startGame()
{
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    const char* pak = getenv("QUARROW_PAK");
    engine.pak.setPakFile(pak != nullptr ? pak : QUARROW_DEFAULT_PAK);
    startVideo();
    snprintf(engine.userHome, sizeof(engine.userHome), "%s", scratchFolder().c_str());
    // SDL_ttf opens fonts by file name: the archive's font goes to the
    // scratch folder as the game's work file
    if (!engine.unpack("data/vera.ttf", PAK_FONT)) {
        abort();
    }
    TTF_Init();
    static const int sizes[MAX_FONTS] = {10, 12, 14, 16, 18, 6};
    for (int slot = 0; slot < MAX_FONTS; slot++) {
        graphics.loadFont(slot, "data/vera.ttf", sizes[slot]);
    }
    engine.loadDefines();
}

}  // namespace fuzzing
