// The viewer's process of a watching session: the front-end that shows the
// PC's process's run, the snapshots the look-ahead tells of, the jumps
// between them and --loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/contract/frontend.h"
#include "host/options/options.h"
#include "host/session/channel.h"
#include "host/session/pc_link.h"
#include "host/session/process.h"
#include "host/session/session.h"

namespace host::session {

class Viewer {
public:
    Viewer(const Options& options, const ShowingFrontEnd& showing, SharedPicture& picture);

    // The viewer's part of the run, once the PC runs as `pc` and the
    // look-ahead may tell of snapshots on `news`: the run's exit status.
    int run(const Peer& pc, int news);

private:
    void onStart(const Message& m);
    void onRetrace();
    void onStop();
    // What the look-ahead says: its process id, and a snapshot made.
    void takeNews();
    // The viewer's console asks for a jump: empty when the show will go on
    // at the new place from the next retrace, else why it cannot.
    std::string jump(Jump where);
    // Has the snapshot of the effect that begins at `first` fork a PC that
    // goes on from there (it waits for the viewer at its first retrace):
    // empty when there is one, else why not.
    std::string prepare(uint64_t first);
    // Watches the prepared PC from now on; the old one is killed.
    void switchToPrepared();
    // The snapshot of the effect that begins at `first`, waiting for the
    // look-ahead to make it; null when there is none to be had (why not in `why`).
    const Peer* snapshotFor(uint64_t first, std::string& why);
    void dropSnapshot(uint64_t first);
    void dropPrepared();
    // The PC's process has ended (or was lost): its status.
    int pcEnded();
    // Ends every process of the session but the viewer.
    void endSession();

    const Options& options_;
    const ShowingFrontEnd& showing_;
    PcLink link_;
    int news_ = -1;  // from the look-ahead, until it has told all
    Peer lookAhead_;
    Health lookAheadHealth_;
    std::map<uint64_t, Peer> snapshots_;  // by their effect's first frame
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> allSnapshots_;
    std::unique_ptr<FrontEnd> frontEnd_;
    uint64_t lastFrame_ = 0;  // the frame the program presented last
    bool endRequested_ = false;
    // A PC forked for a jump, and the effect's first frame it starts at.
    Peer prepared_;
    uint64_t preparedFirst_ = 0;
};

}  // namespace host::session
