#include "tools/mkdata/generators.h"

namespace mkdata {

bool makeArt(const std::filesystem::path&) { return true; }
bool writePreview(const std::filesystem::path&, const std::filesystem::path&) { return true; }

}  // namespace mkdata
