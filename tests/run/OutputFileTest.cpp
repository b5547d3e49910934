// fc::ReplaceFile on the targets a user or a hostile script may name: the
// input font, links (another user's among them), FIFOs, sockets, devices,
// folders and long names; and a writer killed on the way.
#include "run/OutputFile.h"

#include "core/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sched.h>
#include <sstream>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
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

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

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

// A target that holds the very bytes already is not replaced: the same file
// stays (its inode, and a hard link to it with it), its time set to now as
// writing it would. Any other content, of the same length or not, is
// replaced as usual.
TEST_F(OutputTarget, ATargetHoldingTheBytesAlreadyKeepsItsFileAndGetsTheTime)
{
    std::string sameLength = kText;
    sameLength[sameLength.size() - 3] = '3';
    struct Case {
        const char* name;
        std::string old;
        bool kept;
    };
    const Case cases[] = {
        {"the same bytes", kText, true},
        {"other bytes of the same length", sameLength, false},
        {"the bytes and one more", kText + "x", false},
        {"the bytes but the last", kText.substr(0, kText.size() - 1), false},
        {"nothing", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = dir / "table.inc";
        Write(target, c.old);
        const fs::file_time_type past = fs::last_write_time(target) - std::chrono::hours(1);
        fs::last_write_time(target, past);
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);

        fc::ReplaceFile(target.string(), kText);

        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(Read(target), kText);
        EXPECT_GT(fs::last_write_time(target), past + std::chrono::minutes(59));
        EXPECT_EQ(after.st_ino == before.st_ino, c.kept);
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"table.inc"});
    }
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
        for (ssize_t n; (n = ::read(peer, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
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

// Paths in messages are quoted with their control characters escaped.
TEST_F(OutputTarget, MessagesShowPathsEscaped)
{
    const std::string folder = (dir / "no\x1B[2Jwhere").string();
    try {
        fc::ReplaceFile(folder + "/out\x9B.inc", kText);
        ADD_FAILURE() << "written";
    } catch (const fc::Error& e) {
        const std::string shown = dir.string() + "/no\\x1B[2Jwhere";
        EXPECT_EQ(std::string(e.what()), "cannot write '" + shown + "/out\\x9B.inc': cannot create a file in '" +
                                             shown + "': " + std::strerror(ENOENT));
    }
}

// ---- a writer killed on the way ----

bool HasUnnamedFiles(const fs::path& dir)
{
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// A writer killed while half its text is written leaves no file, visible or
// hidden, and the old file as it was. The writer stops itself at the point
// (see KilledWriter.cpp) and says so before the test kills it.
TEST_F(OutputTarget, AWriterKilledInTheMiddleLeavesNoFile)
{
    if (!HasUnnamedFiles(dir))
        GTEST_SKIP() << "the file system of " << dir << " has no O_TMPFILE; there the hidden temporary file stays";
    Write(dir / "old.inc", "old text");
    for (const char* name : {"new.inc", "old.inc"}) {
        SCOPED_TRACE(name);
        int notify[2];
        ASSERT_EQ(::pipe(notify), 0);
        const std::string target = (dir / name).string();
        const std::string notifyFd = std::to_string(notify[1]);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(notify[0]);
            ::execl(FC_KILLED_WRITER, FC_KILLED_WRITER, target.c_str(), "1048576", "65536", notifyFd.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(notify[1]);
        char byte = 0;
        ssize_t told;
        do told = ::read(notify[0], &byte, 1);
        while (told < 0 && errno == EINTR);
        ::close(notify[0]);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_EQ(told, 1) << "the writer ended before its limit, status " << status;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"old.inc"});
        EXPECT_EQ(Read(dir / "old.inc"), "old text");
    }
}

// Replacing a file, the finished file stands for a moment under a hidden
// name of its own (".NAME.fc-new") before it is renamed over the target; a
// writer killed in that moment leaves the name, unlocked. The next run into
// the target removes it; a name a running writer holds locked is waited for
// and, when it stays, left to its writer; a name that is no file of ours is
// left alone.
TEST_F(OutputTarget, AHiddenNameAKilledWriterLeftIsRemovedByTheNextRun)
{
    if (!HasUnnamedFiles(dir)) GTEST_SKIP() << "the file system of " << dir << " has no O_TMPFILE";
    const fs::path target = dir / "old.inc";
    const fs::path hidden = dir / ".old.inc.fc-new";
    Write(dir / "other.inc", "someone else's file");
    struct Case {
        const char* name;
        void (*leave)(const fs::path& hidden, const fs::path& other);
        bool stays;  // the hidden name is still there after the run
    };
    const Case cases[] = {
        {"a whole table a killed writer left", [](const fs::path& h, const fs::path&) { Write(h, kText + "left"); },
         false},
        {"an empty file", [](const fs::path& h, const fs::path&) { Write(h, ""); }, false},
        {"a read-only table",
         [](const fs::path& h, const fs::path&) {
             Write(h, "left");
             ::chmod(h.c_str(), 0444);
         },
         false},
        {"a symbolic link to another file", [](const fs::path& h, const fs::path& o) { fs::create_symlink(o, h); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(target, "old text");
        c.leave(hidden, dir / "other.inc");
        fc::ReplaceFile(target.string(), kText);
        EXPECT_EQ(Read(target), kText);
        EXPECT_EQ(Read(dir / "other.inc"), "someone else's file");
        std::vector<std::string> expected{"old.inc", "other.inc"};
        if (c.stays) expected.insert(expected.begin(), ".old.inc.fc-new");
        EXPECT_EQ(Entries(dir), expected);
        std::error_code ec;
        fs::remove(hidden, ec);
    }

    // A writer that still runs holds its file locked: the name is its.
    Write(target, "old text");
    Write(hidden, "a running writer's table");
    const int held = ::open(hidden.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    fc::ReplaceFile(target.string(), kText);
    EXPECT_EQ(Read(target), kText);
    EXPECT_EQ(Read(hidden), "a running writer's table");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{".old.inc.fc-new", "old.inc", "other.inc"}));
    ::close(held);
    // Its writer gone (the lock with it), the next run removes it.
    fc::ReplaceFile(target.string(), kText + "again");
    EXPECT_EQ(Read(target), kText + "again");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"old.inc", "other.inc"}));

    // A run whose table is the one already there keeps that file; the name
    // a killed writer left goes all the same, and a running writer's stays.
    Write(hidden, "left");
    fc::ReplaceFile(target.string(), kText + "again");
    EXPECT_EQ(Read(target), kText + "again");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"old.inc", "other.inc"}));
    Write(hidden, "a running writer's table");
    const int holding = ::open(hidden.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holding, 0);
    ASSERT_EQ(::flock(holding, LOCK_EX), 0);
    fc::ReplaceFile(target.string(), kText + "again");
    EXPECT_EQ(Read(hidden), "a running writer's table");
    ::close(holding);
}

