// The picture set in the staging tree of the archive: every fixed picture
// the game loads by name is there and decodes, every sprite line of
// data/mainSprites names frames that exist, sprite frames and tiles are
// 8-bit paletted (the loader's hue shifts work only on those), and every
// tileset carries the numbered tiles the stage files rely on.
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "test_graphics_fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string STAGE = QUARROW_STAGE_DIR;
const int TILE_PX = 32;
const size_t MAX_ENTRY_NAME = 59;
const size_t MAX_SPRITE_NAME = 50;

struct Picture {
    SDL_Surface *s = nullptr;
    explicit Picture(const std::string &entry) : s(IMG_Load((STAGE + "/" + entry).c_str())) {}
    ~Picture() {
        if (s != nullptr) {
            SDL_FreeSurface(s);
        }
    }
    bool paletted() const { return s != nullptr && s->format->BitsPerPixel == 8 && s->format->palette != nullptr; }
};

const char *const FIXED_PICTURES[] = {
    "gfx/main/medal_bronze_1.png", "gfx/main/award_star_silver_3.png", "gfx/main/shield.png",
    "gfx/main/ruby.png", "gfx/main/alienDevice.png", "gfx/main/cheats.png", "gfx/main/options.png",
    "gfx/main/joystickConfig.png", "gfx/main/keyConfig.png", "gfx/main/optionsBackground.png",
    "gfx/main/mapBackground.png", "gfx/main/areaClear.png", "gfx/main/areaPerfect.png",
    "gfx/main/areaClearBackGround.jpg", "gfx/main/gameover.png", "gfx/main/worldMap.jpg",
    "gfx/main/cursor1.png", "gfx/main/cursor2.png", "gfx/main/cursor3.png", "gfx/main/cursor4.png",
    "gfx/main/cursor5.png", "gfx/main/cursor6.png", "gfx/main/hubIcon1.png", "gfx/main/hubIcon2.png",
    "gfx/main/hubIcon3.png", "gfx/main/hubIcon4.png", "gfx/main/hubIcon5.png", "gfx/main/hubIcon6.png",
    "gfx/main/hubArrowLeft.png", "gfx/main/hubArrowLeft2.png", "gfx/main/hubArrowRight.png",
    "gfx/main/hubArrowRight2.png", "gfx/sprites/miaSignal1.png", "gfx/sprites/miaSignal2.png",
    "gfx/sprites/miaSignal3.png", "gfx/sprites/miaSignal4.png", "gfx/sprites/miaSignal5.png",
    "gfx/main/studiologo.gif", "gfx/main/title.png", "gfx/main/CircuitBoard.jpg",
    "gfx/main/creditsBack.png", "gfx/main/creditsDevice.png",
};

// Sprites the program looks up by name (hero, MIAs, stage objects, HUD,
// effects, automap, bosses, the fixed items).
const char *const FIXED_SPRITES[] = {
    "BobRight", "BobLeft", "BobSpin", "JPBobRight", "JPBobLeft", "AquaBobRight", "AquaBobLeft",
    "AquaBobSpin", "ScaredMIA", "AquaMIA", "Platform", "NormalDoor", "GoldDoor", "SilverDoor",
    "BronzeDoor", "SlideDoor", "GoldSlideDoor", "SilverSlideDoor", "BronzeSlideDoor", "SwitchOn",
    "SwitchOff", "Teleporter", "ActiveMine", "InActiveMine", "ChainLink", "HealthBlock",
    "HealthBlockEmpty", "WarningBlock", "OxygenBlock", "OxygenBlockEmpty", "RedBloodParticle",
    "SmallExplosion", "Smoke", "Explosion", "Bubble", "StalagPiece", "WallPiece", "TeleportStar",
    "BobSignal", "MIASignal", "ItemSignal", "EnemySignal", "MIAArrow", "ItemArrow", "EnemyArrow",
    "RealityCrystal", "RedKeyCard", "CherryPlant", "ZorpTankCannonRight", "ZorpTankCannonLeft",
    "ZorpTankGrenadeRight", "ZorpTankGrenadeLeft", "AquaBossRight", "AquaBossLeft",
    "AquaBossProtectRight", "AquaBossProtectLeft", "JetpackZorpRight1", "JetpackZorpLeft1",
    "JetpackZorpRight2", "JetpackZorpLeft2", "JetpackZorpRight3", "JetpackZorpLeft3",
    "JetpackZorpRight4", "JetpackZorpLeft4", "DroidOrb", "TarvexRight", "TarvexLeft",
    "TarvexInvsRight", "TarvexInvsLeft", "TarvexDie", "TarvexPain", "TarvexShieldRight",
    "TarvexShieldLeft", "TarvexMiniRight", "TarvexMiniLeft", "BlackDroidRight", "BlackDroidLeft",
    "BlackDroidDie", "ZorpTankWreck", "JetpackZorpDie",
};

