// A real-mode 386 (Unicorn's, Debian's libunicorn) that runs the DOS build's
// assembly routines (dos/*.S, linked into one flat image by this folder's
// CMakeLists.txt) as -m16 C++ calls them: CALLL with the arguments in 32-bit
// stack slots, CS = DS = ES = SS = the program's segment. Port accesses are
// recorded; reads answer FFh, as an unowned port does.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

struct uc_struct;

namespace testing_support {

class RealMode {
public:
    // The program's segment: the routines' code from offset 100h, their
    // static storage behind it, data given with `place` from 8000h, the
    // stack below FFF0h.
    static constexpr uint16_t kProgramSegment = 0x9000;
    static constexpr uint32_t kAddressSpaceBytes = 0x110000;

    struct PortAccess {
        uint16_t port;
        bool write;
        uint8_t value;  // written; reads are not compared
        friend bool operator==(const PortAccess&, const PortAccess&) = default;
    };

    // The whole address space to start from, with the routines loaded over it.
    explicit RealMode(std::span<const uint8_t> memory);
    ~RealMode();
    RealMode(const RealMode&) = delete;
    RealMode& operator=(const RealMode&) = delete;

    // Bytes at the next free offset of the program's segment; their offset.
    uint16_t place(std::span<const uint8_t> bytes);
    // Calls the routine; a fault or a routine that does not return in a
    // hundred million instructions fails the test.
    void call(const std::string& routine, std::initializer_list<uint32_t> arguments);

    std::vector<uint8_t> memory() const;
    const std::vector<PortAccess>& ports() const { return ports_; }
    void recordPort(PortAccess access) { ports_.push_back(access); }

private:
    uc_struct* engine_ = nullptr;
    uint16_t nextPlace_ = 0x8000;
    std::vector<PortAccess> ports_;
};

}  // namespace testing_support
