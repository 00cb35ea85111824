// libFuzzer target: the RAD replay routine on arbitrary bytes.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::replayTune({data, size});
    return 0;
}
