#include "run/Platform.h"

#include "core/Text.h"
#include "run/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fc {
namespace {

std::optional<FileIdentity> Identity(const struct stat& st)
{
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

} // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void SetBinaryStdio() {}

std::string ReadWholeFile(const std::string& path, std::size_t limit, const std::string& limitNote)
{
    const bool stdinput = path == "-";
    const std::string shown = stdinput ? std::string("standard input") : QuotePath(path);
    int fd = STDIN_FILENO;
    if (!stdinput) {
        do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) throw Error("cannot read " + shown + ": " + std::strerror(errno));
    }
    const auto fail = [&](const std::string& reason) {
        if (!stdinput) ::close(fd);
        throw Error("cannot read " + shown + ": " + reason);
    };
    const std::string tooLarge = "it is larger than " + std::to_string(limit) + " bytes" + limitNote;
    // A file that says it is too large is refused unread; one that grows
    // while it is read still stops at the limit.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > limit)
        fail(tooLarge);
    std::string bytes;
    char buffer[65536];
    while (true) {
        // Never more than one byte past the limit: endless input is read
        // only as far as it takes to refuse it.
        const std::size_t room = limit - bytes.size();
        const ssize_t n = ::read(fd, buffer, room < sizeof buffer ? room + 1 : sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(std::strerror(errno));
        }
        if (static_cast<std::size_t>(n) > limit - bytes.size()) fail(tooLarge);
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (!stdinput) ::close(fd);
    return bytes;
}

std::optional<FileIdentity> IdentifyFile(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return Identity(st);
}

std::optional<FileIdentity> IdentifyStdin()
{
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0) return std::nullopt;
    return Identity(st);
}

bool SameOutputTarget(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

} // namespace fc
