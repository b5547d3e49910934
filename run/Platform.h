// What the command line needs from the operating system beyond standard C++:
// its arguments, binary standard streams, whole files read into memory, and
// file identity. The files themselves are the platform library's
// (platform/File.h); what differs per system here is in PlatformPosix.cpp
// and PlatformWin.cpp, the rest in Platform.cpp. Paths are UTF-8 on both.
#pragma once

#include "platform/File.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fc {

// The program's arguments after its name, as UTF-8. On Windows main()'s argv
// is in the ANSI code page, which turns the characters of a file name it
// cannot hold into '?'; the arguments are read again from the UTF-16 command
// line there.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Puts standard input, output and error in binary mode, so that the include
// text's CR LF and a PNG reach a pipe or file byte for byte (Windows starts
// them in text mode, which turns LF into CR LF and stops reading at Ctrl-Z).
// Nothing to do on POSIX systems.
void SetBinaryStdio();

// The whole file at `path`, or standard input for "-", as bytes. More than
// `limit` bytes is refused before they are all in memory (a file that says
// it is larger, unread). Throws fc::Error "cannot read 'PATH': reason" (or
// "cannot read standard input: ..."); past the limit the reason is "it is
// larger than LIMIT bytes" followed by `limitNote`.
std::string ReadWholeFile(const std::string& path, std::size_t limit, const std::string& limitNote = {});

// Which file a name reaches (platform/File.h).
using platform::FileIdentity;
using platform::IdentifyFile;
using platform::IdentifyStdin;

// Whether both names reach one existing file; false when either cannot be
// looked at.
bool IsSameFile(const std::string& a, const std::string& b);
// Whether standard input reads from the file at `path`.
bool StdinIsFile(const std::string& path);

// Whether two output names reach one file, or would once it is made: the
// same existing file, or the same name in one folder (on Windows without
// regard to case, as its file systems compare names).
bool SameOutputTarget(const std::string& a, const std::string& b);

}  // namespace fc
