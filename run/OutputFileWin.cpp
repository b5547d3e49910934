// fc::WriteAll and fc::ReplaceFile for Windows: the behaviour of
// OutputFile.cpp, with the system's own calls. Names are UTF-8 and reach the
// system as UTF-16, so any file name works whatever the ANSI code page is.
#include "run/OutputFile.h"
#include "platform/Windows.h"

#include "core/Text.h"

#include <algorithm>
#include <io.h>
#include <random>

namespace fc {
namespace {

using win::Handle;

// WriteFile takes at most a DWORD; a console takes less at a time anyway.
constexpr std::size_t kChunk = 1u << 24;

void WriteAllTo(HANDLE h, std::string_view bytes, const std::string& what)
{
    while (!bytes.empty()) {
        DWORD n = 0;
        if (!::WriteFile(h, bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kChunk)), &n, nullptr))
            throw Error("cannot write " + what + ": " + win::SystemMessage(::GetLastError()));
        if (n == 0) throw Error("cannot write " + what + ": nothing was taken");
        bytes.remove_prefix(n);
    }
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// A file of our own beside the target, removed unless the replacement took
// it over. CREATE_NEW makes it exclusively: a name that exists, whoever made
// it, is never opened. It inherits the folder's permissions like any new file.
class TempFile {
public:
    TempFile() = default;
    ~TempFile()
    {
        handle_.Close();
        if (!created_ || kept_) return;
        const std::wstring name = win::ApiPath(name_);
        // A read-only file (the attribute it took over) must lose it to go.
        if (!::DeleteFileW(name.c_str()) && ::GetLastError() == ERROR_ACCESS_DENIED &&
            ::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL))
            ::DeleteFileW(name.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Tries names `prefix` + six random letters until one is free; false
    // with the system's error code otherwise.
    bool Create(const std::wstring& prefix, DWORD& error, DWORD flags = 0)
    {
        static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        // The process id and the clock make the seed differ between processes
        // even where random_device is weak.
        LARGE_INTEGER now{};
        ::QueryPerformanceCounter(&now);
        thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(now.QuadPart) ^
                                            (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32)};
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::wstring name = prefix;
            for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters / sizeof kLetters[0] - 1)];
            HANDLE h = ::CreateFileW(win::ApiPath(name).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | flags, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                handle_.Reset(h);
                name_ = std::move(name);
                created_ = true;
                return true;
            }
            error = ::GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
        }
        error = ERROR_FILE_EXISTS;
        return false;
    }
    HANDLE Get() const { return handle_.Get(); }
    const std::wstring& Name() const { return name_; }
    bool Close() { return handle_.Close(); }
    void Keep() { kept_ = true; }

private:
    Handle handle_{};
    std::wstring name_;
    bool created_ = false;
    bool kept_ = false;
};

// Writes into an existing device (NUL, CON, a COM port, a named pipe).
// Returns false when the name turns out to open a disk file after all.
bool WriteIntoDevice(const std::wstring& path, std::string_view bytes, const std::string& shown)
{
    Handle h(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr));
    if (!h.Valid()) throw Error("cannot write " + shown + ": " + win::SystemMessage(::GetLastError()));
    if (::GetFileType(h.Get()) == FILE_TYPE_DISK) return false;
    WriteAllTo(h.Get(), bytes, shown);
    if (!h.Close()) throw Error("cannot write " + shown + ": " + win::SystemMessage(::GetLastError()));
    return true;
}

// The name a handle's file has once every link is followed ("\\?\C:\...").
std::optional<std::wstring> FinalPath(HANDLE h)
{
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD n = ::GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return std::nullopt;
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.assign(n + 1, L'\0');
    }
    return std::nullopt;
}

// The temporary file's name prefix for the target `fileName` in `dir`
// (which ends in a separator): ".name." and six letters, or a short one where
// that would pass the 255 UTF-16 units that NTFS, FAT and exFAT allow a name,
// so that a valid target name never fails for it.
std::wstring TempPrefix(const std::wstring& dir, const std::wstring& fileName)
{
    const std::wstring own = L"." + fileName + L".";
    return dir + (own.size() + 6 <= 255 ? own : std::wstring(L".fc."));
}

