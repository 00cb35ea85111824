// Helpers for the effect tests: fixture pictures, the frame buffer, and a
// machine with the memory tracker, the data folder and the 160x100 mode up.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "src/demo.h"
#include "src/file.h"
#include "src/mem.h"
#include "src/video.h"
#include "tests/support/program_fixture.h"

namespace testing_support {

// A ".cga" file of flags 08h: width x height bytes, byte(x, y) for each.
template <class Byte>
std::vector<uint8_t> cgaPicture(uint16_t width, uint16_t height, Byte byte) {
    std::vector<uint8_t> file = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), 0x08};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) file.push_back(uint8_t(byte(x, y)));
    return file;
}

inline std::span<uint8_t> frameBuffer() {
    return pc::bytes(pc::FarPtr{pc::kVideoSegment, 0}, meridovante::kFrameBufferBytes);
}

// Colour of pixel (x, y) of the 160x100 mode.
inline uint8_t pixelAt(int x, int y) {
    const uint8_t attribute = frameBuffer()[size_t(y) * 160 + size_t(x & ~1) + 1];
    return (x & 1) ? attribute & 0x0F : attribute >> 4;
}

inline void fillAttributes(uint8_t value) {
    for (size_t i = 1; i < meridovante::kFrameBufferBytes; i += 2) frameBuffer()[i] = value;
}

inline std::vector<uint8_t> frameBufferCopy() {
    const std::span<uint8_t> s = frameBuffer();
    return {s.begin(), s.end()};
}

// Calls `update` `calls` times on the frame buffer as it is: it must stay so,
// and the effect must select `next` in its last call and not before.
inline void expectNothingDrawnUntilHandOver(meridovante::EffectUpdate update, int calls,
                                            meridovante::EffectUpdate next) {
    const std::vector<uint8_t> before = frameBufferCopy();
    const meridovante::EffectUpdate running = meridovante::demo_currentEffect();
    for (int call = 1; call <= calls; ++call) {
        ASSERT_EQ(meridovante::demo_currentEffect(), running) << "call " << call;
        update(uint16_t(call));
        ASSERT_EQ(frameBufferCopy(), before) << "call " << call;
    }
    EXPECT_EQ(meridovante::demo_currentEffect(), next);
}

// Runs `body` as the program, with the memory tracker, "data" and the 160x100 mode set up.
inline void runEffect(const DataFolder& folder, const std::function<void()>& body) {
    pc::Machine m(folder.config());
    runProgram(m, [&] {
        meridovante::mem_init();
        meridovante::file_mountDataPath("data");
        meridovante::video_init(meridovante::VIDEO_MODE_160X100);
        body();
    });
}

}  // namespace testing_support
