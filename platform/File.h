// Files as the system has them, for every layer above: which file a name
// reaches, whether it is still as it was, its bytes mapped where they lie or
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

private:
    friend class MappedFile;
    void Close();
#ifdef _WIN32
    void* handle_ = nullptr;  // HANDLE
#else
    int fd_ = -1;
#endif
    bool owned_ = true;
};

// A file's bytes mapped into memory for reading, so that only the pages read
// come from the disk, and repeated runs find them in the system's cache
// rather than in memory of their own (POSIX systems; elsewhere Map says no).
// A file cut short under the mapping would kill the process with SIGBUS on
// a read past its new end, and a disk that fails a page the same: instead,
// the first such read turns the whole mapping into zeros, marks it damaged
// and goes on, for the reader to fail cleanly once it looks (Damaged).
// Writes into the file show through the mapping as they happen: a reader
// that must not mix two versions compares the file's stamp after it read.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the first `size` bytes of the open file. False, mapping nothing,
    // where the system cannot: an empty file, a file system without
    // mappings, a process with too many mapped files at once, a system
    // without the guard against SIGBUS. The caller then reads the file whole.
    bool Map(const ReadableFile& file, std::size_t size);
    bool IsMapped() const { return data_ != nullptr; }
    const unsigned char* Data() const { return static_cast<const unsigned char*>(data_); }
    std::size_t Size() const { return size_; }
    // Whether a page could not be read since the mapping was made; from
    // then on every byte of the mapping reads as zero. Safe to ask from any
    // thread.
    bool Damaged() const;

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
    int slot_ = -1;  // the guard's record of the mapping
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