// The folder part of a name as the user wrote it, for messages: "C:\" and
// "\" keep their separator, other folders lose it.
std::string ShownFolder(const std::string& path)
{
    const std::size_t end = path.find_last_of("\\/");
    if (end == std::string::npos) return std::string(".");
    return path.substr(0, end == 0 || path[end - 1] == ':' ? end + 1 : end);
}

// The longest name the system takes, in UTF-16 units; messages show no more
// of a path than that.
constexpr std::size_t kLongestPath = 32767;

}  // namespace

void WriteAll(int fd, std::string_view bytes, const std::string& what)
{
    // The descriptor's system handle takes the bytes as they are, whatever
    // mode the C runtime has the descriptor in.
    // (A C runtime newer than msvcrt.dll stops the program on a negative
    // descriptor instead of returning an error, hence the check first.)
    const auto h = fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE || h == nullptr)
        throw Error("cannot write " + what + ": " + win::SystemMessage(ERROR_INVALID_HANDLE));
    WriteAllTo(h, bytes, what);
}

// Backslashes stay single in UTF-8 text on Windows (core/font/Basics.h).
std::string QuotePath(std::string_view path)
{
    return QuoteExcerpt(path, kLongestPath, TextKind::Utf8);
}

std::string VisiblePath(std::string_view path)
{
    return VisibleText(path, kLongestPath, TextKind::Utf8);
}

void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& inputFont,
                 std::string_view inputKind)
{
    ReplaceFile(path, bytes, SourceFile::AtPath(inputFont, inputKind));
}

