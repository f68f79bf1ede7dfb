// The replay reader: any header, then whole blocks of frames, played back
// frame by frame. A cut block and the end mark end the program by design,
// so the input is padded to whole blocks and reading stops before either.
#include <cstring>
#include <vector>

#include "fuzz/common.h"
#include "menus/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FUZZ_CATCH_EXIT();
    std::vector<uint8_t> bytes(data, data + size);
    size_t body = size > REPLAY_HEADER_BYTES ? size - REPLAY_HEADER_BYTES : 0;
    size_t blocks = body / REPLAY_BLOCK_BYTES + 1;
    bytes.resize(REPLAY_HEADER_BYTES + blocks * REPLAY_BLOCK_BYTES, static_cast<uint8_t>(REPLAY_END_MARK));
    fuzzing::writeScratchFile("fuzz.rep", bytes.data(), bytes.size());
    static Replay replay;
    snprintf(replay.fileName, sizeof(replay.fileName), "%s", (fuzzing::scratchFolder() + "fuzz.rep").c_str());
    replay.frameIndex = 0;
    replay.setMode(REPLAY_MODE_PLAYBACK);
    if (replay.file != nullptr) {
        int controls[REPLAY_FRAME_BYTES] = {};
        size_t blocksRead = 1;
        for (int frame = 0; frame < 4000; frame++) {
            replay.getReplayData(controls);
            int next = replay.frameIndex + 1;
            if (next < REPLAY_BLOCK_FRAMES && replay.frames[next][0] == REPLAY_END_MARK) {
                break;
            }
            if (next == REPLAY_BLOCK_FRAMES) {
                if (blocksRead == blocks) {
                    break;
                }
                blocksRead++;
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
