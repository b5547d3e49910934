// Delivering the include text (command line, Save As): to a descriptor, or to a file that is
// replaced only when the whole text was written.
#pragma once

#include <string>
#include <string_view>

namespace fc {

// Writes every byte to the file descriptor; throws fc::Error naming `what`.
void WriteAll(int fd, std::string_view bytes, const std::string& what);

// Writes the bytes to a temporary file next to `path` and renames it over
// `path` (no flush to disk: the rename alone keeps a partial file from ever
// standing under the name). On any failure the temporary file is removed, an
// existing file at `path` is left as it was, and fc::Error says what failed.
// A new file gets the usual permissions (0666 less the umask); a replaced one
// keeps its own.
// - A symbolic link stays a link: the file it finally points to is replaced.
// - An existing target that is no regular file (a device such as /dev/null or
//   /dev/stdout, a FIFO, a socket) is written into directly; a folder is an error.
// - `inputFont`, when not empty, is the font file the text was made from: a
//   target that is that same file (same device and inode, under any name) is
//   refused and left untouched. `inputKind` names it in that message ("input
//   font file", or "checked file" for a picture drawn from an include file).
void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& inputFont = {},
                 std::string_view inputKind = "input font file");

} // namespace fc
