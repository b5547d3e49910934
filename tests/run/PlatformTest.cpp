// fc::ReadWholeFile and the file identity checks the command line relies on:
// bytes as they are (CR LF, Ctrl-Z, NUL), the size limit, and "the same file"
// through hard links, symbolic links and standard input. Written against the
// portable interface so that the same tests run on Windows.
#include "run/Platform.h"
#include "run/OutputFile.h"

#include "core/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Names are UTF-8 for the functions under test, on every system.
std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every byte value, a CR LF, a lone LF, a Ctrl-Z and a NUL in the middle:
// what a text-mode stream would change or cut short.
std::string AllBytes()
{
    std::string bytes = "$ifndef _X_\r\nline\n\x1a after Ctrl-Z";
    bytes += '\0';
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

// Standard input reads from a file while the object lives.
class StdinFrom {
public:
    explicit StdinFrom(const fs::path& path)
    {
#ifdef _WIN32
        saved_ = ::GetStdHandle(STD_INPUT_HANDLE);
        file_ = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ok_ = file_ != INVALID_HANDLE_VALUE && ::SetStdHandle(STD_INPUT_HANDLE, file_);
#else
        saved_ = ::dup(STDIN_FILENO);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ok_ = saved_ >= 0 && fd >= 0 && ::dup2(fd, STDIN_FILENO) == STDIN_FILENO;
        if (fd >= 0) ::close(fd);
#endif
    }
    ~StdinFrom()
    {
#ifdef _WIN32
        ::SetStdHandle(STD_INPUT_HANDLE, saved_);
        if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
#else
        if (saved_ >= 0) {
            ::dup2(saved_, STDIN_FILENO);
            ::close(saved_);
        }
#endif
    }
    StdinFrom(const StdinFrom&) = delete;
    StdinFrom& operator=(const StdinFrom&) = delete;
    bool Ok() const
    {
        return ok_;
    }

private:
#ifdef _WIN32
    HANDLE saved_ = INVALID_HANDLE_VALUE;
    HANDLE file_ = INVALID_HANDLE_VALUE;
#else
    int saved_ = -1;
#endif
    bool ok_ = false;
};

class Platform : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(::testing::TempDir()) / ("fc-platform-" + std::to_string(std::random_device{}()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(Platform, AFileIsReadByteForByte)
{
    const fs::path file = dir / "table.inc";
    Write(file, AllBytes());
    EXPECT_EQ(fc::ReadWholeFile(Utf8(file), 1 << 20), AllBytes());
    Write(file, "");
    EXPECT_EQ(fc::ReadWholeFile(Utf8(file), 0), "");
}

// Names outside ASCII (and outside any one ANSI code page) reach the file.
TEST_F(Platform, ANameOutsideAsciiIsRead)
{
    const fs::path file = dir / fs::path(u8"Grüße-Ωμέγα-字体.inc");
    Write(file, "text\r\n");
    EXPECT_EQ(fc::ReadWholeFile(Utf8(file), 100), "text\r\n");
    EXPECT_TRUE(fc::IsSameFile(Utf8(file), Utf8(file)));
}

// The limit is exact: a file of `limit` bytes is read, one byte more is
// refused, whether the size is known up front or only found while reading.
TEST_F(Platform, TheLimitIsExact)
{
    const std::string bytes = AllBytes();
    const fs::path file = dir / "big.inc";
    Write(file, bytes);
    EXPECT_EQ(fc::ReadWholeFile(Utf8(file), bytes.size()), bytes);
    try {
        fc::ReadWholeFile(Utf8(file), bytes.size() - 1);
        ADD_FAILURE() << "read past the limit";
    } catch (const fc::Error& e) {
        EXPECT_EQ(e.what(), "cannot read " + fc::QuotePath(Utf8(file)) + ": it is larger than " +
                                std::to_string(bytes.size() - 1) + " bytes");
    }

    StdinFrom in(file);
    ASSERT_TRUE(in.Ok());
    try {
        fc::ReadWholeFile("-", bytes.size() - 1, ", the most it may hold");
        ADD_FAILURE() << "read past the limit";
    } catch (const fc::Error& e) {
        EXPECT_EQ(e.what(), "cannot read standard input: it is larger than " + std::to_string(bytes.size() - 1) +
                                " bytes, the most it may hold");
    }
}

TEST_F(Platform, StandardInputIsReadWhole)
{
    const fs::path file = dir / "piped.inc";
    Write(file, AllBytes());
    StdinFrom in(file);
    ASSERT_TRUE(in.Ok());
    EXPECT_EQ(fc::ReadWholeFile("-", 1 << 20), AllBytes());
}

TEST_F(Platform, AMissingFileOrAFolderIsAnError)
{
    const std::string missing = Utf8(dir / "missing.inc");
    try {
        fc::ReadWholeFile(missing, 100);
        ADD_FAILURE() << "a missing file was read";
    } catch (const fc::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("cannot read " + fc::QuotePath(missing) + ": "));
    }
    EXPECT_THROW(fc::ReadWholeFile(Utf8(dir), 100), fc::Error);
}

// One file under several names is one file; two files with the same bytes
// are two.
TEST_F(Platform, TheSameFileIsKnownUnderAnyName)
{
    const fs::path font = dir / "font.ttf";
    const fs::path twin = dir / "twin.ttf";
    Write(font, "font bytes");
    Write(twin, "font bytes");
    fs::create_hard_link(font, dir / "hard.ttf");
    fs::create_directories(dir / "sub");

    EXPECT_TRUE(fc::IsSameFile(Utf8(font), Utf8(dir / "hard.ttf")));
    EXPECT_TRUE(fc::IsSameFile(Utf8(font), Utf8(dir / "sub" / ".." / "font.ttf")));
    EXPECT_FALSE(fc::IsSameFile(Utf8(font), Utf8(twin)));
    EXPECT_FALSE(fc::IsSameFile(Utf8(font), Utf8(dir / "missing.ttf")));
    EXPECT_FALSE(fc::IsSameFile(Utf8(dir / "missing.ttf"), Utf8(dir / "missing.ttf")));
    EXPECT_FALSE(fc::IsSameFile("", ""));

    const auto a = fc::IdentifyFile(Utf8(font));
    const auto b = fc::IdentifyFile(Utf8(twin));
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
}

TEST_F(Platform, ASymbolicLinkIsTheFileItReaches)
{
    const fs::path font = dir / "font.ttf";
    Write(font, "font bytes");
    Write(dir / "twin.ttf", "font bytes");
    std::error_code ec;
    fs::create_symlink("font.ttf", dir / "link.ttf", ec);
    if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
    EXPECT_TRUE(fc::IsSameFile(Utf8(dir / "link.ttf"), Utf8(font)));
    EXPECT_FALSE(fc::IsSameFile(Utf8(dir / "link.ttf"), Utf8(dir / "twin.ttf")));
}

TEST_F(Platform, StandardInputIsKnownAsItsFile)
{
    const fs::path file = dir / "checked.inc";
    const fs::path other = dir / "other.inc";
    Write(file, "x");
    Write(other, "x");
    fs::create_hard_link(file, dir / "hard.inc");
    StdinFrom in(file);
    ASSERT_TRUE(in.Ok());
    EXPECT_TRUE(fc::StdinIsFile(Utf8(file)));
    EXPECT_TRUE(fc::StdinIsFile(Utf8(dir / "hard.inc")));
    EXPECT_FALSE(fc::StdinIsFile(Utf8(other)));
    EXPECT_FALSE(fc::StdinIsFile(Utf8(dir / "missing.inc")));
}

}  // namespace
