// A snapshot of the show: a frozen copy of the look-ahead's process at the
// frame before an effect's first, which forks a new PC whenever the viewer
// asks for one.
#pragma once

namespace host::session {

class SnapshotServer {
public:
    // Answers the viewer on `commands`, which it says hello on first.
    explicit SnapshotServer(int commands) : commands_(commands) {}

    // Waits for the viewer's requests. Returns only in a new PC forked from
    // here: its socket to the viewer. The snapshot itself ends (without
    // returning) when the viewer closes its end.
    int serve();

private:
    int commands_;
};

}  // namespace host::session
