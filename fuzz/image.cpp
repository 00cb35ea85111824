// libFuzzer target: loading and drawing ".cga" pictures.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::loadAndDrawImage({data, size});
    return 0;
}
