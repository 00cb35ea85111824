// Files in the data folder: paths, chunked far reads, whole-file reads.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "src/file.h"
#include "src/mem.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

struct ReadLog : pc::TraceObserver {
    std::vector<size_t> requested;
    void fileRead(pc::Time, size_t n, size_t) override { requested.push_back(n); }
};

std::vector<uint8_t> counting(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + i / 256);
    return v;
}

TEST(File, OpenBuildsTheFullPathInTheTempBuffer) {
    DataFolder folder;
    folder.write("keftales.bin", {1, 2, 3});
    pc::Machine m(folder.config());
    runProgram(m, [] {
        file_mountDataPath("data");
        pc::File* f = file_open("keftales.bin");
        EXPECT_NE(f, nullptr);
        EXPECT_STREQ(file_tempPath, "data/keftales.bin");
        file_close(f);
        file_mountDataPath("");
        EXPECT_EQ(file_open("keftales.bin"), nullptr) << "an empty folder gives \"/keftales.bin\"";
        EXPECT_STREQ(file_tempPath, "/keftales.bin");
    });
}

TEST(File, FarReadsGoThroughThe512ByteBufferInOrder) {
    DataFolder folder;
    const auto bytes = counting(1300);
    folder.write("t.bin", bytes);
    pc::Machine m(folder.config());
    ReadLog reads;
    m.trace().attach(&reads);
    runProgram(m, [&] {
        mem_init();
        file_mountDataPath("data");
        pc::File* f = file_open("t.bin");
        const pc::FarPtr block = mem_fmalloc(1300);
        file_fread(f, 0, block);
        EXPECT_STREQ(file_tempPath, "data/t.bin") << "a read of nothing leaves the path";
        file_fread(f, 1300, block);
        file_close(f);
        const auto got = pc::bytes(block, 1300);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin()));
        EXPECT_EQ(0, std::memcmp(file_tempPath, bytes.data() + 1024, 276)) << "the buffer holds data now";
    });
    EXPECT_EQ(reads.requested, (std::vector<size_t>{512, 512, 276}));
}

TEST(File, WholeReadsReportTheSizeAndTextGetsATerminator) {
    DataFolder folder;
    folder.write("a.bin", counting(300));
    folder.write("empty.txt", {});
    pc::Machine m(folder.config());
    runProgram(m, [&] {
        mem_init();
        file_mountDataPath("data");
        uint16_t size = 0xAAAA;
        const pc::NearPtr near = file_readAll("a.bin", &size);
        EXPECT_EQ(size, 300);
        EXPECT_EQ(pc::peekb(pc::nearToFar(near) + 299), counting(300)[299]);
        const pc::FarPtr far = file_freadAll("a.bin", nullptr);
        EXPECT_EQ(far.offset, 0);
        EXPECT_EQ(pc::peekb(far + 5), counting(300)[5]);
        const pc::NearPtr text = file_readAllText("empty.txt", &size);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(pc::peekb(pc::nearToFar(text)), 0);
        EXPECT_EQ(mem_allocations[2].size, 1) << "the empty text takes one byte";
    });
}

