// quarrow-replay write SCRIPT OUT   turn a control script into a replay file
// quarrow-replay read REPLAY        print a replay file as a control script
//
// A control script is one instruction per line; "#" starts a comment:
//   map data/grasslands1     the stage to play (required)
//   seed 12345               the random seed (default 1)
//   skill 3                  the skill (default 3, as recordings use)
//   60 right                 hold right for 60 frames
//   1 right+jump             controls joined by "+"
//   30 none                  nothing held for 30 frames
// Control names: up down left right fire jump map pause jetpack.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "menus/replay.h"

namespace {
const char* const CONTROL_NAMES[REPLAY_FRAME_BYTES] = {"up",   "down", "left",  "right",  "fire",
                                                      "jump", "map",  "pause", "jetpack"};

struct Frame {
    signed char controls[REPLAY_FRAME_BYTES];
};

int controlIndex(const std::string& name)
{
    for (int i = 0; i < REPLAY_FRAME_BYTES; i++) {
        if (name == CONTROL_NAMES[i]) {
            return i;
        }
    }
    return -1;
}

bool parseControls(const std::string& text, Frame& frame)
{
    memset(frame.controls, 0, sizeof(frame.controls));
    if (text == "none") {
        return true;
    }
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('+', start);
        std::string name = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        int index = controlIndex(name);
        if (index < 0) {
            return false;
        }
        frame.controls[index] = 1;
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return true;
}

bool parseScript(const char* path, ReplayHeader& header, std::vector<Frame>& frames)
{
    FILE* file = fopen(path, "r");
    if (file == nullptr) {
        fprintf(stderr, "quarrow-replay: cannot read %s\n", path);
        return false;
    }
    char line[1024];
    int lineNumber = 0;
    bool good = true;
    while (good && fgets(line, sizeof(line), file) != nullptr) {
        lineNumber++;
        char* hash = strchr(line, '#');
        if (hash != nullptr) {
            *hash = 0;
        }
        char word[256] = {};
        char rest[512] = {};
        int fields = sscanf(line, "%255s %511s", word, rest);
        if (fields <= 0) {
            continue;
        }
        if (strcmp(word, "map") == 0 && fields == 2) {
            snprintf(header.mapName, sizeof(header.mapName), "%s", rest);
        } else if (strcmp(word, "seed") == 0 && fields == 2) {
            header.recordedOn = atoi(rest);
        } else if (strcmp(word, "skill") == 0 && fields == 2) {
            header.skill = atoi(rest);
        } else {
            char* end = nullptr;
            long count = strtol(word, &end, 10);
            Frame frame;
            good = (*end == 0 && count > 0 && fields == 2 && parseControls(rest, frame));
            for (long i = 0; good && i < count; i++) {
                frames.push_back(frame);
            }
        }
        if (!good) {
            fprintf(stderr, "%s:%d: cannot read this line: %s", path, lineNumber, line);
        }
    }
    fclose(file);
    if (good && header.mapName[0] == 0) {
        fprintf(stderr, "%s: no map line\n", path);
        good = false;
    }
    return good;
}

// The same layout a recording leaves: the recorded frames, one zero frame
// (the frame that was running when the game ended), then end marks up to
// the end of the block.
int writeReplay(const char* scriptPath, const char* outPath)
{
    ReplayHeader header = {};
    header.recordedOn = 1;
    header.version = 1.17f;
    header.release = 1;
    header.skill = 3;
    std::vector<Frame> frames;
    if (!parseScript(scriptPath, header, frames)) {
        return 1;
    }
    Frame zero = {};
    frames.push_back(zero);
    FILE* file = fopen(outPath, "wb");
    if (file == nullptr) {
        fprintf(stderr, "quarrow-replay: cannot write %s\n", outPath);
        return 1;
    }
    fwrite(&header, sizeof(header), 1, file);
    size_t blocks = (frames.size() + REPLAY_BLOCK_FRAMES - 1) / REPLAY_BLOCK_FRAMES;
    for (size_t b = 0; b < blocks; b++) {
        signed char block[REPLAY_BLOCK_FRAMES][REPLAY_FRAME_BYTES];
        memset(block, REPLAY_END_MARK, sizeof(block));
        for (size_t i = 0; i < REPLAY_BLOCK_FRAMES && b * REPLAY_BLOCK_FRAMES + i < frames.size(); i++) {
            memcpy(block[i], frames[b * REPLAY_BLOCK_FRAMES + i].controls, REPLAY_FRAME_BYTES);
        }
        fwrite(block, sizeof(block), 1, file);
    }
    return fclose(file) == 0 ? 0 : 1;
}

std::string describe(const signed char* controls)
{
    std::string text;
    for (int i = 0; i < REPLAY_FRAME_BYTES; i++) {
        if (controls[i] != 0) {
            text += (text.empty() ? "" : "+");
            text += CONTROL_NAMES[i];
        }
    }
    return text.empty() ? "none" : text;
}

int readReplay(const char* path)
{
    FILE* file = fopen(path, "rb");
    ReplayHeader header;
    if (file == nullptr || fread(&header, sizeof(header), 1, file) != 1) {
        fprintf(stderr, "quarrow-replay: cannot read %s\n", path);
        if (file != nullptr) {
            fclose(file);
        }
        return 1;
    }
    header.mapName[sizeof(header.mapName) - 1] = 0;
    printf("map %s\nseed %d\nskill %d\n# score %d, time %d seconds\n", header.mapName, header.recordedOn,
           header.skill, header.score, header.playTime);
    signed char block[REPLAY_BLOCK_FRAMES][REPLAY_FRAME_BYTES];
    std::string last;
    long run = 0;
    bool ended = false;
    for (bool first = true; !ended && fread(block, sizeof(block), 1, file) == 1; first = false) {
        for (int i = 0; i < REPLAY_BLOCK_FRAMES; i++) {
            // the first frame of a block is never an end mark
            if (block[i][0] == REPLAY_END_MARK && (i > 0 || first)) {
                ended = true;
                break;
            }
            std::string now = describe(block[i]);
            if (now != last && run > 0) {
                printf("%ld %s\n", run, last.c_str());
                run = 0;
            }
            last = now;
            run++;
        }
    }
    if (run > 0) {
        printf("%ld %s\n", run, last.c_str());
    }
    fclose(file);
    return 0;
}
}

int main(int argc, char** argv)
{
    if (argc == 4 && strcmp(argv[1], "write") == 0) {
        return writeReplay(argv[2], argv[3]);
    }
    if (argc == 3 && strcmp(argv[1], "read") == 0) {
        return readReplay(argv[2]);
    }
    fputs("usage: quarrow-replay write SCRIPT OUT | read REPLAY\n", stderr);
    return 2;
}
