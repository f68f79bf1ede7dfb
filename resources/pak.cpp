/*
 * Reads an archive whose last 8 bytes locate a directory of 72-byte little-endian records, each
 * naming an entry with its compressed size, inflated size and offset. openPakFile checks that all
 * of this lies inside the file, keeps the file open and sorts entry numbers by name. unpack finds
 * a name by binary search, reads its compressed bytes and inflates them with zlib into a new
 * terminated buffer. currentFile holds the entry last looked up, which getUncompressedSize
 * reports.
 */
#include "resources/pak.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace {
// The trailer holds the directory offset and then the entry count, each a 32-bit little-endian
// value.
const int TRAILER_BYTES = 8;
// No file of the game comes near this; an entry claiming more is damaged.
const uint32_t MAX_ENTRY_BYTES = 64u * 1024 * 1024;
// zlib's deflate never shrinks data by more than about 1032 to 1.
const uint64_t MAX_INFLATE_RATIO = 1032;
// The slack lets tiny entries pass: a cSize of 0 still allows up to 64 inflated bytes.
const uint64_t INFLATE_SLACK_BYTES = 64;

// The size an entry claims is believed only when its compressed bytes can
// inflate to it, so a damaged directory never asks for gigabytes.
bool sizesPlausible(const FileData& entry)
{
    // Example: a cSize of 1000 allows an fSize of up to 1,032,064, and no entry may claim more
    // than 64 MiB.
    return entry.fSize <= MAX_ENTRY_BYTES &&
           entry.fSize <= static_cast<uint64_t>(entry.cSize) * MAX_INFLATE_RATIO + INFLATE_SLACK_BYTES;
}

