// The watching session: the window or the terminal in this process, the
// emulated PC in a process of its own, and copies of that process kept at
// the start of every effect for the viewer to jump to.
//
// The program is native code: its state is its file-level variables and
// its call stack, the machine's is objects on the heap (the OPL chip holds
// pointers into itself). fork() copies all of that exactly and cheaply, so
// a copy of a PC's process is a snapshot of the show. Nothing in the machine
// or the program knows of any of this. The roles, each a class:
//
//   Viewer          (viewer.h)   the first process: the front-end, its
//                                window or terminal, sound and keys, and
//                                the jumps and the loop. It never forks once
//                                SDL has started threads.
//   PcLink          (pc_link.h)  the viewer's console: what the front-end
//                                asks of the PC goes over a socket to the
//                                PC's process; the pictures come in shared
//                                memory.
//   Forwarder       (forwarder.h) in the PC's process, the run's front-end:
//                                it tells the viewer of every retrace and
//                                frame and answers the viewer's requests
//                                while it waits.
//   LookAhead       (look_ahead.h) the run's copy point: at the first frame
//                                it forks a look-ahead, which runs the same
//                                show unpaced from power-on with the same
//                                sound synthesis and no keys, and at the
//                                frame before each effect's first forks a
//                                frozen snapshot.
//   SnapshotServer  (snapshot_server.h) in a snapshot: on the viewer's word
//                                it forks a new PC, which goes on exactly
//                                where a run with --start-frame at that
//                                effect's first frame begins watching: the
//                                same frames and samples, byte for byte.
//
// A jump (Page Down, Page Up) replaces the PC with one a snapshot forked;
// the old one is killed. --loop starts the first effect's snapshot again
// after the closing text, which is a run from power-on as far as anything
// can tell. A run that writes captures describes one run from power-on: it
// has no look-ahead and no jumps.
//
// Every PC process is in a process group of its own, so that the terminal's
// Ctrl+C reaches only the viewer, which passes an interrupt, termination or
// hang-up on to the PC being watched: that one ends the demo the normal way,
// writes its captures, its closing text and --stats, and its exit status
// becomes the viewer's. The viewer reaps every process of the session (it
// is their subreaper) and ends them all when it ends; the others end when
// the viewer's sockets close. A process of the session that dies or stays
// stopped is noticed within a second, whatever the viewer is doing.
#pragma once

#include <functional>
#include <memory>

#include "host/contract/copy_point.h"
#include "host/contract/frontend.h"
#include "host/options/options.h"

namespace host {

// Whether an X or Wayland display is named in the environment.
bool hasDisplay();
// Whether standard input and output are both a terminal to draw on.
bool hasTerminal();

// The PC's side of a watched run, in the process that runs it.
class WatchedPc {
public:
    virtual ~WatchedPc() = default;
    // The stand-in for the viewer's front-end of `kind` (window or terminal).
    virtual std::unique_ptr<FrontEnd> standIn(FrontEndKind kind) = 0;
    // Where the session copies the run; null when it keeps no copies (the
    // run writes captures).
    virtual CopyPoint* copies() = 0;
};

// The front-end the viewer shows the run with.
using ShowingFrontEnd = std::function<std::unique_ptr<FrontEnd>(FrontEndKind kind)>;

// When the options may show the demo in a window or a terminal, runs `runPc`
// in a process of its own while this one shows it with the front-end that
// `showing` makes; else runs `runPc(nullptr)` here. The run's exit status.
int runWatched(const Options& options, const ShowingFrontEnd& showing, const std::function<int(WatchedPc*)>& runPc);

}  // namespace host
