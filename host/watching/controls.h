// What the window and the terminal share of the viewer's controls: pause
// and frame steps, jumps between effects, the volume, the key help,
// recording with F9, and the few words shown over the picture.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/contract/capture_report.h"
#include "host/contract/console.h"
#include "host/contract/devices.h"
#include "host/contract/frontend.h"
#include "host/options/options.h"
#include "host/watching/watching.h"

namespace host {

// What the viewer can ask of the show, by whatever key or button.
enum class ControlAction {
    Pause,           // pause and go on
    Step,            // one frame on, while paused
    NextEffect,      // the start of the next effect
    PreviousEffect,  // the start of this effect, or the one before in its first seconds
    VolumeUp,
    VolumeDown,
    Mute,
    Help,        // the key help over the picture
    Record,      // start and stop a recording to meridovante-NNNN.mkv
    FullScreen,  // the window only
    Screenshot,
};

// What goes over the picture (never into a screenshot or a recording).
struct Overlay {
    std::vector<std::string> help;  // lines shown boxed in the middle; empty: none
    std::string message;            // a line in the top left corner; empty: none
    bool recording = false;         // the mark in the top right corner
    bool empty() const { return help.empty() && message.empty() && !recording; }
    friend bool operator==(const Overlay&, const Overlay&) = default;
};

class Controls {
public:
    // Messages about recordings go to `messages`; F9 records through
    // `recorder` (none: F9 says it cannot).
    Controls(const Options& options, Watching& watching, std::FILE* messages, RecorderFactory recorder);
    // A recording still going is finished, and what could not be (if the
    // run ended without stop) is said.
    ~Controls();
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;

    // The viewer starts watching; again after a jump, at the new place.
    void begin(Console& console);
    // Every retrace the front-end gets, before it shows its picture.
    void onRetrace(Console& console);
    void onFrame(Console& console, uint64_t frame);
    // The run has ended: a recording still going gets the rest of the sound.
    // Throws AbortRun (a capture failed) when a recording of the run
    // could not be written in full; each such is said on the messages.
    void stop(Console& console);

    // A key went down; its action, if it is one of the controls' keys. True
    // when the controls took it: then it does not reach the PC. The front-end carries
    // out full screen and screenshots itself.
    bool keyDown(Console& console, std::optional<ControlAction> action);
    // The same for a key that went down at wall time `pressed` (the window
    // knows when), so that --stats can tell how long a jump took.
    bool keyDown(Console& console, std::optional<ControlAction> action, WallClock::time_point pressed);
    bool helpShown() const { return help_; }
    // The viewer asks for the end (Escape, the window closed): a pause ends,
    // so that the PC can get there, and the console hears of it.
    void viewerLeaves(Console& console);
    // Whether the machine waits now (paused, no frame step asked for, the
    // run not being ended): the front-end keeps reading its input meanwhile.
    bool holding(const Console& console) const;

    Overlay overlay() const;
    // A line for the corner for a few seconds.
    void say(const std::string& text);
    // The front-end has put a retrace's picture on the display.
    void pictureShown();

    // Steps of 3 dB the volume goes down to at most.
    static constexpr int kLowestVolume = 20;

private:
    void toggleRecording(Console& console);
    // Runs a step of the recording: what the recorder said goes to the
    // messages, and what it could not write is said. True when the recording
    // has ended (failed, or finished).
    bool runRecordingStep(const std::function<void()>& step);
    void finishRecording(Console& console);
    void applyVolume();
    // The frame whose picture is on screen: the one after the last presented.
    uint64_t shownFrame() const { return lastFrame_ + 1; }

    const Options& options_;
    Watching& watching_;
    std::FILE* messages_;
    bool paused_ = false, stepping_ = false, help_ = false;
    int volumeDown_ = 0;
    bool silent_ = false;
    std::string said_;
    WallClock::time_point saidUntil_{};
    uint64_t lastFrame_ = 0;
    int begins_ = 0;
    bool announce_ = false;
    // A jump asked for at this wall time, until its first picture is shown.
    std::optional<WallClock::time_point> jumpAsked_;
    bool jumped_ = false;  // the new place has begun

    RecorderFactory makeRecorder_;
    Options recordOptions_;
    std::unique_ptr<FrontEnd> recorder_;
    bool stopRecording_ = false;
    // What the recorder says, kept from the display until a recording ends.
    std::FILE* recorderText_;
    CaptureReport report_;
    size_t reported_ = 0;  // failures already said
};

// The key help, as lines of text: a title and a blank line, then a line a
// key from kKeyHelpFirstKeyLine on (its names in the first
// kKeyHelpKeysWidth columns, then what it does), a blank line and how to
// close it.
inline constexpr int kKeyHelpKeysWidth = 20;
inline constexpr size_t kKeyHelpFirstKeyLine = 2;
std::vector<std::string> keyHelpLines();

// Writes what the scratch file `kept` holds on to `to` and empties it: what
// is said while the display covers the terminal, or the recorder's words
// kept from the display, go where they belong once they may.
void passOnKept(std::FILE* kept, std::FILE* to);

}  // namespace host
