// The definition files: the item table, enemy definitions and hub targets.
#include <string>
#include <vector>

#include "campaign/hub.h"
#include "entities/enemydefs.h"
#include "fuzz/common.h"
#include "mission/items.h"
#include "resources/list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::startGame();
    std::string text = fuzzing::text(data, size);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    std::vector<char> copy = buffer;
    readItemDefinitions(copy.data());
    copy = buffer;
    List targets;
    readHubTargets(copy.data(), targets);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.find('\0') == std::string::npos) {
            defineEnemy(line.c_str());
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return 0;
}
