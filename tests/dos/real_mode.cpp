#include "tests/dos/real_mode.h"

#include <gtest/gtest.h>

#include <unicorn/unicorn.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace testing_support {

namespace {

constexpr uint32_t kProgramBase = uint32_t(RealMode::kProgramSegment) * 16;
constexpr uint16_t kImageOffset = 0x100;  // the image's link address
constexpr uint16_t kReturnOffset = 0xFFF0;
constexpr uint16_t kStackTop = 0xFFE0;
constexpr uint64_t kMaxInstructions = 100'000'000;

// The flat image of the routines and where each begins (nm's listing).
struct Routines {
    std::vector<uint8_t> image;
    std::map<std::string, uint16_t> entries;
};

const Routines& routines() {
    static const Routines loaded = [] {
        Routines r;
        std::ifstream image(MERIDOVANTE_TWINS_IMAGE, std::ios::binary);
        r.image.assign(std::istreambuf_iterator<char>(image), {});
        std::ifstream symbols(MERIDOVANTE_TWINS_SYMBOLS);
        std::string line;
        while (std::getline(symbols, line)) {
            std::istringstream fields(line);
            std::string address, kind, name;
            if (fields >> address >> kind >> name && (kind == "T" || kind == "t"))
                r.entries[name] = uint16_t(std::stoul(address, nullptr, 16));
        }
        return r;
    }();
    return loaded;
}

void check(uc_err error, const char* what) { ASSERT_EQ(error, UC_ERR_OK) << what << ": " << uc_strerror(error); }

uint32_t readPort(uc_engine*, uint32_t port, int, void* self) {
    static_cast<RealMode*>(self)->recordPort({uint16_t(port), false, 0});
    return 0xFF;
}

void writePort(uc_engine*, uint32_t port, int, uint32_t value, void* self) {
    static_cast<RealMode*>(self)->recordPort({uint16_t(port), true, uint8_t(value)});
}

}  // namespace

RealMode::RealMode(std::span<const uint8_t> memory) {
    check(uc_open(UC_ARCH_X86, UC_MODE_16, &engine_), "uc_open");
    check(uc_mem_map(engine_, 0, kAddressSpaceBytes, UC_PROT_ALL), "uc_mem_map");
    check(uc_mem_write(engine_, 0, memory.data(), std::min<size_t>(memory.size(), kAddressSpaceBytes)),
          "the address space");
    const Routines& r = routines();
    EXPECT_GT(r.image.size(), 0u) << MERIDOVANTE_TWINS_IMAGE;
    check(uc_mem_write(engine_, kProgramBase + kImageOffset, r.image.data(), r.image.size()), "the routines");
    uc_hook in = 0, out = 0;
    check(uc_hook_add(engine_, &in, UC_HOOK_INSN, reinterpret_cast<void*>(readPort), this, 1, 0, UC_X86_INS_IN),
          "the IN hook");
    check(uc_hook_add(engine_, &out, UC_HOOK_INSN, reinterpret_cast<void*>(writePort), this, 1, 0, UC_X86_INS_OUT),
          "the OUT hook");
}

RealMode::~RealMode() {
    if (engine_) uc_close(engine_);
}

uint16_t RealMode::place(std::span<const uint8_t> bytes) {
    const uint16_t at = nextPlace_;
    EXPECT_LE(uint32_t(at) + bytes.size(), uint32_t(kStackTop) - 0x1000) << "no room for the routine's data";
    check(uc_mem_write(engine_, kProgramBase + at, bytes.data(), bytes.size()), "placed data");
    nextPlace_ = uint16_t(at + ((bytes.size() + 15) & ~size_t(15)));
    return at;
}

void RealMode::call(const std::string& routine, std::initializer_list<uint32_t> arguments) {
    const auto entry = routines().entries.find(routine);
    ASSERT_NE(entry, routines().entries.end()) << "no routine " << routine << " in the image";
    // A CALLL's frame: the 32-bit return address, then the arguments.
    std::vector<uint32_t> frame{kReturnOffset};
    frame.insert(frame.end(), arguments);
    const uint32_t esp = kStackTop - uint32_t(frame.size() * 4);
    check(uc_mem_write(engine_, kProgramBase + esp, frame.data(), frame.size() * 4), "the stack");
    const uint32_t segment = kProgramSegment;
    for (int reg : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS})
        check(uc_reg_write(engine_, reg, &segment), "a segment register");
    check(uc_reg_write(engine_, UC_X86_REG_ESP, &esp), "ESP");
    const uint32_t flags = 0x0002;  // interrupts off, direction up
    check(uc_reg_write(engine_, UC_X86_REG_EFLAGS, &flags), "FLAGS");
    // What a C caller expects back: EBX, ESI, EDI, EBP.
    const std::pair<int, uint32_t> kept[] = {{UC_X86_REG_EBX, 0x1B2B3B4Bu},
                                             {UC_X86_REG_ESI, 0x15253545u},
                                             {UC_X86_REG_EDI, 0x1D2D3D4Du},
                                             {UC_X86_REG_EBP, 0x1A2A3A4Au}};
    for (const auto& [reg, value] : kept) check(uc_reg_write(engine_, reg, &value), "a kept register");
    check(uc_emu_start(engine_, kProgramBase + entry->second, kProgramBase + kReturnOffset, 0, kMaxInstructions),
          routine.c_str());
    uint32_t eip = 0, espAfter = 0, ds = 0, es = 0, eflags = 0;
    uc_reg_read(engine_, UC_X86_REG_EIP, &eip);
    uc_reg_read(engine_, UC_X86_REG_ESP, &espAfter);
    uc_reg_read(engine_, UC_X86_REG_DS, &ds);
    uc_reg_read(engine_, UC_X86_REG_ES, &es);
    uc_reg_read(engine_, UC_X86_REG_EFLAGS, &eflags);
    EXPECT_EQ(eip, kReturnOffset) << routine << " did not return";
    EXPECT_EQ(espAfter, esp + 4) << routine << ": RETL, the arguments left for the caller";
    EXPECT_EQ(ds, segment) << routine << " changed DS";
    EXPECT_EQ(es, segment) << routine << " changed ES";
    EXPECT_EQ(eflags & 0x0400, 0u) << routine << " left the direction flag set";
    for (const auto& [reg, value] : kept) {
        uint32_t now = 0;
        uc_reg_read(engine_, reg, &now);
        EXPECT_EQ(now, value) << routine << " changed a register a C caller keeps";
    }
}

std::vector<uint8_t> RealMode::memory() const {
    std::vector<uint8_t> bytes(kAddressSpaceBytes);
    uc_mem_read(engine_, 0, bytes.data(), bytes.size());
    return bytes;
}

}  // namespace testing_support