// Every stage tileset: breakable 4-8, both solid materials with their edge
// variants 10-29 and 30-49, the extra fills 62-65, crumbling 115-119 and the
// backdrop 120-121.
const char *const TILESETS[] = {"gfx/grasslands", "gfx/caves", "gfx/floodedTunnel", "gfx/icecave",
                                "gfx/arctic", "gfx/tomb", "gfx/biomech", "gfx/spaceStation"};

struct SpriteLine {
    std::string name;
    int hue = 0, sat = 0, val = 0;
    std::vector<std::pair<std::string, int>> frames;
};

// Reads data/mainSprites the way the resource loader does.
std::vector<SpriteLine> readSpriteList(bool &sawEnd) {
    std::vector<SpriteLine> out;
    std::ifstream in(STAGE + "/data/mainSprites");
    std::string line;
    sawEnd = false;
    while (std::getline(in, line)) {
        if (line == "@EOF@") {
            sawEnd = true;
            break;
        }
        char name[64], file[8][64];
        int hsv[3], time[8];
        int n = sscanf(line.c_str(), "%63s %d %d %d %63s %d %63s %d %63s %d %63s %d %63s %d %63s %d %63s %d %63s %d",
                       name, &hsv[0], &hsv[1], &hsv[2], file[0], &time[0], file[1], &time[1], file[2], &time[2],
                       file[3], &time[3], file[4], &time[4], file[5], &time[5], file[6], &time[6], file[7], &time[7]);
        SpriteLine s;
        s.name = n >= 1 ? name : line;
        if (n < 6) {
            out.push_back(s);
            continue;
        }
        s.hue = hsv[0];
        s.sat = hsv[1];
        s.val = hsv[2];
        for (int i = 0; i < 8 && 4 + 2 * i + 2 <= n && std::string(file[i]) != "@none@"; i++) {
            s.frames.push_back({file[i], time[i]});
        }
        out.push_back(s);
    }
    return out;
}

class Pictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(fs::is_directory(STAGE + "/gfx")) << "no pictures staged"; }
};

TEST_F(Pictures, EveryFixedPictureIsStagedAndDecodes) {
    for (const char *entry : FIXED_PICTURES) {
        Picture p(entry);
        EXPECT_NE(p.s, nullptr) << entry << ": " << IMG_GetError();
    }
    Picture title("gfx/main/title.png");
    Picture board("gfx/main/CircuitBoard.jpg");
    Picture map("gfx/main/mapBackground.png");
    ASSERT_TRUE(title.s && board.s && map.s);
    EXPECT_LE(title.s->w, 640);
    EXPECT_EQ(board.s->w, 640);
    EXPECT_EQ(map.s->w, 320);
    EXPECT_EQ(map.s->h, 240);
}

TEST_F(Pictures, EveryStagedPictureDecodesAndFitsTheArchive) {
    int count = 0;
    for (const auto &e : fs::recursive_directory_iterator(STAGE + "/gfx")) {
        if (!e.is_regular_file()) {
            continue;
        }
        std::string entry = fs::relative(e.path(), STAGE).string();
        EXPECT_LE(entry.size(), MAX_ENTRY_NAME) << entry;
        Picture p(entry);
        EXPECT_NE(p.s, nullptr) << entry << ": " << IMG_GetError();
        count++;
    }
    EXPECT_GT(count, 0);
}

