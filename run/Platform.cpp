// The parts of the platform layer that stand on the system's own ones.
#include "run/Platform.h"

#include "core/Text.h"
#include "platform/Path.h"
#include "run/OutputFile.h"
#include "run/Settings.h"

#include <filesystem>

namespace fc {
namespace {

// Reads whole inputs into memory and keeps output from landing on a file the run reads. A
// SourceFile gathers the identities of the inputs, each with a kind and a printable name;
// CheckTarget compares an output path's identity against them and throws when they match.
// Comparing identities rather than path text lets two spellings of one file count as the same.
bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(PathFromUtf8(path), ec);
}

}  // namespace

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
    // Whole and TooLarge leave the function inside the switch; only Failed reaches the last throw,
    // which uses the reason set by ReadRest.
    switch (file.ReadRest(bytes, limit, reason)) {
    case platform::ReadEnd::Whole: return bytes;
    case platform::ReadEnd::TooLarge:
        throw Error("cannot read " + shown + ": it is larger than " + std::to_string(limit) + " bytes" + limitNote);
    case platform::ReadEnd::Failed: break;
    }
    throw Error("cannot read " + shown + ": " + reason);
}

SourceFile SourceFile::AtPath(const std::string& path, std::string_view kind)
{
    SourceFile source;
    // A file that cannot be identified adds no entry and raises no error here, so the result may
    // be empty.
    if (const auto id = IdentifyFile(path)) source.inputs_.push_back({*id, std::string(kind), QuotePath(path)});
    return source;
}

SourceFile SourceFile::StandardInput(std::string_view kind)
{
    SourceFile source;
    const auto stamp = platform::ReadableFile::StandardInput().Stamp();
    // Only a regular file is recorded: a pipe or terminal on standard input leaves the list empty.
    if (stamp && stamp->regular) source.inputs_.push_back({stamp->id, std::string(kind), "(standard input)"});
    return source;
}

SourceFile& SourceFile::Add(const std::string& path, std::string_view kind)
{
    return Add(path == "-" ? StandardInput(kind) : AtPath(path, kind));
}

SourceFile& SourceFile::Add(const SourceFile& other)
{
    inputs_.insert(inputs_.end(), other.inputs_.begin(), other.inputs_.end());
    return *this;
}

const SourceFile::Input* SourceFile::Find(const FileIdentity& file) const
{
    // The first match wins, so a file added under two kinds is described by the earlier one.
    for (const Input& input : inputs_)
        if (input.id == file) return &input;
    return nullptr;
}

std::string SourceFile::What(const FileIdentity& file) const
{
    const Input* input = Find(file);
    return input ? "it is the " + input->kind + " " + input->shown : std::string("it is an input of this run");
}

SourceFile InputsOf(const ConversionRequest& request)
{
    SourceFile inputs = SourceFile::AtPath(request.font.file);
    for (const GlyphSource& glyph : request.glyphs)
        if (!glyph.file.empty()) inputs.Add(glyph.file, "glyph font file");
    return inputs;
}

void CheckTarget(const std::string& path, const SourceFile& source)
{
    const auto stamp = platform::StampAt(path);
    if (!stamp) return;  // nothing there yet, or nothing to look at: the write will tell
    if (source.Is(stamp->id)) throw Error("cannot write " + QuotePath(path) + ": " + source.What(stamp->id));
    // Being non-regular is not enough to refuse: a device such as /dev/null passes, a folder does
    // not.
    if (!stamp->regular && IsFolder(path)) throw Error("cannot write " + QuotePath(path) + ": it is a folder");
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    const auto ia = IdentifyFile(a);
    // Testing `ia` first matters: two empty optionals compare equal, so two missing files would
    // otherwise count as the same.
    return ia && ia == IdentifyFile(b);
}

bool StdinIsFile(const std::string& path)
{
    const auto in = IdentifyStdin();
    return in && in == IdentifyFile(path);
}

}  // namespace fc
