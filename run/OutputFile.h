// Delivering the include text (command line, Save As): to a descriptor, or to a file that is
// replaced only when the whole text was written.
#pragma once

#include "run/Platform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

// Writes every byte to the file descriptor; throws fc::Error naming `what`.
void WriteAll(int fd, std::string_view bytes, const std::string& what);

struct ConversionRequest;

// The files the bytes were made from (every input of a run: the table's
// font, a glyph's font, the program, the project, a checked include file),
// each known by its identity (device and inode, or volume and file index),
// so that no output replaces one of them under any name: through a hard
// link or a symbolic link as well.
class SourceFile {
public:
    SourceFile() = default;  // none
    // The file at `path` (after links); none when the path is empty or names nothing.
    // `kind` names it in the refusal: "input font file", or "checked file"
    // for a picture drawn from an include file.
    static SourceFile AtPath(const std::string& path, std::string_view kind = "input font file");
    // Standard input when it is a regular file (a shell's "< file"); none otherwise.
    static SourceFile StandardInput(std::string_view kind);
    // Another input of the same run: the file at `path` ("-": standard
    // input), as AtPath names it.
    SourceFile& Add(const std::string& path, std::string_view kind);
    SourceFile& Add(const SourceFile& other);

    // Whether the file is one of the inputs.
    bool Is(const FileIdentity& file) const { return Find(file) != nullptr; }
    // "it is the input font file 'font.ttf'": the input the file is.
    std::string What(const FileIdentity& file) const;

private:
    struct Input {
        FileIdentity id;
        std::string kind, shown;
    };
    const Input* Find(const FileIdentity& file) const;
    std::vector<Input> inputs_;
};

// The files a conversion reads: the table's font file and each glyph's own.
SourceFile InputsOf(const ConversionRequest& request);

// Refuses, before anything is written, a target ReplaceFile would refuse
// for what it is: the source under any name, or a folder. A run with two
// targets checks both first, so that it writes neither when one of them
// would fail so.
void CheckTarget(const std::string& path, const SourceFile& source);

// Writes the bytes to a file of its own in the folder of `path` and gives it
// the name `path` only once all of them are written: where the file system
// has O_TMPFILE the file has no name until then, so a process killed while
// writing leaves nothing behind; elsewhere it is a hidden temporary file that
// is renamed over `path` (no flush to disk: the rename alone keeps a partial
// file from ever standing under the name). On any failure nothing is left,
// an existing file at `path` is left as it was, and fc::Error says what failed.
// A new file gets the usual permissions (0666 less the umask); a replaced one
// keeps its own.
// - A symbolic link stays a link: the file it finally points to is replaced.
//   A link in a sticky folder that everyone may write to (such as /tmp) is
//   followed only when it belongs to the folder's owner or to the user
//   running the program, as the kernel's protected_symlinks rule has it: one
//   planted there by another user is refused, at every hop of a chain.
// - An existing target that is no regular file (a device such as /dev/null or
//   /dev/stdout, a FIFO, a socket) is written into directly; a folder is an error.
// - A target that is `source` (same device and inode, under any name) is
//   refused and left untouched.
void ReplaceFile(const std::string& path, std::string_view bytes, const SourceFile& source);
// The same with the input font file, when not empty, as the source.
void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& inputFont = {},
                 std::string_view inputKind = "input font file");

// Readies the folder a batch writes its files into, once before any table is
// made: a missing folder is created (0777 less the umask) when the folder it
// would be in exists. Throws fc::Error when it is no folder, cannot be
// created or cannot be written into.
void PrepareOutputFolder(const std::string& dir);

// A path as messages show it: quoted, its control characters escaped.
std::string QuotePath(std::string_view path);
// The same without the quotes (FILE:LINE: in --check's report). On Windows
// a backslash, the separator there, is shown as it is.
std::string VisiblePath(std::string_view path);

}  // namespace fc
