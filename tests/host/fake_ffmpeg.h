// A stand-in ffmpeg on the PATH that keeps the two streams it is sent.
#pragma once

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_binary.h"

namespace host_testing {

// An "ffmpeg" that writes the raw video (fd 3) and sound (fd 4) beside
// itself, and as its output (its last argument, "file:PATH") only the
// magic number a Matroska file starts with.
class FakeFfmpeg {
public:
    FakeFfmpeg() {
        const std::string script = scratch_.path("ffmpeg");
        std::ofstream(script) << "#!/bin/sh\nd=$(dirname \"$0\")\nfor out; do :; done\n"
                              << "cat <&3 >\"$d/video.raw\" &\ncat <&4 >\"$d/audio.raw\"\nwait\n"
                              << "printf '\\032\\105\\337\\243' >\"${out#file:}\"\n";
        chmod(script.c_str(), 0755);
    }

    std::vector<uint32_t> video() const { return words<uint32_t>("video.raw"); }
    std::vector<int16_t> audio() const { return words<int16_t>("audio.raw"); }
    std::string path(const std::string& name) const { return scratch_.path(name); }

private:
    template <class T>
    std::vector<T> words(const std::string& name) const {
        const std::string bytes = testing_support::readFile(scratch_.path(name));
        std::vector<T> out(bytes.size() / sizeof(T));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
        return out;
    }

    testing_support::ScratchFolder scratch_;
    const testing_support::PathOverride path_{testing_support::pathWithFirst(scratch_.root().string())};
};

}  // namespace host_testing