// Least significant byte first: the bytes 01 02 00 00 read as 513.
uint32_t readLE32(const unsigned char* in)
{
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
           (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

void writeLE32(unsigned char* out, uint32_t value)
{
    out[0] = value & 0xFF;
    out[1] = (value >> 8) & 0xFF;
    out[2] = (value >> 16) & 0xFF;
    out[3] = (value >> 24) & 0xFF;
}

// Leaves the position at the end of the file; returns -1 when seeking or ftell fails.
long fileLength(FILE* file)
{
    if (fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    return ftell(file);
}
}

bool FileData::set(const char* name, uint32_t fileSize, uint32_t compressedSize, uint32_t offset)
{
    // The 60-byte field keeps one byte for the terminator, so at most 59 characters fit.
    if (strlen(name) > NAME_SIZE - 1) {
        puts("WARNING: FileData::set - FILENAME EXCEEDS 60 CHARACTERS!!!");
        return false;
    }
    // Zeroing first leaves the unused tail of the name as zero bytes when toBytes writes it out.
    memset(filename, 0, sizeof(filename));
    memcpy(filename, name, strlen(name));
    fSize = fileSize;
    cSize = compressedSize;
    location = offset;
    return true;
}

void FileData::toBytes(unsigned char* out) const
{
    memcpy(out, filename, NAME_SIZE);
    // On disk cSize comes before fSize, the reverse of set's argument order.
    writeLE32(out + 60, cSize);
    writeLE32(out + 64, fSize);
    writeLE32(out + 68, location);
}

void FileData::fromBytes(const unsigned char* in)
{
    memcpy(filename, in, NAME_SIZE);
    // A record from a damaged file may lack its terminator.
    filename[NAME_SIZE - 1] = 0;
    cSize = readLE32(in + 60);
    fSize = readLE32(in + 64);
    location = readLE32(in + 68);
}

void showPakErrorAndExit(const char* path)
{
    puts("\nFatal Error: The Quarrow PAK file was either not found or was not accessable.");
    puts("(If you compiled from source did you forget to run make install?)");
    puts("The path to the file was expected to be,\n");
    printf("%s\n\n", path);
    puts("Please try running the game again. If problems persist either reinstall the game or check,\n");
    puts("the Quarrow : Ironmire project page shipped with your copy of the game");
    puts("for updates.\n");
    exit(1);
}

Pak::~Pak()
{
    free(input);
    delete[] fd;
    closeArchive();
}

void Pak::closeArchive()
{
    if (archive != nullptr) {
        fclose(archive);
        archive = nullptr;
    }
}

void Pak::setPakFile(const char* filename)
{
    if (!openPakFile(filename)) {
        showPakErrorAndExit(pakFilename);
    }
}

// The trailer and every record must lie inside the file, so a damaged
// archive can never ask for a huge allocation or a read past its end.
static bool readDirectory(FILE* file, Pak& pak)
{
    // A failed length of -1 is caught by the length < TRAILER_BYTES test.
    long length = fileLength(file);
    unsigned char trailer[TRAILER_BYTES];
    if (length < TRAILER_BYTES || fseek(file, length - TRAILER_BYTES, SEEK_SET) != 0 ||
        fread(trailer, 1, TRAILER_BYTES, file) != TRAILER_BYTES) {
        return false;
    }
    pak.directoryOffset = readLE32(trailer);
    pak.numberOfFiles = readLE32(trailer + 4);
    // Computed in 64 bits so that a huge count times 72 cannot wrap past the check.
    uint64_t directoryEnd = static_cast<uint64_t>(pak.directoryOffset) +
                            static_cast<uint64_t>(pak.numberOfFiles) * FileData::RECORD_SIZE;
    if (directoryEnd > static_cast<uint64_t>(length - TRAILER_BYTES)) {
        return false;
    }
    // Allocated before the records are read; on any later failure openPakFile deletes it.
    pak.fd = new FileData[pak.numberOfFiles];
    if (fseek(file, pak.directoryOffset, SEEK_SET) != 0) {
        return false;
    }
    unsigned char record[FileData::RECORD_SIZE];
    for (uint32_t i = 0; i < pak.numberOfFiles; i++) {
        if (fread(record, 1, sizeof(record), file) != sizeof(record)) {
            return false;
        }
        pak.fd[i].fromBytes(record);
        // The compressed bytes of each entry must end at or before the directory.
        if (static_cast<uint64_t>(pak.fd[i].location) + pak.fd[i].cSize > pak.directoryOffset) {
            return false;
        }
    }
    return true;
}

bool Pak::openPakFile(const char* filename)
{
    // The name is stored before anything can fail, so setPakFile's report shows the path that was
    // asked for.
    snprintf(pakFilename, sizeof(pakFilename), "%s", filename);
    // Earlier state is dropped first, so a failed open leaves no entries and every find fails.
    delete[] fd;
    fd = nullptr;
    numberOfFiles = 0;
    currentFile = nullptr;
    byName.clear();
    closeArchive();
    FILE* file = fopen(pakFilename, "rb");
    if (file == nullptr) {
        return false;
    }
    bool good = readDirectory(file, *this);
    if (!good) {
        fclose(file);
        delete[] fd;
        fd = nullptr;
        numberOfFiles = 0;
        return false;
    }
    archive = file;
    byName.resize(numberOfFiles);
    for (uint32_t i = 0; i < numberOfFiles; i++) {
        byName[i] = i;
    }
    // stable_sort keeps records with the same name in directory order, and the lower_bound in find
    // picks the first of them.
    std::stable_sort(byName.begin(), byName.end(),
                     [this](uint32_t a, uint32_t b) { return strcmp(fd[a].filename, fd[b].filename) < 0; });
    return true;
}

FileData* Pak::find(const char* filename) const
{
    auto at = std::lower_bound(byName.begin(), byName.end(), filename,
                               [this](uint32_t entry, const char* name) { return strcmp(fd[entry].filename, name) < 0; });
    // lower_bound gives the first name not less than the one asked for; only an exact match
    // counts.
    if (at == byName.end() || strcmp(fd[*at].filename, filename) != 0) {
        return nullptr;
    }
    return &fd[*at];
}

bool Pak::fileExists(const char* filename) const
{
    return find(filename) != nullptr;
}

uint32_t Pak::getUncompressedSize() const
{
    // 0 before any unpack, and after an unpack whose name was not found.
    return currentFile != nullptr ? currentFile->fSize : 0;
}

bool Pak::unpack(const char* filename, unsigned char** destination)
{
    currentFile = find(filename);
    if (currentFile == nullptr) {
        return false;
    }

    if (!sizesPlausible(*currentFile)) {
        printf("ERROR: Pak::unpack() : entry '%s' is corrupt\n", filename);
        return false;
    }
    // an archive that could not be opened holds no entries, so find()
    // above has already failed
    FILE* file = archive;
    free(input);
    input = static_cast<unsigned char*>(malloc(static_cast<size_t>(currentFile->cSize * 1.01) + 12));
    // One byte more than fSize holds the terminator written on success.
    unsigned char* output = static_cast<unsigned char*>(malloc(static_cast<size_t>(currentFile->fSize) + 1));

    bool good = input != nullptr && output != nullptr &&
                fseek(file, currentFile->location, SEEK_SET) == 0 &&
                fread(input, 1, currentFile->cSize, file) == currentFile->cSize;

    // A damaged entry, or one that inflates to another size than the
    // directory says, is a failure and never handed out as data.
    if (good) {
        uLongf outLength = currentFile->fSize;
        // uncompress takes the buffer's capacity in outLength and returns the length it produced,
        // so a result shorter than the directory says is refused too.
        int result = uncompress(output, &outLength, input, currentFile->cSize);
        good = (result == Z_OK && outLength == currentFile->fSize);
    }
    free(input);
    input = nullptr;
    if (!good) {
        free(output);
        printf("ERROR: Pak::unpack() : entry '%s' is corrupt\n", filename);
        return false;
    }
    output[currentFile->fSize] = 0;
    *destination = output;
    return true;
}
