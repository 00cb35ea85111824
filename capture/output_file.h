// A file that a capture writes: every write and the close are checked, and
// one that cannot be completed is removed (when it is the file this object
// made at its path), so that nothing half-written is left to pass for a
// result.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace capture {

// Removes the regular file at `path` if it is still the one identified by
// `device` and `inode`; true when it did.
bool removeIfStill(const std::string& path, dev_t device, ino_t inode);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { close(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates or empties `path` for writing. False (see error()) when it cannot.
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

    // Flushes and closes. False when anything written did not reach the
    // file, which is then removed as by discard().
    bool close();
    // Closes and removes the file: a capture that cannot be completed.
    void discard();
    // Fails with `reason` (the file is discarded at close).
    void fail(const std::string& reason);

    bool failed() const { return !error_.empty(); }
    // Why it failed ("No space left on device"), with "; removed" when the
    // file was removed.
    std::string error() const { return removed_ ? error_ + "; removed" : error_; }
    const std::string& path() const { return path_; }

private:
    void failWithErrno();

    std::FILE* file_ = nullptr;
    std::string path_, error_;
    // The regular file made at the path, which alone may be removed.
    bool regular_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool removed_ = false;
};

}  // namespace capture
