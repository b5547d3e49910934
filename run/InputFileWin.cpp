// fc::ReadIncludeText for Windows: the behaviour of InputFile.cpp on the
// portable whole-file reader, which reads through UTF-16 names and in
// binary, so that CR LF and Ctrl-Z reach the reader as they are.
#include "run/InputFile.h"

#include "run/Platform.h"
#include "writer/Reader.h"

namespace fc {

std::string ReadIncludeText(const std::string& path)
{
    return ReadWholeFile(path, kMaxIncludeFileBytes, " (4 MB), the most an include file may hold");
}

} // namespace fc
