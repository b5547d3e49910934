// The FreeType library, font files and the faces opened on them.
#include "core/font/FreeTypeFace.h"
#include "platform/LargeBlocks.h"
#include "platform/Path.h"
#ifdef FC_FREETYPE_PNG_SONAME
#include "core/font/FreeTypePng.h"
#endif

#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_FONT_FORMATS_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

namespace fc::detail {

using platform::FileStamp;

namespace {

// Where a face is opened on the file's bytes read whole when it is opened:
// the web page, which holds its fonts in memory already (they came as
// bytes), and Windows, where a file held open cannot be replaced by another
// (a font tool saving the font by renaming over it would fail while the
// desktop program keeps the font). Everywhere else the face reads the file
// as it needs it, through positional reads from the system's cache: only
// the tables and glyphs a conversion touches.
#if defined(__EMSCRIPTEN__) || defined(_WIN32)
constexpr bool kFacesFromMemory = true;
#else
constexpr bool kFacesFromMemory = false;
#endif

// Reads up to kSmallRead bytes are served from blocks of kBlockBytes that
// start on a multiple of kSmallRead, so that one block holds any of them.
constexpr std::size_t kSmallRead = 4096;
constexpr std::size_t kBlockBytes = 2 * kSmallRead;

std::mutex gHookLock;
std::function<void(const std::string&)> gReadHook;  // under gHookLock
std::atomic<bool> gHasReadHook{false};

void CallReadHook(const std::string& path)
{
    if (!gHasReadHook.load(std::memory_order_acquire)) return;
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(gHookLock);
        hook = gReadHook;
    }
    if (hook) hook(path);
}

std::string Shown(const std::string& path)
{
    return "Font file " + Quoted(path);
}

// What a look at the file found against the stamp it had when it was
// opened, or nothing when it is unchanged.
std::optional<std::string> Changed(const std::string& path, const FileStamp& then, const FileStamp& now)
{
    if (now == then) return std::nullopt;
    if (now.size < then.size)
        return Shown(path) + " was cut short while it was being read; convert again once it is whole";
    return Shown(path) + " changed while it was being read; convert again";
}

std::string NotAFile(const std::string& path)
{
    return "Font file " + Quoted(path) + " does not exist or is not a file";
}

}  // namespace

namespace {

// FreeType's memory: malloc's, but for its large blocks (the tables it
// copies from a file read through a stream, the indexes it builds over
// them), which come from platform::AllocateLarge while it has room.
constexpr long kLargeBlock = 64 * 1024;

void* FtAlloc(FT_Memory, long size)
{
    if (size >= kLargeBlock)
        if (void* block = platform::AllocateLarge(static_cast<std::size_t>(size))) return block;
    return std::malloc(static_cast<std::size_t>(size));
}

void FtFree(FT_Memory, void* block)
{
    if (!platform::FreeLarge(block)) std::free(block);
}

void* FtRealloc(FT_Memory memory, long size, long newSize, void* block)
{
    if (!platform::IsLargeBlock(block)) return std::realloc(block, static_cast<std::size_t>(newSize));
    void* moved = FtAlloc(memory, newSize);
    if (!moved) return nullptr;
    std::memcpy(moved, block, static_cast<std::size_t>(std::min(size, newSize)));
    FtFree(memory, block);
    return moved;
}

FT_MemoryRec_ gMemory{nullptr, &FtAlloc, &FtFree, &FtRealloc};

}  // namespace

// FT_Init_FreeType's steps, with the memory above.
FtLibrary::FtLibrary()
{
    if (FT_New_Library(&gMemory, &lib_) != 0) throw Error("FreeType could not be initialised");
    FT_Add_Default_Modules(lib_);
    FT_Set_Default_Properties(lib_);
    // Pin the bytecode interpreter so FREETYPE_PROPERTIES cannot change the output.
    FT_UInt version = TT_INTERPRETER_VERSION_35;
    if (FT_Property_Set(lib_, "truetype", "interpreter-version", &version) != 0) {
        FT_Done_Library(lib_);
        throw Error("FreeType's TrueType interpreter cannot be set to version 35, which the glyphs are drawn with");
    }
}

FtLibrary::~FtLibrary()
{
    FT_Done_Library(lib_);
}

std::string FileStem(const std::string& path)
{
    return Utf8FromPath(PathFromUtf8(path).stem());
}

