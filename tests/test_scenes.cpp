// Cut scene sections and the intro script: what the parsers take from the
// text, where sections and shots end, and that our own data files hold a
// scene for every stage and an intro that runs to its end.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screens/intro.h"
#include "screens/scenes.h"

namespace {

// Reads a file under the source tree whole. A missing file gives an empty string.
std::string readSource(const char* relative)
{
    std::ifstream in(std::string(QUARROW_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Skips the list's head and counts along from the first scene. An index past the end gives a null
// pointer.
Scene* sceneAt(List& scenes, int index)
{
    GameObject* node = scenes.getHead()->next;
    for (int i = 0; i < index && node != nullptr; i++) {
        node = node->next;
    }
    return static_cast<Scene*>(node);
}

// Text outside sections, CRLF line ends, lines before the first NEW, an END that stops a section,
// a header that only begins with another section's name, and three kinds of section end: the next
// header, "@EOF@" and the end of the text.
const char ENDING[] =
    "notes before any section\n"
    "[Grasslands Start]\r\n"
    "ignored caption before a scene\n"
    "NEW\n"
    "gfx/scenes/hero.jpg\n"
    "8\n"
    "First line.\n"
    "@none@\n"
    "Second line.\n"
    "NEW\n"
    "@none@\n"
    "0\n"
    "Caption on black.\n"
    "END\n"
    "NEW\n"
    "gfx/scenes/base.jpg\n"
    "5\n"
    "after the end\n"
    "[Grasslands Startled]\n"
    "NEW\n"
    "@none@\n"
    "3\n"
    "wrong section\n"
    "[Rolling Hills End]\n"
    "NEW\n"
    "gfx/scenes/rescue.jpg\n"
    "4\n"
    "Runs into the next section.\n"
    "[Quarry Ridge End]\n"
    "NEW\n"
    "@none@\n"
    "2\n"
    "Ends at the file's end mark.\n"
    "@EOF@\n"
    "NEW\n"
    "@none@\n"
    "9\n"
    "[Deep Caves End]\n"
    "NEW\n"
    "gfx/scenes/crystal.jpg\n"
    "6\n"
    "Ends with the text";

TEST(CutsceneParse, SectionScenesPicturesDurationsAndCaptions)
{
    List scenes;
    // Two scenes are found, because END stops the section before the third NEW.
    ASSERT_TRUE(parseCutscene(ENDING, "Grasslands Start", scenes));
    ASSERT_EQ(scenes.size(), 2);
    Scene* first = sceneAt(scenes, 0);
    EXPECT_STREQ(first->image, "gfx/scenes/hero.jpg");
    // The duration 8 is read as 800, a factor of 100.
    EXPECT_EQ(first->duration, 800);
    // every line after one space; "@none@" adds nothing; earlier lines are dropped
    EXPECT_STREQ(first->text, " First line. Second line.");
    Scene* second = sceneAt(scenes, 1);
    // The picture "@none@" gives an empty image name, and a duration of 0 stays 0.
    EXPECT_STREQ(second->image, "");
    EXPECT_EQ(second->duration, 0);
    EXPECT_STREQ(second->text, " Caption on black.");
}

TEST(CutsceneParse, EverySectionEndStopsTheScenes)
{
    struct Case {
        const char* section;
        int scenes;
        const char* lastCaption;
    };
    const Case cases[] = {
        {"Rolling Hills End", 1, " Runs into the next section."},
        {"Quarry Ridge End", 1, " Ends at the file's end mark."},
        {"Deep Caves End", 1, " Ends with the text"},
    };
    for (const Case& c : cases) {
        List scenes;
        ASSERT_TRUE(parseCutscene(ENDING, c.section, scenes)) << c.section;
        ASSERT_EQ(scenes.size(), c.scenes) << c.section;
        EXPECT_STREQ(sceneAt(scenes, c.scenes - 1)->text, c.lastCaption) << c.section;
    }
}

TEST(CutsceneParse, MissingSectionsAndPrefixesAreNotFound)
{
    List scenes;
    // A section is found only when the bracketed name matches in full. "Grasslands" is only the
    // start of a header and must not match.
    EXPECT_FALSE(parseCutscene(ENDING, "Grasslands", scenes));
    EXPECT_FALSE(parseCutscene(ENDING, "Space Station Start", scenes));
    // The failed searches add nothing to the list.
    EXPECT_EQ(scenes.size(), 0);
    EXPECT_TRUE(parseCutscene(ENDING, "Grasslands Startled", scenes));
    // The section whose name begins with "Grasslands Start" still reads as its own section.
    EXPECT_STREQ(sceneAt(scenes, 0)->text, " wrong section");
}

TEST(CutsceneParse, LongCaptionIsCutAtItsField)
{
    // Forty caption lines of 40 letters each, far more text than the caption field can hold.
    std::string text = "[Long]\nNEW\n@none@\n1\n";
    for (int i = 0; i < 40; i++) {
        text += std::string(40, 'a' + i % 26) + "\n";
    }
    List scenes;
    ASSERT_TRUE(parseCutscene(text.c_str(), "Long", scenes));
    // The caption is cut to fill the field exactly, leaving room for its ending zero.
    EXPECT_EQ(strlen(sceneAt(scenes, 0)->text), static_cast<size_t>(SCENE_TEXT_SIZE - 1));
}

// Every stage of the hub, the space station and the final battle close with
// a scene, the opening of the campaign has one, and the easy ending exists;
// every picture named is one of ours.
TEST(CutsceneContent, EveryStageHasItsClosingScene)
{
    std::string ending = readSource("content/data/ending");
    std::string hub = readSource("content/data/hub");
    std::string pictures = readSource("content/gfx/README.md");
    std::istringstream stages(hub);
    std::string line;
    // Four sections outside the hub, plus "<stage> End" for each quoted stage name in the hub file
    // other than "@EOF@".
    std::vector<std::string> sections = {"Space Station Start", "Final Battle End", "Grasslands Start",
                                         "Easy Game Finished"};
    while (std::getline(stages, line)) {
        char name[64] = {};
        // Takes the first quoted string on a line, up to 63 characters.
        if (sscanf(line.c_str(), "\"%63[^\"]\"", name) == 1 && strcmp(name, "@EOF@") != 0) {
            sections.push_back(std::string(name) + " End");
        }
    }
    // More than 20 sections shows that the hub file was found and its stage names were read.
    ASSERT_GT(sections.size(), 20u);
    for (const std::string& section : sections) {
        List scenes;
        ASSERT_TRUE(parseCutscene(ending.c_str(), section.c_str(), scenes)) << section;
        EXPECT_GT(scenes.size(), 0) << section;
        for (GameObject* node = scenes.getHead()->next; node != nullptr; node = node->next) {
            Scene* scene = static_cast<Scene*>(node);
            EXPECT_GT(scene->duration, 0) << section;
            // Every caption begins with a space, so a length above 1 means the caption has words.
            EXPECT_GT(strlen(scene->text), 1u) << section;
            if (scene->image[0] != '\0') {
                // The part after the last slash is looked up in the pictures list.
                const char* file = strrchr(scene->image, '/') + 1;
                EXPECT_EQ(strncmp(scene->image, "gfx/scenes/", 11), 0) << scene->image;
                EXPECT_NE(pictures.find(file), std::string::npos) << scene->image;
            }
        }
    }
}

// Each shot is a line of dx, dy and seconds, then a spawn line, then text rows up to "@end@". One
// shot uses CRLF line ends, one uses a spawn word other than SPAWN, and a shot with seconds of -1
// is followed by one more shot.
const char SCRIPT[] =
    "0 0 3\n"
    "SPAWN Landing\n"
    "Top row\n"
    "@none@\n"
    "Third row\n"
    "@end@\n"
    "320 -5 2\r\n"
    "NONE NONE\r\n"
    "@end@\r\n"
    "10 0 1\n"
    "SPAWNX Landing\n"
    "@end@\n"
    "0 0 -1\n"
    "64 0 1\n"
    "NONE NONE\n"
    "@end@\n";

TEST(IntroScript, ShotsSpawnsRowsAndTheEnd)
{
    TextLines lines(SCRIPT);
    IntroShot shot;
    ASSERT_EQ(readIntroShot(lines, shot), INTRO_SHOT);
    EXPECT_EQ(shot.dx, 0);
    EXPECT_EQ(shot.seconds, 3);
    EXPECT_STREQ(shot.spawnName, "Landing");
    ASSERT_EQ(shot.rows, 3);
    EXPECT_STREQ(shot.text[0], "Top row");
    // A "@none@" row is kept as an empty row.
    EXPECT_STREQ(shot.text[1], "");
    EXPECT_STREQ(shot.text[2], "Third row");

    ASSERT_EQ(readIntroShot(lines, shot), INTRO_SHOT);
    EXPECT_EQ(shot.dx, 320);
    EXPECT_EQ(shot.dy, -5);
    EXPECT_EQ(shot.seconds, 2);
    // A "NONE NONE" spawn line gives no spawn name, and the CRLF line ends are read the same way
    // as plain ones.
    EXPECT_STREQ(shot.spawnName, "");
    EXPECT_EQ(shot.rows, 0);

    // only the word SPAWN wakes spawn points
    ASSERT_EQ(readIntroShot(lines, shot), INTRO_SHOT);
    EXPECT_STREQ(shot.spawnName, "");

    // seconds -1 ends the script even with shots after it
    EXPECT_EQ(readIntroShot(lines, shot), INTRO_END);
}

TEST(IntroScript, TextEndingInsideAShotIsMalformed)
{
    const char* scripts[] = {
        "0 0 2\nNONE NONE\nA row without its end\n",
        "0 0 2\n",
    };
    for (const char* script : scripts) {
        TextLines lines(script);
        IntroShot shot;
        EXPECT_EQ(readIntroShot(lines, shot), INTRO_MALFORMED) << script;
    }
    TextLines empty("");
    IntroShot shot;
    // Empty text is the end of a script, not a malformed shot.
    EXPECT_EQ(readIntroShot(empty, shot), INTRO_END);
}

TEST(IntroScript, OurScriptRunsToItsEndAndWakesTheLanding)
{
    std::string script = readSource("content/data/introText.wiz");
    std::string stage = readSource("content/stages/introMap.stage");
    TextLines lines(script.c_str());
    char first[256];
    // The first line of the script is read and skipped before the shots.
    ASSERT_TRUE(lines.read(first, sizeof(first)));
    IntroShot shot;
    int shots = 0;
    int found;
    while ((found = readIntroShot(lines, shot)) == INTRO_SHOT) {
        shots++;
        EXPECT_LE(shot.rows, 4) << "shot " << shots;
        if (shot.spawnName[0] != '\0') {
            // Each spawn name in the script must follow "SPAWNPOINT " somewhere in the intro
            // stage.
            EXPECT_NE(stage.find(std::string("SPAWNPOINT ") + shot.spawnName), std::string::npos);
        }
    }
    EXPECT_EQ(found, INTRO_END);
    EXPECT_GE(shots, 5);
}

}
