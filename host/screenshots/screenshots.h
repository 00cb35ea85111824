// F12 in the window and the terminal: the picture on screen as a PNG in
// the current folder ("shotNNNN.png"), 4:3 as the monitor shows it unless
// --screenshot-raw asks for the adapter's own dots. Compressing takes
// several frames' time, so a thread of its own writes each one; one that
// cannot be written is kept for the front-end to report as a capture that
// failed.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/types/picture.h"

namespace host {

class Screenshots {
public:
    struct Failure {
        std::string capture;  // "F12 ./shot0001.png"
        std::string reason;
    };

    // Says which were written on `messages`.
    Screenshots(bool raw, std::FILE* messages) : raw_(raw), messages_(messages) {}
    ~Screenshots() { wait(); }
    Screenshots(const Screenshots&) = delete;
    Screenshots& operator=(const Screenshots&) = delete;

    void take(const Picture& picture);
    // Until every one is written.
    void wait();
    // The screenshots that could not be written since the last call.
    std::vector<Failure> takeFailures();

private:
    bool raw_;
    std::FILE* messages_;
    int next_ = 0;  // the number of the next name to try
    std::vector<std::thread> writers_;
    std::mutex mutex_;
    std::vector<Failure> failures_;
};

}  // namespace host
