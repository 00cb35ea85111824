// Bad data files: each file of data/ missing, empty, cut to half its length,
// with a header that promises more than the file holds, as random bytes of
// the right length, and as noise behind a whole header; then every file at
// once. Every case runs the whole show and must end the normal
// way; the only frames that may differ from a clean run are those in which
// the damaged file can show. Each case prints one "matrix:" line, which
// scripts/fault-matrix.sh gathers into a table.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <random>

#include "tests/support/closing_text.h"
#include "tests/support/run_binary.h"

using namespace testing_support;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const fs::path kData = fs::path(MERIDOVANTE_SOURCE_DIR) / "data";
constexpr int kLastFrame = 5689;

struct Frames {
    int first, last;
};

// The sequence: 5 (1-718), 0 (719-1999), 1 (2000-2199), 3 (2200-2551),
// 6 (2552-2799), 2 (2800-2964), 4 (2965-5689). The dots, the plasma and the
// picture scroller never repaint the whole screen, so what an earlier effect
// left in rows they do not write stays until the wobble repaints every cell
// in frame 2552 (attribute bytes, the character bytes stay); the rotozoom
// repaints every cell's attribute too, and selecting the checkerboard clears
// the screen, character bytes and all.
struct DataFile {
    const char* name;
    std::optional<Frames> shows;  // none: the file changes no frame
};
const DataFile kFiles[] = {
    {"hx_logo.cga", Frames{1, 2551}},  // the group-logo fade, and its black rectangle over the overlay logo
    {"logo2.cga", Frames{463, 2551}},  // the overlay logo, from the reveal's first step
    // A picture of whole cells brings its own character bytes; the effects
    // after it write attributes only, so characters other than DEh stay
    // until the checkerboard's clear.
    {"mickey.cga", Frames{2200, 2964}},
    {"ibmlogoh.cga", Frames{2800, 2964}},
    {"qx-vorel.cga", Frames{2965, kLastFrame}},
    {"fontsmla.cga", Frames{2965, kLastFrame}},
    {"plasma0.bin", Frames{2000, 2551}},  // the scroller's picture rises over the plasma's last frame
    {"plasma1.bin", Frames{2000, 2551}},
    {"keftales.bin", Frames{2552, 2799}},
    {"morvenda.rad", std::nullopt},  // the music draws nothing
};

Bytes readBytes(const fs::path& p) {
    const std::string s = readFile(p);
    return Bytes(s.begin(), s.end());
}

