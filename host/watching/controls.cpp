#include "host/watching/controls.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>

#include "capture/png_writer.h"
#include "host/contract/exit_status.h"
#include "host/options/key_help.h"
#include "host/types/show.h"

namespace host {

namespace {

constexpr auto kSaidFor = std::chrono::seconds(2);

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

std::string effectName(uint64_t frame) { return upper(kShowEffects[effectAt(frame)].name); }

}  // namespace

std::vector<std::string> keyHelpLines() {
    std::vector<std::string> lines{"Meridovante: the keys", ""};
    static_assert(kKeyHelpFirstKeyLine == 2);  // the two lines above
    for (const KeyHelp& k : kKeyHelp) {
        std::string line(k.keys);
        line.resize(kKeyHelpKeysWidth, ' ');
        lines.push_back(line + std::string(k.what));
    }
    lines.insert(lines.end(), {"", "Any key closes this help."});
    return lines;
}

void passOnKept(std::FILE* kept, std::FILE* to) {
    std::fflush(kept);
    std::rewind(kept);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, kept)) > 0;) std::fwrite(buffer, 1, n, to);
    // Emptied, but the same file: whoever writes to it goes on doing so.
    std::rewind(kept);
    if (ftruncate(fileno(kept), 0) != 0) std::fseek(kept, 0, SEEK_END);
}

Controls::Controls(const Options& options, Watching& watching, std::FILE* messages, RecorderFactory recorder)
    : options_(options),
      watching_(watching),
      messages_(messages),
      makeRecorder_(std::move(recorder)),
      recorderText_(std::tmpfile()) {}

Controls::~Controls() {
    recorder_.reset();
    if (recorderText_) std::fclose(recorderText_);
}

void Controls::begin(Console&) {
    // A jump: what the old place left in the sound buffer goes.
    if (begins_++ > 0) {
        watching_.cut();
        announce_ = true;
        jumped_ = jumpAsked_.has_value();
    }
}

void Controls::onRetrace(Console& console) {
    stepping_ = false;  // this retrace is the step
    if (!recorder_) return;
    // The sound since the last retrace belongs to the last frame recorded.
    if (stopRecording_) finishRecording(console);
    else runRecordingStep([&] { recorder_->onRetrace(console); });
}

void Controls::onFrame(Console& console, uint64_t frame) {
    lastFrame_ = frame;
    if (std::exchange(announce_, false)) say(effectName(frame + 1));
    if (recorder_) recorder_->onFrame(console, frame);
}

void Controls::stop(Console& console) {
    if (recorder_) finishRecording(console);
    if (!report_.empty()) throw AbortRun{kExitCaptureFailed};
}

bool Controls::runRecordingStep(const std::function<void()>& step) {
    try {
        step();
    } catch (const AbortRun&) {
        recorder_.reset();
        stopRecording_ = false;
    }
    // What the recorder said goes on, with the captures it could not finish.
    if (recorderText_) passOnKept(recorderText_, messages_);
    const bool fresh = report_.failures().size() > reported_;
    for (; reported_ < report_.failures().size(); ++reported_) {
        const CaptureReport::Failure& f = report_.failures()[reported_];
        std::fprintf(messages_, "meridovante: capture failed: %s: %s\n", f.capture.c_str(), f.reason.c_str());
    }
    if (fresh) say("the recording failed");
    return fresh || !recorder_;
}

bool Controls::keyDown(Console& console, std::optional<ControlAction> action) {
    return keyDown(console, action, watching_.clock()->now());
}

