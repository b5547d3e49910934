// platform::MappedFile, which font files are read through, and its guard
// against SIGBUS: a file cut short under a mapping reads as zeros and says
// so, on whichever thread reads it, and leaves the other mappings alone; a
// bus error anywhere else still reaches the handler that was there before,
// or ends the process.
#include "platform/File.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fc::platform::MappedFile;
using fc::platform::ReadableFile;

const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

// Bytes that are never zero, different on every page.
std::string Pattern(std::size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + (i / kPage * 7 + i + seed) % 250);
    return bytes;
}

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class Mapped : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(::testing::TempDir()) / ("fc-mapped-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The file written with `bytes`, open and mapped whole.
    struct Open {
        ReadableFile file;
        MappedFile map;
    };
    void MapNew(Open& open, const std::string& name, const std::string& bytes) const
    {
        Write(dir_ / name, bytes);
        fc::platform::OpenFailure failure;
        ASSERT_TRUE(open.file.Open((dir_ / name).string(), failure)) << failure.reason;
        ASSERT_TRUE(open.map.Map(open.file, bytes.size()));
        ASSERT_EQ(open.map.Size(), bytes.size());
    }
    fs::path dir_;
};

// Reads every byte: the sum of the mapping's bytes.
std::uint64_t Sum(const MappedFile& map)
{
    std::uint64_t sum = 0;
    const volatile unsigned char* data = map.Data();
    for (std::size_t i = 0; i < map.Size(); ++i) sum += data[i];
    return sum;
}

TEST_F(Mapped, AFileCutShortUnderItsMappingReadsAsZerosAndSaysSo)
{
    const std::string bytes = Pattern(4 * kPage + 100, 1);
    const std::string other = Pattern(2 * kPage, 2);
    Open cut, kept;
    MapNew(cut, "cut.bin", bytes);
    MapNew(kept, "kept.bin", other);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(cut.map.Data()), cut.map.Size()), bytes);
    EXPECT_FALSE(cut.map.Damaged());

    fs::resize_file(dir_ / "cut.bin", kPage + 10);
    // Inside the file's new end: its bytes still.
    EXPECT_EQ(cut.map.Data()[kPage + 5], static_cast<unsigned char>(bytes[kPage + 5]));
    EXPECT_FALSE(cut.map.Damaged());
    // Past it: the read that would have killed the process gives a zero,
    // and from then on the whole mapping does.
    EXPECT_EQ(static_cast<const volatile unsigned char*>(cut.map.Data())[3 * kPage + 1], 0);
    EXPECT_TRUE(cut.map.Damaged());
    EXPECT_EQ(Sum(cut.map), 0u);
    // Another file's mapping is untouched.
    EXPECT_FALSE(kept.map.Damaged());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept.map.Data()), kept.map.Size()), other);
}

// The batch reads one font on several threads; the first fault turns the
// mapping to zeros under all of them.
TEST_F(Mapped, ThreadsReadingAMappingThatIsCutShortAllGoOn)
{
    const std::string bytes = Pattern(64 * kPage, 3);
    Open open;
    MapNew(open, "shared.bin", bytes);
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop.load()) {
                Sum(open.map);
                ++rounds;
            }
        });
    while (rounds.load() < 8) std::this_thread::yield();
    fs::resize_file(dir_ / "shared.bin", 3 * kPage);
    const int after = rounds.load();
    while (rounds.load() < after + 8) std::this_thread::yield();
    stop = true;
    for (auto& reader : readers) reader.join();
    EXPECT_TRUE(open.map.Damaged());
    EXPECT_EQ(Sum(open.map), 0u);
}

TEST_F(Mapped, AnEmptyFileIsNotMapped)
{
    Write(dir_ / "empty.bin", "");
    ReadableFile file;
    fc::platform::OpenFailure failure;
    ASSERT_TRUE(file.Open((dir_ / "empty.bin").string(), failure));
    MappedFile map;
    EXPECT_FALSE(map.Map(file, 0));
    EXPECT_FALSE(map.IsMapped());
}

// What the guard hands on runs in a fresh process each (a death test runs
// its statement in a new start of this program), so that the handler there
// before the guard is the test's own.
class GuardPassesOn : public Mapped {
protected:
    void SetUp() override
    {
        Mapped::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }

    // A fault in memory of no guarded mapping: a file mapped here directly,
    // cut short, and read past its new end.
    static void ForeignFault(const fs::path& path)
    {
        Write(path, Pattern(4 * kPage, 4));
        ReadableFile file;
        fc::platform::OpenFailure failure;
        if (!file.Open(path.string(), failure)) ::_exit(3);
        MappedFile guarded;  // installs the guard
        if (!guarded.Map(file, 4 * kPage)) ::_exit(4);
        const int fd = ::open(path.c_str(), O_RDONLY);
        void* raw = ::mmap(nullptr, 4 * kPage, PROT_READ, MAP_PRIVATE, fd, 0);
        if (raw == MAP_FAILED) ::_exit(5);
        fs::resize_file(path, kPage);
        // The process ends without TearDown: its folder goes now.
        fs::remove_all(path.parent_path());
        const volatile unsigned char byte = static_cast<const volatile unsigned char*>(raw)[2 * kPage];
        (void)byte;
    }
};

extern "C" void ExitWith42(int)
{
    ::_exit(42);
}

TEST_F(GuardPassesOn, AFaultElsewhereToTheHandlerThereBefore)
{
    const fs::path path = dir_ / "foreign.bin";
    EXPECT_EXIT(
        {
            std::signal(SIGBUS, ExitWith42);
            ForeignFault(path);
            ::_exit(0);
        },
        ::testing::ExitedWithCode(42), "");
}

TEST_F(GuardPassesOn, ASignalSentToTheHandlerThereBefore)
{
    const fs::path path = dir_ / "sent.bin";
    EXPECT_EXIT(
        {
            std::signal(SIGBUS, ExitWith42);
            Write(path, Pattern(kPage, 5));
            ReadableFile file;
            fc::platform::OpenFailure failure;
            MappedFile guarded;
            if (!file.Open(path.string(), failure) || !guarded.Map(file, kPage)) ::_exit(3);
            fs::remove_all(path.parent_path());
            ::raise(SIGBUS);
            ::_exit(0);
        },
        ::testing::ExitedWithCode(42), "");
}

// Without a handler of the program's, a fault elsewhere ends the process as
// the system (or a sanitizer's report) ends it: it is not swallowed.
TEST_F(GuardPassesOn, AFaultElsewhereWithoutAHandlerEndsTheProcess)
{
    const fs::path path = dir_ / "unhandled.bin";
    EXPECT_EXIT(
        {
            ForeignFault(path);
            ::_exit(0);
        },
        [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }, "");
}

}  // namespace
