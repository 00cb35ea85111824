// The DOS build's printf-style formatting against the host's snprintf, over
// the conversions it offers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dos/dos.h"

namespace {

void append(void* context, const char* text, size_t length) {
    static_cast<std::string*>(context)->append(text, length);
}

std::string formatted(const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    const int n = dos::formatText(append, &out, format, args);
    va_end(args);
    EXPECT_EQ(size_t(n), out.size()) << format;
    return out;
}

#define EXPECT_LIKE_SNPRINTF(format, ...)                                       \
    do {                                                                        \
        char want[128];                                                         \
        std::snprintf(want, sizeof want, format, __VA_ARGS__);                  \
        EXPECT_EQ(std::string(want), formatted(format, __VA_ARGS__)) << format; \
    } while (0)

TEST(Format, IntegersWithFlagsWidthsAndPrecisions) {
    for (int v : {0, 7, -7, 42, -1000, 65535, 2147483647, -2147483647 - 1}) {
        EXPECT_LIKE_SNPRINTF("%d|%i|%5d|%-5d|%05d|%+d|% d|%.3d|%8.3d|%-8.3d", v, v, v, v, v, v, v, v, v, v);
        EXPECT_LIKE_SNPRINTF("%u|%x|%X|%o|%04X|%08x", unsigned(v), unsigned(v), unsigned(v), unsigned(v), unsigned(v),
                             unsigned(v));
        // Wide values on purpose: the length modifiers must narrow them, as
        // the C standard says, which clang's -Wformat warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
        EXPECT_LIKE_SNPRINTF("%hd|%hu|%hhd|%hhu|%hX", v, unsigned(v), v, unsigned(v), unsigned(v));
#pragma GCC diagnostic pop
        EXPECT_LIKE_SNPRINTF("%*d|%-*d|%.*d", 6, v, 6, v, 4, v);
    }
    EXPECT_LIKE_SNPRINTF("%.0d|%.0u|%5.0d", 0, 0u, 0);
}

TEST(Format, TextCharactersAndPercent) {
    EXPECT_LIKE_SNPRINTF("%s|%8s|%-8s|%.3s|%.*s|%c|%3c|%%", "abcdef", "ab", "ab", "abcdef", 2, "xyz", 'q', 'r');
    // The program's own lines.
    EXPECT_LIKE_SNPRINTF("%u bytes available\n", 1234u);
    EXPECT_LIKE_SNPRINTF("shot%04d.tga", 7);
}

TEST(Format, WhatIsNotAConversionIsShownAsWritten) {
    EXPECT_EQ("end %", formatted("end %"));
    EXPECT_EQ("a %y b", formatted("a %y b"));
}

}  // namespace