TEST_F(Pictures, SpriteListNamesFramesThatExist) {
    bool sawEnd = false;
    std::vector<SpriteLine> list = readSpriteList(sawEnd);
    EXPECT_TRUE(sawEnd) << "data/mainSprites must end with @EOF@";
    std::set<std::string> names;
    for (const SpriteLine &s : list) {
        EXPECT_LE(s.name.size(), MAX_SPRITE_NAME) << s.name;
        EXPECT_TRUE(names.insert(s.name).second) << s.name << " is listed twice";
        EXPECT_FALSE(s.frames.empty()) << s.name << " has no frames";
        for (const auto &f : s.frames) {
            EXPECT_GE(f.second, 1) << s.name;
            EXPECT_LE(f.second, 255) << s.name;
            Picture p(f.first);
            EXPECT_TRUE(p.paletted()) << s.name << ": " << f.first << " missing or not 8-bit paletted";
        }
    }
    for (const char *name : FIXED_SPRITES) {
        EXPECT_TRUE(names.count(name)) << "sprite " << name << " missing";
    }
}

// Black is the colour key: palette entry 0 is the only black, so no
// visible colour of a sprite turns transparent by accident.
TEST_F(Pictures, OnlyPaletteEntryZeroIsBlack) {
    bool sawEnd = false;
    for (const SpriteLine &s : readSpriteList(sawEnd)) {
        Picture p(s.frames.empty() ? "" : s.frames[0].first);
        ASSERT_TRUE(p.paletted()) << s.name;
        SDL_Palette *pal = p.s->format->palette;
        EXPECT_EQ(pal->colors[0].r + pal->colors[0].g + pal->colors[0].b, 0) << s.name;
        for (int i = 1; i < pal->ncolors; i++) {
            EXPECT_NE(pal->colors[i].r + pal->colors[i].g + pal->colors[i].b, 0) << s.name << " entry " << i;
        }
    }
}

TEST_F(Pictures, TilesetsHoldEveryNumberedTile) {
    // 62-65 are the extra enclosed fills the stage compiler mixes in
    std::vector<int> numbers = {4, 5, 6, 7, 8, 9, 62, 63, 64, 65, 115, 116, 117, 118, 119, 120, 121};
    for (int n = 10; n < 50; n++) {
        numbers.push_back(n);
    }
    for (const char *folder : TILESETS) {
        for (int n : numbers) {
            std::string entry = std::string(folder) + "/" + std::to_string(n) + ".png";
            Picture p(entry);
            ASSERT_TRUE(p.paletted()) << entry;
            EXPECT_EQ(p.s->w, TILE_PX) << entry;
            EXPECT_EQ(p.s->h, TILE_PX) << entry;
        }
        // The liquids come from gfx/common only; a stage copy would be drawn opaque.
        for (int n : {1, 2, 3, 200, 201, 207, 214}) {
            EXPECT_FALSE(fs::exists(STAGE + "/" + folder + "/" + std::to_string(n) + ".png")) << folder << " " << n;
        }
    }
}

TEST_F(Pictures, CommonFolderHoldsTheLiquidsAndTheirAnimation) {
    std::vector<int> numbers = {1, 2, 3};
    for (int n = 201; n <= 220; n++) {
        numbers.push_back(n);
    }
    for (int n : numbers) {
        std::string entry = "gfx/common/" + std::to_string(n) + ".png";
        Picture p(entry);
        ASSERT_TRUE(p.paletted()) << entry;
        EXPECT_EQ(p.s->w, TILE_PX) << entry;
    }
}

// The loader's hue shift on real frames from the built archive: the hub's
// new-stage targets (hue -60) and a Zorp colour variant must really change
// colour, while the see-through pixels stay the colour key.
TEST_F(Pictures, HueShiftRecoloursRealFrames) {
    gfxtest::startVideo();
    engine.pak.setPakFile(QUARROW_BUILD_DIR "/quarrow.pak");
    const struct {
        const char *entry;
        int hue;
    } cases[] = {{"gfx/sprites/miaSignal3.png", -60}, {"gfx/sprites/zorps/walk1.png", 100}};
    for (const auto &c : cases) {
        SDL_Surface *plain = graphics.loadImage(c.entry, 0, 0, 0);
        SDL_Surface *shifted = graphics.loadImage(c.entry, c.hue, 0, 0);
        ASSERT_TRUE(plain != nullptr && shifted != nullptr) << c.entry;
        ASSERT_EQ(plain->format->BitsPerPixel, shifted->format->BitsPerPixel);
        int changed = 0, keyed = 0;
        SDL_LockSurface(plain);
        SDL_LockSurface(shifted);
        int bpp = plain->format->BytesPerPixel;
        for (int y = 0; y < plain->h; y++) {
            for (int x = 0; x < plain->w; x++) {
                Uint32 a = 0, b = 0;
                memcpy(&a, (Uint8 *)plain->pixels + y * plain->pitch + x * bpp, bpp);
                memcpy(&b, (Uint8 *)shifted->pixels + y * shifted->pitch + x * bpp, bpp);
                if (a == plain->format->colorkey) {
                    keyed++;
                    EXPECT_EQ(b, shifted->format->colorkey) << c.entry << " at " << x << "," << y;
                } else if (a != b) {
                    changed++;
                }
            }
        }
        SDL_UnlockSurface(plain);
        SDL_UnlockSurface(shifted);
        EXPECT_GT(keyed, 0) << c.entry;
        EXPECT_GT(changed, (plain->w * plain->h - keyed) / 3) << c.entry;
        SDL_FreeSurface(plain);
        SDL_FreeSurface(shifted);
    }
}


