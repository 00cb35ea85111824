// Where the binary finds the folder holding data/: copies of the real
// binary in the layouts users have (an installed prefix that was moved, an
// unpacked folder, a bare binary), started from another folder, report their
// choice in --version; a run without --dir that finds none warns.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/support/run_binary.h"

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

struct Layout {
    const char* name;
    const char* binary;                    // where the binary is copied, in the scratch folder
    std::vector<const char*> dataFolders;  // folders that get an empty data/
    const char* start;                     // the current folder of the run
    const char* expected;                  // --version's line, with R for the scratch folder
};

// clang-format off
const Layout kLayouts[] = {
    {"InstalledPrefixBeforeTheCurrentFolder", "moved/bin/meridovante", {"moved/share/meridovante", "here"}, "here",
     "data: R/moved/share/meridovante/data"},
    {"UnpackedFolderBeforeTheCurrentFolder",  "unpacked/meridovante",  {"unpacked", "here"},                "here",
     "data: R/unpacked/data"},
    {"TheCurrentFolderLast",                  "lone/bin/meridovante",  {"here"},                            "here",
     "data: R/here/data"},
    {"NoneFound",                             "lone/bin/meridovante",  {},                                  "here",
     "data: none found in R/lone/share/meridovante, R/lone/bin, R/here"},
};
// clang-format on

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

std::string withRoot(std::string text, const fs::path& root) {
    for (size_t at = text.find("R/"); at != std::string::npos; at = text.find("R/", at + root.string().size()))
        text.replace(at, 1, root.string());
    return text;
}

class FolderLayout : public testing::Test {
protected:
    // Builds the layout and makes its start the current folder (each test runs in its own process).
    std::string build(const Layout& layout) {
        root_ = fs::canonical(scratch_.root());
        const fs::path binary = root_ / layout.binary;
        fs::create_directories(binary.parent_path());
        fs::copy_file(MERIDOVANTE_BINARY, binary);
        for (const char* folder : layout.dataFolders) fs::create_directories(root_ / folder / "data");
        fs::create_directories(root_ / layout.start);
        fs::current_path(root_ / layout.start);
        return binary.string();
    }

    ScratchFolder scratch_;
    fs::path root_;
};

class DataFolder : public FolderLayout, public testing::WithParamInterface<Layout> {};

std::string layoutName(const testing::TestParamInfo<Layout>& info) { return info.param.name; }

TEST_P(DataFolder, VersionNamesTheFolderItUses) {
    const Layout& layout = GetParam();
    const BinaryRun run = runBinary(build(layout), {"--version"}, scratch_);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(lines(run.out).size(), 2u) << run.out;
    EXPECT_EQ(lines(run.out)[1], withRoot(layout.expected, root_));
}

INSTANTIATE_TEST_SUITE_P(Layouts, DataFolder, testing::ValuesIn(kLayouts), layoutName);

TEST_F(FolderLayout, ALinkToAnInstalledBinaryFindsThatInstallsData) {
    const std::string binary = build({"", "opt/bin/meridovante", {"opt/share/meridovante"}, "here", ""});
    fs::create_symlink(binary, root_ / "here" / "link");
    const BinaryRun run = runBinary((root_ / "here" / "link").string(), {"--version"}, scratch_);
    EXPECT_EQ(lines(run.out).at(1), "data: " + (root_ / "opt/share/meridovante/data").string());
}

TEST_F(FolderLayout, DirOverridesEveryLayoutAndAMissingDataFolderIsSaid) {
    const std::string binary = build({"", "unpacked/meridovante", {"unpacked", "mine"}, "here", ""});
    EXPECT_EQ(lines(runBinary(binary, {"--dir", "../mine", "--version"}, scratch_).out).at(1),
              "data: " + (root_ / "mine/data").string());
    EXPECT_EQ(lines(runBinary(binary, {"--dir", ".", "--version"}, scratch_).out).at(1),
              "data: " + (root_ / "here/data").string() + " (missing)");
}

TEST_F(FolderLayout, ARunThatFindsNoneWarnsAndStillRuns) {
    const std::string binary = build({"", "lone/bin/meridovante", {}, "here", ""});
    const BinaryRun run = runBinary(binary, {"--headless", "--time", "12:00:00.00", "--frames", "2"}, scratch_);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, withRoot("meridovante: no data folder in R/lone/share/meridovante, R/lone/bin, R/here; "
                                "running without one (--dir names the folder that holds data/)\n",
                                root_));
}

}  // namespace
