// Where the game's files live: the handheld's working folder when the
// archive is there, else the installed archive and the XDG user folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "engine/userfiles.h"
#include "test_graphics_fixture.h"

namespace {

// The first seven fields are the environment given to chooseFileLayout and the last four are the
// layout expected back; an empty string means no value, or, for userHome and workHome, the working
// folder.
struct LayoutCase {
    const char* name;
    bool pakHere;
    bool writable;
    const char* xdgDataHome;
    const char* home;
    const char* runtimeDir;
    const char* pakFile;
    const char* userHome;
    const char* workHome;
    const char* localeDir;
};

}

TEST(FileLayout, ChosenFromTheWorkingFolderAndTheEnvironment)
{
    // An archive in a writable working folder keeps everything relative. Otherwise the archive
    // comes from dataDir, user files go to XDG_DATA_HOME or HOME/.local/share, and work files go
    // to the runtime folder or the same HOME folder. The read-only case still reads the archive
    // and locale from the working folder.
    const LayoutCase cases[] = {
        {"handheld: everything in the working folder", true, true, "/x", "/home/p", "/run/user/1", "quarrow.pak", "",
         "", "./locale/"},
        {"installed, XDG folders set", false, true, "/d", "/home/p", "/run/user/1", "/opt/q/share/quarrow/quarrow.pak",
         "/d/quarrow/", "/run/user/1/quarrow/", "/opt/q/share/locale"},
        {"installed, defaults under HOME", false, true, "", "/home/p", "", "/opt/q/share/quarrow/quarrow.pak",
         "/home/p/.local/share/quarrow/", "/home/p/.local/share/quarrow/", "/opt/q/share/locale"},
        {"relative XDG values are ignored", false, true, "rel", "/home/p", "run", "/opt/q/share/quarrow/quarrow.pak",
         "/home/p/.local/share/quarrow/", "/home/p/.local/share/quarrow/", "/opt/q/share/locale"},
        {"read-only folder with the archive", true, false, "", "/home/p", "/run/user/1", "quarrow.pak",
         "/home/p/.local/share/quarrow/", "/run/user/1/quarrow/", "./locale/"},
    };
    for (const LayoutCase& c : cases) {
        FileEnvironment env;
        env.pakInWorkingFolder = c.pakHere;
        env.workingFolderWritable = c.writable;
        // dataDir and localeDir are the same in every case, so the installed archive path and
        // locale folder can be spelled out in the table.
        env.dataDir = "/opt/q/share/quarrow";
        env.localeDir = "/opt/q/share/locale";
        env.xdgDataHome = c.xdgDataHome;
        env.home = c.home;
        env.runtimeDir = c.runtimeDir;
        FileLayout layout;
        chooseFileLayout(env, layout);
        EXPECT_STREQ(layout.pakFile, c.pakFile) << c.name;
        EXPECT_STREQ(layout.userHome, c.userHome) << c.name;
        EXPECT_STREQ(layout.workHome, c.workHome) << c.name;
        EXPECT_STREQ(layout.localeDir, c.localeDir) << c.name;
    }
}

TEST(FileLayout, FoldersAreMadeOrReported)
{
    std::string root = gfxtest::makeScratchDir();
    FileLayout layout;
    // Several folders deep, so makeUserFolders must make the folders in between as well.
    snprintf(layout.userHome, sizeof(layout.userHome), "%sdata/deep/quarrow/", root.c_str());
    snprintf(layout.workHome, sizeof(layout.workHome), "%srun/quarrow/", root.c_str());
    ASSERT_TRUE(makeUserFolders(layout));
    struct stat info;
    ASSERT_EQ(stat(layout.userHome, &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    ASSERT_EQ(stat(layout.workHome, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "work files are private to the player";
    EXPECT_TRUE(makeUserFolders(layout)) << "folders already there are fine";

    // A layout left at its defaults, as in the handheld case, must succeed without making
    // anything.
    FileLayout handheld;
    EXPECT_TRUE(makeUserFolders(handheld)) << "the working folder needs nothing made";

    // a file where a folder should be cannot be worked around, even by root
    gfxtest::writeFile(root + "blocked", {1});
    FileLayout blocked;
    snprintf(blocked.userHome, sizeof(blocked.userHome), "%sblocked/quarrow/", root.c_str());
    // The output is captured to check that the failure message names the folder it could not make.
    testing::internal::CaptureStdout();
    bool made = makeUserFolders(blocked);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(made);
    EXPECT_NE(said.find("cannot create or write the folder"), std::string::npos) << said;
    EXPECT_NE(said.find(blocked.userHome), std::string::npos) << said;
}
