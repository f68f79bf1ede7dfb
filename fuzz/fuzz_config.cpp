// The settings files: 36 bytes of keyboard bindings, 40 of joystick
// bindings, the rest the options file; then the options menu's widgets
// are drawn with the values read.
#include <algorithm>

#include "campaign/game.h"
#include "engine/globals.h"
#include "fuzz/common.h"
#include "menus/widget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::startGame();
    FUZZ_CATCH_EXIT();
    const size_t keyBytes = std::min<size_t>(size, 36);
    const size_t joyBytes = std::min<size_t>(size - keyBytes, 40);
    fuzzing::writeScratchFile("keyboard.cfg", data, keyBytes);
    fuzzing::writeScratchFile("joystick.cfg", data + keyBytes, joyBytes);
    fuzzing::writeScratchFile("config", data + keyBytes + joyBytes, size - keyBytes - joyBytes);
    game.resetAll();
    config.engine = &engine;
    config.loadConfig();
    if (loadWidgets("data/optionWidgets")) {
        setWidgetVariable("soundvol", &game.soundVolume);
        setWidgetVariable("musicvol", &game.musicVolume);
        setWidgetVariable("gamma", &game.gamma);
        setWidgetVariable("gore", &game.gore);
        drawWidgets();
    }
    clearWidgets();
    config.setDefaultKeys();
    config.setDefaultJoystick();
    return 0;
}
