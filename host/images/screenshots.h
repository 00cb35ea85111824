// F12 in the window and the terminal: the picture on screen as a PNG in
// the current folder ("shotNNNN.png"), 4:3 as the monitor shows it unless
// --screenshot-raw asks for the adapter's own dots. Compressing takes
// several frames' time, so a thread of its own writes each one.
#pragma once

#include <cstdio>
#include <thread>
#include <vector>

#include "host/types/picture.h"

namespace host {

class Screenshots {
public:
    // Says what became of each on `messages`.
    Screenshots(bool raw, std::FILE* messages) : raw_(raw), messages_(messages) {}
    ~Screenshots() { wait(); }
    Screenshots(const Screenshots&) = delete;
    Screenshots& operator=(const Screenshots&) = delete;

    void take(const Picture& picture);
    // Until every one is written.
    void wait();

private:
    bool raw_;
    std::FILE* messages_;
    std::vector<std::thread> writers_;
};

// The picture as a 4:3 monitor shows it: as wide as the adapter's dots, and
// as tall as that width asks, each of the adapter's lines spread over its
// share of the height (a row that two lines share is their mix by area).
Picture monitorPicture(const Picture& dots);

}  // namespace host
