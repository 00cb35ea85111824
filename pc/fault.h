// How the emulated program's run ends early.
#pragma once

#include <stdexcept>
#include <string>

namespace pc {

// Something the emulation cannot or must not carry out: a jump to an address
// no routine owns, memory outside the address space, a polling loop that can
// never end. The run stops with a one-line report; the host never crashes.
class MachineFault : public std::runtime_error {
public:
    explicit MachineFault(const std::string& what) : std::runtime_error(what) {}
};

// Throws a MachineFault whose report is formatted as printf formats it.
[[noreturn]] void machineFault(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The program called exit(status). Unwinds the program back to the host.
struct ProgramExit {
    int status;
};

// The host ended the run from outside (a second Ctrl+C, a closed terminal).
struct HostAbort {
    int status;
};

}  // namespace pc
