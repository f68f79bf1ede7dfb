#pragma once
// What every harness shares: SDL's dummy drivers, the game's own archive
// (the one the normal build made, named by QUARROW_PAK), the fonts and the
// define table, set up once per process; and the input as a string.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// Starts the dummy display, opens the archive, loads fonts and defines.
void startGame();
// A scratch folder of this process, ending in '/', for files the harness
// writes and the game reads back.
const std::string& scratchFolder();
void writeScratchFile(const std::string& name, const uint8_t* data, size_t size);
inline std::string text(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzzing
