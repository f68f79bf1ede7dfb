// Widget files and menu keys: packing, type words, moving the highlight,
// limits and the two kinds of slider, selecting and capturing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/globals.h"
#include "menus/widget.h"
#include "test_graphics_fixture.h"

namespace {

// Fields on each line: type word, name, group, label, options, x, y, min, max. Within a group,
// each widget gets 5 more pixels of y per widget before it. For example, skill is fourth in "menu"
// and so moves from 100 to 115, and odd is third in "sound" and moves from 300 to 310. WOBBLE is
// not a known type, and the line after END is never read.
const char MENU[] =
    "BUTTON start menu \"Start\" \"-\" -1 100 0 0\n"
    "LABEL title menu \"Options\" \"-\" -1 100 0 0\n"
    "BUTTON gone menu \"Gone\" \"-\" -1 100 0 0\n"
    "RADIO skill menu \"Skill\" \"Easy|Normal|Hard\" 100 100 0 2\n"
    "SMOOTH_SLIDER volume sound \"Volume\" \"-\" 100 200 0 100\n"
    "SLIDER gamma sound \"Gamma\" \"-\" 100 200 0 20\n"
    "WOBBLE odd sound \"Odd\" \"-\" 100 300 0 0\n"
    "KEYBOARD fire keys \"Fire\" \"-\" 100 400 1000 1000\n"
    "JOYPAD jump keys \"Jump\" \"-\" 100 400 0 0\n"
    "END\n"
    "BUTTON after menu \"After\" \"-\" 0 0 0 0\n";

// Contains only labels, so nothing can take the highlight.
const char LABELS_ONLY[] = "LABEL a x \"A\" \"-\" 0 0 0 0\nLABEL b x \"B\" \"-\" 0 0 0 0\n";
// The widget name here is longer than the reader accepts, which ends the program.
const char LONG_NAME[] =
    "BUTTON aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa g \"L\" \"-\" 0 0 0 0\n";

// Copies the text without its terminating zero, the way the archive stores file contents.
std::vector<unsigned char> bytes(const char* text)
{
    return std::vector<unsigned char>(text, text + strlen(text));
}

class Widgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake archive serves these three texts under their paths, so loadWidgets reads them
        // as files.
        gfxtest::startVideo();
        gfxtest::useArchive({{"data/menu.wiz", bytes(MENU)},
                             {"data/labels.wiz", bytes(LABELS_ONLY)},
                             {"data/long.wiz", bytes(LONG_NAME)}});
        ASSERT_TRUE(loadWidgets("data/menu.wiz"));
        // Binds each named widget to value[i]: 0 start, 1 gone, 2 skill, 3 volume, 4 gamma, 5 odd,
        // 6 fire, 7 jump. The label "title" gets no variable.
        const char* names[] = {"start", "gone", "skill", "volume", "gamma", "odd", "fire", "jump"};
        for (int i = 0; i < 8; i++) {
            setWidgetVariable(names[i], &value[i]);
        }
        // Disabling "gone" is what makes the highlight skip it in the moving test.
        enableWidget("gone", false);
        // Starts every test with no key held.
        engine.clearInput();
    }
    void TearDown() override
    {
        clearWidgets();
        engine.clearInput();
    }

    // One frame with a key held.
    int press(SDLKey key)
    {
        // The key stays held after this call. Tests that need a fresh press call
        // engine.clearInput() first.
        engine.keyState[key] = 1;
        int result = processWidgets();
        return result;
    }

    const char* current() const { return engine.highlightedWidget->name; }

    // Zeroed for each test, so every bound widget starts at 0.
    int value[8] = {};
};

TEST_F(Widgets, FileLinesBecomeWidgets)
{
    // The highlight starts on "start", the first widget that can be selected.
    EXPECT_EQ(9, engine.widgetList.size()) << "reading stops at END";
    EXPECT_STREQ("start", current());
    struct Case {
        const char* name;
        int type, y;
    } cases[] = {
        {"start", WG_BUTTON, 100}, {"title", WG_LABEL, 105},  {"skill", WG_RADIO, 115},
        {"volume", WG_SMOOTH_SLIDER, 200}, {"gamma", WG_SLIDER, 205}, {"odd", WG_BUTTON, 310},
        {"fire", WG_KEYBOARD, 400}, {"jump", WG_JOYPAD, 405},
    };
    for (const Case& c : cases) {
        Widget* w = getWidgetByName(c.name);
        ASSERT_NE(nullptr, w) << c.name;
        EXPECT_EQ(c.type, w->type) << c.name << ": unknown type words make buttons";
        EXPECT_EQ(c.y, w->y) << c.name << ": packed 5 pixels per widget within a group";
    }
    EXPECT_STREQ("Easy|Normal|Hard", getWidgetByName("skill")->options);
    EXPECT_EQ(nullptr, getWidgetByName("after"));
    EXPECT_FALSE(loadWidgets("data/missing.wiz"));
}

TEST_F(Widgets, MovingWrapsAndSkipsLabelsDisabledAndHidden)
{
    // Going down from start: title is a label and gone is disabled, so the first stop is skill.
    // After jump the highlight wraps back to start.
    const char* down[] = {"skill", "volume", "gamma", "odd", "fire", "jump", "start"};
    for (const char* expected : down) {
        EXPECT_EQ(WIDGET_MOVED, press(SDLK_DOWN));
        EXPECT_STREQ(expected, current());
        EXPECT_EQ(0, engine.keyState[SDLK_DOWN]) << "keys are cleared after a move";
    }
    press(SDLK_UP);
    EXPECT_STREQ("jump", current()) << "up from the first wraps to the last";
    // With the "keys" group hidden, going down from odd skips fire and jump and wraps to start.
    showGroup("keys", false);
    highlightWidget("odd");
    press(SDLK_DOWN);
    EXPECT_STREQ("start", current());

    // Loading a new file replaces the whole list. The highlight lands on "a" even though labels
    // are normally skipped.
    ASSERT_TRUE(loadWidgets("data/labels.wiz"));
    EXPECT_EQ(WIDGET_MOVED, press(SDLK_DOWN)) << "a list with nothing selectable ends after one lap";
    EXPECT_STREQ("a", current());
}

TEST_F(Widgets, RadioStaysWithinItsLimits)
{
    highlightWidget("skill");
    // skill's range is 0 to 2, so stepping left from 0 changes nothing.
    EXPECT_EQ(WIDGET_NOTHING, press(SDLK_LEFT));
    EXPECT_EQ(0, value[2]);
    engine.clearInput();
    struct Step {
        int value, result;
    } steps[] = {{1, WIDGET_MOVED}, {2, WIDGET_MOVED}, {2, WIDGET_NOTHING}};
    for (const Step& step : steps) {
        EXPECT_EQ(step.result, press(SDLK_RIGHT));
        EXPECT_EQ(step.value, value[2]);
        engine.clearInput();
    }
    EXPECT_TRUE(widgetChanged("skill"));
}

TEST_F(Widgets, SmoothSliderStepsEveryFrameSliderOncePerPress)
{
    struct Case {
        const char* name;
        int index, afterTenFrames, result;
    } cases[] = {{"volume", 3, 10, WIDGET_CHANGED_QUIETLY}, {"gamma", 4, 1, WIDGET_MOVED}};
    for (const Case& c : cases) {
        highlightWidget(c.name);
        engine.keyState[SDLK_RIGHT] = 1;  // pressed once, then held
        int first = processWidgets();
        for (int frame = 1; frame < 10; frame++) {
            processWidgets();
        }
        EXPECT_EQ(c.result, first) << c.name;
        EXPECT_EQ(c.afterTenFrames, value[c.index]) << c.name;
        engine.clearInput();
    }
}

TEST_F(Widgets, SelectingButtonsAndCapturingKeys)
{
    // The highlight starts on "start", so Return selects it and sets value[0] to 1.
    EXPECT_EQ(WIDGET_SELECTED, press(SDLK_RETURN));
    EXPECT_EQ(1, value[0]);
    EXPECT_TRUE(widgetChanged("start"));
    EXPECT_EQ(0, engine.keyState[SDLK_RETURN]);

    // fire's min and max are both 1000, far from any key value, so the arrows leave it alone.
    // Space then starts a capture: the stored key is negated and keyCapture is set.
    value[6] = SDLK_a;
    highlightWidget("fire");
    EXPECT_EQ(WIDGET_NOTHING, press(SDLK_LEFT)) << "a key binding is never stepped";
    engine.clearInput();
    press(SDLK_SPACE);
    EXPECT_EQ(-SDLK_a, value[6]);
    EXPECT_EQ(1, engine.keyCapture);

    // For the joypad widget, the stored 3 becomes -1003 while it waits, and only joypadCapture is
    // set.
    value[7] = 3;
    highlightWidget("jump");
    press(SDLK_LCTRL);
    EXPECT_EQ(-1003, value[7]);
    EXPECT_EQ(1, engine.joypadCapture);
    EXPECT_EQ(0, engine.keyCapture);
    press(SDLK_RETURN);
    EXPECT_EQ(-1003, value[7]) << "already waiting";
    // Capture flags are global. They are reset so the unbound-widget check is not swallowed by a
    // capture in progress.
    engine.joypadCapture = engine.keyCapture = 0;

    // The variable is cleared both by name and directly on the widget, so the widget has no value
    // left to act on.
    setWidgetVariable("start", nullptr);
    Widget* start = getWidgetByName("start");
    start->value = nullptr;
    highlightWidget("start");
    EXPECT_EQ(WIDGET_NOTHING, press(SDLK_RETURN)) << "an unbound widget is ignored";
}

TEST_F(Widgets, OverlongNamesEndTheProgram)
{
    // EXPECT_EXIT runs the load in a child process and requires exit code 1.
    EXPECT_EXIT(loadWidgets("data/long.wiz"), ::testing::ExitedWithCode(1), "");
}

