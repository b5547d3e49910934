// The FreeType library, font files and the faces opened on them.
#include "core/font/FreeTypeFace.h"
#ifdef FC_FREETYPE_PNG_SONAME
#include "core/font/FreeTypePng.h"
#endif

#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_FONT_FORMATS_H

#include <cstring>
#include <filesystem>
#include <optional>

namespace fc::detail {

using platform::FileStamp;

namespace {

// Font files larger than this are refused: the largest real fonts (CJK
// collections) are a few tens of megabytes.
constexpr std::int64_t kMaxFontFileBytes = std::int64_t{512} * 1024 * 1024;

// Where a face is opened on the file's bytes read whole when it is opened:
// the web page, which holds its fonts in memory already (they came as
// bytes), and Windows, where a file held open or mapped cannot be replaced
// by another (a font tool saving the font by renaming over it would fail
// while the desktop program keeps the font). Everywhere else the face
// reads the file mapped into memory, where it lies: only the tables and
// glyphs a conversion touches are read, from the system's cache.
#if defined(__EMSCRIPTEN__) || defined(_WIN32)
constexpr bool kFacesFromMemory = true;
#else
constexpr bool kFacesFromMemory = false;
#endif

std::string NotAFile(const std::string& path)
{
    return "Font file " + Quoted(path) + " does not exist or is not a file";
}

}  // namespace

FtLibrary::FtLibrary()
{
    if (FT_Init_FreeType(&lib_) != 0) throw Error("FreeType could not be initialised");
    // Pin the bytecode interpreter so FREETYPE_PROPERTIES cannot change the output.
    FT_UInt version = TT_INTERPRETER_VERSION_35;
    if (FT_Property_Set(lib_, "truetype", "interpreter-version", &version) != 0) {
        FT_Done_FreeType(lib_);
        throw Error("FreeType's TrueType interpreter cannot be set to version 35, which the glyphs are drawn with");
    }
}

FtLibrary::~FtLibrary()
{
    FT_Done_FreeType(lib_);
}

// A path made from a narrow string would be read in the ANSI code page on
// Windows: the stem goes through UTF-8 both ways.
std::string FileStem(const std::string& path)
{
    const std::u8string stem = std::filesystem::path(std::u8string(path.begin(), path.end())).stem().u8string();
    return std::string(stem.begin(), stem.end());
}

std::shared_ptr<const FontFile> OpenFontFile(const std::string& path)
{
    auto font = std::make_shared<FontFile>();
    font->path = path;
    platform::OpenFailure failure;
    if (!font->file.Open(path, failure)) {
        if (failure.missing) throw Error(NotAFile(path));
        throw Error("Font file " + Quoted(path) + " cannot be read: " + failure.reason);
    }
    const std::optional<FileStamp> stamp = font->file.Stamp();
    if (!stamp || !stamp->regular) throw Error(NotAFile(path));
    if (stamp->size > kMaxFontFileBytes) throw Error("Font file " + Quoted(path) + " is too large to be a font");
    font->stamp = *stamp;
    if (!kFacesFromMemory && font->mapped.Map(font->file, static_cast<std::size_t>(stamp->size))) return font;
    std::string reason;
    const platform::ReadEnd end = font->file.ReadRest(font->bytes, static_cast<std::size_t>(kMaxFontFileBytes), reason);
    if (end == platform::ReadEnd::TooLarge) throw Error("Font file " + Quoted(path) + " is too large to be a font");
    if (end == platform::ReadEnd::Failed) throw Error("Font file " + Quoted(path) + " cannot be read: " + reason);
    // A file cut short while it was read gives fewer bytes: FreeType judges them.
    font->file = platform::ReadableFile();  // closed: the bytes are all a face needs
    return font;
}

FileStamp StampOfPath(const std::string& path)
{
    const std::optional<FileStamp> stamp = platform::StampAt(path);
    if (!stamp || !stamp->regular) throw Error(NotAFile(path));
    return *stamp;
}

SharedFace::SharedFace(std::shared_ptr<FtLibrary> lib, std::shared_ptr<const FontFile> file, int index)
    : lib_(std::move(lib)), file_(std::move(file))
{
    std::lock_guard<std::mutex> lock(lib_->Lock());
    const FT_Error error = FT_New_Memory_Face(lib_->Get(), file_->Data(), file_->Size(), index, &face_);
    CheckFile();
    if (Failed()) {
        if (error == 0 && face_) FT_Done_Face(face_);
        throw Error(failure_);
    }
    if (error != 0 || !face_) throw Error("Font file " + Quoted(file_->path) + " could not be read as a font");
    // FreeType's BDF driver parses the whole file as it opens it and keeps
    // nothing that points into it: what happens to the file afterwards
    // cannot reach the face.
    const char* format = FT_Get_Font_Format(face_);
    parsedWhole_ = format && std::strcmp(format, "BDF") == 0;
#ifdef FC_FREETYPE_PNG_SONAME
    // A colour font may hold PNG glyphs: libpng is loaded for them now,
    // where FreeType is linked into the program (FreeTypePng.h).
    if (FT_HAS_COLOR(face_)) {
        std::string why;
        if (!LoadFreeTypePng(&why)) {
            FT_Done_Face(face_);
            throw Error("Font file " + Quoted(file_->path) + " has colour glyphs, which cannot be drawn: " + why);
        }
    }
#endif
}

SharedFace::~SharedFace()
{
    std::lock_guard<std::mutex> lock(lib_->Lock());
    FT_Done_Face(face_);
}

void SharedFace::Check(bool look)
{
    if (look || file_->mapped.Damaged()) CheckFile();
    if (Failed()) throw Error(failure_);
}

// A mapped file reads as zeros once a page of it could not be read (the
// mapping's guard), and shows a write into it as it happens: the stamp
// taken after the reads tells. A file read whole cannot change under the face.
void SharedFace::CheckFile()
{
    if (Failed() || !file_->mapped.IsMapped() || parsedWhole_) return;
    const std::optional<FileStamp> now = file_->file.Stamp();
    if (now && *now == file_->stamp && !file_->mapped.Damaged()) return;
    const std::string shown = "Font file " + Quoted(file_->path);
    if (!now) return Fail(shown + " cannot be read: its size and time can no longer be looked at");
    if (now->size < file_->stamp.size)
        return Fail(shown + " was cut short while it was being read; convert again once it is whole");
    if (*now != file_->stamp) return Fail(shown + " changed while it was being read; convert again");
    Fail(shown + " cannot be read: a part of it could not be read from the disk");
}

void SharedFace::Fail(std::string message)
{
    failure_ = std::move(message);
    failed_.store(true, std::memory_order_release);
}

}  // namespace fc::detail
