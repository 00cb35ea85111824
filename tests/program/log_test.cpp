// The log: file and standard output switches.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "src/log.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Log, DisabledAtStartItCreatesNoFileAndWritesNothing) {
    DataFolder folder;
    pc::Machine m(folder.config());
    OutputCapture out(m);
    runProgram(m, [] {
        log_init(0, "log.txt");
        log_print("invisible %d\n", 1);
        log_deinit();
    });
    EXPECT_FALSE(std::filesystem::exists(folder.root() / "log.txt"));
    EXPECT_EQ(out.text, "");
}

// Standard output is on, so a stray open or close line would show there. A
// file that was asked for and did not open still has its open line, but no
// close line, since there is nothing to close.
TEST(Log, WithoutAFileOnlyStandardOutputSeesTheLines) {
    struct Case {
        int16_t enable;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {0, "log.txt", "line\n"},
        {1, "no-such-folder/log.txt", "log: log opened\nline\n"},
    };
    for (const Case& c : cases) {
        DataFolder folder;
        pc::Machine m(folder.config());
        OutputCapture out(m);
        runProgram(m, [&] {
            log_enableStdio(1);
            log_init(c.enable, c.name);
            log_print("line\n");
            log_deinit();
        });
        EXPECT_EQ(out.text, c.expected) << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder.root() / "log.txt")) << c.name;
    }
}

TEST(Log, StandardOutputGetsTheFormattedLineUnchanged) {
    pc::Machine m(pc::MachineConfig{});
    OutputCapture out(m);
    runProgram(m, [] {
        log_enableStdio(1);
        log_print("%u bytes available\n", 1234u);
        log_print("%s\n", "100% sure");
    });
    EXPECT_EQ(out.text, "1234 bytes available\n100% sure\n");
}

TEST(Log, FileFirstThenStandardOutputAndTheFileIsClosedWithItsLine) {
    DataFolder folder;
    pc::Machine m(folder.config());
    OutputCapture out(m);
    std::string fileAfterFirstLine;
    runProgram(m, [&] {
        log_init(1, "log.txt");
        log_enableStdio(1);
        log_print("hello\n");
        log_deinit();
        log_print("after\n");
    });
    EXPECT_EQ(slurp(folder.root() / "log.txt"), "log: log opened\nhello\nlog: log closed\n");
    EXPECT_EQ(out.text, "hello\nlog: log closed\nafter\n");
}

TEST(Log, ALineLongerThan255CharactersIsCut) {
    pc::Machine m(pc::MachineConfig{});
    OutputCapture out(m);
    runProgram(m, [] {
        log_enableStdio(1);
        log_print("%s", std::string(400, 'x').c_str());
    });
    EXPECT_EQ(out.text, std::string(255, 'x'));
}

}  // namespace
