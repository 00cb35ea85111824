#include "pc/format.h"

#include <cstdio>

namespace pc {

int formatText(std::string& text, const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    text.assign(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return n;
}

}  // namespace pc
