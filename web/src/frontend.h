// The page's front-end: one more front-end behind the console, beside the
// window and the terminal. It shows, paces, plays and feeds keys through the
// page (web/src/page.h); the page's JavaScript owns the canvas, the clock,
// the AudioWorklet and the viewer's controls.
//
// Jumps between effects work as the window's do, with copies of the whole
// PC instead of forked processes: a second instance of the module, the
// look-ahead, runs the same show unpaced in a Worker from power-on, with the
// same sound synthesis and no keys, and at the frame before each effect's
// first the page takes a copy of its linear memory (the machine's objects,
// the program's file-level state and its stack, all of them live there).
// Put in the place of the page PC's memory, that copy goes on exactly where
// a run with --start-frame at that effect begins watching.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/contract/copy_point.h"
#include "host/contract/frontend.h"

namespace web {

enum class Role {
    Viewer,     // paced by the page, shown and heard
    LookAhead,  // unpaced, in a Worker: a copy of itself for every effect's start
    Unpaced,    // as fast as the page lets it, for a test run's captures
};

class WebFrontEnd final : public host::FrontEnd {
public:
    explicit WebFrontEnd(Role role) : role_(role) {}

    bool start(host::Console& console, std::string& error) override;
    // A look-ahead synthesises and renders exactly as a watched run does, so
    // that its copies are that run's state.
    bool wantsSound() const override { return role_ != Role::Unpaced; }
    bool wantsPictures() const override { return role_ != Role::Unpaced; }
    void begin(host::Console& console) override;
    void onRetrace(host::Console& console) override;
    void onFrame(host::Console&, uint64_t frame) override { lastFrame_ = frame; }
    bool takeEndRequest() override;
    void stop(host::Console& console) override;

private:
    // Brings the RGBA copy of the picture to the console's latest retrace.
    void updatePicture(host::Console& console);
    void feedKeys(host::Console& console);
    // The retrace's sound and picture to the page, which may wait.
    void toPage(host::Console& console);

    Role role_;
    uint64_t lastFrame_ = 0;
    host::KeptPicture picture_;
    std::vector<uint32_t> rgba_;  // the picture as the canvas takes it
};

// The look-ahead's copies: at the frame before each effect's first, the
// page takes one. In a copy the page put in its PC's place, the run goes on
// with a viewer's front-end from there, and takes no more.
class EffectSnapshots final : public host::CopyPoint {
public:
    std::unique_ptr<host::FrontEnd> atFrame(uint64_t frame) override;

private:
    size_t next_ = 0;  // in host::kShowEffects
    bool watched_ = false;
};

}  // namespace web
