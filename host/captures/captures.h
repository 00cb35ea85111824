// The files a run writes as it goes (--summary, --trace, --wav, --opl-log,
// --opl-ticks, --screenshot, --dump-vram), and the check that no two outputs of a run
// are one file.
//
// Every write and every close is checked. A capture that cannot be
// completed (a full disk, a missing folder, a frame the run never
// presented) is removed where it is a file of its own and goes to the
// run's CaptureReport; the other captures and the show go on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "capture/output_file.h"
#include "capture/wav_writer.h"
#include "host/captures/opl_ticks.h"
#include "host/contract/capture_report.h"
#include "host/options/options.h"
#include "pc/machine.h"

namespace host {

class Captures {
public:
    Captures(const Options& options, pc::Machine& machine, CaptureReport& report);
    ~Captures();
    Captures(const Captures&) = delete;
    Captures& operator=(const Captures&) = delete;

    bool wantsSamples() const { return wav_.isOpen(); }
    bool wantsPictures() const { return screenshots_; }

    void onSound(std::span<const int16_t> samples) { wav_.append(samples); }
    void onFrame(uint64_t frame);
    // Finishes every file; what could not be completed, and the frames the
    // run did not reach (it presented `framesSeen` frames), are reported.
    void finish(uint64_t framesSeen);

private:
    struct FrameCapture {
        std::string option;  // --screenshot or --dump-vram
        FrameFile file;
    };
    void writeFrameCapture(const FrameCapture& c, std::span<const uint8_t> vram);
    void writeOplLog();
    void writeOplTicks();
    // Closes `file` and reports it when it could not be completed.
    void finishFile(capture::OutputFile& file, const std::string& option);

    const Options& options_;
    pc::Machine& machine_;
    CaptureReport& report_;
    std::multimap<uint64_t, FrameCapture> frameCaptures_;  // by frame, until written
    bool screenshots_ = false;
    capture::OutputFile trace_, summary_;
    std::unique_ptr<pc::TraceObserver> traceWriter_;
    std::unique_ptr<OplTickLog> oplTicks_;
    capture::WavWriter wav_;
    pc::RgbFrame picture_;
};

// The named pipes among a run's outputs, opened without waiting before the
// run: one that nobody reads would make its capture wait for a reader for
// good, so it is refused at once. The others stay open to the end of the
// run, so that a reader that came first stays attached until the capture
// opens the pipe, which may be only at the capture's frame or the run's end.
class HeldPipes {
public:
    explicit HeldPipes(const Options& options);

    // The first output that is a named pipe with no reader, as a one-line
    // error: "--wav PATH: a named pipe with no reader"; empty when none.
    const std::string& error() const { return error_; }

private:
    std::vector<capture::Descriptor> held_;
    std::string error_;
};

// The first two outputs of a run that are one file (the same path, a link
// to it, a hard link, or the stream `closingText` where the program's
// closing text goes), as a one-line error; empty when there are none.
// The null device may take any number.
std::string sharedOutputs(const Options& options, int closingText);

}  // namespace host
