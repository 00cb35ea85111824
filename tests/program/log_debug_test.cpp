// The modules' debug hook built with its switch on: each line reaches
// standard output, formatted and cut as the log's lines are. Built as the
// program is, it writes nothing: the whole runs' standard output is the
// closing text alone.
#define MERIDOVANTE_DEBUG_LOG 1
#include <gtest/gtest.h>

#include <string>

#include "src/log.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace meridovante {
namespace {

MERIDOVANTE_LOG_DEBUG

TEST(LogDebug, TheBuildSwitchSendsEachLineToStandardOutput) {
    pc::Machine m(pc::MachineConfig{});
    OutputCapture out(m);
    runProgram(m, [] {
        log_debug("video: %s adapter detected\n", "VGA");
        log_debug("%s", std::string(400, 'x').c_str());
    });
    EXPECT_EQ(out.text, "video: VGA adapter detected\n" + std::string(255, 'x'));
}

}  // namespace
}  // namespace meridovante