void SetFontReadHookForTests(std::function<void(const std::string& path)> hook)
{
    std::lock_guard<std::mutex> lock(gHookLock);
    gHasReadHook.store(static_cast<bool>(hook), std::memory_order_release);
    gReadHook = std::move(hook);
}

std::shared_ptr<const FontFile> OpenFontFile(const std::string& path)
{
    auto font = std::make_shared<FontFile>();
    font->path = path;
    platform::OpenFailure failure;
    if (!font->file.OpenRegular(path, failure)) {
        if (failure.missing) throw Error(NotAFile(path));
        throw Error(Shown(path) + " cannot be read: " + failure.reason);
    }
    const std::optional<FileStamp> stamp = font->file.Stamp();
    if (!stamp || !stamp->regular) throw Error(NotAFile(path));
    if (stamp->size > kMaxFontFileBytes) throw Error(Shown(path) + " is too large to be a font");
    font->stamp = *stamp;
    if (!kFacesFromMemory) return font;
    CallReadHook(path);
    std::string reason;
    const platform::ReadEnd end = font->file.ReadRest(font->bytes, static_cast<std::size_t>(kMaxFontFileBytes), reason);
    if (end == platform::ReadEnd::TooLarge) throw Error(Shown(path) + " is too large to be a font");
    if (end == platform::ReadEnd::Failed) throw Error(Shown(path) + " cannot be read: " + reason);
    // The bytes are the font only when the file was the same all through
    // the read: a file cut, grown or written meanwhile gave some other bytes.
    const std::optional<FileStamp> after = font->file.Stamp();
    if (!after) throw Error(Shown(path) + " cannot be read: its size and time can no longer be looked at");
    FileStamp read = *after;
    if (read == font->stamp) read.size = static_cast<std::int64_t>(font->bytes.size());
    if (const auto changed = Changed(path, font->stamp, read)) throw Error(*changed);
    font->file = platform::ReadableFile();  // closed: the bytes are all a face needs
    return font;
}

FileStamp StampOfPath(const std::string& path)
{
    const std::optional<FileStamp> stamp = platform::StampAt(path);
    if (stamp && stamp->regular) return *stamp;
    // The reason in words (a folder, a FIFO, a device), as opening it gives.
    if (stamp) OpenFontFile(path);
    throw Error(NotAFile(path));
}

SharedFace::SharedFace(std::shared_ptr<FtLibrary> lib, std::shared_ptr<const FontFile> file, int index)
    : lib_(std::move(lib)), file_(std::move(file))
{
    std::lock_guard<std::mutex> lock(lib_->Lock());
    FT_Error error;
    if (file_->ReadWhole()) {
        error = FT_New_Memory_Face(lib_->Get(), reinterpret_cast<const FT_Byte*>(file_->bytes.data()),
                                   static_cast<FT_Long>(file_->bytes.size()), index, &face_);
    } else {
        // FreeType reads through the stream into memory of its own (a
        // stream without a base has every frame allocated and read): what
        // it checked once stays what it follows later, whatever happens to
        // the file. The stream is the face's, and outlives it.
        stream_.size = static_cast<unsigned long>(file_->stamp.size);
        stream_.descriptor.pointer = this;
        stream_.read = &SharedFace::Read;
        stream_.close = &SharedFace::Close;
        FT_Open_Args args{};
        args.flags = FT_OPEN_STREAM;
        args.stream = &stream_;
        error = FT_Open_Face(lib_->Get(), &args, index, &face_);
    }
    CheckFile();
    if (Failed()) {
        if (error == 0 && face_) FT_Done_Face(face_);
        throw Error(failure_);
    }
    if (error != 0 || !face_) throw Error(Shown(file_->path) + " could not be read as a font");
    // FreeType's BDF driver parses the whole file as it opens it and keeps
    // nothing of it: what happens to the file afterwards cannot reach the face.
    const char* format = FT_Get_Font_Format(face_);
    parsedWhole_ = format && std::strcmp(format, "BDF") == 0;
#ifdef FC_FREETYPE_PNG_SONAME
    // A colour font may hold PNG glyphs: libpng is loaded for them now,
    // where FreeType is linked into the program (FreeTypePng.h).
    if (FT_HAS_COLOR(face_)) {
        std::string why;
        if (!LoadFreeTypePng(&why)) {
            FT_Done_Face(face_);
            throw Error(Shown(file_->path) + " has colour glyphs, which cannot be drawn: " + why);
        }
    }
#endif
}

