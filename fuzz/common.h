#pragma once
// What every harness shares: SDL's dummy drivers, the game's own archive
// (the one the normal build made, named by QUARROW_PAK), the fonts and the
// define table, set up once per process; and the input as a string.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// The game ends itself with exit() when its own data files are broken
// beyond use (an unknown keyword, a sprite or define it lacks): that is
// its design, not a finding. While a landing is set, exit() jumps back to
// it instead, and the harness goes on with the next input.
void setExitLanding(jmp_buf* landing);
// Takes the landing away when the harness returns normally, so an exit
// after the input (libFuzzer's own) is a real one.
struct ExitGuard {
    ~ExitGuard() { setExitLanding(nullptr); }
};
// FUZZ_CATCH_EXIT: the harness returns at once when the game called exit.
#define FUZZ_CATCH_EXIT()                   \
    static jmp_buf fuzzExitLanding;         \
    if (setjmp(fuzzExitLanding) != 0) {     \
        fuzzing::setExitLanding(nullptr);   \
        return 0;                           \
    }                                       \
    fuzzing::setExitLanding(&fuzzExitLanding); \
    fuzzing::ExitGuard fuzzExitGuard

// Starts the dummy display, opens the archive, loads fonts and defines.
void startGame();
// A scratch folder of this process, ending in '/', for files the harness
// writes and the game reads back.
const std::string& scratchFolder();
void writeScratchFile(const std::string& name, const uint8_t* data, size_t size);
// An undefined define name ends the program by design (the data files
// are ours): true when every word of `line` after the first `skip` words,
// outside quotes, that is written like a define (capitals, digits, '_',
// joined by '+') names a define.
bool definesKnown(const std::string& line, int skip);
// The same for a flag word read by getValueOfFlagTokens: "0", or defined
// names joined by '+'.
bool flagsKnown(const std::string& flags);
inline std::string text(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzzing
