#include "run/InputFile.h"

#include "core/Text.h"
#include "run/OutputFile.h"
#include "writer/Reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fc {

std::string ReadIncludeText(const std::string& path) {
    const bool stdinput = path == "-";
    const std::string shown = stdinput ? std::string("standard input") : QuotePath(path);
    int fd = STDIN_FILENO;
    if (!stdinput) {
        do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) throw Error("cannot read " + shown + ": " + std::strerror(errno));
    }
    struct Closer {
        int fd;
        bool own;
        ~Closer() {
            if (own) ::close(fd);
        }
    } closer{fd, !stdinput};
    const std::string tooLarge = "cannot read " + shown + ": it is larger than " +
                                 std::to_string(kMaxIncludeFileBytes) + " bytes (4 MB), the most an include file may hold";

    // A regular file says its size: a large one is refused unread, and the
    // text is read into room of its own size.
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (static_cast<std::uintmax_t>(st.st_size) > kMaxIncludeFileBytes) throw Error(tooLarge);
        text.reserve(static_cast<std::size_t>(st.st_size) + 1);
    }
    char buffer[65536];
    while (true) {
        const std::size_t room = kMaxIncludeFileBytes + 1 - text.size();
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, room));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error("cannot read " + shown + ": " + std::strerror(errno));
        }
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxIncludeFileBytes) throw Error(tooLarge);
    }
    return text;
}

} // namespace fc