bool writeBytes(const fs::path& p, const Bytes& b) {
    std::FILE* out = std::fopen(p.c_str(), "wb");
    if (!out) return false;
    const bool written = b.empty() || std::fwrite(b.data(), 1, b.size(), out) == b.size();
    return std::fclose(out) == 0 && written;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A ".cga" header whose height asks for more rows than the file holds: twice
// the rows, kept within the frame buffer's 100 where the picture is shorter,
// so that the effect still draws it and meets the rows that are not there.
Bytes cgaPromisingMore(Bytes b) {
    const int height = b[2] | b[3] << 8;
    const int more = height < 100 ? std::min(2 * height, 100) : 2 * height;
    b[2] = uint8_t(more);
    b[3] = uint8_t(more >> 8);
    return b;
}

// Where the order list of a RAD 1.0 tune starts: after the header, the
// description and the instrument records.
size_t radOrderList(const Bytes& t) {
    size_t pos = 0x12;
    if (t[0x11] & 0x80) {
        while (t[pos] != 0) ++pos;
        ++pos;
    }
    while (t[pos] != 0) pos += 12;
    return pos + 1;
}

// Every pattern offset pointing past the end of the file.
Bytes radOffsetsPastTheEnd(Bytes t) {
    const size_t orders = radOrderList(t);
    const size_t table = orders + 1 + t[orders];
    for (size_t i = 0; i < 32; ++i) {
        const size_t at = table + 2 * i;
        const unsigned offset = t[at] | t[at + 1] << 8;
        if (offset == 0) continue;
        const unsigned past = offset + unsigned(t.size());
        t[at] = uint8_t(past);
        t[at + 1] = uint8_t(past >> 8);
    }
    return t;
}

// The length byte of the order list is the last byte: none of its orders, nor
// the offset table, is there.
Bytes radOrdersPastTheEnd(Bytes t) {
    t.resize(radOrderList(t) + 1);
    return t;
}

// The file ends five bytes into the first instrument record.
Bytes radInstrumentPastTheEnd(Bytes t) {
    size_t pos = 0x12;
    if (t[0x11] & 0x80) {
        while (t[pos] != 0) ++pos;
        ++pos;
    }
    t.resize(pos + 1 + 5);
    return t;
}

// The raw tables have no header: instead the file runs past 64 KiB, to
// 65,537 bytes, so that the 16-bit size a whole-file read takes wraps to 1.
Bytes pastSixtyFourKiB(Bytes b) {
    b.resize(0x10001, 0xFF);
    return b;
}

Bytes randomBytes(size_t n) {
    std::mt19937 random(20200315);
    Bytes b(n);
    for (uint8_t& x : b) x = uint8_t(random() >> 24);
    return b;
}

// The bytes from `from` on replaced by random ones.
Bytes randomFrom(Bytes b, size_t from) {
    const Bytes noise = randomBytes(b.size());
    for (size_t i = from; i < b.size(); ++i) b[i] = noise[i];
    return b;
}

// A tune whose header, instruments, order list and offset table are whole
// and whose pattern data are noise: bad line numbers, channels, notes and
// effects for the replay routine to meet.
Bytes radRandomPatterns(const Bytes& t) {
    const size_t orders = radOrderList(t);
    return randomFrom(t, orders + 1 + t[orders] + 64);
}

// The damaged file, or none for a missing one.
using Damage = std::optional<Bytes> (*)(const Bytes& clean);

struct Case {
    const char* name;
    Damage damage;
    const char* onlyFor;  // a file-name ending, or null for every file
};
const Case kCases[] = {
    {"missing", [](const Bytes&) -> std::optional<Bytes> { return std::nullopt; }, nullptr},
    {"empty", [](const Bytes&) -> std::optional<Bytes> { return Bytes{}; }, nullptr},
    {"half",
     [](const Bytes& b) -> std::optional<Bytes> { return Bytes(b.begin(), b.begin() + std::ptrdiff_t(b.size() / 2)); },
     nullptr},
    {"header rows", [](const Bytes& b) -> std::optional<Bytes> { return cgaPromisingMore(b); }, ".cga"},
    {"header offsets", [](const Bytes& b) -> std::optional<Bytes> { return radOffsetsPastTheEnd(b); }, ".rad"},
    {"header orders", [](const Bytes& b) -> std::optional<Bytes> { return radOrdersPastTheEnd(b); }, ".rad"},
    {"header instruments", [](const Bytes& b) -> std::optional<Bytes> { return radInstrumentPastTheEnd(b); }, ".rad"},
    {"over 64 KiB", [](const Bytes& b) -> std::optional<Bytes> { return pastSixtyFourKiB(b); }, ".bin"},
    {"random", [](const Bytes& b) -> std::optional<Bytes> { return randomBytes(b.size()); }, nullptr},
    // Whole headers with noise behind them: pixel values far above 15.
    {"random pixels", [](const Bytes& b) -> std::optional<Bytes> { return randomFrom(b, 5); }, ".cga"},
    {"random patterns", [](const Bytes& b) -> std::optional<Bytes> { return radRandomPatterns(b); }, ".rad"},
};

struct Show {
    BinaryRun run;
    std::vector<std::string> hashes;  // video memory by frame
};

Show runShow(const fs::path& folder, const ScratchFolder& scratch) {
    const std::string summary = scratch.path("summary.txt");
    Show show{
        runBinary(MERIDOVANTE_BINARY,
                  {"--headless", "--time", "12:00:00.00", "--dir", folder.string(), "--summary", summary}, scratch),
        {}};
    for (const std::string& line : lines(readFile(summary))) {
        const size_t at = line.find("vram=");
        if (at != std::string::npos) show.hashes.push_back(line.substr(at + 5));
    }
    return show;
}

// Runs of frames whose video memory differs, as "a-b" pieces.
std::vector<Frames> differingFrames(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<Frames> out;
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const bool same = i < a.size() && i < b.size() && a[i] == b[i];
        if (same) continue;
        if (!out.empty() && out.back().last + 1 == int(i)) out.back().last = int(i);
        else out.push_back(Frames{int(i), int(i)});
    }
    return out;
}

