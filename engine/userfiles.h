#pragma once

// Where the game's files live. With "quarrow.pak" in the working folder the
// game keeps the handheld's layout: everything in that folder. Otherwise
// the archive comes from the installed data folder and the player's files
// from the XDG data folder.

const int FILE_PATH_SIZE = 1024;

// What the environment says; empty texts for unset variables.
struct FileEnvironment {
    bool pakInWorkingFolder = false;
    bool workingFolderWritable = false;
    const char* dataDir = "";      // QUARROW_DATA_DIR, else the installed one
    const char* localeDir = "";    // the installed message catalogues
    const char* xdgDataHome = "";  // XDG_DATA_HOME
    const char* home = "";         // HOME
    const char* runtimeDir = "";   // XDG_RUNTIME_DIR
};

// The folders chosen; prefixes are empty (the working folder) or end in '/'.
struct FileLayout {
    char pakFile[FILE_PATH_SIZE] = {};
    char userHome[FILE_PATH_SIZE] = {};  // config, key files, saves, screenshots
    char workHome[FILE_PATH_SIZE] = {};  // music.mod, font.ttf
    char localeDir[FILE_PATH_SIZE] = {};
    bool handheld = false;
};

void chooseFileLayout(const FileEnvironment& env, FileLayout& layout);
// The environment of this process.
void readFileEnvironment(FileEnvironment& env);
// Creates the user and work folders the layout names (with their parents).
// False after printing which folder cannot be made or written.
bool makeUserFolders(const FileLayout& layout);
// The "Where files live" block of the help text.
void printFileLayout(const FileLayout& layout);

// The layout of this run, chosen before anything is read.
extern FileLayout fileLayout;
