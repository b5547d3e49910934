// Files as the system has them, for every layer above: which file a name
// reaches, whether it is still as it was, its bytes read at a position or
// read whole. Paths are UTF-8 on every system. Failures come back as the
// system's reason, without the word "cannot": each caller says what it was
// doing ("Font file 'x' cannot be read: ...", "cannot read 'x': ...").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fc::platform {

// Which file a name reaches, whatever name and links lead there: device and
// inode on POSIX systems, volume serial number and file index on Windows
// (where stat() gives every file the inode 0).
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A file as it stands: its identity, size and last change. The same stamp
// twice means the file was not written in between (as far as the file
// system's clock tells writes apart).
struct FileStamp {
    FileIdentity id;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds on POSIX, 100 ns steps on Windows
    bool regular = false;  // a regular file, not a folder, device or pipe
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Why an open failed: the system's reason, and whether the name reaches
// nothing at all (no such file or folder, or a name no file can have).
struct OpenFailure {
    std::string reason;
    bool missing = false;
    bool special = false;  // OpenRegular: the name reaches something other than a regular file
};

// How a whole read ended.
enum class ReadEnd { Whole, TooLarge, Failed };

// A file open for reading, closed when this goes.
class ReadableFile {
public:
    ReadableFile() = default;
    ~ReadableFile();
    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile& operator=(ReadableFile&& other) noexcept;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    // Opens an existing file or device for reading. On Windows every kind
    // of sharing is allowed, so a file the system or another program holds
    // open still reads, and may be renamed or deleted meanwhile as on POSIX.
    // False, with the reason in `failure`, when it cannot.
    bool Open(const std::string& path, OpenFailure& failure);
    // Opens a regular file for reading as Open does, without ever waiting:
    // a FIFO (whose open() waits for a writer), a device, a folder, or a
    // file of the system's own file systems (/proc, /sys: /proc/kmsg says it
    // is a regular file and waits for the kernel's next message) is refused
    // at once, with `failure.special` set and the reason in words.
    bool OpenRegular(const std::string& path, OpenFailure& failure);
    // Standard input, not owned: closing this leaves it open.
    static ReadableFile StandardInput();
    bool IsOpen() const;

    // The open file's stamp now, or nothing when the system gives none (a
    // console, most pipes).
    std::optional<FileStamp> Stamp() const;

    // Everything from the current position to the end (a file, a pipe, a
    // terminal) appended to `bytes`. A file whose stamp says it is larger
    // than `limit` is refused unread; endless input is read only one byte
    // past the limit. TooLarge or Failed (with `reason`) otherwise.
    ReadEnd ReadRest(std::string& bytes, std::size_t limit, std::string& reason) const;

    // Up to `count` bytes from `offset` into `buffer`, without moving any
    // position: several threads may read one file at once. The bytes read,
    // fewer only at the end of the file; -1 with `reason` on a failure.
    long long ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::string& reason) const;

private:
    void Close();
#ifdef _WIN32
    void* handle_ = nullptr;  // HANDLE
#else
    int fd_ = -1;
#endif
    bool owned_ = true;
};

// The stamp of the file or folder a name reaches (links followed), or
// nothing when it cannot be looked at.
std::optional<FileStamp> StampAt(const std::string& path);
// Its identity alone.
std::optional<FileIdentity> IdentifyFile(const std::string& path);
// What standard input reads from, or nothing (a console, or a pipe where the
// system gives no identity).
std::optional<FileIdentity> IdentifyStdin();

}  // namespace fc::platform
