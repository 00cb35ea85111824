// Helpers for tests that drive a fresh machine through the program's API.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "pc/api.h"
#include "pc/machine.h"

namespace testing_support {

// Runs `body` as the machine's program and returns its exit status, for
// tests of the ways a program ends (exit, a fatal path, a machine fault).
inline int runProgramToItsEnd(pc::Machine& machine, const std::function<void()>& body) {
    return machine.run([&] {
        body();
        return 0;
    });
}

// The same for a body that must run to its end: one cut short by an exit or
// a machine fault fails the test, since the checks after that point never ran.
inline int runProgram(pc::Machine& machine, const std::function<void()>& body) {
    bool finished = false;
    const int status = runProgramToItsEnd(machine, [&] {
        body();
        finished = true;
    });
    EXPECT_TRUE(finished) << "the program ended before the test's body did, with status " << status;
    return status;
}

// Records every port write (and optionally reads) for later inspection.
struct PortLog : pc::TraceObserver {
    struct Access {
        pc::Time time;
        int depth;
        uint16_t port;
        uint8_t value;
        bool write;
    };
    bool reads = false;
    std::vector<Access> accesses;

    void portRead(pc::Time t, int depth, uint16_t port, uint8_t value, bool) override {
        if (reads) accesses.push_back({t, depth, port, value, false});
    }
    void portWrite(pc::Time t, int depth, uint16_t port, uint8_t value, bool) override {
        accesses.push_back({t, depth, port, value, true});
    }
    std::vector<Access> writesTo(uint16_t port) const {
        std::vector<Access> out;
        for (const Access& a : accesses)
            if (a.write && a.port == port) out.push_back(a);
        return out;
    }
};

// Points an interrupt vector at a routine through DOS, as a program does.
inline void setVector(uint8_t vector, pc::FarPtr handler) {
    pc::Regs r;
    r.setAh(0x25);
    r.setAl(vector);
    r.ds = handler.segment;
    r.dx = handler.offset;
    pc::int86(0x21, r);
}

inline pc::Time seconds(double s) { return pc::Time(s * double(pc::kOscillatorHz)); }

}  // namespace testing_support