void ReplaceFile(const std::string& path, std::string_view bytes, const SourceFile& source)
{
    const std::string shown = QuotePath(path);
    const auto fail = [&](const std::string& reason) { return Error("cannot write " + shown + ": " + reason); };
    const auto refuseSource = [&](const FileIdentity& id) {
        if (source.Is(id)) throw Error("cannot write " + shown + ": " + source.What(id));
    };
    const auto wide = win::Widen(path);
    if (!wide) throw fail("the name is not valid UTF-8");

    // What the name reaches now: nothing, a device, a folder or a file.
    std::wstring target = win::FullPath(*wide);
    // What the replaced file's own attributes say about how it is shown,
    // indexed and written goes over to the new file, as the POSIX side keeps
    // a replaced file's mode: a read-only file is replaced (as a file of
    // mode 0444 is) and the new one is read-only too.
    DWORD keptAttributes = 0;
    bool linked = false;
    if (!wide->empty()) {
        Handle h(win::OpenToLookAt(*wide));
        if (!h.Valid()) {
            const DWORD err = ::GetLastError();
            if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) {
                // A device may refuse to be opened only to be looked at (the
                // console does); opened for writing it says what it is.
                if (StartsWith(target, LR"(\\.\)") && WriteIntoDevice(*wide, bytes, shown)) return;
                throw fail(win::SystemMessage(err));
            }
        } else if (::GetFileType(h.Get()) != FILE_TYPE_DISK) {
            const auto id = win::IdentifyHandle(h.Get());
            if (id) refuseSource(*id);
            h.Close();
            if (WriteIntoDevice(*wide, bytes, shown)) return;
        } else {
            BY_HANDLE_FILE_INFORMATION info{};
            if (!::GetFileInformationByHandle(h.Get(), &info)) throw fail(win::SystemMessage(::GetLastError()));
            const auto id = win::IdentifyHandle(h.Get());
            if (id) refuseSource(*id);
            if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) throw fail("it is a folder");
            keptAttributes = info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_READONLY);
            // A symbolic link stays a link: the file it finally reaches is
            // replaced, beside which the temporary file must then be made.
            const DWORD own = ::GetFileAttributesW(win::ApiPath(*wide).c_str());
            if (own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT)) {
                const auto reached = FinalPath(h.Get());
                if (!reached) throw fail(win::SystemMessage(::GetLastError()));
                target = *reached;
                linked = true;
            }
        }
    }

    // The target's folder (kept with its separator) and its name.
    const std::size_t slash = target.find_last_of(L"\\/");
    const std::wstring dir = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
    const std::wstring fileName = slash == std::wstring::npos ? target : target.substr(slash + 1);
    if (fileName.empty() || fileName == L"." || fileName == L".." || (fileName.size() == 2 && fileName[1] == L':'))
        throw fail("not a file name");

    // The temporary file lives in the target's folder so that the
    // replacement stays on one volume and happens in one step.
    TempFile temp;
    DWORD err = 0;
    if (!temp.Create(TempPrefix(dir, fileName), err)) {
        // The folder as the user named it, unless a link led elsewhere.
        const std::string shownDir = linked ? win::Narrow(dir) : ShownFolder(path);
        throw fail("cannot create a file in " + QuotePath(shownDir) + ": " + win::SystemMessage(err));
    }
    // No flush to disk: like a compiler's output, the file is as durable as
    // the file system makes it; the replacement alone keeps a partial file
    // from ever standing under the name.
    WriteAllTo(temp.Get(), bytes, shown);
    if (keptAttributes != 0) {
        FILE_BASIC_INFO basic{};  // times of zero stay as they are
        basic.FileAttributes = keptAttributes;
        if (!::SetFileInformationByHandle(temp.Get(), FileBasicInfo, &basic, sizeof basic))
            throw fail(win::SystemMessage(::GetLastError()));
    }
    if (!temp.Close()) throw fail(win::SystemMessage(::GetLastError()));

    // MoveFileExW renames in one step, replacing what stands under the name.
    // ReplaceFileW is not used: it moves the old file aside first and can
    // fail between its steps with neither file under the name, and Wine's
    // version is bound to MAX_PATH and leaves its own temporary file behind
    // when it fails.
    // Windows refuses to replace a read-only file: the attribute is taken
    // off for the replacement (the new file has it) and put back should the
    // replacement fail.
    const std::wstring targetName = win::ApiPath(target);
    const DWORD targetAttributes = ::GetFileAttributesW(targetName.c_str());
    const bool readOnly = targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & FILE_ATTRIBUTE_READONLY);
    if (readOnly && !::SetFileAttributesW(targetName.c_str(), targetAttributes & ~FILE_ATTRIBUTE_READONLY))
        throw fail(win::SystemMessage(::GetLastError()));
    if (!::MoveFileExW(win::ApiPath(temp.Name()).c_str(), targetName.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD err = ::GetLastError();
        if (readOnly) ::SetFileAttributesW(targetName.c_str(), targetAttributes);
        throw fail(win::SystemMessage(err));
    }
    temp.Keep();
}

void PrepareOutputFolder(const std::string& dir)
{
    const std::string shown = QuotePath(dir);
    const auto wide = win::Widen(dir);
    if (!wide || wide->empty()) throw Error("cannot use the folder " + shown + ": not a valid folder name");
    const std::wstring name = win::ApiPath(*wide);
    DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = ::GetLastError();
        if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND)
            throw Error("cannot use the folder " + shown + ": " + win::SystemMessage(err));
        // As mkdir does without -p: the folder it would be in must exist.
        if (!::CreateDirectoryW(name.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            throw Error("cannot create the folder " + shown + ": " + win::SystemMessage(::GetLastError()));
        attributes = ::GetFileAttributesW(name.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            throw Error("cannot use the folder " + shown + ": " + win::SystemMessage(::GetLastError()));
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) throw Error("cannot use the folder " + shown + ": not a folder");
    // Whether a file may be made there is up to the folder's access list,
    // which only the attempt answers: a file of our own, gone when closed.
    std::wstring folder = win::FullPath(*wide);
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    TempFile probe;
    DWORD err = 0;
    if (!probe.Create(TempPrefix(folder, L"probe"), err, FILE_FLAG_DELETE_ON_CLOSE))
        throw Error("cannot write into the folder " + shown + ": " + win::SystemMessage(err));
}

}  // namespace fc
