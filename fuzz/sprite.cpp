// libFuzzer target: loading sprite files and drawing their frames.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::loadAndDrawSprites({data, size});
    return 0;
}