std::string describe(const std::vector<Frames>& runs) {
    if (runs.empty()) return "none";
    std::string s;
    for (const Frames& r : runs) {
        if (!s.empty()) s += ", ";
        s += std::to_string(r.first);
        if (r.last != r.first) {
            // Appended piecewise: GCC 12 at -O2 and above reports a false
            // -Wrestrict on "-" + std::string (its bug 105651).
            s += '-';
            s += std::to_string(r.last);
        }
    }
    return s;
}

struct Param {
    const DataFile* file;
    const Case* damage;
};

std::vector<Param> allParams() {
    std::vector<Param> out;
    for (const DataFile& f : kFiles)
        for (const Case& c : kCases)
            if (!c.onlyFor || endsWith(f.name, c.onlyFor)) out.push_back(Param{&f, &c});
    return out;
}

void PrintTo(const Param& p, std::ostream* os) { *os << p.file->name << ", " << p.damage->name; }

class DataFault : public testing::TestWithParam<Param> {};

TEST_P(DataFault, TheShowRunsToItsEndAndOnlyTheFramesOfTheFileChange) {
    const DataFile& file = *GetParam().file;
    const Case& damage = *GetParam().damage;

    ScratchFolder scratch;
    const Show clean = runShow(MERIDOVANTE_SOURCE_DIR, scratch);
    ASSERT_EQ(clean.run.status, 0) << clean.run.err;
    ASSERT_EQ(clean.hashes.size(), size_t(kLastFrame + 1));

    const fs::path folder = scratch.root() / "show";
    fs::create_directories(folder / "data");
    for (const fs::directory_entry& e : fs::directory_iterator(kData))
        if (e.path().filename() != file.name) fs::copy_file(e.path(), folder / "data" / e.path().filename());
    if (const std::optional<Bytes> bytes = damage.damage(readBytes(kData / file.name))) {
        ASSERT_TRUE(writeBytes(folder / "data" / file.name, *bytes));
    }

    const Show show = runShow(folder, scratch);
    const std::vector<Frames> differ = differingFrames(clean.hashes, show.hashes);
    std::printf("matrix: %s | %s | %d | %zu | %s\n", file.name, damage.name, show.run.status,
                show.hashes.empty() ? size_t(0) : show.hashes.size() - 1, describe(differ).c_str());

    EXPECT_EQ(show.run.status, 0);
    EXPECT_EQ(show.run.out, kClosingText);
    EXPECT_EQ(show.run.err, "") << "no diagnostics, no sanitizer report";
    EXPECT_EQ(show.hashes.size(), size_t(kLastFrame + 1)) << "frames 0 to " << kLastFrame;
    for (const Frames& r : differ) {
        ASSERT_TRUE(file.shows.has_value()) << "frames " << r.first << "-" << r.last << " differ";
        EXPECT_GE(r.first, file.shows->first) << describe(differ);
        EXPECT_LE(r.last, file.shows->last) << describe(differ);
    }
}

std::string paramName(const testing::TestParamInfo<Param>& info) {
    std::string s = std::string(info.param.file->name) + "_" + info.param.damage->name;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DataFault, testing::ValuesIn(allParams()), paramName);

// Everything at once: a folder without data/, and every file random bytes.
TEST(DataFaults, WithNoDataFolderOrEveryFileRandomTheShowStillRunsToItsEnd) {
    ScratchFolder scratch;
    const fs::path none = scratch.root() / "none";
    const fs::path noise = scratch.root() / "noise";
    fs::create_directories(none);
    fs::create_directories(noise / "data");
    for (const DataFile& f : kFiles) {
        ASSERT_TRUE(writeBytes(noise / "data" / f.name, randomBytes(fs::file_size(kData / f.name))));
    }
    for (const fs::path& folder : {none, noise}) {
        const Show show = runShow(folder, scratch);
        EXPECT_EQ(show.run.status, 0) << folder;
        EXPECT_EQ(show.run.out, kClosingText) << folder;
        EXPECT_EQ(show.run.err, "") << folder;
        EXPECT_EQ(show.hashes.size(), size_t(kLastFrame + 1)) << folder;
    }
}

}  // namespace
