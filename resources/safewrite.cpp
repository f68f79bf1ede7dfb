/*
 * Writes files through a sibling "<path>.tmp": writeTempFile creates, fills and flushes it,
 * replaceWithTemp renames it over the target and flushes the folder, and keepCopy adds a hard link
 * as a second name. Most of these calls first pass through step, which counts them in stepsTaken
 * and lets the writeStepFault hook fail one; readWholeFile reads a file up to a size limit.
 */
#include "resources/safewrite.h"

#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool (*writeStepFault)(int step) = nullptr;

namespace {
const int PATH_SIZE = 1100;
int stepsTaken = 0;

// True when the step may go ahead.
bool step()
{
    stepsTaken++;
    if (writeStepFault != nullptr && writeStepFault(stepsTaken)) {
        // errno is set to ENOSPC so the caller sees the same failure as on a full disk.
        errno = ENOSPC;
        return false;
    }
    return true;
}

void tempPath(char* out, const char* path)
{
    snprintf(out, PATH_SIZE, "%s.tmp", path);
}

bool writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        if (!step()) {
            // a full disk takes part of the bytes before it refuses
            ssize_t ignored = write(fd, data, size / 2);
            (void)ignored;
            return false;
        }
        ssize_t written = write(fd, data, size);
        // An interrupted write is retried, and the retry counts as another step.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        // A short write moves past the bytes already written and writes the rest.
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A rename is only lasting once the folder holding the names is flushed.
bool syncFolder(const char* path)
{
    char copy[PATH_SIZE];
    snprintf(copy, sizeof(copy), "%s", path);
    // dirname may change its argument, hence the copy.
    int fd = open(dirname(copy), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return true;  // some file systems give no handle on a folder
    }
    bool good = step() && fsync(fd) == 0;
    close(fd);
    return good;
}
}

void resetWriteSteps()
{
    stepsTaken = 0;
}

bool writeTempFile(const char* path, const void* data, size_t size)
{
    char temp[PATH_SIZE];
    tempPath(temp, path);
    if (!step()) {
        return false;
    }
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return false;
    }
    bool good = writeAll(fd, static_cast<const unsigned char*>(data), size) && step() && fsync(fd) == 0;
    if (close(fd) != 0) {
        good = false;
    }
    if (!good) {
        // A failed write leaves no temporary file behind.
        unlink(temp);
    }
    return good;
}

bool replaceWithTemp(const char* path)
{
    char temp[PATH_SIZE];
    tempPath(temp, path);
    if (!step() || rename(temp, path) != 0) {
        unlink(temp);
        return false;
    }
    return syncFolder(path);
}

void removeTemp(const char* path)
{
    char temp[PATH_SIZE];
    tempPath(temp, path);
    unlink(temp);
}

bool keepCopy(const char* path, const char* copy)
{
    struct stat info;
    if (stat(path, &info) != 0) {
        return false;
    }
    // ENOENT means there was no older copy, which is not a failure; the link call below fails when
    // the name already exists.
    if (!step() || (unlink(copy) != 0 && errno != ENOENT)) {
        return false;
    }
    if (!step() || link(path, copy) != 0) {
        return false;
    }
    return syncFolder(copy);
}

bool writeWholeFile(const char* path, const void* data, size_t size)
{
    return writeTempFile(path, data, size) && replaceWithTemp(path);
}

bool readWholeFile(const char* path, size_t limit, char** out, size_t* size)
{
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    char* text = static_cast<char*>(malloc(limit + 1));
    // Asking for limit + 1 bytes detects a longer file: with a limit of 100, a 101-byte file gives
    // got 101 and is refused.
    size_t got = (text != nullptr) ? fread(text, 1, limit + 1, file) : 0;
    bool good = text != nullptr && ferror(file) == 0 && got <= limit;
    fclose(file);
    if (!good) {
        free(text);
        return false;
    }
    text[got] = '\0';
    *out = text;
    *size = got;
    return true;
}
