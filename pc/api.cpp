// The program's operations, carried out on the current machine.
#include "pc/api.h"

#include <cstdio>
#include <string>

#include "pc/crt.h"
#include "pc/fault.h"
#include "pc/format.h"
#include "pc/layout.h"
#include "pc/machine.h"
#include "pc/nearheap.h"

namespace pc {

std::span<uint8_t> bytes(FarPtr p, uint32_t count) { return current().memory().span(p, count); }
uint8_t peekb(FarPtr p) { return current().memory().read8(p.linear()); }
void pokeb(FarPtr p, uint8_t value) { current().memory().write8(p.linear(), value); }
uint16_t peekw(FarPtr p) { return current().memory().read16(p.linear()); }
void pokew(FarPtr p, uint16_t value) { current().memory().write16(p.linear(), value); }

uint16_t dataSegment() { return layout::kProgramDataSegment; }

SegmentRegisters segmentRegisters() {
    return SegmentRegisters{layout::kProgramDataSegment, layout::kProgramCodeSegment, layout::kProgramDataSegment,
                            layout::kProgramDataSegment};
}

uint8_t inp(uint16_t port) { return current().in(port); }
void outp(uint16_t port, uint8_t value) { current().out(port, value); }
void cli() { current().setInterruptFlag(false); }
void sti() { current().setInterruptFlag(true); }

void int86(uint8_t number, Regs& regs) {
    Machine& m = current();
    m.cpu().softwareInterrupt(number, regs);
    m.settle();
}

FarPtr farAddressOf(Routine routine, const char* name) { return current().cpu().addressOf(routine, name); }
void callFar(FarPtr target) { current().cpu().callFar(target, false); }
void jumpFar(FarPtr target) { current().cpu().callFar(target, true); }

int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text;
    const int n = formatText(text, format, args);
    va_end(args);
    current().crt().standardOutput(text);
    return n;
}

int vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
    return std::vsnprintf(buffer, size, format, args);
}

void exit(int status) { throw ProgramExit{status}; }

NearPtr nearMalloc(uint16_t size) { return current().nearHeap().allocate(size); }
void nearFree(NearPtr p) { current().nearHeap().release(p); }
uint16_t nearMemAvail() { return current().nearHeap().available(); }
void nearHeapGrow() { current().nearHeap().grow(); }

File* fopen(const char* name, const char* mode) { return current().crt().open(name, mode); }
size_t fread(void* destination, size_t size, size_t count, File* stream) {
    return current().crt().read(destination, size, count, stream);
}
size_t fwrite(const void* source, size_t size, size_t count, File* stream) {
    return current().crt().write(source, size, count, stream);
}
int fseek(File* stream, long offset, int origin) { return current().crt().seek(stream, offset, origin); }
long ftell(File* stream) { return current().crt().tell(stream); }
int fclose(File* stream) { return current().crt().close(stream); }

int vfprintf(File* stream, const char* format, va_list args) {
    std::string text;
    const int n = formatText(text, format, args);
    current().crt().write(text.data(), 1, text.size(), stream);
    return n;
}

int stat(const char* name, FileStatus* status) { return current().crt().status(name, status); }

}  // namespace pc
