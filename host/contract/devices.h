// What a watched front-end uses of the host besides its display: the wall
// clock its pacing follows, the sound device, the terminal and the recorder
// that F9 starts. The entry gives the host's own (hostDevices in app/);
// tests give stand-ins. An empty clock is the host's steady clock, no sound
// device plays nothing, and no recorder makes F9 say it cannot record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "host/contract/capture_report.h"
#include "host/contract/frontend.h"
#include "host/types/time.h"

namespace host {

class WallTime {
public:
    virtual ~WallTime() = default;
    virtual WallClock::time_point now() const = 0;
    virtual void sleepUntil(WallClock::time_point t) const = 0;
};

// The host's steady clock.
std::shared_ptr<const WallTime> hostWallTime();

// Where the AdLib's samples (at its own rate) are played.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // False, with the reason, when there is no device to play on.
    virtual bool open(std::string& error) = 0;
    virtual void close() = 0;
    // The samples the machine made since the last call.
    virtual void push(std::span<const int16_t> samples) = 0;
    // The level the samples play at, 0 to 1 (1: as they were made). A change,
    // a pause and a cut glide over a few milliseconds, so none clicks.
    virtual void setGain(double) {}
    // Paused, what plays fades out and the rest waits; resumed, it fades in from there.
    virtual void pause() {}
    virtual void resume() {}
    // What was pushed so far and has not played fades out and goes (the show
    // jumped, or went on by frame steps while paused).
    virtual void cut() {}
    virtual uint64_t underruns() const = 0;
    // What plays the sound, for --stats (also after close).
    virtual std::string description() const = 0;
};

struct Options;  // host/options/options.h

// Makes the recorder of a run with `options` (their recordPath), which
// says what it does on `messages` and reports a recording it could not
// finish to `report`.
using RecorderFactory =
    std::function<std::unique_ptr<FrontEnd>(const Options& options, std::FILE* messages, CaptureReport& report)>;

struct HostDevices {
    std::shared_ptr<const WallTime> clock;
    std::unique_ptr<SoundDevice> sound;
    // The terminal front-end's input and output; -1: standard input and
    // output when both are terminals, else the controlling terminal.
    int terminalIn = -1, terminalOut = -1;
    RecorderFactory recorder;
};

}  // namespace host
