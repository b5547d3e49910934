// Inside the FreeType backend: the one library, a font file as FreeType
// reads it, a face opened on it, and the canvas font drawn from a face.
// FreeType reads a font file mapped where it lies, only what a conversion
// touches: a file that changes or shrinks on disk while it is in use fails
// with a message rather than pulling pages from under a face or mixing two
// fonts.
#pragma once

#include "core/font/FontFiles.h"
#include "platform/File.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace fc::detail {

// One FreeType library for the process; faces keep it alive.
class FtLibrary {
public:
    FtLibrary();
    ~FtLibrary();
    FtLibrary(const FtLibrary&) = delete;
    FtLibrary& operator=(const FtLibrary&) = delete;
    FT_Library Get() const { return lib_; }
    // Faces are opened and closed under this lock: FreeType keeps its list
    // of a driver's faces in the library. Glyphs of different faces load
    // in parallel without it.
    std::mutex& Lock() { return mutex_; }

private:
    FT_Library lib_ = nullptr;
    std::mutex mutex_;
};

// An open font file, its stamp when it was opened and its bytes: mapped
// where the system allows, otherwise read whole. The file stays open while
// faces read its mapping, so that a rename or a new file under the name
// cannot reach them; a write into the file itself or a cut is caught by
// the stamp and the mapping's guard (SharedFace::Check).
struct FontFile {
    std::string path;
    platform::FileStamp stamp;
    platform::ReadableFile file;
    platform::MappedFile mapped;
    std::string bytes;  // the whole file, where it is not mapped

    const FT_Byte* Data() const
    {
        return mapped.IsMapped() ? mapped.Data() : reinterpret_cast<const FT_Byte*>(bytes.data());
    }
    FT_Long Size() const { return static_cast<FT_Long>(mapped.IsMapped() ? mapped.Size() : bytes.size()); }
};

// The stamp is taken from the open file, so it names exactly the file read,
// whatever happens to the name meanwhile. Throws Error for a missing file,
// one that is not a regular file or one too large to be a font.
std::shared_ptr<const FontFile> OpenFontFile(const std::string& path);
// The stamp of the file a name reaches now; throws Error when there is none.
platform::FileStamp StampOfPath(const std::string& path);
// The file name without its extension, as UTF-8.
std::string FileStem(const std::string& path);

// One opened face, shared by the canvas fonts of its sizes in one style: a
// batch of sizes opens the font file once per style. Each canvas font has
// its own FT_Size; the lock keeps one font's size active while it loads a
// glyph.
//
// The file of a face on a mapping is looked at (CheckFile) when the face is
// opened, before FreeType reads it again in a later call, and after the
// last glyph of a table: a file cut short or written since it was opened
// fails the face, rather than mixing the tables of two fonts. The failure
// sticks; the face's users turn it into an Error naming the file (Check).
class SharedFace {
public:
    SharedFace(std::shared_ptr<FtLibrary> lib, std::shared_ptr<const FontFile> file, int index);
    ~SharedFace();
    SharedFace(const SharedFace&) = delete;
    SharedFace& operator=(const SharedFace&) = delete;
    FT_Face Get() const { return face_; }
    const std::shared_ptr<const FontFile>& File() const { return file_; }
    std::mutex& Lock() { return mutex_; }
    // Whether the file was found changed or cut short since it was opened.
    // Safe to ask from any thread.
    bool Failed() const { return failed_.load(std::memory_order_acquire); }
    // Looks at the file (`look`), or only at whether a page of its mapping
    // could not be read, which costs nothing, and throws the Error of a
    // failure found now or before: whatever FreeType made of the bytes
    // since (an empty glyph, a size it refused) is not the font. Under the
    // face's lock.
    void Check(bool look);

private:
    void CheckFile();
    void Fail(std::string message);

    std::shared_ptr<FtLibrary> lib_;
    std::shared_ptr<const FontFile> file_;  // the bytes FreeType reads the face from
    FT_Face face_ = nullptr;
    std::mutex mutex_;
    bool parsedWhole_ = false;  // the face needs nothing of the file after it was opened
    std::string failure_;
    std::atomic<bool> failed_{false};
};

// The canvas font of one size and style on a face (FreeTypeFont.cpp).
// Throws Error like OpenFont.
std::shared_ptr<CanvasFont> NewFreeTypeFont(std::shared_ptr<SharedFace> face, const FontRequest& request,
                                            const Located& where);

}  // namespace fc::detail
