/*
 * Decides where the archive, translations, settings and work files live, and creates the player's
 * folders. readFileEnvironment gathers what the process sees into a FileEnvironment: whether the
 * archive sits in the working folder, whether that folder is writable, and the data, home and
 * runtime variables. chooseFileLayout turns that environment into a FileLayout of paths, reading
 * nothing but its argument. makeUserFolders then creates the folders the layout names, and
 * printFileLayout describes them for the help. Prefixes are empty, meaning the working folder, or
 * end in '/', so file names are appended directly.
 */
#include "engine/userfiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Zero-filled until chooseFileLayout writes it, so until then every prefix reads as the working
// folder.
FileLayout fileLayout;

namespace {
const char PAK_NAME[] = "quarrow.pak";
const char GAME_FOLDER[] = "quarrow";
const char WORKING_LOCALE_DIR[] = "./locale/";
const char FALLBACK_DATA_HOME[] = ".local/share";
// Used for every parent that makeFolder creates and for the user folder; the process umask may
// narrow it further.
const mode_t FOLDER_MODE = 0755;
// XDG_RUNTIME_DIR is private to the user; our folder in it is too
const mode_t RUNTIME_FOLDER_MODE = 0700;

#ifndef QUARROW_INSTALL_DATA_DIR
// A build may define it; it is used only when QUARROW_DATA_DIR is unset or empty.
#define QUARROW_INSTALL_DATA_DIR "/usr/local/share/quarrow"
#endif
#ifndef QUARROW_INSTALL_LOCALE_DIR
#define QUARROW_INSTALL_LOCALE_DIR "/usr/local/share/locale"
#endif

// getenv gives null for an unset variable, but the FileEnvironment fields are read through [0], so
// they must never be null.
const char* orEmpty(const char* text)
{
    return (text != nullptr) ? text : "";
}

// "$XDG_DATA_HOME/quarrow/", or "$HOME/.local/share/quarrow/"; relative
// values are ignored, as the XDG rules ask.
void userDataFolder(const FileEnvironment& env, char* out, int size)
{
    // Only an absolute XDG_DATA_HOME counts: "/data" gives "/data/quarrow/". When it is unset or
    // relative, HOME "/home/p" gives "/home/p/.local/share/quarrow/". With neither, the result is
    // the relative "quarrow/".
    if (env.xdgDataHome[0] == '/') {
        snprintf(out, size, "%s/%s/", env.xdgDataHome, GAME_FOLDER);
    } else if (env.home[0] != 0) {
        snprintf(out, size, "%s/%s/%s/", env.home, FALLBACK_DATA_HOME, GAME_FOLDER);
    } else {
        snprintf(out, size, "%s/", GAME_FOLDER);
    }
}

// Prefix text for the help: the working folder is shown as "./".
const char* shownPrefix(const char* prefix)
{
    return prefix[0] != 0 ? prefix : "./";
}

bool makeFolder(const char* path, mode_t mode)
{
    // A copy is used because each '/' is overwritten by a terminator in turn; a path too long for
    // FILE_PATH_SIZE is cut by snprintf.
    char partial[FILE_PATH_SIZE];
    snprintf(partial, sizeof(partial), "%s", path);
    size_t length = strlen(partial);
    // Trailing slashes go, so "a/b/" becomes "a/b"; stopping at length 1 keeps a lone "/".
    while (length > 1 && partial[length - 1] == '/') {
        partial[--length] = 0;
    }
    // Starting after the first character skips the root of an absolute path. Each '/' briefly ends
    // the string, so the parents are made root-most first, and an existing one (EEXIST) is no
    // error.
    for (char* p = partial + 1; *p != 0; p++) {
        if (*p != '/') {
            continue;
        }
        *p = 0;
        if (mkdir(partial, FOLDER_MODE) != 0 && errno != EEXIST) {
            return false;
        }
        *p = '/';
    }
    // Only the last folder gets the requested mode, so a runtime folder is 0700 while its parents
    // are 0755.
    if (mkdir(partial, mode) != 0 && errno != EEXIST) {
        return false;
    }
    // An existing folder passes mkdir through EEXIST, so success rests on whether the process may
    // enter and write it.
    return access(partial, W_OK | X_OK) == 0;
}

bool makeNamedFolder(const char* path, mode_t mode, const char* purpose)
{
    // An empty path is the working folder, which is never created here.
    if (path[0] == 0 || makeFolder(path, mode)) {
        return true;
    }
    printf("Quarrow cannot create or write the folder %s for its %s: %s\n", path, purpose, strerror(errno));
    puts("Make it writable, or point XDG_DATA_HOME at a folder that is.");
    return false;
}
}

