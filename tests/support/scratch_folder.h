// A scratch folder for one test's files, with what a test can mount there.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/meridovante-run-XXXXXX";
        root_ = mkdtemp(pattern);
    }
    ~ScratchFolder() {
        for (const std::filesystem::path& m : mounts_) umount2(m.c_str(), MNT_DETACH);
        // Gives back what a test took away, so that all of it can go.
        namespace fs = std::filesystem;
        std::error_code ec;
        for (auto i = fs::recursive_directory_iterator(root_, ec); !ec && i != fs::recursive_directory_iterator();
             i.increment(ec))
            if (i->is_directory(ec) && !i->is_symlink(ec)) fs::permissions(i->path(), fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path(const std::string& name) const { return (root_ / name).string(); }
    const std::filesystem::path& root() const { return root_; }

    // A full disk at `name`: a tmpfs of `kib` KiB, seen by this process and
    // its children only (a mount namespace of their own; it takes root).
    // Returns why there is none, or "" once it is mounted.
    std::string mountFullDisk(const std::string& name, int kib) {
        static const int privateMounts =
            unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
        const std::filesystem::path at = root_ / name;
        std::filesystem::create_directories(at);
        const std::string size = "size=" + std::to_string(kib) + "k";
        if (privateMounts != 0) return std::string("no mount namespace of our own: ") + std::strerror(privateMounts);
        if (mount("meridovante-full", at.c_str(), "tmpfs", 0, size.c_str()) != 0)
            return std::string("no tmpfs to stand for a full disk: ") + std::strerror(errno);
        mounts_.push_back(at);
        return "";
    }

private:
    std::filesystem::path root_;
    std::vector<std::filesystem::path> mounts_;
};

}  // namespace testing_support
