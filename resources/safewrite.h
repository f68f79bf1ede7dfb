#pragma once

#include <cstddef>

// Files the player would miss (saves, settings) are never rewritten in
// place: the new bytes go to "<name>.tmp" in the same folder, are flushed
// to the disk, and only then renamed over the old file, so a crash or a
// full disk leaves either the old file or the new one, never a cut one.

// Every open, write, flush, close, link, rename and unlink of this module
// is one step. When set, the hook is asked before each step (numbered from
// 1 since the hook was last set) and a true answer makes that step fail as
// on a full disk; a write that fails has written half its bytes first.
// Tests use it to fail, or end the process at, every step of a save.
extern bool (*writeStepFault)(int step);
void resetWriteSteps();

// The whole file replaced, or on failure the old file left as it was.
bool writeWholeFile(const char* path, const void* data, size_t size);

// The two halves of writeWholeFile, for files that must change together:
// the temporary file ("<path>.tmp") written and flushed, then moved over
// the real one with the folder flushed.
bool writeTempFile(const char* path, const void* data, size_t size);
bool replaceWithTemp(const char* path);
void removeTemp(const char* path);
// `copy` becomes a second name of the file `path` (an older copy under
// that name is dropped first); false when `path` does not exist.
bool keepCopy(const char* path, const char* copy);

// The whole file read into `out`, at most `limit` bytes; false when it is
// missing, unreadable or longer.
bool readWholeFile(const char* path, size_t limit, char** out, size_t* size);
