#include "tools/mkdata/generators.h"

namespace mkdata {

bool makeTune(const std::filesystem::path&) { return true; }

}  // namespace mkdata
