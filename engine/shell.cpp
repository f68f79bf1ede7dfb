/*
 * Starts and runs the game. parseCommandLine turns the options into engine, replay and timedemo
 * settings before anything opens. runGame then reads the file layout, prepares any replay and
 * calls startSystem to open SDL, the display, fonts, audio and joystick. After that it loops
 * forever through runState, where each state function returns the next state. shutdownSystem is
 * registered with atexit, so the exit calls made during start-up or on quitting still free audio,
 * graphics and work files; it saves the options only once startupComplete is set. Display choices
 * from the command line are kept in file-scope variables so they can be reapplied after loadConfig
 * reads the saved options.
 */
#include "engine/shell.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libintl.h>
#include <SDL/SDL_ttf.h>

#include "engine/globals.h"
#include "engine/states.h"
#include "engine/userfiles.h"
#include "graphics/audio.h"
#include "graphics/graphics.h"
#include "menus/replay.h"
#include "mission/timedemo.h"
#include "resources/mathfuncs.h"
#include "world/stageloader.h"

namespace {
// Printed with two decimals by printVersion, so 1.17 shows as "1.17".
const double VERSION = 1.17;
const int RELEASE = 1;
// Used only in the video-mode error message, multiplied by graphics.scale: scale 2 reports
// 640x480.
const int DISPLAY_WIDTH = 320;
const int DISPLAY_HEIGHT = 240;
// width of the digit 8 in each font slot; slot 5 is the compact display's
const int FONT_SIZES_PX[MAX_FONTS] = {10, 12, 14, 16, 18, 6};

// puts adds its own newline, so an entry ending in "\n" leaves a blank line after it and separates
// the groups.
const char* const HELP_LINES[] = {
    "Replay Commands",
    "\t-map <filename>       Play the specified map (use -listmaps to see maps)",
    "\t-record <filename>    Record a game and output to the specified file",
    "\t-playback <filename>  Playback the specified recording",
    "\t-listmaps             List the available maps for playing",
    "\t-timedemo <filename>  Play the recording back flat out and print the frame times",
    "\t-shots <frames>       During playback, save the screen every so many frames in frames/",
    "\t-trace <frames>       During playback, print the hero's state every so many frames\n",
    "Replay Examples",
    "\tquarrow -map data/grasslands1 -record replay.dat",
    "\tquarrow -playback replay.dat\n",
    "Additional Commands",
    "\t-fullscreen         Start the game in Full Screen mode",
    "\t-scale <1-4>        Window size in 320x240 steps (remembered; default fits the desktop)",
    "\t-mono               Use mono sound output instead of stereo",
    "\t-noaudio            Disables audio",
    "\t-version            Display version number",
    "\t--help              This help\n",
};

// Only printed by -listmaps; "-map" passes any name to game.setStageFile without checking it
// against this list.
const char* const MAP_LIST[] = {
    "data/arcticWastes", "data/assimilator",   "data/caves1",         "data/caves2",
    "data/caves3",       "data/caves4",        "data/comm",           "data/finalBattle",
    "data/floodedTunnel1", "data/floodedTunnel2", "data/floodedTunnel3", "data/floodedTunnel4",
    "data/grasslands1",  "data/grasslands2",   "data/grasslands3",    "data/hq",
    "data/icecave1",     "data/icecave2",      "data/spaceStation",   "data/supply",
    "data/tomb1",        "data/tomb2",         "data/tomb3",          "data/tomb4",
};

// The file layout is chosen in runGame before the command line is parsed, so the paths printed
// last are the ones this run would use.
void printHelp()
{
    printVersion();
    puts("The Ironmire gameplay manual can be found in,");
    printf("\t%s\n\n", "manual.html");
    for (const char* line : HELP_LINES) {
        puts(line);
    }
    printFileLayout(fileLayout);
}

void printMapList()
{
    printVersion();
    puts("Available Maps");
    // Taking the count from sizeof keeps the loop right when maps are added or removed.
    const int count = sizeof(MAP_LIST) / sizeof(MAP_LIST[0]);
    for (int i = 0; i < count; i++) {
        printf("\t%s\n", MAP_LIST[i]);
    }
    puts("");
}

// "-record", "-playback" and "-map" need a file name after them; a missing
// one is reported instead of reading past the argument list.
const char* fileArgument(int argc, char** argv, int i)
{
    // With "quarrow -map", argc is 2 and i is 1: 1 + 1 >= 2, so the missing name is reported.
    if (i + 1 >= argc) {
        printf("The option %s needs a file name after it.\n", argv[i]);
        return nullptr;
    }
    return argv[i + 1];
}

// Display choices made on the command line win over the saved options,
// which are read later.
int fullscreenOption = 0;
// Zero means no -scale was given; startSystem reapplies a nonzero value after loadConfig.
int scaleOption = 0;
// Set by "-map": the stage was named by its file, not chosen in the hub.
bool stageFromCommandLine = false;

// "-scale N" with N from 1 to 4 sets the remembered window scale.
bool readScale(int argc, char** argv, int i)
{
    // Reading "%d%c" and requiring exactly one conversion rejects trailing text: "3" gives 1 and
    // is accepted, "3x" gives 2 and "x" gives 0, both refused.
    int scale = 0;
    char extra = 0;
    if (i + 1 >= argc || sscanf(argv[i + 1], "%d%c", &scale, &extra) != 1 || scale < 1 ||
        scale > MAX_WINDOW_SCALE) {
        printf("The option -scale needs a window scale from 1 to %d after it.\n", MAX_WINDOW_SCALE);
        return false;
    }
    // Set on the engine at once and kept in scaleOption, because loadConfig in startSystem would
    // otherwise replace it with the saved value.
    engine.windowScale = scaleOption = scale;
    return true;
}

void setReplayFile(const char* name, int mode)
{
    // snprintf cuts a name longer than the field and always terminates it.
    snprintf(replay.fileName, sizeof(replay.fileName), "%s", name);
    replay.mode = mode;
}
}

