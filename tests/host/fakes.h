// Stand-ins for what a front-end talks to: the console of the PC, the wall
// clock and the sound device. Each records what the front-end did with it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/contract/console.h"
#include "host/contract/devices.h"
#include "host/recorder/recorder.h"

namespace host_testing {

class FakeConsole : public host::Console {
public:
    host::VirtualTime time = 0;
    double hz = 70.0;
    host::Picture picture;          // what the adapter shows now
    std::vector<int16_t> samples;   // the sound of the current retrace
    std::vector<uint8_t> keys;      // every scan code the front-end pressed
    std::vector<host::Jump> jumps;  // every jump the front-end asked for
    std::string whyNoJump;          // the answer to the next one: empty when it will happen
    mutable int pictureUpdates = 0;

    host::VirtualTime now() const override { return time; }
    double refreshHz() const override { return hz; }
    void updatePicture(host::KeptPicture& kept) const override {
        ++pictureUpdates;
        kept.frame = picture;
        kept.changed.assign(size_t(picture.height), 1);
    }
    void pressKeys(std::span<const uint8_t> scanCodes) override {
        keys.insert(keys.end(), scanCodes.begin(), scanCodes.end());
    }
    std::span<const int16_t> sound() const override { return samples; }
    std::string jump(host::Jump where) override {
        jumps.push_back(where);
        return whyNoJump;
    }

    // The keys pressed since the last call.
    std::vector<uint8_t> takeKeys() { return std::exchange(keys, {}); }
};

// A picture of `w` x `h` in four quadrants of the colours given, clockwise from the top left.
inline host::Picture quadrants(int w, int h, uint32_t topLeft, uint32_t topRight, uint32_t bottomRight,
                               uint32_t bottomLeft) {
    host::Picture f;
    f.width = w;
    f.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.pixels.push_back(y < h / 2 ? (x < w / 2 ? topLeft : topRight) : (x < w / 2 ? bottomLeft : bottomRight));
    return f;
}

// A wall clock that stands still until the front-end sleeps past it, or the test moves it.
class FakeWallTime : public host::WallTime {
public:
    explicit FakeWallTime(host::WallClock::time_point start) : now_(start) {}
    host::WallClock::time_point now() const override { return now_; }
    void sleepUntil(host::WallClock::time_point t) const override {
        sleeps.push_back(t);
        if (t > now_) now_ = t;
        if (onSleep) onSleep(sleeps.size());
    }
    void set(host::WallClock::time_point t) { now_ = t; }

    mutable std::vector<host::WallClock::time_point> sleeps;
    // Called after each sleep with the number of sleeps so far: a test acts
    // there while the front-end waits (paused, say).
    std::function<void(size_t)> onSleep;

private:
    mutable host::WallClock::time_point now_;
};

// What reached a stand-in sound device, kept apart from the device, which the front-end owns.
struct SoundLog {
    bool opened = false;
    bool closed = false;
    std::vector<int16_t> samples;
    std::vector<double> gains;  // every level set
    // The pauses, resumes and cuts in order: 'p', 'r', 'c'.
    std::string flow;
};

class FakeSound : public host::SoundDevice {
public:
    explicit FakeSound(std::shared_ptr<SoundLog> log) : log_(std::move(log)) {}
    bool open(std::string&) override { return log_->opened = true; }
    void close() override { log_->closed = log_->opened; }
    void push(std::span<const int16_t> s) override { log_->samples.insert(log_->samples.end(), s.begin(), s.end()); }
    void setGain(double gain) override { log_->gains.push_back(gain); }
    void pause() override { log_->flow += 'p'; }
    void resume() override { log_->flow += 'r'; }
    void cut() override { log_->flow += 'c'; }
    uint64_t underruns() const override { return 0; }
    std::string description() const override { return "a stand-in"; }

private:
    std::shared_ptr<SoundLog> log_;
};

// The wall clock (at 100 s) and a sound device for a front-end under test,
// and what they saw.
struct FakeHost {
    std::shared_ptr<FakeWallTime> clock =
        std::make_shared<FakeWallTime>(host::WallClock::time_point(std::chrono::seconds(100)));
    std::shared_ptr<SoundLog> sound = std::make_shared<SoundLog>();

    // The front-end's devices: this clock, a sound device that logs to
    // `sound`, and the real recorder (ffmpeg, or a stand-in on the PATH).
    host::HostDevices devices() const {
        host::HostDevices d;
        d.clock = clock;
        d.sound = std::make_unique<FakeSound>(sound);
        d.recorder = host::makeRecordFrontEnd;
        return d;
    }
};

inline std::vector<int16_t> ramp(int16_t from, size_t count) {
    std::vector<int16_t> s(count);
    for (size_t i = 0; i < count; ++i) s[i] = int16_t(from + int16_t(i));
    return s;
}

}  // namespace host_testing
