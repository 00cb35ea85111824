// Runs a stand-in program in place of the demo through the host's own
// runner, as a whole run goes in the tests: headless, from 12:00:00.00, in
// the source tree's folder.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "host/app/compose.h"

namespace testing_support {

struct StandInRun {
    int status;
    std::string out, err;
};

// The run's exit status and what it wrote to standard output and error.
inline StandInRun runStandIn(const std::function<int()>& program) {
    host::Options options;
    options.frontEnd = host::FrontEndKind::Headless;
    options.startHundredths = 12 * 360000;
    options.folder = MERIDOVANTE_SOURCE_DIR;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    StandInRun run{host::runProgram(options, program, out, err), {}, {}};
    for (auto [file, text] : {std::pair{out, &run.out}, std::pair{err, &run.err}}) {
        std::rewind(file);
        for (int ch; (ch = std::fgetc(file)) != EOF;) text->push_back(char(ch));
        std::fclose(file);
    }
    return run;
}

}  // namespace testing_support
