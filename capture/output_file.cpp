#include "capture/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <utility>

namespace capture {

namespace {

std::atomic<bool (*)()> g_ending{nullptr};

std::chrono::milliseconds stallLimit() {
    const auto ending = g_ending.load();
    return ending && ending() ? std::chrono::milliseconds(kStallMillisecondsWhenEnding)
                              : std::chrono::milliseconds(kStallSeconds * 1000);
}

// Whether `there` is the file that standard output or error goes to: it is
// written in place, as the stream, never replaced under the process's feet.
bool isStandardStream(const struct stat& there) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream {};
        if (fstat(fd, &stream) == 0 && stream.st_dev == there.st_dev && stream.st_ino == there.st_ino) return true;
    }
    return false;
}

}  // namespace

void setEndingCheck(bool (*ending)()) { g_ending.store(ending); }

int openStream(const std::string& path, std::string& error) {
    // Without O_NONBLOCK a named pipe would wait here for a reader, for good.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return fd;
    struct stat there {};
    error = errno == ENXIO && ::stat(path.c_str(), &there) == 0 && S_ISFIFO(there.st_mode)
                ? "a named pipe with no reader"
                : std::strerror(errno);
    return -1;
}

bool OutputFile::open(const std::string& path) {
    discard();
    path_ = path;
    error_.clear();
    removed_ = false;
    struct stat there {};
    const bool exists = ::stat(path.c_str(), &there) == 0;
    if (exists && S_ISDIR(there.st_mode)) {
        error_ = std::strerror(EISDIR);
        return false;
    }
    appendOnly_ = exists && S_ISREG(there.st_mode) && isStandardStream(there);
    direct_ = appendOnly_ || (exists && !S_ISREG(there.st_mode));
    if (appendOnly_) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd_ < 0) failWithErrno();
    } else if (direct_) {
        fd_ = openStream(path, error_);
    } else if (replaced_.create(path, error_)) {
        fd_ = ::open(replaced_.temporaryPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) failWithErrno();
    }
    if (fd_ >= 0) {
        file_ = fopencookie(this, "w", {nullptr, cookieWrite, cookieSeek, cookieClose});
        if (!file_) failWithErrno();
    }
    if (!file_) {
        discard();
        return false;
    }
    return true;
}

void OutputFile::failWithErrno() {
    if (error_.empty()) error_ = errno ? std::strerror(errno) : "a write failed";
}

void OutputFile::fail(const std::string& reason) {
    if (error_.empty()) error_ = reason;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

bool writeAllWaiting(int fd, const void* data, size_t size,
                     const std::function<bool(std::chrono::steady_clock::duration)>& whileFull) {
    const auto* bytes = static_cast<const char*>(data);
    auto lastTaken = std::chrono::steady_clock::now();
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n > 0) {
            bytes += n;
            size -= size_t(n);
            lastTaken = std::chrono::steady_clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (!whileFull(std::chrono::steady_clock::now() - lastTaken)) return false;
            continue;
        }
        if (n == 0) errno = 0;
        return false;
    }
    return true;
}

bool OutputFile::send(const char* data, size_t size) {
    if (failed()) return false;
    // A pipe whose reader is slow is waited for; one that takes nothing has stopped.
    const auto whileFull = [&](std::chrono::steady_clock::duration waited) {
        if (waited > stallLimit()) {
            fail("its reader took nothing for " + std::to_string(kStallSeconds) + " s");
            return false;
        }
        pollfd ready{fd_, POLLOUT, 0};
        poll(&ready, 1, 100);
        return true;
    };
    if (writeAllWaiting(fd_, data, size, whileFull)) return true;
    failWithErrno();
    return false;
}

bool OutputFile::moveTo(long offset) {
    // A standard stream's file is only ever added to.
    if (appendOnly_) errno = ESPIPE;
    if (appendOnly_ || ::lseek(fd_, offset, SEEK_SET) < 0) {
        failWithErrno();
        return false;
    }
    return true;
}

ssize_t OutputFile::cookieWrite(void* self, const char* data, size_t size) {
    // All or nothing: stdio counts anything short as an error.
    return static_cast<OutputFile*>(self)->send(data, size) ? ssize_t(size) : 0;
}

int OutputFile::cookieSeek(void* self, off64_t* offset, int whence) {
    auto* out = static_cast<OutputFile*>(self);
    if (whence != SEEK_SET) {
        // Where stdio asks where it is.
        const off_t at = ::lseek(out->fd_, *offset, whence);
        if (at < 0) return -1;
        *offset = at;
        return 0;
    }
    if (!out->moveTo(long(*offset))) return -1;
    return 0;
}

int OutputFile::cookieClose(void* self) {
    auto* out = static_cast<OutputFile*>(self);
    const int fd = std::exchange(out->fd_, -1);
    return fd >= 0 ? ::close(fd) : 0;
}

bool OutputFile::write(const void* data, size_t size) {
    if (!file_ || failed()) return false;
    errno = 0;
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) failWithErrno();
    return !failed();
}

bool OutputFile::print(const char* format, ...) {
    if (!file_ || failed()) return false;
    std::va_list arguments;
    va_start(arguments, format);
    errno = 0;
    const int n = std::vfprintf(file_, format, arguments);
    va_end(arguments);
    if (n < 0) failWithErrno();
    return !failed();
}

bool OutputFile::seek(long offset) {
    if (!file_ || failed()) return false;
    errno = 0;
    if (std::fseek(file_, offset, SEEK_SET) != 0) failWithErrno();
    return !failed();
}

bool OutputFile::close() {
    if (!file_) return !failed();
    errno = 0;
    if (!failed() && (std::fflush(file_) != 0 || std::ferror(file_))) failWithErrno();
    errno = 0;
    if (std::fclose(file_) != 0) failWithErrno();
    file_ = nullptr;
    std::string error;
    if (!failed() && !direct_ && !replaced_.commit(error)) fail(error);
    if (failed()) discard();
    return !failed();
}

void OutputFile::discard() {
    if (file_) {
        // What stdio still holds goes nowhere.
        fail("discarded");
        std::fclose(file_);
        file_ = nullptr;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (replaced_.discard()) removed_ = true;
}

}  // namespace capture
