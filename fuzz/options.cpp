// libFuzzer target: the host's command line, one argument per input line.
#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::parseCommandLine({data, size});
    return 0;
}