TEST_F(Widgets, DrawingCentresLabelsOnce)
{
    gfxtest::loadFonts();
    drawWidgets();
    Widget* start = getWidgetByName("start");
    ASSERT_NE(nullptr, start->labelImage);
    // start's file x of -1 means centred. Once its label image exists, x becomes (640 - label
    // width) / 2.
    EXPECT_EQ((640 - start->labelImage->w) / 2, start->x);
    EXPECT_EQ(nullptr, getWidgetByName("title")->value);
    EXPECT_NE(nullptr, getWidgetByName("title")->labelImage) << "labels are drawn without a variable";
    // Moving the highlight off start frees its label image, so the next draw makes a new one.
    press(SDLK_DOWN);
    EXPECT_EQ(nullptr, start->labelImage) << "moving drops the old label picture";
}

// A widget file's places off the screen are brought onto it, and a
// slider bound to any number draws a bar inside its frame (under the
// sanitizer build, a huge value used to overflow the bar's width).
TEST_F(Widgets, FarPlacesAndHugeValuesStayOnTheScreen)
{
    gfxtest::loadFonts();
    char text[] = "SLIDER far sound \"Far\" \"-\" 2147483647 -2147483648 0 20\n"
                  "SLIDER low sound \"Low\" \"-\" -50 300 0 20\n"
                  "SLIDER neg sound \"Neg\" \"-\" 100 300 0 -20\n";
    readWidgetText(text);
    Widget* far = getWidgetByName("far");
    ASSERT_NE(nullptr, far);
    // An x of INT32_MAX is pulled back to 640, and a y of INT32_MIN to 0.
    EXPECT_EQ(640, far->x);
    EXPECT_EQ(0, far->y);
    EXPECT_EQ(-1, getWidgetByName("low")->x) << "-1 still centres";
    const int values[] = {INT32_MAX, INT32_MIN, 21, -1};
    // There are no expectations in this loop. The check is that drawing all three sliders, each
    // bound to each extreme value in turn, completes.
    for (int v : values) {
        int bound[3] = {v, v, v};
        setWidgetVariable("far", &bound[0]);
        setWidgetVariable("low", &bound[1]);
        setWidgetVariable("neg", &bound[2]);
        drawWidgets();
    }
}

// The game's own widget files hold every widget the menus bind, and
// every line of them reads.
TEST(WidgetFiles, HoldTheNamesTheMenusBind)
{
    // Each game widget file and the widget names its menu looks up.
    struct File {
        const char* path;
        std::vector<const char*> names;
    } files[] = {
        {"data/titleWidgets", {"newGame", "loadGame", "continue", "options", "help", "quit", "slot1", "slot5",
                               "practice", "easy", "normal", "hard", "extreme", "save1", "save5", "labelManual",
                               "back"}},
        {"data/inGameWidgets.wiz", {"continue", "options", "escape", "restart", "quit", "train", "warnno",
                                    "warnyes", "restartno", "restartyes", "quitno", "quityes", "trainno",
                                    "trainyes", "escapeno", "escapeyes"}},
        {"data/gameOverWidgets", {"gameOverNo", "gameOverYes"}},
        {"data/saveWidgets", {"slot1", "slot2", "slot3", "slot4", "slot5", "slot6", "contyes", "contno"}},
        {"data/optionWidgets.wiz", {"fullscreen", "soundvol", "musicvol", "output", "autosave", "gamma", "gore",
                                    "keys", "joysticks", "cheats", "confirm"}},
        {"data/keyboardWidgets.wiz", {"left", "right", "down", "fire", "jump", "pause", "jetpack", "map",
                                      "defaults", "confirm"}},
        {"data/joystickWidgets", {"left", "right", "up", "down", "fire", "jump", "pause", "jetpack", "map",
                                  "sensitivity", "confirm"}},
        {"data/cheatWidgets.wiz", {"health", "extras", "fuel", "rate", "blood", "invulnerable", "speed",
                                   "levels", "skip", "confirm"}},
    };
    gfxtest::startVideo();
    gfxtest::Entries entries;
    for (const File& file : files) {
        // Reads the staged copies from QUARROW_STAGE_DIR. An empty result means the file was not
        // staged, and the test stops.
        std::vector<unsigned char> text = gfxtest::readFile(std::string(QUARROW_STAGE_DIR) + "/" + file.path);
        ASSERT_FALSE(text.empty()) << file.path << " is not staged";
        entries.push_back({file.path, text});
    }
    gfxtest::useArchive(entries);
    for (const File& file : files) {
        // A line that fails to read prints to stdout, so any captured output fails the file.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(loadWidgets(file.path));
        EXPECT_EQ("", testing::internal::GetCapturedStdout()) << file.path << ": a line did not read";
        for (const char* name : file.names) {
            EXPECT_NE(nullptr, getWidgetByName(name)) << file.path << " has no " << name;
        }
        for (GameObject* o = engine.widgetList.getHead()->next; o != nullptr; o = o->next) {
            Widget* w = static_cast<Widget*>(o);
            // Each keyboard-binding widget must have min above 350 and max below 0, so arrow keys
            // never step its value.
            if (w->type == WG_KEYBOARD) {
                EXPECT_GT(w->min, 350) << w->name << ": the arrows must never step a key binding";
                EXPECT_LT(w->max, 0) << w->name;
            }
        }
    }
    clearWidgets();
}

}
