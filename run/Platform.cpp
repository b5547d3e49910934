// The parts of the platform layer that stand on the system's own ones.
#include "run/Platform.h"

#include "core/Text.h"
#include "run/OutputFile.h"

namespace fc {

std::string ReadWholeFile(const std::string& path, std::size_t limit, const std::string& limitNote)
{
    const bool stdinput = path == "-";
    const std::string shown = stdinput ? std::string("standard input") : QuotePath(path);
    platform::ReadableFile file = platform::ReadableFile::StandardInput();
    if (!stdinput) {
        platform::OpenFailure failure;
        if (!file.Open(path, failure)) throw Error("cannot read " + shown + ": " + failure.reason);
    }
    std::string bytes, reason;
    switch (file.ReadRest(bytes, limit, reason)) {
    case platform::ReadEnd::Whole:
        return bytes;
    case platform::ReadEnd::TooLarge:
        throw Error("cannot read " + shown + ": it is larger than " + std::to_string(limit) + " bytes" + limitNote);
    case platform::ReadEnd::Failed:
        break;
    }
    throw Error("cannot read " + shown + ": " + reason);
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    const auto ia = IdentifyFile(a);
    return ia && ia == IdentifyFile(b);
}

bool StdinIsFile(const std::string& path)
{
    const auto in = IdentifyStdin();
    return in && in == IdentifyFile(path);
}

} // namespace fc
