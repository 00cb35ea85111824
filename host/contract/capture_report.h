// The captures a run was asked for and could not write in full, each
// named with its option, its path and the reason, for one line apiece at
// the end of the run (and exit status 4).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace host {

class CaptureReport {
public:
    struct Failure {
        std::string capture;  // the option and its path: "--wav out.wav"
        std::string reason;
    };

    void failed(const std::string& capture, const std::string& reason) { failures_.push_back({capture, reason}); }
    bool empty() const { return failures_.empty(); }
    const std::vector<Failure>& failures() const { return failures_; }

    void print(std::FILE* err) const {
        for (const Failure& f : failures_)
            std::fprintf(err, "meridovante: capture failed: %s: %s\n", f.capture.c_str(), f.reason.c_str());
    }

private:
    std::vector<Failure> failures_;
};

}  // namespace host
