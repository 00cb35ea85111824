#include "capture/replaced_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace capture {

std::string notAFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    if (S_ISFIFO(mode)) return "a named pipe, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    return "not a regular file";
}

namespace {

// The temporary files of the process, by absolute path, where a signal
// handler can read them: a slot is free (0), being filled (1) or names one (2).
struct Slot {
    std::atomic<int> state{0};
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);
Slot g_slots[32];

int enrol(const std::string& path) {
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(path, ec).string();
    if (ec || absolute.size() >= PATH_MAX) return -1;
    for (int i = 0; i < int(std::size(g_slots)); ++i) {
        int free = 0;
        if (!g_slots[i].state.compare_exchange_strong(free, 1)) continue;
        std::memcpy(g_slots[i].path, absolute.c_str(), absolute.size() + 1);
        g_slots[i].state.store(2);
        return i;
    }
    return -1;  // more at once than a run makes: this one is only not removed by a signal
}

void release(int& slot) {
    if (slot >= 0) g_slots[slot].state.store(0);
    slot = -1;
}

}  // namespace

bool ReplacedFile::create(const std::string& path, std::string& error) {
    discard();
    target_ = path;
    mode_t keepMode = 0;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            error = notAFile(st.st_mode);
            return false;
        }
        keepMode = st.st_mode & 07777;
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
    } else if (errno != ENOENT) {
        error = std::strerror(errno);
        return false;
    }
    const std::filesystem::path name(target_);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "." + string at -O2.
    std::string stem = ".";
    stem.append(name.filename().string()).append(".partial-").append(std::to_string(::getpid())).append("-");
    static std::atomic<unsigned> made{0};
    for (int attempt = 0;; ++attempt) {
        const std::string candidate = (name.parent_path() / (stem + std::to_string(made++))).string();
        // A new file gets the permissions the user's umask gives any new file.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, keepMode ? 0600 : 0666);
        if (fd >= 0) {
            if (keepMode) ::fchmod(fd, keepMode);
            ::close(fd);
            temporary_ = candidate;
            slot_ = enrol(candidate);
            return true;
        }
        if (errno != EEXIST || attempt == 100) {
            error = std::strerror(errno);
            return false;
        }
    }
}

bool ReplacedFile::commit(std::string& error) {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // Only now: a signal in between finds no file at the temporary name.
    release(slot_);
    temporary_.clear();
    return true;
}

bool ReplacedFile::discard() {
    if (temporary_.empty()) return false;
    ::unlink(temporary_.c_str());
    release(slot_);
    temporary_.clear();
    return true;
}

void removeTemporaryFiles() {
    for (Slot& s : g_slots)
        if (s.state.load() == 2) ::unlink(s.path);
}

}  // namespace capture
