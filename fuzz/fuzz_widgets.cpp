// Widget files: read, every widget bound to a value, drawn and navigated.
#include <string>
#include <vector>

#include "engine/globals.h"
#include "fuzz/common.h"
#include "menus/widget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::startGame();
    std::string text = fuzzing::text(data, size);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    readWidgetText(buffer.data());
    static int values[64];
    int next = 0;
    for (GameObject* o = engine.widgetList.getHead()->next; o != nullptr; o = o->next) {
        Widget* widget = static_cast<Widget*>(o);
        values[next % 64] = widget->min + next;
        widget->value = &values[next % 64];
        next++;
    }
    drawWidgets();
    clearWidgets();
    return 0;
}