void printVersion()
{
    printf("\n");
    printf("Quarrow, Episode I - Ironmire (Version %.2f, Release %d)\n", VERSION, RELEASE);
    puts("An original side-scrolling action game, free software.");
    puts("Made by the Quarrow : Ironmire developers.");
}

int parseCommandLine(int argc, char** argv, int* status)
{
    // Without a file option the game opens on the intro; -record, -playback, -timedemo and -map
    // switch the start to a mission.
    int state = STATE_INTRO;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (strcmp(arg, "-fullscreen") == 0) {
            engine.fullscreen = fullscreenOption = 1;
        } else if (strcmp(arg, "-noaudio") == 0) {
            // A channel count of 0 makes startSystem leave out SDL_INIT_AUDIO and makes openAudio
            // return early. The later option wins: "-mono -noaudio" ends with 0.
            engine.audioChannels = 0;
        } else if (strcmp(arg, "-mono") == 0) {
            engine.audioChannels = 1;
        } else if (strcmp(arg, "-scale") == 0) {
            if (!readScale(argc, argv, i)) {
                *status = 1;
                return -1;
            }
            // Skips the scale value that readScale has already consumed.
            i++;
        } else if (strcmp(arg, "-version") == 0) {
            // Unlike --help, this prints the version and goes on parsing, so the game still
            // starts.
            printVersion();
        } else if (strcmp(arg, "--help") == 0) {
            // Returning -1 with status 0 makes runGame exit successfully before any folder,
            // display or sound is opened.
            printHelp();
            *status = 0;
            return -1;
        } else if (strcmp(arg, "-shots") == 0) {
            // The value goes straight into timedemo.shotEvery; anything below 1 stops the program
            // with status 1.
            if (i + 1 >= argc || sscanf(argv[i + 1], "%d", &timedemo.shotEvery) != 1 || timedemo.shotEvery < 1) {
                puts("The option -shots needs a number of frames (1 or more) after it.");
                *status = 1;
                return -1;
            }
            i++;
        } else if (strcmp(arg, "-trace") == 0) {
            if (i + 1 >= argc || sscanf(argv[i + 1], "%d", &replay.traceEvery) != 1 || replay.traceEvery < 1) {
                puts("The option -trace needs a number of frames (1 or more) after it.");
                *status = 1;
                return -1;
            }
            i++;
        } else if (strcmp(arg, "-listmaps") == 0) {
            printMapList();
            *status = 0;
            return -1;
        } else if (strcmp(arg, "-record") == 0 || strcmp(arg, "-playback") == 0 || strcmp(arg, "-map") == 0 ||
                   strcmp(arg, "-timedemo") == 0) {
            // The four options share one check for the file name that must follow them.
            const char* name = fileArgument(argc, argv, i);
            if (name == nullptr) {
                *status = 1;
                return -1;
            }
            if (strcmp(arg, "-record") == 0) {
                setReplayFile(name, REPLAY_MODE_RECORD);
            } else if (strcmp(arg, "-playback") == 0) {
                setReplayFile(name, REPLAY_MODE_PLAYBACK);
            } else if (strcmp(arg, "-timedemo") == 0) {
                setReplayFile(name, REPLAY_MODE_PLAYBACK);
                // A timedemo is a playback run flat out, with the timedemo summary printed at
                // shutdown.
                replay.fastPlayback = 1;
                timedemo.on = true;
            } else {
                // stageFromCommandLine later lets runGame read the stage's own name from the file,
                // but only when no replay is active.
                game.setStageFile(name);
                stageFromCommandLine = true;
            }
            // Several file options can be combined. With "-map a -playback r", setUpReplay then
            // replaces the stage file with the map named in the replay header.
            state = STATE_MISSION;
            // Skips the file name that follows the option.
            i++;
        }
    }
    return state;
}

