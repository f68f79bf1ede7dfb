/*
 * Tests the engine's define table, which loadDefines fills from data/defines.h inside a pak
 * archive. writeDefinesArchive packs the given text into a one-entry archive with zlib, the
 * fixture points the engine's pak at that archive and loads it, and each test then looks up names,
 * values and '+'-joined flag names. Failed lookups end the process with exit code 1, so those
 * calls are run as death tests in a child process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <zlib.h>

#include "engine/engine.h"

namespace fs = std::filesystem;

namespace {

// A one-entry archive holding data/defines.h.
void writeDefinesArchive(const fs::path& path, const std::string& text)
{
    // compressBound sizes the buffer for the worst case, and compress then shrinks size to the
    // bytes actually produced; the record, the data write and the trailer all use that updated
    // size.
    uLongf size = compressBound(text.size());
    std::vector<unsigned char> packed(size);
    compress(packed.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
    FileData record;
    record.set("data/defines.h", text.size(), size, 0);
    unsigned char raw[FileData::RECORD_SIZE];
    record.toBytes(raw);
    // The trailer follows the data and the record, and holds the compressed size and 1 in host
    // byte order.
    uint32_t trailer[2] = {static_cast<uint32_t>(size), 1};
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(packed.data(), 1, size, f);
    fwrite(raw, 1, sizeof(raw), f);
    fwrite(trailer, 1, sizeof(trailer), f);
    fclose(f);
}

class Defines : public ::testing::Test {
protected:
    void load(const std::string& text)
    {
        path = fs::temp_directory_path() / ("quarrow_defines_" + std::to_string(::getpid()) + ".pak");
        writeDefinesArchive(path, text);
        e.pak.setPakFile(path.c_str());
        // A failed ASSERT here returns only from load, and the test body still runs.
        ASSERT_TRUE(e.loadDefines());
    }
    void TearDown() override { fs::remove(path); }

    fs::path path;
    Engine e;
};

// Each line exercises a parsing rule: a skipped first line, a define hidden behind a comment, a
// \r\n ending, trailing words, and ONE defined twice.
const char FIXTURE[] =
    "#define FIRST_LINE_IS_NEVER_READ 99\n"
    "#define ONE 1\n"
    "/* a comment line */ #define HIDDEN 5\n"
    "\n"
    "#define SHIFTED ( 1 << 5 )\r\n"
    "#define MINUS -1\n"
    "#define TWELVE 12 trailing words\n"
    "#define DOOR_A 3\n"
    "#define ONE 7\n"
    "#define X_DOOR 3\n";

TEST_F(Defines, NameLookups)
{
    load(FIXTURE);
    EXPECT_EQ(1, e.getValueOfDefine("ONE")) << "the first of two equal names wins";
    EXPECT_EQ(12, e.getValueOfDefine("TWELVE"));
    // DOOR_A does not contain _DOO, so X_DOOR is the only match for 3; with the prefix DOOR both
    // names match, and the earlier DOOR_A is returned.
    EXPECT_STREQ("X_DOOR", e.getDefineOfValue("_DOO", 3)) << "the prefix is a substring test";
    EXPECT_STREQ("DOOR_A", e.getDefineOfValue("DOOR", 3));
    EXPECT_EXIT(e.getValueOfDefine("FIRST_LINE_IS_NEVER_READ"), ::testing::ExitedWithCode(1),
                "");
    EXPECT_EXIT(e.getValueOfDefine("HIDDEN"), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(e.getDefineOfValue("ONE", 2), ::testing::ExitedWithCode(1), "");
}

TEST_F(Defines, FlagTokens)
{
    load(FIXTURE);
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"0", 0},
        {"ONE", 1},
        {"ONE+TWELVE", 13},
        {"ONE++TWELVE+", 13},      // runs of "+" are one separator
        {"ONE+ONE", 2},            // a name given twice counts twice
        {"SHIFTED", 64},           // the shift form: 2 shifted by its last number
        {"MINUS", 0},              // -1 is no plain value and no shift form either
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value, e.getValueOfFlagTokens(c.text)) << c.text;
    }
    // blanks around "+" become part of the names (the messages go to standard output)
    EXPECT_EXIT(e.getValueOfFlagTokens("ONE + TWELVE"), ::testing::ExitedWithCode(1), "");
    // A lone separator ends the process, and so does 0 joined to another token, although 0 alone
    // is accepted.
    EXPECT_EXIT(e.getValueOfFlagTokens("+"), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(e.getValueOfFlagTokens("0+0"), ::testing::ExitedWithCode(1), "");
    // A text longer than the work buffer is cut, never written past it.
    std::string longText(5000, 'A');
    EXPECT_EXIT(e.getValueOfFlagTokens(longText.c_str()), ::testing::ExitedWithCode(1), "");
}

// The game's own defines.h carries the numbers the code compares against.
TEST_F(Defines, GameDefinesCarryTheCodesNumbers)
{
    // The path is built by joining string literals, so QUARROW_SOURCE_DIR must be a string
    // literal.
    FILE* f = fopen(QUARROW_SOURCE_DIR "/content/data/defines.h", "rb");
    ASSERT_NE(nullptr, f);
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), f)) > 0) {
        text.append(chunk, got);
    }
    fclose(f);
    load(text);
    EXPECT_EQ(0x400, e.getValueOfFlagTokens("ENT_ITEMBIT"));
    // The top flag bit comes back as the int the method returns, hence the cast from unsigned.
    EXPECT_EQ(static_cast<int>(0x80000000u), e.getValueOfFlagTokens("ENT_GIBS"));
    EXPECT_EQ(0x800 + 0x10 + 0x4000000, e.getValueOfFlagTokens("ENT_EXPLODES+ENT_NOCOLLIDE+ENT_ALWAYSCHASE"));
    EXPECT_EQ(1, e.getValueOfDefine("ACTIVE"));
    EXPECT_EQ(0, e.getValueOfDefine("INACTIVE"));
    // The stage-state writer finds every family by its naming prefix.
    for (int kind = 1; kind < 6; kind++) {
        // Each value is checked by a round trip: the name found for it must give the same value
        // back, which shows the prefix picked a member of the right family.
        EXPECT_EQ(kind, e.getValueOfDefine(e.getDefineOfValue("_DOO", kind)));
    }
    for (int kind = 6; kind <= 10; kind++) {
        EXPECT_EQ(kind, e.getValueOfDefine(e.getDefineOfValue("_SLIDE", kind)));
    }
    EXPECT_STREQ("TR_AT_START", e.getDefineOfValue("TR_A", 1));
    EXPECT_STREQ("TR_AT_END", e.getDefineOfValue("TR_A", 0));
    for (int kind = 0; kind <= 5; kind++) {
        EXPECT_EQ(kind, e.getValueOfDefine(e.getDefineOfValue("TRAP_TYPE", kind)));
        EXPECT_EQ(kind, e.getValueOfDefine(e.getDefineOfValue("HAZARD_", kind)));
    }
    for (int kind = 0; kind <= 6; kind++) {
        EXPECT_EQ(kind, e.getValueOfDefine(e.getDefineOfValue("SWT_", kind)));
    }
    EXPECT_STREQ("SPW_HAZARD", e.getDefineOfValue("SPW_", 0));
    EXPECT_EQ(9, e.getValueOfDefine(e.getDefineOfValue("SPW_", 9)));
}

}
