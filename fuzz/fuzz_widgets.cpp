// Widget files: read, every widget bound to a value, drawn. Over-long
// fields end the program by design (the files are ours), so such lines are
// left out.
#include <string>
#include <vector>

#include "engine/globals.h"
#include "fuzz/common.h"
#include "menus/widget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::startGame();
    FUZZ_CATCH_EXIT();
    std::string all = fuzzing::text(data, size);
    std::string text;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.find('\0') == std::string::npos && widgetLineFits(line.c_str())) {
            text += line + "\n";
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    readWidgetText(buffer.data());
    static int values[64];
    int next = 0;
    for (GameObject* o = engine.widgetList.getHead()->next; o != nullptr; o = o->next) {
        Widget* widget = static_cast<Widget*>(o);
        values[next % 64] = static_cast<int>(static_cast<unsigned>(widget->min) + static_cast<unsigned>(next));
        widget->value = &values[next % 64];
        next++;
    }
    drawWidgets();
    clearWidgets();
    return 0;
}