// Where a file cannot be made without a name (no O_TMPFILE, or no /proc to
// link it from), a hidden temporary file renamed over the target does the
// same. /proc is hidden in a mount namespace of the child's own.
TEST_F(OutputTarget, WithoutProcANamedTemporaryFileDoesTheSame)
{
    Write(dir / "old.inc", "old text");
    ASSERT_EQ(::chmod((dir / "old.inc").c_str(), 0640), 0);
    const mode_t oldMask = ::umask(022);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::umount2("/proc", MNT_DETACH) != 0 || ::access("/proc/self/fd", F_OK) == 0)
            ::_exit(77);
        try {
            fc::ReplaceFile((dir / "old.inc").string(), kText);
            fc::ReplaceFile((dir / "new.inc").string(), kText);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::umask(oldMask);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot hide /proc from a child (needs root and mount namespaces)";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(dir / "old.inc"), kText);
    EXPECT_EQ(Read(dir / "new.inc"), kText);
    EXPECT_EQ(fs::status(dir / "old.inc").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(fs::status(dir / "new.inc").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"new.inc", "old.inc"}));
}

// ---- links in shared folders ----

uid_t UnusedUid()
{
    uid_t uid = 54321;
    while (::getpwuid(uid) != nullptr) ++uid;
    return uid;
}

// In a sticky folder everyone may write to, a link is followed only when it
// belongs to the folder's owner or to the user running the program; the file
// another user's link points to is left alone, however the link is reached.
TEST_F(OutputTarget, ALinkOfAnotherUserInASharedFolderIsNotFollowed)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link and a folder to another user (lchown, chown) needs root";
    const uid_t me = ::geteuid();
    const uid_t other = UnusedUid();
    struct Case {
        const char* label;
        mode_t folderMode;
        uid_t folderOwner, linkOwner;
        bool throughMyLink;  // the target is a link of mine, elsewhere, to the shared folder's link
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a sticky folder anyone may write to", 01777, me, other, false, false},
        {"the same, reached through a link of mine", 01777, me, other, true, false},
        {"my own link there", 01777, other, me, false, true},
        {"the folder owner's link", 01777, other, other, false, true},
        {"a folder without the sticky bit", 0777, me, other, false, true},
        {"a sticky folder only its owner writes to", 01755, me, other, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path shared = dir / "shared";
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        Write(dir / "victim.inc", "the user's own file");
        const fs::path link = shared / "out.inc";
        fs::create_symlink(dir / "victim.inc", link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
        fs::path target = link;
        if (c.throughMyLink) {
            target = dir / "mine.inc";
            fs::create_symlink(link, target);
        }
        if (c.followed) {
            fc::ReplaceFile(target.string(), kText);
            EXPECT_EQ(Read(dir / "victim.inc"), kText);
        } else {
            try {
                fc::ReplaceFile(target.string(), kText);
                ADD_FAILURE() << "followed";
            } catch (const fc::Error& e) {
                EXPECT_EQ(std::string(e.what()), "cannot write '" + target.string() + "': the symbolic link '" +
                                                     link.string() + "' belongs to another user (uid " +
                                                     std::to_string(other) + ") in the shared folder '" +
                                                     shared.string() + "', so it is not followed");
            }
            EXPECT_EQ(Read(dir / "victim.inc"), "the user's own file");
        }
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(Entries(shared), std::vector<std::string>{"out.inc"});
    }
}

}  // namespace
