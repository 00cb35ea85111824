// The run's copy point in a watching session: the look-ahead, a copy of the
// PC's process from its first frame that runs the same show unpaced with
// the same sound synthesis and no keys, and at the frame before each
// effect's first forks a frozen snapshot (snapshot_server.h). It tells the
// viewer of each snapshot on a socket of its own.
#pragma once

#include <csignal>
#include <cstdint>
#include <memory>

#include "host/contract/copy_point.h"
#include "host/contract/signals.h"
#include "host/session/forwarder.h"

namespace host::session {

class LookAhead final : public CopyPoint {
public:
    // Tells of snapshots on `news`.
    explicit LookAhead(int news) : news_(news) {}

    // The run's front-end in the PC's process: the look-ahead's PCs show the
    // viewer what it shows.
    void follow(Forwarder& forwarder) { forwarder_ = &forwarder; }

    std::unique_ptr<FrontEnd> atFrame(uint64_t frame) override;

private:
    // In the PC's process: forks the look-ahead. True in the look-ahead.
    bool forkLookAhead();
    // In the look-ahead: the snapshot for the effect that begins after
    // `frame`, if one does. Only in a PC started from it later: the
    // front-end it goes on with.
    std::unique_ptr<FrontEnd> snapshotAt(uint64_t frame);

    int news_;
    Forwarder* forwarder_ = nullptr;
    Showing showing_;
    bool forked_ = false, ahead_ = false;
    size_t nextSnapshot_ = 0;  // in kShowEffects
    // The run's own handlers, while the look-ahead and its snapshots ignore them.
    struct sigaction runHandlers_[std::size(kRunSignals)]{};
};

}  // namespace host::session
