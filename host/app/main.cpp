// The process entry of `meridovante`.
#include <cstdio>
#include <string>
#include <vector>

#include "host/app/compose.h"
#include "host/contract/exit_status.h"
#include "host/options/options.h"
#include "host/run/data_folder.h"

// The checks run in a fixed order and the first match ends the process: a parse error, then help,
// the effect list and the version. Asking for both help and version therefore prints only the
// help.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const host::ParseResult parsed = host::parseOptions(arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "meridovante: %s\n", parsed.error.c_str());
        return host::kExitBadOptions;
    }
    if (parsed.options.help) {
        std::fputs(host::usageText().c_str(), stdout);
        return 0;
    }
    if (parsed.options.listEffects) {
        std::fputs(host::effectList().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        // The folder option counts here too, since the second line describes the data folder it
        // selects.
        std::printf("meridovante %s\n%s\n", MERIDOVANTE_VERSION,
                    host::describeDataFolder(parsed.options.folder).c_str());
        return 0;
    }
    return host::runDemo(parsed.options, stdout, stderr);
}
