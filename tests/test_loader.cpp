// The resource loader on a small archive: what it loads, in which order,
// and what it leaves behind.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/globals.h"
#include "entities/entity.h"
#include "resources/loader.h"
#include "test_graphics_fixture.h"
#include "world/map.h"

namespace {

// Turns a string into the raw bytes an archive entry holds.
std::vector<unsigned char> text(const std::string& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

// Builds a stage of MAP_HEIGHT rows of MAP_WIDTH zero tiles, a map with no walls, followed by the
// given command lines.
std::string emptyStage(const std::string& lines)
{
    std::string stage;
    for (int y = 0; y < MAP_HEIGHT; y++) {
        for (int x = 0; x < MAP_WIDTH; x++) {
            stage += "0 ";
        }
        stage += "\n";
    }
    return stage + lines;
}

TEST(Loader, LoadsEverythingInOrderAndTidiesUp)
{
    gfxtest::startVideo();
    gfxtest::loadFonts();
    // A 12×18 white picture, saved as BMP bytes, stands in for every graphic; its width of 12 is
    // what player.width must later show.
    SDL_Surface* square = SDL_CreateRGBSurface(SDL_SWSURFACE, 12, 18, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_FillRect(square, nullptr, 0xFFFF);
    std::vector<unsigned char> picture = gfxtest::bmpBytes(square);
    SDL_FreeSurface(square);

    gfxtest::Entries entries = {
        {"data/defines.h", text("// defines\n#define ACTIVE 1\n")},
        {"data/mainSprites", text("BobRight 0 0 0 gfx/bob.png 10 @none@ 0\n"
                                  "BobLeft 0 0 0 gfx/bob.png 10 @none@ 0\n"
                                  "BobSpin 0 0 0 @none@ 0\n"
                                  "Twice 0 0 0 gfx/bob.png 5 gfx/bob.png 5 @none@ 0\n"
                                  "@EOF@\n"
                                  "AfterTheEnd 0 0 0 @none@ 0\n")},
        {"gfx/bob.png", picture},
        {"data/weapons", text("@EOF@\n")},
        {"data/defEnemies", text("@EOF@\n")},
        {"data/defItems", text("@EOF@\n")},
        {"data/loadertest", text(emptyStage("EMHX STAGENAME \"Loader Test\"\nEMHX START 100 200\n@EOF@\n"))},
    };
    // These header pictures are loaded before the sprite list, which is why their sprites come
    // first in the expected order.
    const char* headers[] = {"cheats", "options", "joystickConfig", "keyConfig", "optionsBackground"};
    for (const char* header : headers) {
        entries.push_back({std::string("gfx/main/") + header + ".png", picture});
    }
    // useArchive writes the entries to an archive and gives its name; an empty name means nothing
    // was written.
    ASSERT_FALSE(gfxtest::useArchive(entries).empty());

    int savedChannels = engine.audioChannels;
    // With the audio channel count at 0, no sound files are read, so the archive needs none.
    engine.audioChannels = 0;  // sounds always load with audio off
    game.setStageFile("data/loadertest");
    // A sprite added before loading must be gone afterwards, because loadResources frees the old
    // sprite list.
    graphics.addSprite("LeftOver");
    loadResources();
    engine.audioChannels = savedChannels;

    std::vector<std::string> names;
    for (GameObject* o = graphics.getSpriteHead()->next; o != nullptr; o = o->next) {
        names.push_back(static_cast<Sprite*>(o)->name);
    }
    std::vector<std::string> expected = {"cheatHeader", "optionsHeader", "joystickHeader", "keyHeader",
                                         "optionsBackground", "BobRight", "BobLeft", "BobSpin", "Twice"};
    EXPECT_EQ(expected, names) << "old sprites freed, headers first, the list stops at @EOF@";
    // Twice lists two pictures, so its highest frame index is 1.
    EXPECT_EQ(1, graphics.getSprite("Twice", true)->maxFrame);
    EXPECT_EQ(nullptr, graphics.getSprite("BobSpin", true)->image[0]) << "@none@ first: no pictures";

    EXPECT_EQ(graphics.getSprite("BobRight", true), player.sprite[0]);
    EXPECT_EQ(graphics.getSprite("BobSpin", true), player.sprite[2]);
    EXPECT_EQ(12, player.width);
    EXPECT_STREQ("Loader Test", map.name);
    EXPECT_FLOAT_EQ(100, player.x);
    EXPECT_EQ(0, game.continuesLeft) << "cleared after the stage's start set it";
    EXPECT_EQ(0, engine.defineList.size()) << "the define list is not kept";
    // The progress bar is expected to stop at 398 pixels once everything has loaded.
    EXPECT_EQ(398, graphics.loadProgress) << "the bar never passes 398 pixels";
    // map.clear leaves no stage data behind for the tests that follow.
    map.clear();
}

TEST(Loader, SoundTableFillsEverySlotButTheStageAndBossSlots)
{
    std::set<int> slots;
    for (int i = 0; i < LOADER_SOUND_COUNT; i++) {
        // insert returns false in .second for a slot that is already present, so a duplicate fails
        // here.
        EXPECT_TRUE(slots.insert(LOADER_SOUNDS[i].slot).second) << "slot " << LOADER_SOUNDS[i].slot << " twice";
    }
    for (int slot = 0; slot <= 47; slot++) {
        // Slots 0 to 47 must all be filled except 28 and 41 to 45.
        bool loaded = slot != 28 && slot != 41 && slot != 42 && slot != 43 && slot != 44 && slot != 45;
        EXPECT_EQ(loaded, slots.count(slot) == 1) << "slot " << slot;
    }
    EXPECT_STREQ("sound/waterIn.wav", LOADER_SOUNDS[0].file);
    EXPECT_STREQ("sound/clock.wav", LOADER_SOUNDS[LOADER_SOUND_COUNT - 1].file);
}

// The game's own stages read through the loader without a line going
// astray, so the stage compiler and the loader agree on the grammar.
TEST(Loader, TheGamesStagesLoadCleanly)
{
    gfxtest::startVideo();
    gfxtest::loadFonts();
    // The built game archive is used, so this test reads the real stages through the same loader.
    std::string archive = std::string(QUARROW_BUILD_DIR) + "/quarrow.pak";
    engine.pak.setPakFile(archive.c_str());
    struct Stage {
        const char* file;
        const char* name;
    } stages[] = {{"data/practice", "Training Mission"}, {"data/grasslands1", "Grasslands"}};
    int savedChannels = engine.audioChannels;
    int savedSkill = game.skill;
    engine.audioChannels = 0;
    // Every skill is tried because stage lines can depend on skill, and a line read wrongly at one
    // skill prints a warning.
    for (int skill = SKILL_EASY; skill <= SKILL_EXTREME; skill++) {
        for (const Stage& stage : stages) {
            game.skill = skill;
            game.setStageFile(stage.file);
            // Standard output is captured because the loader reports a stray line by printing
            // "Warning", and the test fails on that text.
            testing::internal::CaptureStdout();
            loadResources();
            std::string printed = testing::internal::GetCapturedStdout();
            EXPECT_EQ(std::string::npos, printed.find("Warning")) << stage.file << " skill " << skill << printed;
            EXPECT_STREQ(stage.name, map.name);
            EXPECT_GT(map.totalMIAs, 0) << stage.file;
            EXPECT_GT(map.objectives.size(), 0) << stage.file;
            EXPECT_GT(player.x, 0) << stage.file << " has a start";
            // The tile under the middle of the hero's bottom row of pixels, for example x + width
            // / 2 shifted right by TILE_SHIFT, must not be solid.
            int column = static_cast<int>(player.x + player.width / 2) >> TILE_SHIFT;
            int row = static_cast<int>(player.y + player.height - 1) >> TILE_SHIFT;
            EXPECT_FALSE(map.isSolid(column, row)) << stage.file << " starts the hero inside a wall";
        }
    }
    // Channel count and skill are restored after the loop so that later tests see the values they
    // started with.
    engine.audioChannels = savedChannels;
    game.skill = savedSkill;
    map.clear();
}

}
