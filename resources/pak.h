#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// One directory record of the archive: 72 bytes on disk, little-endian.
struct FileData {
    static const int NAME_SIZE = 60;
    static const int RECORD_SIZE = 72;

    char filename[NAME_SIZE] = {};
    uint32_t cSize = 0;     // compressed bytes
    uint32_t fSize = 0;     // inflated bytes
    uint32_t location = 0;  // offset of the compressed bytes in the archive

    // For archive writers; a name of more than 59 characters is refused
    // with a warning and the record stays as it was.
    bool set(const char* name, uint32_t fileSize, uint32_t compressedSize, uint32_t offset);

    void toBytes(unsigned char* out) const;
    void fromBytes(const unsigned char* in);
};

// Reads the archive's directory once and inflates single entries on
// demand. The archive stays open between reads and names are found through
// a sorted index: a stage load asks for hundreds of entries.
class Pak {
public:
    ~Pak();

    // Reads the trailer and the directory; an archive that is missing,
    // short or points outside itself ends the program with the report.
    void setPakFile(const char* filename);
    // The same reading without the report: false for a missing, short or
    // inconsistent archive, which then holds no entries.
    bool openPakFile(const char* filename);

    // Inflates one entry into a new buffer of fSize + 1 bytes whose last
    // byte is 0. False when there is no such entry or its bytes are bad.
    bool unpack(const char* filename, unsigned char** destination);

    bool fileExists(const char* filename) const;
    uint32_t getUncompressedSize() const;

    uint32_t numberOfFiles = 0;
    uint32_t directoryOffset = 0;
    unsigned char* input = nullptr;
    FileData* fd = nullptr;
    FileData* currentFile = nullptr;
    char pakFilename[1024] = {};

private:
    FileData* find(const char* filename) const;
    void closeArchive();

    FILE* archive = nullptr;
    // Entry numbers sorted by name; among equal names the first record wins.
    std::vector<uint32_t> byName;
};

// Prints the archive report and exits with status 1.
[[noreturn]] void showPakErrorAndExit(const char* path);
