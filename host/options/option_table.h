// The command line's options, each once: the parser, --help, the message
// about a bad value and (through --help) the manual page all read them here.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/options/options.h"

namespace host {

// The groups of --help, in its order.
enum class OptionGroup { ThePc, Watching, Recording, Information };

inline constexpr std::array<std::string_view, 4> kOptionGroupHeadings{"The PC", "Watching",
                                                                      "Recording (headless pacing)", "Information"};

// What an option takes and how it sets Options.
struct OptionValue {
    std::string name;     // as --help shows it ("N:FILE"); empty for an option that takes none
    std::string accepts;  // what the message about a bad value says it takes
    std::function<bool(Options&, const std::string&)> set;  // false: a bad value, whatever it set
};

struct OptionSpec {
    std::string name;  // "--help"
    OptionGroup group;
    std::string help;  // one line; --help wraps it
    OptionValue value;
    std::string alias = {};  // "-h"

    bool takesValue() const { return !value.name.empty(); }
};

// In --help's order within each group.
const std::vector<OptionSpec>& optionTable();

}  // namespace host