SharedFace::~SharedFace()
{
    std::lock_guard<std::mutex> lock(lib_->Lock());
    FT_Done_Face(face_);
}

unsigned long SharedFace::Read(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    return static_cast<SharedFace*>(stream->descriptor.pointer)->ReadFile(offset, buffer, count);
}

// FreeType asks with a count of 0 to seek, which fails past the end (as
// its own streams do); otherwise it wants the bytes read, and takes fewer
// as a broken font. A short or failed read is noted for the next look at
// the file, which tells a file cut or written from a disk that failed.
// Under the face's lock, or before the face is shared.
unsigned long SharedFace::ReadFile(unsigned long offset, unsigned char* buffer, unsigned long count)
{
    if (count == 0) return offset > stream_.size ? 1 : 0;
    CallReadHook(file_->path);
    const std::uint64_t at = offset;
    std::string reason;
    if (count <= kSmallRead) {
        Block* block = FindBlock(at);
        if (!block) {
            block = &blocks_[0];
            for (Block& b : blocks_)
                if (b.used < block->used) block = &b;
            if (!block->bytes) block->bytes = std::make_unique<unsigned char[]>(kBlockBytes);
            block->start = at / kSmallRead * kSmallRead;
            const long long n = file_->file.ReadAt(block->start, block->bytes.get(), kBlockBytes, reason);
            block->size = n > 0 ? static_cast<std::size_t>(n) : 0;
            if (n < 0) {
                readFailed_ = true;
                readFailure_ = reason;
                return 0;
            }
        }
        block->used = ++uses_;
        const std::uint64_t end = std::min<std::uint64_t>(at + count, block->start + block->size);
        const std::size_t have = end > at ? static_cast<std::size_t>(end - at) : 0;
        std::memcpy(buffer, block->bytes.get() + (at - block->start), have);
        if (have < count) Short(at, count);
        return static_cast<unsigned long>(have);
    }
    const long long n = file_->file.ReadAt(at, buffer, count, reason);
    if (n < 0) {
        readFailed_ = true;
        readFailure_ = reason;
        return 0;
    }
    if (static_cast<unsigned long long>(n) < count) Short(at, count);
    return static_cast<unsigned long>(n);
}

SharedFace::Block* SharedFace::FindBlock(std::uint64_t offset)
{
    const std::uint64_t start = offset / kSmallRead * kSmallRead;
    for (Block& block : blocks_)
        if (block.bytes && block.start == start) return &block;
    return nullptr;
}

// A read that reaches past the size the file had when it was opened ends
// early by right (FreeType reads some formats in chunks up to the end);
// one within it means the file is no longer as it was.
void SharedFace::Short(std::uint64_t offset, unsigned long count)
{
    if (offset + count <= stream_.size) readFailed_ = true;
}

void SharedFace::Check(bool look)
{
    if (look || readFailed_) CheckFile();
    if (Failed()) throw Error(failure_);
}

void SharedFace::CheckAtEnd()
{
    CheckFile(true);
    if (Failed()) throw Error(failure_);
}

// A file read as needed is looked at through the open file: what the reads
// gave is the font opened only while its stamp is the same. A file read
// whole is looked at under its name once a table is done (atEnd), and only
// the same file counts: one renamed over it is another file.
void SharedFace::CheckFile(bool atEnd)
{
    if (Failed() || parsedWhole_) return;
    if (file_->ReadWhole()) {
        if (!atEnd) return;
        const std::optional<FileStamp> now = platform::StampAt(file_->path);
        if (!now || now->id != file_->stamp.id) return;
        if (const auto changed = Changed(file_->path, file_->stamp, *now)) Fail(*changed);
        return;
    }
    const std::optional<FileStamp> now = file_->file.Stamp();
    if (!now) return Fail(Shown(file_->path) + " cannot be read: its size and time can no longer be looked at");
    if (const auto changed = Changed(file_->path, file_->stamp, *now)) return Fail(*changed);
    if (!readFailed_) return;
    if (!readFailure_.empty()) return Fail(Shown(file_->path) + " cannot be read: " + readFailure_);
    Fail(Shown(file_->path) + " cannot be read: a part of it could not be read from the disk");
}

void SharedFace::Fail(std::string message)
{
    failure_ = std::move(message);
    failed_.store(true, std::memory_order_release);
}

}  // namespace fc::detail
