/*
 * Checks the pak archive reader and the engine's use of it. writeArchive lays entries out as zlib
 * streams placed back to back, then a directory of fixed-size FileData records, then an 8-byte
 * trailer holding the directory's offset and the entry count. The tests then change chosen bytes,
 * such as a stream, a record's size or location, or the trailer, and expect lookups to fail,
 * unpacking to fail without a large allocation, or the loader to exit with code 1. Each test works
 * in a temporary folder named after the process id, and TearDown removes it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <zlib.h>

#include "engine/engine.h"
#include "resources/pak.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string name;
    std::string data;
};

// Writes an archive the way any writer following the layout would.
std::string writeArchive(const fs::path& path, const std::vector<Entry>& entries)
{
    std::string bytes;
    std::vector<FileData> records;
    for (const Entry& e : entries) {
        // compressBound gives the largest size the stream can take; compress then cuts size down
        // to the real length, which is both appended and recorded as the compressed size.
        uLongf size = compressBound(e.data.size());
        std::vector<unsigned char> packed(size);
        compress(packed.data(), &size, reinterpret_cast<const Bytef*>(e.data.data()), e.data.size());
        FileData record;
        // The record gets the name, the uncompressed size, the compressed size and the offset
        // where its stream begins, which is the archive length before this append.
        EXPECT_TRUE(record.set(e.name.c_str(), e.data.size(), size, bytes.size()));
        bytes.append(reinterpret_cast<char*>(packed.data()), size);
        records.push_back(record);
    }
    // The directory starts right after the last stream; with n entries a file ends in n records
    // and 8 trailer bytes, which is how the tests find dirOffset.
    uint32_t offset = bytes.size();
    for (const FileData& r : records) {
        unsigned char raw[FileData::RECORD_SIZE];
        r.toBytes(raw);
        bytes.append(reinterpret_cast<char*>(raw), sizeof(raw));
    }
    uint32_t trailer[2] = {offset, static_cast<uint32_t>(records.size())};
    bytes.append(reinterpret_cast<char*>(trailer), sizeof(trailer));
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    // The bytes are returned so a test can alter them and write them again with writeRaw.
    return bytes;
}

void writeRaw(const fs::path& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

class Archive : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("quarrow_pak_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        pakPath = dir / "test.pak";
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    fs::path pakPath;
};

TEST_F(Archive, LooksUpExactNamesAndInflates)
{
    writeArchive(pakPath, {{"data/hello", "hello world"}, {"data/empty", ""}, {"gfx/Big.png", std::string(5000, 'x')}});
    Pak pak;
    pak.setPakFile(pakPath.c_str());
    EXPECT_EQ(3u, pak.numberOfFiles);
    EXPECT_TRUE(pak.fileExists("data/hello"));
    EXPECT_FALSE(pak.fileExists("data/Hello")) << "names are case-sensitive";

    unsigned char* data = nullptr;
    ASSERT_TRUE(pak.unpack("data/hello", &data));
    EXPECT_STREQ("hello world", reinterpret_cast<char*>(data));
    free(data);

    ASSERT_TRUE(pak.unpack("data/empty", &data));
    EXPECT_EQ(0u, pak.getUncompressedSize());
    // The buffer holds one byte past the data, set to zero, so an entry can be read as text even
    // when it is empty.
    EXPECT_EQ(0, data[0]) << "an empty entry is an empty text";
    free(data);

    // The lookup is exact: "gfx/big.png" finds no entry named "gfx/Big.png".
    EXPECT_FALSE(pak.unpack("gfx/big.png", &data));
}

TEST(FileData, NameLimit)
{
    FileData record;
    std::string fits(59, 'a');
    EXPECT_TRUE(record.set(fits.c_str(), 1, 2, 3));
    EXPECT_EQ(fits, record.filename);
    testing::internal::CaptureStdout();
    // 59 characters fit in a record and 60 are refused with the warning, leaving every field
    // unchanged.
    EXPECT_FALSE(record.set(std::string(60, 'b').c_str(), 9, 9, 9));
    EXPECT_EQ("WARNING: FileData::set - FILENAME EXCEEDS 60 CHARACTERS!!!\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(fits, record.filename) << "a refused name leaves the record as it was";
    EXPECT_EQ(1u, record.fSize);
}

TEST_F(Archive, CorruptEntriesAreFailuresNotData)
{
    std::string bytes = writeArchive(pakPath, {{"a", std::string(300, 'q')}, {"b", "short"}});
    // Flip bytes inside the first entry's stream.
    bytes[5] ^= 0x55;
    bytes[6] ^= 0x55;
    writeRaw(pakPath, bytes);
    Pak pak;
    pak.setPakFile(pakPath.c_str());
    unsigned char* data = nullptr;
    EXPECT_FALSE(pak.unpack("a", &data));
    EXPECT_TRUE(pak.unpack("b", &data));
    free(data);

    // A directory that claims another inflated size than the stream holds.
    unsigned char* raw = reinterpret_cast<unsigned char*>(&bytes[0]);
    size_t dirOffset = bytes.size() - 8 - 2 * FileData::RECORD_SIZE;
    FileData second;
    second.fromBytes(raw + dirOffset + FileData::RECORD_SIZE);
    // "short" inflates to 5 bytes, so a record claiming 4 must make unpacking fail.
    second.fSize = 4;
    second.toBytes(raw + dirOffset + FileData::RECORD_SIZE);
    writeRaw(pakPath, bytes);
    Pak other;
    other.setPakFile(pakPath.c_str());
    EXPECT_FALSE(other.unpack("b", &data));
}

// The highest address-space size this process has had, in kB.
long peakVirtualKb()
{
    FILE* f = fopen("/proc/self/status", "r");
    char line[256];
    long peak = -1;
    while (f != nullptr && fgets(line, sizeof(line), f) != nullptr) {
        // Only a line starting "VmPeak:" sets peak; -1 comes back if the file cannot be opened or
        // has no such line.
        sscanf(line, "VmPeak: %ld", &peak);
    }
    if (f != nullptr) {
        fclose(f);
    }
    return peak;
}

// A directory entry that claims a size its few compressed bytes can never
// inflate to, or more than any file of the game, is refused before any
// buffer of that size is asked for.
TEST_F(Archive, ImplausibleSizesAreRefusedBeforeAnyAllocation)
{
    // The first two claims are near the 32-bit top, the third is one byte over 64 MiB, and the
    // fourth is far above what the entry's few compressed bytes can inflate to.
    const uint32_t claims[] = {0xFFFFFFF0u, 0x80000000u, 64u * 1024 * 1024 + 1, 300u * 1032 + 200};
    for (uint32_t claim : claims) {
        std::string bytes = writeArchive(pakPath, {{"big", std::string(300, 'q')}});
        unsigned char* raw = reinterpret_cast<unsigned char*>(&bytes[0]);
        size_t dirOffset = bytes.size() - 8 - FileData::RECORD_SIZE;
        FileData entry;
        entry.fromBytes(raw + dirOffset);
        entry.fSize = claim;
        entry.toBytes(raw + dirOffset);
        writeRaw(pakPath, bytes);
        Pak pak;
        ASSERT_TRUE(pak.openPakFile(pakPath.c_str()));
        long before = peakVirtualKb();
        unsigned char* data = nullptr;
        EXPECT_FALSE(pak.unpack("big", &data)) << claim;
        long grown = peakVirtualKb() - before;
        // For the three large claims, a buffer of the claimed size would raise the peak far beyond
        // the 32 MiB allowed here.
        EXPECT_LT(grown, 32 * 1024) << claim << " bytes claimed: " << grown << " kB of address space taken";
    }
}

using ArchiveDeath = Archive;

TEST_F(ArchiveDeath, BrokenArchivesGiveTheReport)
{
    std::string good = writeArchive(pakPath, {{"one", "1"}, {"two", "22"}});
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"missing", ""},
        {"shorter than its trailer", "abc"},
        {"directory cut short", good.substr(0, good.size() - 8 - 10) + good.substr(good.size() - 8)},
        {"huge entry count", good.substr(0, good.size() - 4) + std::string("\xff\xff\xff\x7f", 4)},
        {"directory offset past the end", std::string("\xf0\xff\xff\xff\x01\x00\x00\x00", 8)},
    };
    for (const auto& c : cases) {
        // The file is removed first so that the "missing" case really has no file; every other
        // case writes its bytes again.
        fs::remove(pakPath);
        if (std::string(c.what) != "missing") {
            writeRaw(pakPath, c.bytes);
        }
        // Each case runs in a child process, which must exit with code 1; its output is not
        // checked.
        EXPECT_EXIT(
            {
                Pak pak;
                pak.setPakFile(pakPath.c_str());
            },
            ::testing::ExitedWithCode(1), "")
            << c.what;
    }

    // An entry whose bytes point past the directory is refused too.
    std::string bytes = good;
    FileData first;
    size_t dirOffset = bytes.size() - 8 - 2 * FileData::RECORD_SIZE;
    first.fromBytes(reinterpret_cast<unsigned char*>(&bytes[dirOffset]));
    // An offset of 1 GiB lies far beyond the end of this archive of a few dozen bytes.
    first.location = 1u << 30;
    first.toBytes(reinterpret_cast<unsigned char*>(&bytes[dirOffset]));
    writeRaw(pakPath, bytes);
    EXPECT_EXIT(
        {
            Pak pak;
            pak.setPakFile(pakPath.c_str());
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(Archive, EngineBuffersTextsAndWorkFiles)
{
    writeArchive(pakPath, {{"data/one", "first text"}, {"data/two", "second"}, {"music/a.mod", "MODDATA"}});
    Engine e;
    e.pak.setPakFile(pakPath.c_str());
    snprintf(e.userHome, sizeof(e.userHome), "%s/", dir.c_str());

    // loadData keeps a single buffer, so the first text is copied out before the second load
    // replaces it, and a name that is not in the archive gives false.
    ASSERT_TRUE(e.loadData("data/one"));
    std::string kept(reinterpret_cast<char*>(e.dataBuffer));
    ASSERT_TRUE(e.loadData("data/two"));
    EXPECT_EQ("first text", kept);
    EXPECT_STREQ("second", reinterpret_cast<char*>(e.dataBuffer)) << "the next text replaces the last";
    EXPECT_FALSE(e.loadData("data/three"));

    // With PAK_MUSIC the entry is written to music.mod in userHome, which holds the trailing
    // slash; the file holds the 7 bytes unpacked.
    ASSERT_TRUE(e.unpack("music/a.mod", PAK_MUSIC));
    FILE* f = fopen((dir / "music.mod").c_str(), "rb");
    ASSERT_NE(nullptr, f);
    char buf[16] = {};
    EXPECT_EQ(7u, fread(buf, 1, sizeof(buf), f));
    fclose(f);
    EXPECT_STREQ("MODDATA", buf);
    e.freeBuffers();
}

}
