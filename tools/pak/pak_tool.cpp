// quarrow-pak build OUT.pak DIR [DIR...] | list PAK | extract PAK NAME
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <zlib.h>

#include "resources/pak.h"

namespace fs = std::filesystem;

namespace {
void usage()
{
    fputs("usage: quarrow-pak build OUT.pak DIR [DIR...]\n"
          "       quarrow-pak list PAK\n"
          "       quarrow-pak extract PAK NAME\n",
          stderr);
}

// Reads in 64 KiB chunks and appends them to bytes. The vector is cleared only once the file has
// opened, and a read error after some data has arrived still returns false.
bool readWholeFile(const fs::path& path, std::vector<unsigned char>& bytes)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bytes.clear();
    unsigned char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

// Writes the four bytes lowest first, whatever the host's byte order, so 0x00000102 becomes 02 01
// 00 00.
void writeLE32(FILE* file, uint32_t value)
{
    unsigned char b[4] = {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
                          static_cast<unsigned char>((value >> 16) & 0xFF),
                          static_cast<unsigned char>((value >> 24) & 0xFF)};
    fwrite(b, 1, 4, file);
}

// Archive names (paths relative to their tree) and the files they come
// from, in name order; a tree named later overrides an earlier one's file of
// the same name, so test trees can add to the game's own.
std::map<std::string, fs::path> collectEntries(const std::vector<const char*>& roots)
{
    std::map<std::string, fs::path> entries;
    for (const char* root : roots) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) {
                // generic_string keeps '/' as the separator, so a file gets the same name on every
                // platform. operator[] lets a later root replace the path stored for that name.
                entries[fs::relative(entry.path(), root).generic_string()] = entry.path();
            }
        }
    }
    return entries;
}

int build(const char* out, const std::vector<const char*>& dirs)
{
    // The archive holds every compressed file back to back from offset 0, then one directory
    // record per stored file, then two 32-bit words: the directory's start and the record count.
    // Two files packing to 100 and 50 bytes sit at 0 and 100, and the trailer reads 150, 2.
    std::map<std::string, fs::path> entries = collectEntries(dirs);
    // Written beside the old archive and renamed over it at the end, so a
    // game reading the old one meanwhile, or a failed build, never sees
    // half an archive.
    std::string temp = std::string(out) + ".tmp";
    FILE* file = fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        fprintf(stderr, "quarrow-pak: cannot write %s\n", temp.c_str());
        return 1;
    }
    std::vector<FileData> directory;
    std::vector<unsigned char> bytes;
    uint32_t offset = 0;
    bool good = true;
    // Map order puts both the data and the directory in name order.
    for (const auto& [name, path] : entries) {
        if (!readWholeFile(path, bytes)) {
            fprintf(stderr, "quarrow-pak: cannot read %s\n", name.c_str());
            good = false;
            // A bad file is skipped rather than ending the run, so every unreadable file gets
            // reported. good stays false, so the old archive is kept.
            continue;
        }
        // compressBound gives the worst case for this input; compress2 then shrinks packedSize to
        // the bytes it actually produced.
        uLongf packedSize = compressBound(bytes.size());
        std::vector<unsigned char> packed(packedSize);
        compress2(packed.data(), &packedSize, bytes.data(), bytes.size(), Z_BEST_COMPRESSION);
        FileData record;
        if (!record.set(name.c_str(), bytes.size(), packedSize, offset)) {
            fprintf(stderr, "quarrow-pak: entry name too long: %s\n", name.c_str());
            good = false;
            continue;
        }
        // Data is written only after its record has been accepted. This keeps offset equal to the
        // bytes already written, so each record points at its own data.
        fwrite(packed.data(), 1, packedSize, file);
        offset += packedSize;
        directory.push_back(record);
    }
    unsigned char recordBytes[FileData::RECORD_SIZE];
    for (const FileData& record : directory) {
        record.toBytes(recordBytes);
        fwrite(recordBytes, 1, sizeof(recordBytes), file);
    }
    writeLE32(file, offset);
    writeLE32(file, static_cast<uint32_t>(directory.size()));
    if (ferror(file) != 0) {
        fprintf(stderr, "quarrow-pak: cannot write %s\n", temp.c_str());
        good = false;
    }
    if (fclose(file) != 0) {
        good = false;
    }
    if (good && rename(temp.c_str(), out) != 0) {
        fprintf(stderr, "quarrow-pak: cannot replace %s\n", out);
        good = false;
    }
    // Any failure removes the temporary file and leaves the previous archive in place.
    if (!good) {
        remove(temp.c_str());
    }
    return good ? 0 : 1;
}

int list(const char* pakName)
{
    Pak pak;
    pak.setPakFile(pakName);
    for (uint32_t i = 0; i < pak.numberOfFiles; i++) {
        printf("%s %u %u\n", pak.fd[i].filename, pak.fd[i].fSize, pak.fd[i].cSize);
    }
    return 0;
}

// unpack allocates the buffer it returns, and that buffer is released with free. The byte count
// written is getUncompressedSize's value after that unpack call.
int extract(const char* pakName, const char* name)
{
    Pak pak;
    pak.setPakFile(pakName);
    unsigned char* data = nullptr;
    if (!pak.unpack(name, &data)) {
        fprintf(stderr, "quarrow-pak: no entry %s\n", name);
        return 1;
    }
    fwrite(data, 1, pak.getUncompressedSize(), stdout);
    free(data);
    return 0;
}
}

// The exit status is 0 on success, 1 on a failed command and 2 on bad arguments. build needs at
// least one tree.
int main(int argc, char** argv)
{
    if (argc >= 4 && strcmp(argv[1], "build") == 0) {
        return build(argv[2], std::vector<const char*>(argv + 3, argv + argc));
    }
    if (argc == 3 && strcmp(argv[1], "list") == 0) {
        return list(argv[2]);
    }
    if (argc == 4 && strcmp(argv[1], "extract") == 0) {
        return extract(argv[2], argv[3]);
    }
    usage();
    return 2;
}
