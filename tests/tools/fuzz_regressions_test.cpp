// Replays every input of fuzz/corpus/<target>/, the seeds and the crashes the
// fuzzers once found (crash-*), through the fuzz targets' own entry functions,
// so that what was fixed stays fixed in the normal test build, and under the
// sanitizers in the asan build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/entries.h"

namespace {

struct Target {
    const char* name;
    void (*entry)(std::span<const uint8_t>);
};

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

const Target kTargets[] = {
    {"player", [](std::span<const uint8_t> b) { fuzzing::replayTune(b); }},
    {"image", fuzzing::loadAndDrawImage},
    {"sprite", fuzzing::loadAndDrawSprites},
    {"options", fuzzing::parseCommandLine},
};

std::vector<std::filesystem::path> inputsOf(const char* target) {
    const std::filesystem::path folder = std::filesystem::path(MERIDOVANTE_SOURCE_DIR) / "fuzz" / "corpus" / target;
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint8_t> contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzCorpus : public testing::TestWithParam<Target> {};

// All inputs in one process, one after another, as the fuzzer runs them: an
// input that left state behind for the next would show here too.
TEST_P(FuzzCorpus, EveryInputRunsWithoutAFinding) {
    const std::vector<std::filesystem::path> inputs = inputsOf(GetParam().name);
    ASSERT_FALSE(inputs.empty()) << "no corpus for " << GetParam().name;
    for (const auto& file : inputs) {
        const std::vector<uint8_t> bytes = contents(file);
        try {
            GetParam().entry(bytes);
        } catch (const std::exception& e) {
            ADD_FAILURE() << file.filename() << ": " << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& target) { return std::string(target.param.name); });

}  // namespace
