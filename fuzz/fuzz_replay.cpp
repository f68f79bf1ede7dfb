// The replay reader: any file played back, every frame's controls read.
#include "fuzz/common.h"
#include "menus/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::writeScratchFile("fuzz.rep", data, size);
    static Replay replay;
    snprintf(replay.fileName, sizeof(replay.fileName), "%s", (fuzzing::scratchFolder() + "fuzz.rep").c_str());
    replay.setMode(REPLAY_MODE_PLAYBACK);
    if (replay.file != nullptr) {
        int controls[REPLAY_FRAME_BYTES] = {};
        // the end mark ends the program by design: reading stops before it
        for (int frame = 0; frame < 2000; frame++) {
            replay.getReplayData(controls);
            int next = replay.frameIndex + 1;
            if (next < REPLAY_BLOCK_FRAMES && replay.frames[next][0] == REPLAY_END_MARK) {
                break;
            }
            replay.update();
        }
        replay.close();
    }
    replay.mode = REPLAY_MODE_NONE;
    replay.endOfReplay = 0;
    replay.reset();
    return 0;
}
