#include "pc/crt.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "pc/fault.h"
#include "pc/machine.h"

namespace pc {

namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "a special file";
}

}  // namespace

Crt::~Crt() { closeAll(); }

void Crt::standardOutput(std::string_view text) {
    if (machine_.hooks().standardOutput) {
        machine_.hooks().standardOutput(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
}

std::filesystem::path Crt::resolve(const char* name) const {
    std::string text(name);
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.empty() || text.front() == '/' || text.find(':') != std::string::npos) return {};
    const std::filesystem::path relative = std::filesystem::path(text).lexically_normal();
    if (relative.empty() || *relative.begin() == "..") return {};
    const std::filesystem::path exact = machine_.config().folder / relative;
    // Anything there, even what cannot be looked at, is the name's file: open() says why it is unusable.
    std::error_code ec;
    if (std::filesystem::status(exact, ec).type() != std::filesystem::file_type::not_found) return exact;
    // DOS names are case-blind: try the lower-case spelling the host may use.
    std::string lower = relative.string();
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return machine_.config().folder / lower;
}

File* Crt::open(const char* name, const char* mode) {
    const std::filesystem::path path = resolve(name);
    if (path.empty()) return nullptr;
    // The drive holds files only: a named pipe would block the host until
    // someone writes to it, and a directory or a device is no file to read.
    struct ::stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            warnUnusable(path, kindOf(st.st_mode) + ", not a file");
            return nullptr;
        }
    } else if (warnUnlessMissing(path)) {
        return nullptr;
    }
    std::string hostMode;
    for (const char* c = mode; *c; ++c)
        if (*c == 'r' || *c == 'w' || *c == 'a' || *c == '+') hostMode += *c;
    hostMode += 'b';
    std::FILE* host = std::fopen(path.c_str(), hostMode.c_str());
    if (!host) {
        warnUnlessMissing(path);
        return nullptr;
    }
    open_.push_back(std::make_unique<File>(File{host}));
    return open_.back().get();
}

File* Crt::checked(File* file) const {
    for (const auto& f : open_)
        if (f.get() == file) return file;
    throw MachineFault("the program used a file stream that is not open");
}

int Crt::close(File* file) {
    checked(file);
    const int result = std::fclose(file->host);
    open_.erase(std::find_if(open_.begin(), open_.end(), [&](const auto& f) { return f.get() == file; }));
    return result;
}

size_t Crt::read(void* destination, size_t size, size_t count, File* file) {
    const size_t got = std::fread(destination, size, count, checked(file)->host);
    if (machine_.trace().active())
        machine_.trace().each(
            [&](TraceObserver& o) { o.fileRead(machine_.scheduler().now(), size * count, size * got); });
    return got;
}

size_t Crt::write(const void* source, size_t size, size_t count, File* file) {
    return std::fwrite(source, size, count, checked(file)->host);
}

int Crt::seek(File* file, long offset, int origin) {
    const int whence = origin == kSeekEnd ? SEEK_END : origin == kSeekCur ? SEEK_CUR : SEEK_SET;
    return std::fseek(checked(file)->host, offset, whence);
}

long Crt::tell(File* file) { return std::ftell(checked(file)->host); }

int Crt::status(const char* name, FileStatus* out) const {
    const std::filesystem::path path = resolve(name);
    struct ::stat st {};
    if (path.empty()) return -1;
    if (::stat(path.c_str(), &st) != 0) {
        warnUnlessMissing(path);
        return -1;
    }
    if (out) out->size = uint32_t(st.st_size);
    return 0;
}

void Crt::warnUnusable(const std::filesystem::path& path, const std::string& reason) const {
    if (!warned_.insert(path.string()).second) return;
    const std::string text = path.string() + " cannot be read (" + reason + "); taken as missing";
    if (machine_.hooks().warning) {
        machine_.hooks().warning(text);
    } else {
        std::fprintf(stderr, "warning: %s\n", text.c_str());
    }
}

bool Crt::warnUnlessMissing(const std::filesystem::path& path) const {
    // "No such file" is what the program is ready for; anything else is news.
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return false;
    warnUnusable(path, std::strerror(error));
    return true;
}

void Crt::closeAll() {
    for (const auto& f : open_) std::fclose(f->host);
    open_.clear();
}

}  // namespace pc