void chooseFileLayout(const FileEnvironment& env, FileLayout& layout)
{
    char userFolder[FILE_PATH_SIZE];
    userDataFolder(env, userFolder, sizeof(userFolder));
    // An archive found in the working folder selects the handheld layout, where the archive and
    // translations are opened by relative names.
    layout.handheld = env.pakInWorkingFolder;
    if (layout.handheld) {
        snprintf(layout.pakFile, sizeof(layout.pakFile), "%s", PAK_NAME);
        snprintf(layout.localeDir, sizeof(layout.localeDir), "%s", WORKING_LOCALE_DIR);
    } else {
        snprintf(layout.pakFile, sizeof(layout.pakFile), "%s/%s", env.dataDir, PAK_NAME);
        snprintf(layout.localeDir, sizeof(layout.localeDir), "%s", env.localeDir);
    }
    // a read-only working folder still starts: the player's files go to
    // the user folder, as an installed game's do
    bool workingFolder = layout.handheld && env.workingFolderWritable;
    // A handheld run in a writable folder gets empty user and work prefixes. A handheld run in a
    // read-only folder, or an installed game, gets the XDG user folder.
    snprintf(layout.userHome, sizeof(layout.userHome), "%s", workingFolder ? "" : userFolder);
    if (workingFolder) {
        layout.workHome[0] = 0;
    } else if (env.runtimeDir[0] == '/') {
        snprintf(layout.workHome, sizeof(layout.workHome), "%s/%s/", env.runtimeDir, GAME_FOLDER);
    } else {
        snprintf(layout.workHome, sizeof(layout.workHome), "%s", userFolder);
    }
}

void readFileEnvironment(FileEnvironment& env)
{
    // Both tests are relative to the current working folder, so the layout depends on where the
    // program was started.
    env.pakInWorkingFolder = access(PAK_NAME, F_OK) == 0;
    env.workingFolderWritable = access(".", W_OK) == 0;
    const char* dataDir = getenv("QUARROW_DATA_DIR");
    // An empty QUARROW_DATA_DIR counts as unset.
    env.dataDir = (dataDir != nullptr && dataDir[0] != 0) ? dataDir : QUARROW_INSTALL_DATA_DIR;
    env.localeDir = QUARROW_INSTALL_LOCALE_DIR;
    env.xdgDataHome = orEmpty(getenv("XDG_DATA_HOME"));
    env.home = orEmpty(getenv("HOME"));
    env.runtimeDir = orEmpty(getenv("XDG_RUNTIME_DIR"));
}

bool makeUserFolders(const FileLayout& layout)
{
    if (!makeNamedFolder(layout.userHome, FOLDER_MODE, "settings, saves and screenshots")) {
        return false;
    }
    // When the work files share the user folder, nothing is made twice. Two empty prefixes, both
    // the working folder, also match here.
    if (strcmp(layout.workHome, layout.userHome) == 0) {
        return true;
    }
    // The two prefixes differ only when the work folder lies under XDG_RUNTIME_DIR, which is why
    // it gets the private mode.
    return makeNamedFolder(layout.workHome, RUNTIME_FOLDER_MODE, "work files");
}

void printFileLayout(const FileLayout& layout)
{
    puts("Where files live");
    printf("\tData archive:       %s\n", layout.pakFile);
    printf("\tSettings and saves: %s (config, keyboard.cfg, joystick.cfg, save*.dat)\n",
           shownPrefix(layout.userHome));
    printf("\tScreenshots (F12):  %sscreenshots/\n", layout.userHome);
    // The work prefix is empty only when the user prefix is empty too, so the help then shows
    // "./".
    const char* work = layout.workHome[0] != 0 ? layout.workHome : layout.userHome;
    printf("\tWork files:         %s (music.mod, font.ttf, removed at exit)\n", shownPrefix(work));
    printf("\tTranslations:       %s\n\n", layout.localeDir);
}
