// A save slot: the first 296 bytes are the Game record, the rest the
// persistence file. The pair goes through the slot list and the loader as
// files; and since a fuzzer can hardly forge the pair's seal, the record
// (when its fields are sound) and the text are also taken straight, as a
// sealed pair would be, and shown as the hub shows them: the stage's
// information panel and every statistics page.
#include <algorithm>
#include <cstring>

#include "campaign/game.h"
#include "campaign/gamedata.h"
#include "campaign/hub.h"
#include "campaign/saves.h"
#include "fuzz/common.h"
#include "world/map.h"

static void showAsTheHubDoes()
{
    showHubInfo(game.stageName);
    for (int page = 0; page < 4; page++) {
        showStatistics(page);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::startGame();
    FUZZ_CATCH_EXIT();
    size_t recordBytes = std::min(size, sizeof(Game));
    fuzzing::writeScratchFile("save0.dat", data, recordBytes);
    fuzzing::writeScratchFile("persistant0.dat", data + recordBytes, size - recordBytes);
    game.resetAll();
    gameData.clear();
    map.persistentStages.clear();
    describeSlots();
    if (readSaveFiles(0)) {
        showAsTheHubDoes();
    }
    if (recordBytes == sizeof(Game)) {
        Game record;
        memcpy(&record, data, sizeof(Game));
        if (recordIsSound(record)) {
            game = record;
            gameData.clear();
            map.persistentStages.clear();
            readPersistenceText(reinterpret_cast<const char*>(data) + recordBytes, size - recordBytes);
            showAsTheHubDoes();
        }
    }
    game.resetAll();
    gameData.clear();
    map.persistentStages.clear();
    return 0;
}