// Blood on or off changes the random draws of every death, so a replay is
// recorded and played back with blood on whatever the player chose; the
// player's own choice goes back before the settings are written.
namespace {
// Replays always use this blood setting, whatever the player chose.
const int REPLAY_GORE = 1;
// -1 means no player choice is held, so givePlayerOptionsBack can be called any number of times
// and restores at most once.
int playerGore = -1;
}

void useReplayOptions()
{
    // Called after startSystem, so game.gore already holds the value loadConfig read from the
    // saved options.
    playerGore = game.gore;
    game.gore = REPLAY_GORE;
}

void givePlayerOptionsBack()
{
    if (playerGore != -1) {
        game.gore = playerGore;
        playerGore = -1;
    }
}

static void setUpReplay()
{
    if (replay.mode == REPLAY_MODE_RECORD) {
        // A recording takes the stage already chosen with -map and forces the extreme skill on
        // both the header and the game.
        snprintf(replay.header.mapName, sizeof(replay.header.mapName), "%s", game.stageFile);
        replay.header.skill = SKILL_EXTREME;
        game.skill = SKILL_EXTREME;
        replay.setMode(REPLAY_MODE_RECORD);
    } else if (replay.mode == REPLAY_MODE_PLAYBACK) {
        replay.setMode(REPLAY_MODE_PLAYBACK);
        // If no replay file is open after switching to playback, the program exits.
        // startupComplete is still 0 at that point, so shutdownSystem does not save the options.
        if (replay.file == nullptr) {
            // a replay that cannot be played is not played half
            exit(1);
        }
        // The play time restarts at zero and is counted again during this run.
        replay.header.playTime = 0;
        // Playback takes its stage and skill from the header, overriding any -map given alongside
        // it.
        game.setStageFile(replay.header.mapName);
        game.skill = replay.header.skill;
    }
}

