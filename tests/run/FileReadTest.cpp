// platform::ReadableFile as font files are read through it: positional
// reads from several threads at once, a file cut short under them (reads
// come back short, no signal), and OpenRegular, which refuses at once
// whatever is no regular file on a disk: a FIFO no program writes to, a
// device, a folder, the system's made-up files (/proc, /sys). And the
// large blocks FreeType copies what it reads into.
#include "platform/File.h"
#include "platform/LargeBlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fc::platform::OpenFailure;
using fc::platform::ReadableFile;

// Bytes that differ from their neighbours' at every offset.
std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + (i * 7 + i / 251) % 250);
    return bytes;
}

class FileRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) / ("fc-file-read-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << bytes;
        return (dir_ / name).string();
    }
    fs::path dir_;
};

TEST_F(FileRead, PositionalReadsFromManyThreadsGiveTheBytesAtEachOffset)
{
    const std::string bytes = Pattern(300000);
    ReadableFile file;
    OpenFailure failure;
    ASSERT_TRUE(file.OpenRegular(Write("font.bin", bytes), failure)) << failure.reason;
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            std::vector<char> buffer(5000);
            std::string reason;
            for (std::size_t at = static_cast<std::size_t>(t) * 13; at + buffer.size() <= bytes.size(); at += 4093) {
                const long long n = file.ReadAt(at, buffer.data(), buffer.size(), reason);
                if (n != static_cast<long long>(buffer.size()) ||
                    std::memcmp(buffer.data(), bytes.data() + at, buffer.size()) != 0)
                    ++wrong;
            }
        });
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);

    // The end: fewer bytes, then none, never a failure.
    std::string reason;
    char tail[100];
    EXPECT_EQ(file.ReadAt(bytes.size() - 40, tail, sizeof tail, reason), 40);
    EXPECT_EQ(std::string(tail, 40), bytes.substr(bytes.size() - 40));
    EXPECT_EQ(file.ReadAt(bytes.size() + 5, tail, sizeof tail, reason), 0);
    EXPECT_EQ(reason, "");
}

// What a mapping turned into SIGBUS: a file cut short while threads read it.
TEST_F(FileRead, AFileCutShortUnderReadingThreadsGivesShortReads)
{
    const std::string bytes = Pattern(1 << 20);
    const std::string path = Write("cut.bin", bytes);
    ReadableFile file;
    OpenFailure failure;
    ASSERT_TRUE(file.OpenRegular(path, failure)) << failure.reason;
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0}, shortReads{0}, failures{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            std::vector<char> buffer(65536);
            std::string reason;
            while (!stop.load()) {
                for (std::size_t at = 0; at < bytes.size(); at += buffer.size()) {
                    const long long n = file.ReadAt(at, buffer.data(), buffer.size(), reason);
                    if (n < 0) ++failures;
                    if (n >= 0 && n < static_cast<long long>(buffer.size())) ++shortReads;
                }
                ++rounds;
            }
        });
    while (rounds.load() < 8) std::this_thread::yield();
    fs::resize_file(path, 3 * 4096 + 5);
    const int after = rounds.load();
    while (rounds.load() < after + 8) std::this_thread::yield();
    stop = true;
    for (auto& reader : readers) reader.join();
    EXPECT_GT(shortReads.load(), 0);
    EXPECT_EQ(failures.load(), 0);
    std::string reason;
    char buffer[64];
    EXPECT_EQ(file.ReadAt(3 * 4096, buffer, sizeof buffer, reason), 5);
}

TEST_F(FileRead, OpenRegularRefusesAtOnceWhatIsNoFileOnADisk)
{
    const std::string fifo = (dir_ / "pipe.ttf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
    const std::string regular = Write("font.ttf", "bytes");
    std::error_code ec;
    fs::create_symlink(dir_ / "pipe.ttf", dir_ / "link-to-pipe.ttf", ec);
    struct Case {
        std::string path;
        const char* reason;  // nullptr: opens
        bool missing = false;
    };
    std::vector<Case> cases{
        {regular, nullptr},
        {fifo, "it is a pipe (FIFO), not a file"},
        {(dir_ / "link-to-pipe.ttf").string(), "it is a pipe (FIFO), not a file"},
        {"/dev/null", "it is a device, not a file"},
        {dir_.string(), "it is a folder, not a file"},
        {(dir_ / "none.ttf").string(), "No such file or directory", true},
    };
    // The kernel's made-up files say they are regular; /proc/kmsg waits for
    // the next message when read, /proc/self/status does not but is no file either.
    for (const char* system : {"/proc/self/status", "/proc/kmsg", "/sys/kernel/mm/transparent_hugepage/enabled"})
        if (::access(system, R_OK) == 0)
            cases.push_back(
                {system, "it is a file the system makes up as it is read (/proc, /sys), not a file on a disk"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ReadableFile file;
        OpenFailure failure;
        const auto start = std::chrono::steady_clock::now();
        const bool opened = file.OpenRegular(c.path, failure);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        if (!c.reason) {
            EXPECT_TRUE(opened) << failure.reason;
            continue;
        }
        EXPECT_FALSE(opened);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(failure.reason, c.reason);
        EXPECT_EQ(failure.missing, c.missing);
        EXPECT_EQ(failure.special, !c.missing);
    }
}

// Blocks from the one region never overlap, stop when it is full (the
// caller then takes malloc's), and the region serves again from its start
// once every block is freed, its bytes cleared.
TEST(LargeBlocks, FillTheRegionWithoutOverlapAndServeAgainOnceEmpty)
{
    using fc::platform::AllocateLarge;
    using fc::platform::FreeLarge;
    using fc::platform::IsLargeBlock;
    void* first = AllocateLarge(300000);
    if (!first) GTEST_SKIP() << "no region of large blocks in this build (a sanitizer's, or not Linux)";
    std::vector<std::pair<unsigned char*, std::size_t>> blocks{{static_cast<unsigned char*>(first), 300000}};
    for (std::size_t size : {590062u, 415724u, 255633u, 208864u, 77u}) {
        void* block = AllocateLarge(size);
        ASSERT_NE(block, nullptr) << size;
        blocks.emplace_back(static_cast<unsigned char*>(block), size);
    }
    EXPECT_EQ(AllocateLarge(std::size_t{2} << 20), nullptr) << "past the region's room";
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        EXPECT_TRUE(IsLargeBlock(blocks[b].first));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[b].first) % 16, 0u);
        std::memset(blocks[b].first, static_cast<int>(b + 1), blocks[b].second);
    }
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const auto& [data, size] = blocks[b];
        EXPECT_TRUE(data[0] == b + 1 && data[size - 1] == b + 1) << "block " << b << " was written over";
    }
    std::vector<char> other(100);
    EXPECT_FALSE(IsLargeBlock(other.data()));
    EXPECT_FALSE(FreeLarge(other.data()));
    for (std::size_t b = 1; b < blocks.size(); ++b) EXPECT_TRUE(FreeLarge(blocks[b].first));
    // One block still in use: nothing freed is served again yet.
    void* later = AllocateLarge(64);
    EXPECT_TRUE(later == nullptr || later > static_cast<void*>(blocks.back().first));
    if (later) {
        EXPECT_TRUE(FreeLarge(later));
    }
    EXPECT_TRUE(FreeLarge(blocks[0].first));
    // Empty: from the start again, cleared.
    auto* again = static_cast<unsigned char*>(AllocateLarge(64));
    EXPECT_EQ(again, blocks[0].first);
    if (again) {
        EXPECT_EQ(again[0], 0);
        EXPECT_TRUE(FreeLarge(again));
    }
}

}  // namespace
