// The catalogue: the texts the game passes through gettext from its data
// files must be in quarrow.pot exactly as the game builds them (a briefing
// joined into one paragraph, a scene's caption lines joined, a credit line),
// or no translation can ever reach the screen; and the German catalogue
// compiled into the build folder is found the way the game looks for it.
#include <gtest/gtest.h>

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "campaign/hub.h"
#include "screens/credits.h"
#include "screens/scenes.h"

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The msgids of a template: quoted pieces after "msgid", joined over their
// continuation lines, escapes undone.
std::set<std::string> templateTexts(const std::string& path)
{
    std::set<std::string> texts;
    std::istringstream lines(readFile(path));
    std::string line, current;
    bool inId = false;
    auto unquote = [](const std::string& quoted) {
        std::string text;
        size_t first = quoted.find('"'), last = quoted.rfind('"');
        for (size_t i = first + 1; i < last; i++) {
            if (quoted[i] == '\\' && i + 1 < last) {
                i++;
                text += (quoted[i] == 'n') ? '\n' : quoted[i];
            } else {
                text += quoted[i];
            }
        }
        return text;
    };
    while (std::getline(lines, line)) {
        if (line.compare(0, 6, "msgid ") == 0) {
            current = unquote(line);
            inId = true;
        } else if (inId && !line.empty() && line[0] == '"') {
            current += unquote(line);
        } else if (inId) {
            texts.insert(current);
            inId = false;
        }
    }
    return texts;
}

// The names of the "[name]" sections of a data file.
std::vector<std::string> sectionNames(const std::string& text)
{
    std::vector<std::string> names;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '[' && line.find(']') != std::string::npos) {
            names.push_back(line.substr(1, line.find(']') - 1));
        }
    }
    return names;
}

class Catalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts = templateTexts(std::string(QUARROW_BUILD_DIR) + "/quarrow.pot");
        ASSERT_FALSE(texts.empty()) << "quarrow.pot is missing or empty";
    }

    void expectInTemplate(const std::string& text, const std::string& where)
    {
        EXPECT_TRUE(texts.count(text) == 1) << where << ": \"" << text << "\" is not in quarrow.pot";
    }

    std::set<std::string> texts;
};

TEST_F(Catalogue, EveryBriefingParagraphIsInTheTemplate)
{
    std::string briefings = readFile(std::string(QUARROW_SOURCE_DIR) + "/content/data/levelBrief");
    std::vector<std::string> stages = sectionNames(briefings);
    ASSERT_FALSE(stages.empty());
    for (const std::string& stage : stages) {
        static char paragraph[4096];
        ASSERT_TRUE(findBriefing(briefings.c_str(), stage.c_str(), paragraph, sizeof(paragraph))) << stage;
        expectInTemplate(paragraph, "briefing " + stage);
    }
}

TEST_F(Catalogue, EverySceneCaptionIsInTheTemplate)
{
    std::string ending = readFile(std::string(QUARROW_SOURCE_DIR) + "/content/data/ending");
    std::vector<std::string> sections = sectionNames(ending);
    ASSERT_FALSE(sections.empty());
    for (const std::string& section : sections) {
        List scenes;
        ASSERT_TRUE(parseCutscene(ending.c_str(), section.c_str(), scenes)) << section;
        for (GameObject* node = scenes.getHead()->next; node != nullptr; node = node->next) {
            const char* text = static_cast<Scene*>(node)->text;
            // the game drops the blank that joins the first line, as here
            const char* caption = text + strspn(text, " ");
            if (caption[0] != '\0') {
                expectInTemplate(caption, "scene " + section);
            }
        }
    }
}

TEST_F(Catalogue, EveryCreditLineIsInTheTemplate)
{
    std::string credits = readFile(std::string(QUARROW_SOURCE_DIR) + "/content/data/credits");
    CreditsRoll roll;
    ASSERT_TRUE(parseCredits(credits.c_str(), roll));
    for (int i = 0; i < roll.count; i++) {
        if (roll.lines[i].text[0] != '\0') {
            expectInTemplate(roll.lines[i].text, "credit line " + std::to_string(i + 1));
        }
    }
}

// Run from the build folder, the game binds "./locale/": the German texts
// of code, widget files, stages and briefings come from there.
TEST(GermanCatalogue, FoundInTheBuildFolderForEveryKindOfText)
{
    setenv("LANGUAGE", "de", 1);
    ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr) << "this test needs the C.UTF-8 locale";
    bindtextdomain("quarrow", "./locale/");
    textdomain("quarrow");
    struct Case {
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {"Loading...", "Lade..."},                               // code
        {"Start New Game", "Neues Spiel"},                       // widget label
        {"Off", "Aus"},                                          // radio option
        {"Windmill Meadows", "Windmühlenwiesen"},                // stage name
        {"Rescued %s!", "%s gerettet!"},                         // format
        {"Bring our people home.", "Bring unsere Leute nach Hause."},  // scene caption
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(gettext(c.english), c.german);
    }
    setlocale(LC_ALL, "C");
    unsetenv("LANGUAGE");
}

}  // namespace
