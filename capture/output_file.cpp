#include "capture/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace capture {

bool removeIfStill(const std::string& path, dev_t device, ino_t inode) {
    struct stat now {};
    return lstat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == device && now.st_ino == inode &&
           ::unlink(path.c_str()) == 0;
}

bool OutputFile::open(const std::string& path) {
    close();
    path_ = path;
    error_.clear();
    removed_ = false;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        failWithErrno();
        return false;
    }
    struct stat made {};
    regular_ = fstat(fileno(file_), &made) == 0 && S_ISREG(made.st_mode);
    device_ = made.st_dev;
    inode_ = made.st_ino;
    return true;
}

void OutputFile::failWithErrno() {
    if (error_.empty()) error_ = errno ? std::strerror(errno) : "a write failed";
}

void OutputFile::fail(const std::string& reason) {
    if (error_.empty()) error_ = reason;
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
    if (failed()) discard();
    return !failed();
}

void OutputFile::discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    // Only the file made here: not a device, a pipe, or whatever now stands at the path.
    if (regular_ && removeIfStill(path_, device_, inode_)) removed_ = true;
    regular_ = false;
}

}  // namespace capture