// Enemy kinds that deliberately share one look, each with the reason.
const struct {
    const char *a, *b, *why;
} SHARED_LOOKS[] = {
    {"Red Zorp", "Red Zorp 1", "the tank fight's two guards are Red Zorps, named apart only to be found"},
    {"Red Zorp", "Red Zorp 2", "the tank fight's two guards are Red Zorps, named apart only to be found"},
    {"Red Zorp 1", "Red Zorp 2", "the tank fight's two guards are Red Zorps, named apart only to be found"},
};

struct EnemyLook {
    std::string kind;
    std::string sprites[3];
};

std::vector<EnemyLook> readEnemyDefinitions() {
    std::vector<EnemyLook> out;
    std::ifstream in(std::string(QUARROW_SOURCE_DIR) + "/content/data/defEnemies");
    std::string line;
    while (std::getline(in, line) && line != "@EOF@") {
        char kind[64], right[64], left[64], hurt[64];
        if (sscanf(line.c_str(), "\"%63[^\"]\" %63s %63s %63s", kind, right, left, hurt) == 4) {
            out.push_back({kind, {right, left, hurt}});
        }
    }
    return out;
}

// What a player sees of a sprite: its pictures and its colour shift.
std::string lookOf(const SpriteLine &s) {
    char hsv[48];
    snprintf(hsv, sizeof(hsv), " %d %d %d", s.hue, s.sat, s.val);
    std::string look = hsv;
    for (const auto &f : s.frames) {
        look += " " + f.first;
    }
    return look;
}

bool sharingAllowed(const std::string &a, const std::string &b) {
    for (const auto &s : SHARED_LOOKS) {
        if ((a == s.a && b == s.b) || (a == s.b && b == s.a)) {
            return true;
        }
    }
    return false;
}

// Every enemy kind must look its own, so a player can tell a 50-point
// Elite from a 15-point Aqua Zorp; two kinds drawn the same (the same
// sprite, or two sprite names over the same pictures and colours) fail
// unless the pair is listed above.
TEST_F(Pictures, EveryEnemyKindHasItsOwnLook) {
    bool sawEnd = false;
    std::map<std::string, std::string> looks;
    for (const SpriteLine &s : readSpriteList(sawEnd)) {
        looks[s.name] = lookOf(s);
    }
    std::vector<EnemyLook> kinds = readEnemyDefinitions();
    ASSERT_GT(kinds.size(), 10u) << "content/data/defEnemies not read";
    for (const EnemyLook &k : kinds) {
        for (const std::string &name : k.sprites) {
            EXPECT_TRUE(looks.count(name)) << k.kind << ": sprite " << name << " is not in data/mainSprites";
        }
    }
    for (size_t i = 0; i < kinds.size(); i++) {
        for (size_t j = i + 1; j < kinds.size(); j++) {
            const EnemyLook &a = kinds[i], &b = kinds[j];
            bool same = a.sprites[0] == b.sprites[0] ||
                        (looks.count(a.sprites[0]) && looks[a.sprites[0]] == looks[b.sprites[0]]);
            if (same) {
                EXPECT_TRUE(sharingAllowed(a.kind, b.kind)) << a.kind << " and " << b.kind << " look the same";
            }
        }
    }
}

} // namespace
