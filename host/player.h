// Watching like a player: the window or the terminal in this process, the
// emulated PC in a process of its own, and copies of that process kept at
// the start of every effect for the viewer to jump to.
//
// The program is native code: its state is its file-level variables and
// its call stack, the machine's is objects on the heap (the OPL chip holds
// pointers into itself). fork() copies all of that exactly and cheaply, so
// a copy of a PC's process is a snapshot of the show. When the window or
// the terminal may be shown, the process splits before SDL starts any
// thread: this one keeps the viewer (the front-end, its window, sound and
// keys) and a child runs the machine, the program and the captures as an
// unwatched run would, with a stand-in front-end that forwards every call
// to the viewer and answers the viewer's console requests while it waits.
//
// Where the run writes no capture, the PC's process also forks a
// look-ahead as the front-end starts: it runs the same show from power-on,
// unpaced, with the same sound synthesis and no keys, and at the frame
// before each effect's first it forks a frozen snapshot, which waits. A
// jump (Page Down, Page Up) asks that snapshot to fork a new PC, which
// continues exactly where a run with --start-frame at that effect's first
// frame begins watching: the same frames and samples, byte for byte. The
// old PC is killed. --loop starts the first effect's snapshot again after
// the closing text, which is a run from power-on as far as anything can
// tell. Nothing in the machine or the program knows of any of this.
//
// Every PC process is in a process group of its own, so that the
// terminal's Ctrl+C reaches only the viewer, which passes an interrupt,
// termination or hang-up on to the PC being watched: that one ends the demo
// the normal way, writes its captures, its closing text and --stats, and its
// exit status becomes the viewer's. Snapshots and the look-ahead end when
// the viewer's sockets close.
#pragma once

#include <functional>
#include <memory>

#include "host/frontend.h"
#include "host/options.h"

namespace host {

// Whether an X or Wayland display is named in the environment.
bool hasDisplay();
// Whether standard input and output are both a terminal to draw on.
bool hasTerminal();

// Runs `here` (the run, in this process) in a process of its own while
// this one shows it, when the options may show the demo in a window or a
// terminal; else runs `here` itself. The run's exit status.
int runWatchable(const Options& options, const std::function<int()>& here);

// The window or terminal front-end for the run: in a watched run's PC a
// stand-in for the front-end in the viewer's process, else the front-end
// itself.
std::unique_ptr<FrontEnd> makeWatchedFrontEnd(FrontEndKind kind, const Options& options);

}  // namespace host