// The window fits the desktop unless a scale was chosen; full screen, from
// the command line or the saved options, is there from the first frame.
static void openDisplay()
{
    // Set before openDisplay and readDesktopSize, which belong to graphics and may need the
    // engine's display settings.
    graphics.engine = &engine;
    graphics.readDesktopSize();
    if (!graphics.openDisplay()) {
        printf("Couldn't set %dx%d video mode: %s\n", DISPLAY_WIDTH * graphics.scale,
               DISPLAY_HEIGHT * graphics.scale, SDL_GetError());
        exit(1);
    }
    const SDL_PixelFormat* f = graphics.display()->format;
    // The off-screen frame is created in the display's own pixel layout at the logical screen
    // size, then converted with SDL_DisplayFormat. The unconverted surface is freed whether or not
    // the conversion worked.
    SDL_Surface* frame = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, f->BitsPerPixel,
                                              f->Rmask, f->Gmask, f->Bmask, f->Amask);
    graphics.screen = (frame != nullptr) ? SDL_DisplayFormat(frame) : nullptr;
    if (frame != nullptr) {
        SDL_FreeSurface(frame);
    }
    // A null result covers both a failed creation and a failed conversion.
    if (graphics.screen == nullptr) {
        printf("Couldn't create offscreen surface : %s\n", SDL_GetError());
        exit(1);
    }
}

static void openAudio()
{
    if (engine.audioChannels == 0) {
        return;
    }
    // Opens 22050 Hz signed 16-bit audio with a 512-sample buffer. On failure the channel count
    // drops to 0, so shutdownSystem skips Mix_CloseAudio and the game runs without sound.
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, engine.audioChannels, 512) != 0) {
        printf("Warning: Couldn't set 22050 Hz 16-bit audio - Reason: %s\n", Mix_GetError());
        puts("Sound and Music will be disabled");
        engine.audioChannels = 0;
    }
}

static void openJoystick()
{
    // Only the first joystick is opened. handheldPad becomes false when graphics.desktopIsRoomy()
    // reports true; with no joystick it keeps its default.
    if (SDL_NumJoysticks() > 0) {
        SDL_JoystickEventState(SDL_ENABLE);
        config.joystick = SDL_JoystickOpen(0);
        config.handheldPad = !graphics.desktopIsRoomy();
    }
}

// The font goes through a work file: SDL_ttf opens fonts by file name.
static void extractFont()
{
    char path[1100];
    engine.workPath(path, sizeof(path), "font.ttf");
    // An old font work file is removed before unpacking a fresh one; if unpacking fails,
    // showFontErrorAndExit ends the run with the work prefix in its message.
    remove(path);
    if (!engine.unpack("data/vera.ttf", PAK_FONT)) {
        showFontErrorAndExit(engine.workPrefix());
    }
}

static void setWindowIcon()
{
    SDL_Surface* icon = graphics.loadImage("gfx/main/alienDevice.png");
    SDL_WM_SetIcon(icon, nullptr);
    SDL_FreeSurface(icon);
}

// The graphics core's part of start-up: colours, shared surfaces, the font
// and the medal icons.
static void startGraphics()
{
    graphics.engine = &engine;
    graphics.mapColours();
    extractFont();
    // Each font slot is loaded from the same archive name at the pixel size listed for it, slot 5
    // at 6.
    for (int slot = 0; slot < MAX_FONTS; slot++) {
        graphics.loadFont(slot, "data/vera.ttf", FONT_SIZES_PX[slot]);
    }
    const char* const medals[MEDAL_ICONS] = {
        "gfx/main/medal_bronze_1.png",
        "gfx/main/award_star_silver_3.png",
        "gfx/main/shield.png",
        "gfx/main/ruby.png",
    };
    for (int i = 0; i < MEDAL_ICONS; i++) {
        graphics.medalIcons[i] = graphics.loadImage(medals[i]);
    }
    setWindowIcon();
}

