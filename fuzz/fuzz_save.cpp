// A save slot: the first 296 bytes are the Game record, the rest the
// persistence file. A slot that loads is shown as the hub shows it: the
// stage's information panel and every statistics page.
#include <algorithm>
#include <cstring>

#include "campaign/game.h"
#include "campaign/gamedata.h"
#include "campaign/hub.h"
#include "campaign/saves.h"
#include "fuzz/common.h"
#include "world/map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::startGame();
    size_t recordBytes = std::min(size, sizeof(Game));
    fuzzing::writeScratchFile("save0.dat", data, recordBytes);
    fuzzing::writeScratchFile("persistant0.dat", data + recordBytes, size - recordBytes);
    game.resetAll();
    gameData.clear();
    map.persistentStages.clear();
    describeSlots();
    if (readSaveFiles(0)) {
        showHubInfo(game.stageName);
        for (int page = 0; page < 4; page++) {
            showStatistics(page);
        }
    }
    gameData.clear();
    map.persistentStages.clear();
    return 0;
}
