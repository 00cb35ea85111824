// A file that never shows half-written under its name: it is written at
// temporaryPath(), in the same folder (so that the rename is atomic), and
// commit() renames it over the name. Two writers of one name leave one
// writer's whole file; one that is killed leaves the name as it was.
#pragma once

#include <sys/types.h>

#include <string>

namespace capture {

// What a file of this type is, as a reason it cannot be written or read as
// a file: "a directory, not a file", "a named pipe, not a file", ...
std::string notAFile(mode_t mode);

class ReplacedFile {
public:
    ReplacedFile() = default;
    // One not committed is removed.
    ~ReplacedFile() { discard(); }
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // Makes the temporary file, empty. False (with the reason) when `path`
    // holds a directory or a special file, or its folder cannot take a new
    // file. A name that links to a file keeps the link and the file it names
    // is replaced, with its permissions.
    bool create(const std::string& path, std::string& error);
    // Empty before create() and after commit() or discard().
    const std::string& temporaryPath() const { return temporary_; }
    bool commit(std::string& error);
    // Removes the temporary file; true when there was one.
    bool discard();

private:
    std::string target_, temporary_;
    int slot_ = -1;  // where removeTemporaryFiles() finds it
};

// Removes every temporary file of the process that is neither committed nor
// discarded yet. Safe in a signal handler: for a process that is being ended.
void removeTemporaryFiles();

}  // namespace capture
