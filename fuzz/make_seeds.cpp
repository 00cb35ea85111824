// Writes the synthetic seed inputs of fuzz/corpus/: tunes, sprite files and
// small pictures that reach the readers' paths a fuzzer would take long to
// find by itself. Run from the fuzz build: `fuzz/fuzz_make_seeds fuzz/corpus`.
// The pictures of data/ and morvenda.rad are copied beside them as they are;
// the command lines are written by hand.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/program/player_tune.h"
#include "tests/tools/rad_tunes.h"

namespace {

namespace fs = std::filesystem;
using namespace player_test;

void put(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every effect, a description, instruments below and above 16, a jump
// marker, a pattern break and an empty pattern.
Tune everyEffect() {
    Tune t;
    t.flags = 0x80 | 3;
    t.description = {'s', 'e', 'e', 'd', 0x01, 0x00};
    t.instruments = {{1, voice(1)}, {7, voice(7)}, {17, voice(17)}, {31, voice(31)}};
    t.orders = {0, 1, 2, 0x80 + 1, 3};
    t.patterns[0] = pattern({{0, {{0, 4, 1, 1}, {1, 3, 5, 7, 0x1, 4}, {8, 2, 12, 17, 0x2, 3}}},
                             {2, {{0, 4, 8, 1, 0x3, 6}, {2, 5, 7, 31, 0xA, 55}}},
                             {5, {{1, 0, 15, 0}, {3, 4, 9, 17, 0xC, 40}}},
                             {9, {{4, 6, 2, 7, 0x5, 3}}},
                             {12, {{5, 1, 11, 1, 0xF, 2}}},
                             {30, {{6, 7, 12, 31, 0x1, 99}}}});
    t.patterns[1] = pattern({{1, {{7, 2, 6, 1, 0x3, 0}}}, {4, {{7, 0, 0, 0, 0xD, 10}}}});
    t.patterns[2] = pattern({{0, {{0, 0, 0, 0, 0xF, 1}}}, {10, {{8, 3, 3, 7, 0xA, 5}}}, {63, {{0, 4, 4, 1}}}});
    return t;
}

// Order entries and offsets that name nothing: markers in a cycle, a
// pattern number above 31, an offset past the end.
Tune strayOrders() {
    Tune t;
    t.flags = 1;
    t.orders = {0x82, 0x25, 0x81, 0, 1};
    t.patterns[0] = pattern({{0, {{0, 3, 1, 1}}}, {63, {{0, 3, 2, 1, 0xD, 63}}}});
    t.patterns[1] = pattern({{0, {{9, 3, 1, 1}, {15, 3, 1, 1}, {4, 3, 1, 1}}}});
    return t;
}

std::vector<uint8_t> spriteFile(const std::vector<std::array<uint8_t, 5>>& entries, uint16_t dataOffset,
                                const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> f = {uint8_t(entries.size()), uint8_t(dataOffset), uint8_t(dataOffset >> 8)};
    for (const auto& e : entries) f.insert(f.end(), e.begin(), e.end());
    if (!pixels.empty()) f.resize(std::max<size_t>(f.size(), dataOffset), 0);
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

std::vector<uint8_t> picture(uint16_t width, uint16_t height, uint8_t flags, size_t dataBytes) {
    std::vector<uint8_t> f = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), flags};
    for (size_t i = 0; i < dataBytes; ++i) f.push_back(uint8_t(i * 7 % 19));
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds CORPUS-FOLDER\n");
        return 2;
    }
    const fs::path corpus = argv[1];
    for (const char* target : {"player", "image", "sprite"}) fs::create_directories(corpus / target);

    put(corpus / "player" / "seed-every-effect.rad", everyEffect().bytes());
    put(corpus / "player" / "seed-stray-orders.rad", strayOrders().bytes());
    for (const uint32_t seed : {1u, 2u, 3u})
        put(corpus / "player" / ("seed-random-" + std::to_string(seed) + ".rad"),
            mkdata::rad::write(rad_test::randomAgreeingTune(seed)));

    // width, height, unused, offset (little-endian).
    std::vector<uint8_t> frames(4 * 3 * 3);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = uint8_t(i % 4);
    put(corpus / "sprite" / "seed-three-frames.spr", spriteFile({{4, 3, 0, 0, 0}}, 8, frames));
    put(corpus / "sprite" / "seed-two-entries.spr",
        spriteFile({{2, 2, 0x5A, 0, 0}, {3, 1, 0, 4, 0}}, 13, {1, 2, 3, 1, 3, 2, 1}));
    std::vector<uint8_t> shortFile = spriteFile({{1, 1, 0, 0, 0}}, 8, {3});
    shortFile[0] = 40;  // entries the file does not hold
    put(corpus / "sprite" / "seed-count-past-the-file.spr", shortFile);
    put(corpus / "sprite" / "seed-offset-wraps.spr", spriteFile({{2, 1, 0, 0xFE, 0xFF}}, 0x0010, {1, 2, 3}));
    put(corpus / "sprite" / "seed-no-entries.spr", spriteFile({}, 0x1234, {}));

    put(corpus / "image" / "seed-cells-4x2.cga", picture(4, 2, 0x08, 8));
    put(corpus / "image" / "seed-screen-dump.cga", picture(320, 200, 0x01, 16384));
    put(corpus / "image" / "seed-packed-8x4.cga", picture(8, 4, 0x00, 8));
    put(corpus / "image" / "seed-area-wraps.cga", picture(256, 257, 0x04, 256));
    return 0;
}
