// A file that a capture writes: every write and the close are checked, and
// nothing half-written is ever left to pass for a result.
//
// A file is written under a temporary name in its own folder and takes its
// name only once it is complete (a ReplacedFile); one that fails, or is
// never closed, is removed and leaves the name as it was. A device, a named
// pipe, or the file this process's own standard output or error goes to is
// written where it is, as it comes, and never blocks: a named pipe must
// have its reader when it is opened, and one whose reader takes nothing for
// a few seconds fails the capture.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "capture/replaced_file.h"

namespace capture {

// A file descriptor this object closes when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Descriptor();
    int get() const { return fd_; }

private:
    int fd_;
};

// Opens the device or named pipe `path` for writing without waiting: -1
// (with the reason) when it cannot be, "a named pipe with no reader" for a
// pipe nobody has open for reading.
int openStream(const std::string& path, std::string& error);

// Writes all of `data` to `fd`, which does not block: each time it is full,
// `whileFull` (given how long nothing has been taken) waits for it, or
// returns false to give up. False when a write failed (errno says why, 0
// when the file took nothing) or `whileFull` gave up.
bool writeAllWaiting(int fd, const void* data, size_t size,
                     const std::function<bool(std::chrono::steady_clock::duration)>& whileFull);

// How long a named pipe's reader may take nothing before its capture fails,
// and how long once `ending` (when set) says the process is being ended.
inline constexpr int kStallSeconds = 5;
inline constexpr int kStallMillisecondsWhenEnding = 500;
void setEndingCheck(bool (*ending)());

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { discard(); }

    // Starts the file that is to become `path`. False (see error()) when it cannot.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    // False once anything has failed; what follows a failure is not written.
    bool write(const void* data, size_t size);
    bool print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Moves to `offset` from the start (a header written last).
    bool seek(long offset);
    // The stream, for a writer that prints to it itself; what it wrote is
    // checked at close.
    std::FILE* stream() { return file_; }

    // Flushes and closes, and gives the file its name. False when anything
    // written did not reach the file, which is then removed as by discard().
    bool close();
    // Closes and removes the file: a capture that cannot be completed.
    void discard();
    // Fails with `reason` (the file is discarded at close).
    void fail(const std::string& reason);

    bool failed() const { return !error_.empty(); }
    // Why it failed ("No space left on device"), with "; removed" when what
    // had been written was removed.
    std::string error() const { return removed_ ? error_ + "; removed" : error_; }
    const std::string& path() const { return path_; }

private:
    void failWithErrno();
    // Writes all of `size` bytes, waiting for a pipe's reader as long as it
    // takes some; false (the file failed) when they cannot be written.
    bool send(const char* data, size_t size);
    bool moveTo(long offset);
    static ssize_t cookieWrite(void* self, const char* data, size_t size);
    static int cookieSeek(void* self, off64_t* offset, int whence);
    static int cookieClose(void* self);

    std::FILE* file_ = nullptr;
    int fd_ = -1;
    // Written where it is (a device, a pipe, a standard stream); else at
    // replaced_'s temporary name.
    bool direct_ = false;
    bool appendOnly_ = false;  // a standard stream's file: it cannot go back
    ReplacedFile replaced_;    // which cannot be copied, and so neither can this
    std::string path_, error_;
    bool removed_ = false;
};

}  // namespace capture
