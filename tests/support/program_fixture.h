// Helpers for tests of the program's modules on a fresh machine.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/scratch_folder.h"

namespace testing_support {

// A temporary folder that holds data/ for one test, removed afterwards.
class DataFolder {
public:
    DataFolder() { std::filesystem::create_directories(root() / "data"); }
    const std::filesystem::path& root() const { return scratch_.root(); }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(root() / "data" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    pc::MachineConfig config() const {
        pc::MachineConfig c;
        c.folder = root();
        c.startHundredths = 12 * 360000;
        return c;
    }

private:
    ScratchFolder scratch_;
};

// Presses Escape (make code only, as a held key) right after frame `frame` is presented.
inline void pressEscapeAfterFrame(pc::Machine& m, uint64_t frame) {
    auto previous = m.hooks().frameObserved;
    m.hooks().frameObserved = [&m, frame, previous](uint64_t n) {
        if (previous) previous(n);
        if (n == frame) m.keyboard().queue(uint8_t(0x01));
    };
}

// Collects what the program prints.
struct OutputCapture {
    std::string text;
    explicit OutputCapture(pc::Machine& m) {
        m.hooks().standardOutput = [this](std::string_view s) { text.append(s); };
    }
};

}  // namespace testing_support