void startSystem()
{
    // Set before loadConfig because Config's methods reach the key table through this pointer.
    config.engine = &engine;
    config.loadConfig();
    // Command-line display choices override whatever loadConfig has just restored.
    if (fullscreenOption != 0) {
        engine.fullscreen = 1;
    }
    if (scaleOption != 0) {
        engine.windowScale = scaleOption;
    }

    Uint32 flags = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;
    if (engine.audioChannels != 0) {
        flags |= SDL_INIT_AUDIO;
    }
    if (SDL_Init(flags) < 0) {
        printf("Couldn't initialize SDL: %s\n", SDL_GetError());
        exit(1);
    }
    openDisplay();
    // A gamma of -1 leaves the screen as it is. Otherwise the value is clamped to 1..20 and scaled
    // by 0.1: 15 gives 1.5, and 0 is raised to 1, giving 0.1.
    if (game.gamma != -1) {
        limitInt(game.gamma, 1, 20);
        float g = game.gamma * 0.1f;
        SDL_SetGamma(g, g, g);
    }
    if (TTF_Init() < 0) {
        printf("Couldn't initialize SDL TTF: %s\n", SDL_GetError());
        exit(1);
    }
    openAudio();
    openJoystick();
    // With the cursor hidden and motion events ignored, getInput reads the pointer with
    // SDL_GetMouseState on every call instead.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);

    audio.engine = &engine;
    startGraphics();
    audio.setSoundVolume(game.soundVolume);
    audio.setMusicVolume(game.musicVolume);
    audio.output = game.audioOutput;

    audio.loadSound(SND_CHEAT, "sound/Lock And Load!!!");
    audio.loadSound(SND_MENU_MOVE, "sound/menu.wav");
    audio.loadSound(SND_MENU_SELECT, "sound/select.wav");

    SDL_WM_SetCaption("Quarrow : Ironmire", "Quarrow");
    // A held key first repeats after 500 ms, then every 30 ms.
    SDL_EnableKeyRepeat(500, 30);
    // Marks start-up as complete; shutdownSystem saves the options only when this is set.
    engine.startupComplete = 1;
}

static void removeWorkFile(const char* name)
{
    char path[1100];
    engine.workPath(path, sizeof(path), name);
    remove(path);
}

void shutdownSystem()
{
    // The final score goes into the header before the playback report prints it.
    replay.header.score = game.score;
    audio.destroy();
    // The music work file is removed only after audio.destroy has released the music.
    removeWorkFile("music.mod");
    engine.destroy();
    graphics.destroy();
    // An exit before start-up finished, such as --help or a bad option, skips saving. The player's
    // blood choice is restored before the options are written.
    if (engine.startupComplete) {
        givePlayerOptionsBack();
        config.saveConfig();
    }
    removeWorkFile("font.ttf");

    // Shutdown can run before SDL_Init, for example after --help, so each subsystem is checked
    // before it is closed.
    int joysticks = SDL_WasInit(SDL_INIT_JOYSTICK) ? SDL_NumJoysticks() : 0;
    if (joysticks > 0) {
        SDL_JoystickEventState(SDL_DISABLE);
        if (config.joystick != nullptr) {
            SDL_JoystickClose(config.joystick);
            config.joystick = nullptr;
        }
    }
    if (engine.audioChannels != 0 && SDL_WasInit(SDL_INIT_AUDIO)) {
        Mix_CloseAudio();
    }
    if (TTF_WasInit()) {
        TTF_Quit();
    }
    SDL_Quit();

    // Playback runs end with a report of the header, the outcome and the timedemo figures.
    if (replay.mode == REPLAY_MODE_PLAYBACK) {
        puts("\n==== ACTUAL PLAYBACK DATA ====");
        replay.printHeader();
        printf("Outcome     : %s\n", replay.outcome);
        timedemo.printSummary();
    }
}

