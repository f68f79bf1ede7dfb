#pragma once

// -timedemo: a replay played back flat out, the time of every mission
// frame kept and summed up when the run ends. Under callgrind every
// mission frame is also dumped on its own, so instruction counts per frame
// can be read from the dumps (bench/frame_cost.sh does).

struct Timedemo {
    bool on = false;
    // With -shots N, every N-th mission frame of a playback leaves the
    // logical screen in frames/frameNNNNN.bmp, so that two builds' pictures
    // can be compared pixel by pixel (0: no pictures).
    int shotEvery = 0;
    int frame = 0;
    // Mark the stage load apart from the rest of start-up, and the end of
    // loading and the start of the first mission frame.
    void stageLoadStarts();
    void stageLoadEnds();
    void missionStarts();
    // The Space Station's arrival: three seconds of shown frames before the
    // first mission frame, counted apart from start-up.
    void arrivalStarts();
    void arrivalEnds();
    void frameStarts();
    void frameEnds();
    // Frames, and p50, p99 and max of their times in milliseconds.
    void printSummary() const;
};

extern Timedemo timedemo;
