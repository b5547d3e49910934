// Reading an include file to check (--check): from a file or from standard
// input, never more than the reader reads.
#pragma once

#include <string>

namespace fc {

// The whole text of the file at `path`, or of standard input for "-".
// Reading stops one byte past kMaxIncludeFileBytes, so that /dev/zero or an
// endless pipe ends at once; fc::Error says that the input is too large, or
// why it cannot be read.
std::string ReadIncludeText(const std::string& path);

}  // namespace fc
