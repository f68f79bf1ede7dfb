// The definition files: the item table, enemy definitions and hub targets.
// A sprite the archive lacks ends the program by design, so lines naming
// one are left out.
#include <cstdio>
#include <string>
#include <vector>

#include "campaign/hub.h"
#include "engine/globals.h"
#include "entities/enemydefs.h"
#include "fuzz/common.h"
#include "graphics/graphics.h"
#include "mission/items.h"
#include "resources/list.h"
#include "resources/loader.h"

namespace {
bool known(const char* sprite)
{
    return graphics.getSprite(sprite, false) != nullptr;
}

// The readers' own patterns pick out the sprite names.
bool spritesKnown(const std::string& line)
{
    char name[64], right[64], left[64], hurt[64], weapon[64], flags[256], sprite[64];
    int n = 0;
    if (sscanf(line.c_str(), "%d %*c %49[^\"] %*c %50s %d", &n, name, sprite, &n) == 4 && !known(sprite)) {
        return false;
    }
    if (sscanf(line.c_str(), "%*c %49[^\"] %*c %50s %50s %50s %*c %51[^\"] %*c %d %d %255s", name, right, left, hurt,
               weapon, &n, &n, flags) == 8) {
        return known(right) && known(left) && known(hurt) && fuzzing::flagsKnown(flags);
    }
    return true;
}

std::vector<char> usableLines(const uint8_t* data, size_t size, std::vector<std::string>& lines)
{
    std::string all = fuzzing::text(data, size);
    std::string text;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.find('\0') == std::string::npos && spritesKnown(line)) {
            text += line + "\n";
            lines.push_back(line);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return buffer;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started) {
        started = true;
        fuzzing::startGame();
        loadResources();
        // the loader drops the define table when it is done; flags need it
        engine.loadDefines();
    }
    FUZZ_CATCH_EXIT();
    std::vector<std::string> lines;
    std::vector<char> buffer = usableLines(data, size, lines);
    std::vector<char> copy = buffer;
    readItemDefinitions(copy.data());
    copy = buffer;
    List targets;
    readHubTargets(copy.data(), targets);
    clearEnemyDefinitions();
    // a 26th definition ends the program by design
    for (size_t i = 0; i < lines.size() && i < MAX_ENEMY_DEFINITIONS; i++) {
        defineEnemy(lines[i].c_str());
    }
    return 0;
}
