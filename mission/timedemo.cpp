/*
 * Collects per-frame timings and callgrind dumps for a timedemo run, and saves screenshots of
 * chosen frames. The game calls the stage, arrival and mission hooks in order. Each frameStarts
 * and frameEnds pair records one frame's wall time into a file-level list, and printSummary sorts
 * a copy of that list when the run ends. Every hook except frameEnds does nothing unless on is
 * set. frameEnds still saves pictures and counts frames when on is unset.
 */
#include "mission/timedemo.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <vector>
#include "graphics/graphics.h"

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QUARROW_CALLGRIND 1
#endif
#endif

Timedemo timedemo;

namespace {
using Clock = std::chrono::steady_clock;
Clock::time_point frameStart;
std::vector<double> frameMs;

// Outside valgrind the request costs a few instructions and does nothing.
void dumpCounts(const char* what)
{
#ifdef QUARROW_CALLGRIND
    CALLGRIND_DUMP_STATS_AT(what);
#else
    (void)what;
#endif
}

double percentile(const std::vector<double>& sorted, int percent)
{
    // Rounds down to the lower rank: with 150 frames, p99 picks index 149 * 99 / 100 = 147. The
    // caller must not pass an empty vector.
    size_t index = (sorted.size() - 1) * static_cast<size_t>(percent) / 100;
    return sorted[index];
}
}

void Timedemo::stageLoadStarts()
{
    if (on) {
        dumpCounts("start-up");
    }
}

void Timedemo::stageLoadEnds()
{
    if (on) {
        dumpCounts("stage load");
    }
}

void Timedemo::missionStarts()
{
    if (on) {
        dumpCounts("start-up after the stage load");
    }
}

void Timedemo::arrivalStarts()
{
    if (on) {
        dumpCounts("start-up after the stage load");
    }
}

void Timedemo::arrivalEnds()
{
    if (on) {
        dumpCounts("arrival");
    }
}

void Timedemo::frameStarts()
{
    if (on) {
        frameStart = Clock::now();
    }
}

static void saveShot(int frame)
{
    mkdir("frames", 0755);
    char path[64];
    snprintf(path, sizeof(path), "frames/frame%05d.bmp", frame);
    SDL_SaveBMP(graphics.screen, path);
}

void Timedemo::frameEnds()
{
    // The count starts at 0, so with shotEvery 10 the frames numbered 0, 10 and 20 are saved.
    if (shotEvery > 0 && frame % shotEvery == 0) {
        saveShot(frame);
    }
    frame++;
    if (!on) {
        return;
    }
    std::chrono::duration<double, std::milli> took = Clock::now() - frameStart;
    frameMs.push_back(took.count());
    dumpCounts("mission frame");
}

void Timedemo::printSummary() const
{
    if (!on) {
        return;
    }
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    printf("Timedemo    : %zu frames", sorted.size());
    if (!sorted.empty()) {
        printf(", frame time p50 %.3f ms, p99 %.3f ms, max %.3f ms", percentile(sorted, 50), percentile(sorted, 99),
               sorted.back());
    }
    printf("\n");
}
