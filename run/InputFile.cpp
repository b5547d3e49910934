#include "run/InputFile.h"

#include "run/Platform.h"
#include "writer/Reader.h"

namespace fc {

std::string ReadIncludeText(const std::string& path)
{
    // The platform's reader: binary, UTF-16 names on Windows, and a file
    // that says it is too large refused unread.
    return ReadWholeFile(path, kMaxIncludeFileBytes, " (4 MB), the most an include file may hold");
}

}  // namespace fc
