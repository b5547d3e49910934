// Delivering the include text (command line, Save As): to a descriptor, or to a file that is
// replaced only when the whole text was written.
#pragma once

#include <string>
#include <string_view>

namespace fc {

// Writes every byte to the file descriptor; throws fc::Error naming `what`.
void WriteAll(int fd, std::string_view bytes, const std::string& what);

// Writes the bytes to a temporary file next to `path`, flushes it to disk and
// renames it over `path`. On any failure the temporary file is removed, an
// existing file at `path` is left as it was, and fc::Error says what failed.
// A new file gets the usual permissions (0666 less the umask); a replaced one
// keeps its own.
void ReplaceFile(const std::string& path, std::string_view bytes);

} // namespace fc
