// fc::ReplaceFile on the targets a user or a hostile script may name: the
// input font, links, FIFOs, sockets, devices, folders and long names.
#include "run/OutputFile.h"

#include "core/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kText = "$ifndef _X_\r\nDim X As Code = $01,$02\r\n";

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::string> Entries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class OutputTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(::testing::TempDir()) / ("fc-output-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// The input font, under any name that reaches it, is refused and kept.
TEST_F(OutputTarget, TheInputFontIsRefusedThroughAnyName)
{
    const fs::path font = dir / "font.ttf";
    Write(font, "font bytes");
    fs::create_symlink("font.ttf", dir / "link.ttf");
    fs::create_hard_link(font, dir / "hard.ttf");
    for (const fs::path& target : {font, dir / "link.ttf", dir / "hard.ttf", dir / "." / "font.ttf"}) {
        SCOPED_TRACE(target);
        for (const fs::path& input : {font, dir / "link.ttf"}) {
            try {
                fc::ReplaceFile(target.string(), kText, input.string());
                ADD_FAILURE() << "written";
            } catch (const fc::Error& e) {
                EXPECT_THAT(e.what(), HasSubstr("it is the input font file"));
            }
        }
        EXPECT_EQ(Read(font), "font bytes");
        EXPECT_TRUE(fs::is_symlink(dir / "link.ttf"));
    }
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"font.ttf", "hard.ttf", "link.ttf"}));
    // Another file is written as usual.
    fc::ReplaceFile((dir / "out.inc").string(), kText, font.string());
    EXPECT_EQ(Read(dir / "out.inc"), kText);
}

// A link stays a link; the file at the end of the chain gets the text, in one
// step, and keeps its permissions. A dangling link makes its target.
TEST_F(OutputTarget, ASymbolicLinkStaysAndItsFinalTargetIsReplaced)
{
    fs::create_directories(dir / "sub");
    Write(dir / "sub" / "real.inc", "old");
    ::chmod((dir / "sub" / "real.inc").c_str(), 0640);
    fs::create_symlink("sub/real.inc", dir / "first.inc");
    fs::create_symlink(dir / "first.inc", dir / "second.inc");  // absolute, to a link
    fs::create_symlink("sub/missing.inc", dir / "dangling.inc");

    fc::ReplaceFile((dir / "second.inc").string(), kText);
    fc::ReplaceFile((dir / "dangling.inc").string(), kText);

    EXPECT_TRUE(fs::is_symlink(dir / "first.inc"));
    EXPECT_TRUE(fs::is_symlink(dir / "second.inc"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.inc"));
    EXPECT_EQ(Read(dir / "sub" / "real.inc"), kText);
    EXPECT_EQ(Read(dir / "sub" / "missing.inc"), kText);
    EXPECT_EQ(fs::status(dir / "sub" / "real.inc").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(dir / "sub"), (std::vector<std::string>{"missing.inc", "real.inc"}));

    fs::create_symlink("loop-a", dir / "loop-b");
    fs::create_symlink("loop-b", dir / "loop-a");
    EXPECT_THROW(fc::ReplaceFile((dir / "loop-a").string(), kText), fc::Error);
}

// A FIFO is written into, as a shell redirection would, and stays a FIFO.
TEST_F(OutputTarget, AFifoIsWrittenIntoAndStays)
{
    const fs::path fifo = dir / "pipe.inc";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
    std::string received;
    std::thread reader([&] { received = Read(fifo); });
    fc::ReplaceFile(fifo.string(), kText);
    reader.join();
    EXPECT_EQ(received, kText);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"pipe.inc"});
}

// A socket that listens gets the text over a connection.
TEST_F(OutputTarget, ASocketIsWrittenIntoAndStays)
{
    const fs::path path = dir / "sock";
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path) << "temp folder name too long for a socket";
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ASSERT_EQ(::listen(server, 1), 0);
    std::string received;
    std::thread reader([&] {
        const int peer = ::accept(server, nullptr, nullptr);
        char buffer[4096];
        for (ssize_t n; (n = ::read(peer, buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(n));
        ::close(peer);
    });
    fc::ReplaceFile(path.string(), kText);
    reader.join();
    ::close(server);
    EXPECT_EQ(received, kText);
    EXPECT_TRUE(fs::is_socket(path));
}

// Character devices made in the temporary folder (root only): the null
// device swallows the text and stays a device; the full device's error is
// reported.
TEST_F(OutputTarget, ADeviceIsWrittenIntoAndStays)
{
    const fs::path null = dir / "null";
    const fs::path full = dir / "full";
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        ::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make device nodes here (" << std::strerror(errno) << "); needs root";
    fc::ReplaceFile(null.string(), kText);
    EXPECT_TRUE(fs::is_character_file(null));
    try {
        fc::ReplaceFile(full.string(), kText);
        ADD_FAILURE() << "a full device took the text";
    } catch (const fc::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr(std::strerror(ENOSPC)));
    }
    EXPECT_TRUE(fs::is_character_file(full));
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"full", "null"}));
}

TEST_F(OutputTarget, AFolderStaysAnError)
{
    fs::create_directories(dir / "taken");
    Write(dir / "taken" / "inside", "keep");
    for (const fs::path& target : {dir / "taken", dir / "link"}) {
        if (target.filename() == "link") fs::create_directory_symlink("taken", target);
        EXPECT_THROW(fc::ReplaceFile(target.string(), kText), fc::Error);
    }
    EXPECT_EQ(Read(dir / "taken" / "inside"), "keep");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"link", "taken"}));
}

// Names up to the longest the folder allows work: the temporary name is
// shortened when ".name.XXXXXX" would not fit.
TEST_F(OutputTarget, TheLongestNameWorks)
{
    long nameMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = 255;
    for (const long length : {nameMax - 8, nameMax - 7, nameMax}) {
        const std::string name(static_cast<std::size_t>(length), 'n');
        fc::ReplaceFile((dir / name).string(), kText);
        EXPECT_EQ(Read(dir / name), kText);
        fs::remove(dir / name);
        EXPECT_TRUE(Entries(dir).empty());
    }
}

} // namespace