// A stage started by its file plays its own opening scene, not the first
// stage's: the scene is chosen by the name the stage file gives itself.
static void nameStageFromFile()
{
    char name[sizeof(game.stageName)];
    // If the data cannot be loaded or gives no name, the stage keeps the name it already had.
    if (engine.loadData(game.stageFile) &&
        findStageName(reinterpret_cast<const char*>(engine.dataBuffer), game.skill, name, sizeof(name))) {
        game.setStageName(name);
    }
}

static int runState(int state)
{
    switch (state) {
    case STATE_INTRO:
        return doIntro();
    case STATE_TITLE:
        return doTitle();
    case STATE_HUB:
        return doHub();
    case STATE_MISSION:
        // A continued game skips the stage start and the resource load and goes straight back into
        // the mission.
        if (!game.continueGame) {
            doStageStart();
            loadResources();
        }
        return doMission();
    case STATE_GAMEOVER:
        return doGameOver();
    case STATE_CREDITS:
        doCredits();
        return STATE_TITLE;
    case STATE_EASYENDING:
        // The easy ending resets the game before it plays, then returns to the title like the
        // credits.
        game.resetForNewGame();
        doEasyEnding();
        return STATE_TITLE;
    default:
        return STATE_TITLE;
    }
}

// atexit needs a function with no arguments, so this wrapper calls shutdownSystem.
static void shutdownAtExit()
{
    shutdownSystem();
}

int runGame(int argc, char** argv)
{
    // Reading the archive's directory comes first: without it nothing else
    // can work, so a missing archive is reported before anything else.
    FileEnvironment environment;
    readFileEnvironment(environment);
    chooseFileLayout(environment, fileLayout);
    // The archive file must be set before anything tries to unpack, which includes the font in
    // startSystem.
    engine.pak.setPakFile(fileLayout.pakFile);
    snprintf(engine.userHome, sizeof(engine.userHome), "%s", fileLayout.userHome);
    snprintf(engine.workHome, sizeof(engine.workHome), "%s", fileLayout.workHome);
    // Clears the replay before parsing, because the options write into it.
    replay.reset();

    bindtextdomain("quarrow", fileLayout.localeDir);
    setlocale(LC_ALL, "");
    // Texts follow the player's language; numbers in data files, settings
    // and printed figures stay in the "C" form everywhere.
    setlocale(LC_NUMERIC, "C");
    textdomain("quarrow");
    // Registered before parsing, so an exit for --help or a bad option already runs
    // shutdownSystem.
    atexit(shutdownAtExit);

    int status = 0;
    int state = parseCommandLine(argc, argv, &status);
    // A negative state means parsing has finished the run; status tells whether that was success
    // or an error.
    if (state < 0) {
        exit(status);
    }
    if (!makeUserFolders(fileLayout)) {
        exit(1);
    }
    setUpReplay();
    // Any replay starts in a mission, whatever state the options chose.
    if (replay.mode != REPLAY_MODE_NONE) {
        state = STATE_MISSION;
    }
    startSystem();
    if (replay.mode != REPLAY_MODE_NONE) {
        // Done after startSystem so the player's blood choice, just loaded, is the one kept for
        // later.
        useReplayOptions();
    }
    // The random seed comes from the replay header's recordedOn field.
    seedRandom(replay.header.recordedOn);
    // The stage's name is read from its file only for a plain -map run, because a replay takes its
    // stage from the header.
    if (stageFromCommandLine && replay.mode == REPLAY_MODE_NONE) {
        nameStageFromFile();
    }

    // Discards events that queued up during start-up, so the first state does not act on them.
    engine.flushInput();
    // From here on, closing the window ends the program through getInput.
    engine.allowQuit = 1;
    // On extreme skill, which every recording uses, the game starts with the aqualung and the
    // jetpack.
    if (game.skill == SKILL_EXTREME) {
        game.hasAquaLung = 1;
        game.hasJetpack = 1;
    }
    while (true) {
        // Cleared before each state. setPlayerPosition sets it again for missions, and while it is
        // 0 keyDown may unlock cheats.
        engine.missionView = 0;
        state = runState(state);
    }
}