bool Controls::keyDown(Console& console, std::optional<ControlAction> action, WallClock::time_point pressed) {
    if (help_) {
        help_ = false;  // any key closes the help, and does nothing else
        return true;
    }
    if (!action) return false;
    switch (*action) {
        case ControlAction::Pause:
            paused_ = !paused_;
            if (paused_) watching_.hold();
            else watching_.release();
            break;
        case ControlAction::Step:
            if (!paused_) watching_.hold();
            paused_ = stepping_ = true;
            break;
        case ControlAction::NextEffect:
        case ControlAction::PreviousEffect:
            if (const std::string why =
                    console.jump(*action == ControlAction::NextEffect ? Jump::NextEffect : Jump::PreviousEffect);
                !why.empty())
                say(why);
            else {
                stepping_ = paused_;  // paused, the show stops again at the new place's first frame
                jumpAsked_ = pressed;
                jumped_ = false;
            }
            break;
        case ControlAction::VolumeUp:
        case ControlAction::VolumeDown:
            volumeDown_ = std::clamp(volumeDown_ + (*action == ControlAction::VolumeDown ? 1 : -1), 0, kLowestVolume);
            silent_ = false;
            applyVolume();
            break;
        case ControlAction::Mute:
            silent_ = !silent_;
            applyVolume();
            break;
        case ControlAction::Help: help_ = true; break;
        case ControlAction::Record: toggleRecording(console); break;
        case ControlAction::FullScreen:
        case ControlAction::Screenshot: break;
    }
    return true;
}

void Controls::viewerLeaves(Console& console) {
    console.viewerLeaves();
    help_ = false;
    if (!std::exchange(paused_, false)) return;
    watching_.release();
}

bool Controls::holding(const Console& console) const { return paused_ && !stepping_ && !console.ending(); }

void Controls::applyVolume() {
    if (options_.mute) {
        say("no sound: --mute");
        return;
    }
    watching_.setVolume(volumeDown_, silent_);
    char level[32];
    std::snprintf(level, sizeof level, "volume %d dB", -3 * volumeDown_);
    say(silent_ ? "sound off" : level);
}

void Controls::pictureShown() {
    if (!jumped_ || !jumpAsked_) return;
    const double ms = std::chrono::duration<double, std::milli>(watching_.clock()->now() - *jumpAsked_).count();
    if (options_.stats)
        std::fprintf(
            messages_, "meridovante: stats: jump to frame %llu (%s): %.1f ms from the key to its first picture\n",
            (unsigned long long)shownFrame(), std::string(kShowEffects[effectAt(shownFrame())].name).c_str(), ms);
    jumpAsked_.reset();
    jumped_ = false;
}

void Controls::say(const std::string& text) {
    said_ = text;
    saidUntil_ = watching_.clock()->now() + kSaidFor;
}

Overlay Controls::overlay() const {
    Overlay o;
    if (help_) o.help = keyHelpLines();
    if (!said_.empty() && watching_.clock()->now() < saidUntil_) o.message = said_;
    else if (paused_)
        o.message = "paused at frame " + std::to_string(shownFrame()) + " (" +
                    std::string(kShowEffects[effectAt(shownFrame())].name) + ")";
    o.recording = recorder_ && !stopRecording_;
    return o;
}

void Controls::toggleRecording(Console& console) {
    if (recorder_) {
        // It ends with the frame on screen, once the sound after it has come.
        stopRecording_ = !stopRecording_;
        say(stopRecording_ ? "recording stopped" : "recording on");
        return;
    }
    if (!makeRecorder_) {
        say("no recording here");
        return;
    }
    const std::string path = capture::freshName(".", "meridovante-", ".mkv");
    // The name is taken now, so that nothing else takes it meanwhile.
    if (std::FILE* reserved = std::fopen(path.c_str(), "wb")) std::fclose(reserved);
    recordOptions_ = options_;
    recordOptions_.recordPath = path;
    recorder_ = makeRecorder_(recordOptions_, recorderText_ ? recorderText_ : messages_, report_);
    std::string error;
    if (!recorder_->start(console, error)) {
        recorder_.reset();
        std::error_code ec;
        std::filesystem::remove(path, ec);
        std::fprintf(messages_, "meridovante: cannot record: %s\n", error.c_str());
        say("cannot record: " + error);
        return;
    }
    // The picture on screen is the recording's first frame.
    if (runRecordingStep([&] {
            recorder_->begin(console);
            recorder_->onRetrace(console);
        }))
        return;
    std::fprintf(messages_, "meridovante: recording %s from frame %llu\n", path.c_str(),
                 (unsigned long long)shownFrame());
    say("recording " + path.substr(path.rfind('/') + 1));
}

void Controls::finishRecording(Console& console) {
    stopRecording_ = false;
    runRecordingStep([&] {
        recorder_->stop(console);
        recorder_.reset();
    });
}

}  // namespace host
