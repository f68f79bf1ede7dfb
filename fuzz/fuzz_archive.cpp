// The archive reader: any file as quarrow.pak, then every entry inflated.
#include <cstdlib>

#include "fuzz/common.h"
#include "resources/pak.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FUZZ_CATCH_EXIT();
    fuzzing::writeScratchFile("fuzz.pak", data, size);
    Pak pak;
    if (!pak.openPakFile((fuzzing::scratchFolder() + "fuzz.pak").c_str())) {
        return 0;
    }
    for (uint32_t i = 0; i < pak.numberOfFiles; i++) {
        unsigned char* bytes = nullptr;
        if (pak.unpack(pak.fd[i].filename, &bytes)) {
            free(bytes);
        }
    }
    return 0;
}
