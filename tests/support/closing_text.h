// What the program prints when it ends the normal way.
#pragma once

namespace testing_support {

inline constexpr const char* kClosingText =
    "A COVID-inspired demo by:\n"
    "pelliwick trumb mossfen\n"
    "guest starring kelm / fornaxe\n"
    "greetings to all - stay safe\n";

}  // namespace testing_support
