// The pieces of the C runtime the program names: formatted output to
// standard output, exit, and buffered file streams.
//
// Models: the program's current folder as its drive. Names are relative to
// it; both separators are accepted; a name that would leave the folder
// (absolute, or climbing out with "..") does not open, as no such path
// exists on the drive. Only regular files open: a named pipe, a directory or
// a device in the folder does not, nor does a file the host cannot look at
// (a link loop, no permission); each such file is named once in a warning
// and is otherwise missing. Reads and writes go through host streams; every
// read is traced with its byte counts.
// Leaves out: text-mode newline translation (binary and text modes behave
// alike), file sharing and locking, and DOS's 8.3 name rules.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pc/api.h"

namespace pc {

class Machine;

struct File {
    std::FILE* host = nullptr;
};

class Crt {
public:
    explicit Crt(Machine& machine) : machine_(machine) {}
    ~Crt();

    void standardOutput(std::string_view text);

    File* open(const char* name, const char* mode);
    int close(File* file);
    size_t read(void* destination, size_t size, size_t count, File* file);
    size_t write(const void* source, size_t size, size_t count, File* file);
    int seek(File* file, long offset, int origin);
    long tell(File* file);
    int status(const char* name, FileStatus* out) const;
    // Streams the program left open are closed when it ends.
    void closeAll();

    // The host path a program name stands for, or empty when it leaves the folder.
    std::filesystem::path resolve(const char* name) const;

private:
    File* checked(File* file) const;
    // Tells the host, once per file, that a file there cannot be used.
    void warnUnusable(const std::filesystem::path& path, const std::string& reason) const;
    // After a host call on `path` failed: warns unless errno says the file is
    // simply not there, and tells whether it did.
    bool warnUnlessMissing(const std::filesystem::path& path) const;

    Machine& machine_;
    std::vector<std::unique_ptr<File>> open_;
    mutable std::set<std::string> warned_;
};

}  // namespace pc
