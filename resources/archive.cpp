// The engine's side of the archive: inflated entries become memory
// streams, work files or texts.
#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"

// True only when all size bytes were written and the file closed without error. fclose runs even
// after a short write.
static bool writeWorkFile(const char* path, const unsigned char* data, uint32_t size)
{
    FILE* file = fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    bool written = fwrite(data, 1, size, file) == size;
    return (fclose(file) == 0) && written;
}

void Engine::freeBuffers()
{
    ::free(resourceBuffer);
    resourceBuffer = nullptr;
    ::free(dataBuffer);
    dataBuffer = nullptr;
}

bool Engine::unpack(const char* filename, int kind)
{
    // PAK_DATA entries go into dataBuffer and every other kind into resourceBuffer. The old
    // contents of that buffer are freed first, so nothing may still be reading them.
    unsigned char** buffer = (kind == PAK_DATA) ? &dataBuffer : &resourceBuffer;
    ::free(*buffer);
    *buffer = nullptr;
    if (!pak.unpack(filename, buffer)) {
        return false;
    }

    uint32_t size = pak.getUncompressedSize();
    char path[1100];
    switch (kind) {
    case PAK_IMG:
    case PAK_SOUND:
        // The stream reads resourceBuffer in place, so the buffer must stay allocated while rw is
        // in use. Failing to create the stream ends the program.
        rw = SDL_RWFromMem(resourceBuffer, size);
        if (rw == nullptr) {
            puts("Fatal Error: SDL_RWops allocation failed");
            exit(1);
        }
        return true;
    case PAK_MUSIC:
        // Music and fonts are written to a work file named by workPath.
        workPath(path, sizeof(path), "music.mod");
        return writeWorkFile(path, resourceBuffer, size);
    case PAK_FONT:
        workPath(path, sizeof(path), "font.ttf");
        return writeWorkFile(path, resourceBuffer, size);
    default:
        return true;
    }
}

bool Engine::loadData(const char* filename)
{
    ::free(dataBuffer);
    dataBuffer = nullptr;
    return unpack(filename, PAK_DATA);
}
