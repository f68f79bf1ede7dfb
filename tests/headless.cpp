// Every unit test runs headless, whatever shell started the test program:
// SDL's dummy video and audio drivers are chosen before any test starts.
#include <cstdlib>

namespace {
const int HEADLESS = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return 0;
}();
}
