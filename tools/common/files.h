// Files for the asset makers and the tune player: input read whole with a
// size limit, output that takes its name only once it is complete, and
// command-line numbers read strictly.
#pragma once

#include <signal.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/replaced_file.h"

namespace tools {

// The bytes of the regular file `path`, at most `limit` of them; nothing
// (with the reason in `error`) for a directory, a device, a pipe, a longer
// file or one that cannot be read. The limit is kept while reading, so a
// file that grows as it is read cannot run past it.
std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path, size_t limit, std::string& error);

// Whether `path` is a device, a pipe or a socket: output there is written as
// it comes and never replaced.
bool isStream(const std::string& path);

// Output that takes its name only once it is complete.
using capture::ReplacedFile;

// While one lives, interrupt, termination and hang-up requests wait; they
// take effect when it ends, so a file being written is finished first.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

// `bytes` as the whole of `path`, through a ReplacedFile, with signals held.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// Whether both names exist and are one file (the same inode, whatever the
// links and spellings).
bool sameFile(const std::string& a, const std::string& b);

// A number from `low` to `high` written out in full: digits (and for a
// floating-point type a fraction or an exponent), no sign, space, "inf",
// "nan" or anything after it.
template <class T>
std::optional<T> parseNumber(std::string_view text, T low, T high) {
    if (text.empty() || !(text.front() >= '0' && text.front() <= '9')) return std::nullopt;
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (failure != std::errc{} || stop != end || !(value >= low && value <= high)) return std::nullopt;
    return value;
}

}  // namespace tools
