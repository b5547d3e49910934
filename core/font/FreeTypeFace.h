// Inside the FreeType backend: the one library, a font file as FreeType
// reads it, a face opened on it, and the canvas font drawn from a face.
// FreeType reads a font file through a stream of positional reads into its
// own memory (a frame it allocated, a table it loaded), only what a
// conversion touches, and never through bytes that the file could change
// under it; where a file is read whole (the web page, Windows) the face
// reads those bytes. The file's stamp is looked at before FreeType reads in
// a call and after the last glyph of a table, so that no table mixes two
// versions of a file.
#pragma once

#include "core/font/FontFiles.h"
#include "platform/File.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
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

// An open font file and its stamp when it was opened. The file stays open
// while faces read it, so that a rename or a new file under the name cannot
// reach them; a write into the file itself or a cut is caught by the stamp
// (SharedFace::Check). Where a file is read whole (the web page, Windows)
// the stamp is looked at again after the read, and the file is closed.
struct FontFile {
    std::string path;
    platform::FileStamp stamp;
    platform::ReadableFile file;  // open while faces read it as they need
    std::string bytes;  // the whole file, where it is read whole
    bool ReadWhole() const { return !file.IsOpen(); }
};

// The stamp is taken from the open file, so it names exactly the file read,
// whatever happens to the name meanwhile. Throws Error for a missing file,
// one that is not a regular file (refused before anything could wait on
// it), one too large to be a font, or one that changed while it was read whole.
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
// A face read as needed looks at its file (the stamp) when it is opened,
// before FreeType reads it again in a later call, and after the last glyph
// of a table; a face on bytes read whole looks at the file under its name
// after the last glyph. A file cut short or written since it was opened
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
    // Looks at the file (`look`), or only at whether a read of it came back
    // short or failed, which costs nothing, and throws the Error of a
    // failure found now or before: whatever FreeType made of the bytes
    // since (an empty glyph, a size it refused) is not the font. Under the
    // face's lock.
    void Check(bool look);
    // Check(true) once the last glyph of a table has been read, and for a
    // face on bytes read whole, a look at the file under its name: the same
    // file written into or cut since fails the table, as it does where the
    // file is read as needed (a file renamed over it is another file, and
    // the bytes read are still the font that was opened).
    void CheckAtEnd();

private:
    static unsigned long Read(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count);
    static void Close(FT_Stream) {}
    unsigned long ReadFile(unsigned long offset, unsigned char* buffer, unsigned long count);
    void Short(std::uint64_t offset, unsigned long count);
    void CheckFile(bool atEnd = false);
    void Fail(std::string message);

    std::shared_ptr<FtLibrary> lib_;
    std::shared_ptr<const FontFile> file_;
    FT_StreamRec stream_{};  // the face's reads of a file read as needed
    FT_Face face_ = nullptr;
    std::mutex mutex_;
    bool parsedWhole_ = false;  // the face needs nothing of the file after it was opened
    // A read came back short or failed: the file is looked at once the call ends.
    bool readFailed_ = false;
    std::string readFailure_;  // the system's reason, when a read failed
    // Small reads (FreeType reads a table's fields a few bytes at a time,
    // and most glyphs are a few hundred bytes) are served from a few blocks
    // read ahead, the face's own copies: a glyph's reads go to a handful of
    // places (its metrics, its outline, the index that locates it).
    struct Block {
        std::uint64_t start = 0;
        std::size_t size = 0;
        std::uint64_t used = 0;  // when it last served a read
        std::unique_ptr<unsigned char[]> bytes;
    };
    Block* FindBlock(std::uint64_t offset);
    std::array<Block, 8> blocks_;
    std::uint64_t uses_ = 0;
    std::string failure_;
    std::atomic<bool> failed_{false};
};

// The canvas font of one size and style on a face (FreeTypeFont.cpp).
// Throws Error like OpenFont.
std::shared_ptr<CanvasFont> NewFreeTypeFont(std::shared_ptr<SharedFace> face, const FontRequest& request,
                                            const Located& where);

}  // namespace fc::detail
