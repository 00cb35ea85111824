// Data files that are not files: a named pipe, a directory, a device or a
// link loop in place of a data file does not open, so the loaders take it as
// missing instead of blocking the host, reading a stream that never ends or
// ending the run; the host hears of each once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "src/file.h"
#include "src/image.h"
#include "src/mem.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

namespace fs = std::filesystem;

// Opening a named pipe for reading waits for a writer. If the program ever
// does, this writer lets it go on, so that the test fails instead of hanging.
class PipeUnblocker {
public:
    explicit PipeUnblocker(fs::path pipe) : pipe_(std::move(pipe)), thread_([this] { run(); }) {}
    ~PipeUnblocker() {
        done_ = true;
        thread_.join();
    }

private:
    void run() {
        while (!done_) {
            const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);  // fails while nobody reads
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    fs::path pipe_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST(NotAFile, APipeADirectoryADeviceOrALinkLoopDoesNotOpenLoadsAsMissingAndIsNamedOnce) {
    DataFolder folder;
    const fs::path data = folder.root() / "data";
    ASSERT_EQ(::mkfifo((data / "pipe.cga").c_str(), 0600), 0);
    fs::create_directory(data / "folder.cga");
    fs::create_symlink("/dev/zero", data / "zero.bin");
    fs::create_symlink("loop.bin", data / "loop.bin");

    PipeUnblocker unblock(data / "pipe.cga");
    pc::Machine m(folder.config());
    std::vector<std::string> warnings;
    m.hooks().warning = [&](std::string_view text) { warnings.emplace_back(text); };
    const char* const names[] = {"pipe.cga", "folder.cga", "zero.bin", "loop.bin"};
    runProgram(m, [&] {
        mem_init();
        file_mountDataPath("data");
        for (const char* name : names) {
            EXPECT_EQ(file_open(name), nullptr) << name;
            EXPECT_TRUE(image_load(name).isNull()) << name;
            uint16_t size = 1234;
            EXPECT_TRUE(file_freadAll(name, &size).isNull()) << name;
            EXPECT_EQ(size, 1234) << name << ": no size for a file that does not open";
        }
        EXPECT_EQ(file_exists("loop.bin"), 0);
        EXPECT_EQ(file_exists("missing.bin"), 0);
        EXPECT_EQ(file_open("missing.bin"), nullptr);
    });
    const std::vector<std::string> expected = {
        (data / "pipe.cga").string() + " cannot be read (a named pipe, not a file); taken as missing",
        (data / "folder.cga").string() + " cannot be read (a directory, not a file); taken as missing",
        (data / "zero.bin").string() + " cannot be read (a device, not a file); taken as missing",
        (data / "loop.bin").string() + " cannot be read (Too many levels of symbolic links); taken as missing",
    };
    EXPECT_EQ(warnings, expected) << "one warning per file, none for a file that is simply missing";
}

}  // namespace