// One block of exactly the size (one byte more for text) and one pass over
// the file: a single library read into near memory, 512-byte chunks into far
// memory. The size is the low 16 bits of the length, so 65,537 bytes read as 1.
TEST(File, WholeReadsTakeOneBlockOfTheSizeAndReadTheFileOnce) {
    DataFolder folder;
    const auto bytes = counting(65537);
    folder.write("big.bin", bytes);
    folder.write("mid.bin", {bytes.begin(), bytes.begin() + 1300});
    pc::Machine m(folder.config());
    ReadLog reads;
    m.trace().attach(&reads);
    struct Case {
        const char* what;
        const char* name;
        std::function<pc::FarPtr(const char*, uint16_t*)> read;
        uint16_t size, blockSize;
        std::vector<size_t> requested;
    };
    const auto near = [](const char* n, uint16_t* s) { return pc::nearToFar(file_readAll(n, s)); };
    const auto text = [](const char* n, uint16_t* s) { return pc::nearToFar(file_readAllText(n, s)); };
    const Case cases[] = {
        {"near", "mid.bin", near, 1300, 1300, {1300}},
        {"text", "mid.bin", text, 1300, 1301, {1300}},
        {"far", "mid.bin", file_freadAll, 1300, 1300, {512, 512, 276}},
        {"near, over 64 KiB", "big.bin", near, 1, 1, {1}},
        {"far, over 64 KiB", "big.bin", file_freadAll, 1, 1, {1}},
    };
    const int status = runProgram(m, [&] {
        mem_init();
        file_mountDataPath("data");
        for (const Case& c : cases) {
            reads.requested.clear();
            uint16_t size = 0xAAAA;
            const pc::FarPtr block = c.read(c.name, &size);
            EXPECT_EQ(size, c.size) << c.what;
            EXPECT_EQ(mem_stats.count, 1) << c.what;
            EXPECT_EQ(mem_allocations[0].size, c.blockSize) << c.what;
            EXPECT_EQ(reads.requested, c.requested) << c.what;
            const auto got = pc::bytes(block, c.blockSize);
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + c.size, bytes.begin())) << c.what;
            if (c.blockSize > c.size) {
                EXPECT_EQ(got[c.size], 0) << c.what << ": the terminator";
            }
            if (mem_allocations[0].isFar) mem_ffree(block);
            else mem_free(block.offset);
        }
    });
    EXPECT_EQ(status, 0) << "no allocation failed";
}

TEST(File, AMissingFileGivesNullWithoutAllocating) {
    DataFolder folder;
    pc::Machine m(folder.config());
    runProgram(m, [] {
        mem_init();
        file_mountDataPath("data");
        uint16_t size = 7;
        EXPECT_EQ(file_readAll("nope.bin", &size), 0);
        EXPECT_TRUE(file_freadAll("nope.bin", &size).isNull());
        EXPECT_EQ(file_readAllText("nope.bin", nullptr), 0);
        EXPECT_EQ(size, 7);
        EXPECT_EQ(mem_stats.count, 0);
        EXPECT_EQ(file_exists("nope.bin"), 0);
        EXPECT_EQ(file_getFileSize("nope.bin"), 0);
    });
}

TEST(File, SeekSignExtendsItsOffset) {
    DataFolder folder;
    folder.write("s.bin", counting(10));
    pc::Machine m(folder.config());
    runProgram(m, [] {
        file_mountDataPath("data");
        pc::File* f = file_open("s.bin");
        file_seek(f, 6, pc::kSeekSet);
        file_seek(f, -2, pc::kSeekCur);
        uint8_t b = 0;
        file_read(f, &b, 1);
        EXPECT_EQ(b, counting(10)[4]);
        file_close(f);
        EXPECT_EQ(file_exists("s.bin"), 1);
        EXPECT_EQ(file_getFileSize("s.bin"), 10);
    });
}

TEST(File, LongNamesAreCutNeverOverrun) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [] {
        const std::string folderName(300, 'd'), name(600, 'n');
        file_mountDataPath(folderName.c_str());
        EXPECT_EQ(std::strlen(file_dataPath), 255u);
        EXPECT_EQ(file_open(name.c_str()), nullptr);
        EXPECT_EQ(std::strlen(file_tempPath), 511u);
    });
}

TEST(File, NamesCannotLeaveTheProgramsFolder) {
    DataFolder folder;
    pc::Machine m(folder.config());
    runProgram(m, [] {
        file_mountDataPath("..");
        EXPECT_EQ(file_open("etc/passwd"), nullptr);
        file_mountDataPath("/etc");
        EXPECT_EQ(file_open("passwd"), nullptr);
    });
}

}  // namespace
