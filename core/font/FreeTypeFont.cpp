// The canvas font on FreeType, drawing the way GDI draws text into a
// 16-colour bitmap: hinted for bilevel output, no smoothing, GDI's ascent
// and descent, GDI's simulated bold and italic. FreeType reads a font file
// mapped where it lies, only what a conversion touches: a file that changes
// or shrinks on disk while it is in use fails with a message rather than
// pulling pages from under a face or mixing two fonts.
#include "core/font/FontFiles.h"
#include "platform/File.h"
#ifdef FC_FREETYPE_PNG_SONAME
#include "core/font/FreeTypePng.h"
#endif

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_FONT_FORMATS_H

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <list>
#include <mutex>
#include <optional>

namespace fc {

namespace {

// One FreeType library for the process; faces keep it alive.
class Library {
public:
    Library()
    {
        if (FT_Init_FreeType(&lib_) != 0) throw Error("FreeType could not be initialised");
        // Pin the bytecode interpreter so FREETYPE_PROPERTIES cannot change the output.
        FT_UInt version = TT_INTERPRETER_VERSION_35;
        if (FT_Property_Set(lib_, "truetype", "interpreter-version", &version) != 0) {
            FT_Done_FreeType(lib_);
            throw Error("FreeType's TrueType interpreter cannot be set to version 35, which the glyphs are drawn with");
        }
    }
    ~Library() { FT_Done_FreeType(lib_); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    FT_Library Get() const { return lib_; }
    // Faces are opened and closed under this lock: FreeType keeps its list
    // of a driver's faces in the library. Glyphs of different faces load
    // in parallel without it.
    std::mutex& Lock() { return mutex_; }

private:
    FT_Library lib_ = nullptr;
    std::mutex mutex_;
};

using platform::FileStamp;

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

// The file name without its extension, as UTF-8: a path made from a narrow
// string would be read in the ANSI code page on Windows.
std::string FileStem(const std::string& path)
{
    const std::u8string stem = std::filesystem::path(std::u8string(path.begin(), path.end())).stem().u8string();
    return std::string(stem.begin(), stem.end());
}

// An open font file, its stamp when it was opened and its bytes: mapped
// where the system allows, otherwise read whole. The file stays open while
// faces read its mapping, so that a rename or a new file under the name
// cannot reach them; a write into the file itself or a cut is caught by
// the stamp and the mapping's guard (SharedFace::CheckFile).
struct FontFile {
    std::string path;
    FileStamp stamp;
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
// whatever happens to the name meanwhile.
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

FileStamp StampOf(const std::string& path)
{
    const std::optional<FileStamp> stamp = platform::StampAt(path);
    if (!stamp || !stamp->regular) throw Error(NotAFile(path));
    return *stamp;
}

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
    SharedFace(std::shared_ptr<Library> lib, std::shared_ptr<const FontFile> file, int index)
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
            if (!detail::LoadFreeTypePng(&why)) {
                FT_Done_Face(face_);
                throw Error("Font file " + Quoted(file_->path) + " has colour glyphs, which cannot be drawn: " + why);
            }
        }
#endif
    }
    ~SharedFace()
    {
        std::lock_guard<std::mutex> lock(lib_->Lock());
        FT_Done_Face(face_);
    }
    SharedFace(const SharedFace&) = delete;
    SharedFace& operator=(const SharedFace&) = delete;
    FT_Face Get() const
    {
        return face_;
    }
    const std::shared_ptr<const FontFile>& File() const
    {
        return file_;
    }
    std::mutex& Lock()
    {
        return mutex_;
    }
    // Whether the file was found changed or cut short since it was opened.
    // Safe to ask from any thread.
    bool Failed() const
    {
        return failed_.load(std::memory_order_acquire);
    }
    // Looks at the file (`look`), or only at whether a page of its mapping
    // could not be read, which costs nothing, and throws the Error of a
    // failure found now or before: whatever FreeType made of the bytes
    // since (an empty glyph, a size it refused) is not the font. Under the
    // face's lock.
    void Check(bool look)
    {
        if (look || file_->mapped.Damaged()) CheckFile();
        if (Failed()) throw Error(failure_);
    }

private:
    // A mapped file reads as zeros once a page of it could not be read (the
    // mapping's guard), and shows a write into it as it happens: the stamp
    // taken after the reads tells. A file read whole cannot change under the face.
    void CheckFile()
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
    void Fail(std::string message)
    {
        failure_ = std::move(message);
        failed_.store(true, std::memory_order_release);
    }

    std::shared_ptr<Library> lib_;
    std::shared_ptr<const FontFile> file_;  // the bytes FreeType reads the face from
    FT_Face face_ = nullptr;
    std::mutex mutex_;
    bool parsedWhole_ = false;  // the face needs nothing of the file after it was opened
    std::string failure_;
    std::atomic<bool> failed_{false};
};

std::uint16_t U16(const std::vector<FT_Byte>& t, std::size_t at)
{
    return at + 1 < t.size() ? static_cast<std::uint16_t>(t[at] << 8 | t[at + 1]) : 0;
}

// GDI takes ascent and descent from a VDMX record for this pixel size where
// the font has one.
bool VdmxMetrics(FT_Face face, int ppem, int& ascent, int& descent)
{
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, TTAG_VDMX, 0, nullptr, &length) != 0 || length < 6) return false;
    std::vector<FT_Byte> t(length);
    if (FT_Load_Sfnt_Table(face, TTAG_VDMX, 0, t.data(), &length) != 0) return false;
    const unsigned numRatios = U16(t, 4);
    for (unsigned r = 0; r < numRatios; ++r) {
        const std::size_t rat = 6 + 4 * static_cast<std::size_t>(r);
        if (rat + 3 >= t.size()) return false;
        const unsigned charSet = t[rat], xRatio = t[rat + 1], yStart = t[rat + 2], yEnd = t[rat + 3];
        const bool any = xRatio == 0 && yStart == 0 && yEnd == 0;
        const bool oneToOne = yStart <= xRatio && xRatio <= yEnd && xRatio != 0;
        if (charSet == 0 || !(any || oneToOne)) continue;
        const std::size_t group = U16(t, 6 + 4 * static_cast<std::size_t>(numRatios) + 2 * r);
        if (group + 4 > t.size()) return false;
        const unsigned recs = U16(t, group);
        const unsigned startSize = t[group + 2], endSize = t[group + 3];
        if (ppem < static_cast<int>(startSize) || ppem > static_cast<int>(endSize)) return false;
        for (unsigned e = 0; e < recs; ++e) {
            const std::size_t entry = group + 4 + 6 * static_cast<std::size_t>(e);
            if (entry + 6 > t.size()) return false;
            if (U16(t, entry) == ppem) {
                ascent = static_cast<std::int16_t>(U16(t, entry + 2));
                descent = -static_cast<std::int16_t>(U16(t, entry + 4));
                return true;
            }
        }
        return false;
    }
    return false;
}

// A rectangle of the character cell, in pixels from the cell's top-left
// corner (where Draw places it), right and bottom edges excluded.
struct CellBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(const CellBox& o) const
    {
        return o.left >= left && o.top >= top && o.right <= right && o.bottom <= bottom;
    }
    std::int64_t Pixels() const
    {
        return std::max<std::int64_t>(0, std::int64_t{right} - left) *
               std::max<std::int64_t>(0, std::int64_t{bottom} - top);
    }
};

struct Glyph {
    int advance = 0;
    bool rendered = false;  // false: only the advance is known
    bool whole = true;  // false: the pixels are only those inside `kept`
    CellBox kept;  // the part of the cell the pixels were clipped to
    int left = 0;  // bitmap_left
    int top = 0;  // bitmap_top
    int width = 0;
    int rows = 0;
    int pitch = 0;  // bytes a row: (width + 7) / 8 or more
    // The pixels as FreeType renders a monochrome glyph: rows of `pitch`
    // bytes, column 0 in bit 7 of a row's first byte, bits past the width 0.
    std::vector<std::uint8_t> bits;
    // The ink among them: columns inkLeft to inkRight, rows inkTop to
    // inkBottom, each edge inked; none when inkLeft > inkRight.
    int inkLeft = 0, inkRight = -1, inkTop = 0, inkBottom = -1;
    std::int64_t Pixels() const { return std::int64_t{width} * rows; }
};

// Measuring the advance renders a glyph whole, for the draws that follow,
// only up to this many pixels (a real glyph at the largest em, 1000 pixels,
// stays below it); a larger one is rendered when it is drawn.
constexpr std::int64_t kMaxWholeGlyphPixels = 1024 * 1024;
// A draw renders a glyph whole when it lies inside the canvas or is at most
// this large; otherwise only the part that can reach the canvas, so that an
// absurd outline costs no more than the canvas it is drawn on.
constexpr std::int64_t kMaxUnclippedPixels = 64 * 1024;
// Rendered glyphs the font keeps, in pixels over all codes; a glyph that would
// exceed it is rendered again for each draw.
constexpr std::int64_t kCachePixelBudget = 16 * 1024 * 1024;

class FtCanvasFont final : public CanvasFont {
public:
    FtCanvasFont(std::shared_ptr<SharedFace> face, const FontRequest& request, const detail::Located& where)
        : shared_(std::move(face)), face_(shared_->Get())
    {
        std::lock_guard<std::mutex> lock(shared_->Lock());
        shared_->Check(true);  // a face from the cache may have been opened long ago
        if (FT_New_Size(face_, &size_) != 0) {
            shared_->Check(true);
            throw Error("Font file " + Quoted(where.file) + " could not be sized");
        }
        try {
            Activate();
            Setup(request, where, PixelsPerEm(request.points, request.dpi));
            shared_->Check(true);
        } catch (...) {
            FT_Done_Size(size_);
            shared_->Check(true);  // a failed read is the cause of whatever came of it
            throw;
        }
    }

    ~FtCanvasFont() override
    {
        std::lock_guard<std::mutex> lock(shared_->Lock());
        FT_Done_Size(size_);
    }
    FtCanvasFont(const FtCanvasFont&) = delete;
    FtCanvasFont& operator=(const FtCanvasFont&) = delete;

    std::string Name() const override { return name_; }
    int Ascent() const override { return ascent_; }
    int Descent() const override { return descent_; }

    TextExtent Extent(FontChar c) override
    {
        std::lock_guard<std::mutex> lock(shared_->Lock());
        const Call call(*this);
        const int advance = Load(c)->advance;
        call.Finish();
        return {advance + (simBold_ ? 1 : 0), ascent_ + descent_};
    }

    bool HasGlyph(FontChar c) override
    {
        std::lock_guard<std::mutex> lock(shared_->Lock());
        const Call call(*this);
        const bool has = cache_[c.code] ? indices_[c.code] != 0  // looked up when it was loaded
                                        : GlyphIndex(c) != 0;
        call.Finish();
        return has;
    }

    void Draw(GlyphBitmap& bitmap, int x, int y, FontChar c) override
    {
        // The part of the cell this draw can show; simulated bold also
        // draws every pixel one column further right.
        const CellBox reach{-x - (simBold_ ? 1 : 0), -y, bitmap.Width() - x, bitmap.Height() - y};
        std::lock_guard<std::mutex> lock(shared_->Lock());
        const Call call(*this);
        std::shared_ptr<const Glyph> g = Load(c);
        if (!g->rendered || !(g->whole || g->kept.Contains(reach))) {
            // A glyph clipped for this draw keeps one more cell height
            // below, so that the run's draw, shifted up by the top row,
            // finds it ready.
            CellBox want = reach;
            want.bottom += std::max(0, reach.bottom - reach.top);
            Activate();
            auto fresh = std::make_shared<const Glyph>(Render(GlyphIndex(c), &want));
            const std::int64_t size = fresh->Pixels();
            const std::int64_t old = g->Pixels();
            if (cachedPixels_ - old + size <= kCachePixelBudget) {
                cachedPixels_ += size - old;
                for (auto& slot : cache_)
                    if (slot == g) slot = fresh;
            }
            g = std::move(fresh);
        }
        call.Finish();
        if (g->inkLeft > g->inkRight) return;
        const int x0 = x + g->left;
        const int y0 = y + ascent_ - g->top;
        // A measurement takes the glyph's ink box as it is known (simulated
        // bold reaches one column further) when all of it lands on the bitmap.
        if (bitmap.InkBoxOnly(x0 + g->inkLeft, y0 + g->inkTop, x0 + g->inkRight + (simBold_ ? 1 : 0),
                              y0 + g->inkBottom))
            return;
        // The inked rows; GDI's simulated bold draws them once more, one
        // pixel to the right.
        const std::uint8_t* rows = g->bits.data() + static_cast<std::size_t>(g->inkTop) * g->pitch;
        const int count = g->inkBottom - g->inkTop + 1;
        bitmap.InkBlock(x0, y0 + g->inkTop, rows, g->pitch, g->width, count);
        if (simBold_) bitmap.InkBlock(x0 + 1, y0 + g->inkTop, rows, g->pitch, g->width, count);
    }

    void CheckFile() override
    {
        std::lock_guard<std::mutex> lock(shared_->Lock());
        shared_->Check(true);
    }

private:
    // One public call, under the face's lock. The face's file is looked at
    // before FreeType first reads it in the call, so that a file changed
    // since the last call fails before FreeType follows its new bytes (a
    // call that finds all it needs kept reads nothing and looks at nothing).
    // Whether what the reads gave is the font that was opened shows once the
    // file is looked at after them: CheckFile, once for a whole table,
    // rather than after every glyph.
    class Call {
    public:
        explicit Call(const FtCanvasFont& font) : font_(font) {}
        ~Call() { font_.reading_ = false; }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        void Finish() const { font_.shared_->Check(false); }

    private:
        const FtCanvasFont& font_;
    };
    void BeforeRead() const
    {
        if (reading_) return;
        shared_->Check(true);
        reading_ = true;
    }

    // The face's size is per canvas font; the face is shared by the sizes of
    // a style, so each font makes its own size current before it loads.
    void Activate()
    {
        if (FT_Activate_Size(size_) != 0) throw Error("Font file could not be set to its size");
    }

    void Setup(const FontRequest& request, const detail::Located& where, int ppem)
    {
        if (FT_IS_SCALABLE(face_)) {
            if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(ppem)) != 0)
                throw Error("Font " + Quoted(where.file) + " cannot be scaled to " + std::to_string(ppem) + " pixels");
        } else {
            int strike = -1;
            std::string sizes;
            for (int i = 0; i < face_->num_fixed_sizes; ++i) {
                const int px = static_cast<int>((face_->available_sizes[i].y_ppem + 32) >> 6);
                if (px == ppem) strike = i;
                sizes += (sizes.empty() ? "" : ", ") + std::to_string(px);
            }
            if (strike < 0)
                throw Error("Font " + Quoted(where.file) + " has no " + std::to_string(ppem) + "-pixel size (" +
                            std::to_string(request.points) + " points at " + std::to_string(request.dpi) +
                            " dpi); its sizes are " + (sizes.empty() ? "none" : sizes) + " pixels");
            if (FT_Select_Size(face_, strike) != 0)
                throw Error("Font " + Quoted(where.file) + ": its " + std::to_string(ppem) +
                            "-pixel size cannot be read");
        }

        SelectCharmap(where);

        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
        bool faceBold = (face_->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        bool faceItalic = (face_->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        if (os2 && os2->version != 0xFFFF) {
            faceBold = (os2->fsSelection & (1u << 5)) != 0;
            faceItalic = (os2->fsSelection & 1u) != 0;
        }
        simBold_ = IsBold(request.style) && !faceBold;
        simItalic_ = IsItalic(request.style) && !faceItalic;

        if (FT_IS_SCALABLE(face_) && (os2 || hhea) && face_->units_per_EM != 0) {
            if (!VdmxMetrics(face_, ppem, ascent_, descent_)) {
                long wa = 0, wd = 0;
                if (os2 && os2->version != 0xFFFF) {
                    wa = os2->usWinAscent;
                    wd = std::abs(static_cast<std::int16_t>(os2->usWinDescent));
                }
                if (wa + wd == 0 && hhea) {
                    wa = hhea->Ascender;
                    wd = -hhea->Descender;
                }
                const FT_Long em = FT_MulDiv(ppem, 0x10000, face_->units_per_EM);
                ascent_ = static_cast<int>(FT_MulFix(wa, em));
                descent_ = static_cast<int>(FT_MulFix(wd, em));
            }
        } else {
            ascent_ = static_cast<int>((face_->size->metrics.ascender + 32) >> 6);
            descent_ = static_cast<int>((-face_->size->metrics.descender + 32) >> 6);
        }

        // A file's own family names the table; a looked-up family keeps the
        // name the person asked for (Arial, even when Liberation Sans draws it).
        if (!request.file.empty()) {
            name_ = face_->family_name ? face_->family_name : FileStem(request.file);
        } else {
            name_ = request.name;
        }
    }

    // The cmap Windows draws 8-bit text through: Unicode (through the code
    // page) when the face has it; else Microsoft Symbol (3,0), whose
    // characters sit at 0xF000 + code or at the code itself; only then any
    // other cmap. FreeType's first cmap may be a Macintosh one that maps the
    // same codes to other glyphs.
    void SelectCharmap(const detail::Located& where)
    {
        if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE) == 0) {
            mapping_ = Mapping::Unicode;
            return;
        }
        for (int i = 0; i < face_->num_charmaps; ++i) {
            const FT_CharMap map = face_->charmaps[i];
            if (map->platform_id == 3 && map->encoding_id == 0) {
                if (FT_Set_Charmap(face_, map) != 0)
                    throw Error("Font " + Quoted(where.file) + ": its symbol character map cannot be used");
                mapping_ = Mapping::Symbol;
                return;
            }
        }
        if (face_->num_charmaps > 0 && FT_Set_Charmap(face_, face_->charmaps[0]) != 0)
            throw Error("Font " + Quoted(where.file) + ": its character map cannot be used");
        mapping_ = Mapping::Other;
    }

    FT_UInt GlyphIndex(FontChar c) const
    {
        BeforeRead();
        const std::uint8_t code = c.code;
        switch (mapping_) {
        case Mapping::Unicode: return FT_Get_Char_Index(face_, c.unicode);
        case Mapping::Symbol:
            if (const FT_UInt index = FT_Get_Char_Index(face_, 0xF000u + code)) return index;
            return FT_Get_Char_Index(face_, code);
        case Mapping::Other: break;
        }
        FT_UInt index = FT_Get_Char_Index(face_, code);
        if (index == 0) index = FT_Get_Char_Index(face_, 0xF000u + code);
        return index;
    }

    // The glyph of a code, rendered once for every code that maps to it.
    // The caller holds the face's lock: two threads may share this font (a
    // batch that names a style twice) or its face (the other sizes of the style).
    const std::shared_ptr<const Glyph>& Load(FontChar c)
    {
        const std::uint8_t code = c.code;
        std::shared_ptr<const Glyph>& slot = cache_[code];
        if (slot) return slot;
        const FT_UInt index = GlyphIndex(c);
        indices_[code] = index;
        // Open addressing over twice as many slots as there are codes.
        std::size_t at = (index * 2654435761u) % byIndex_.size();
        for (; byIndex_[at] != 0; at = (at + 1) % byIndex_.size())
            if (byIndex_[at] >> 8 == std::uint64_t{index} + 1) return slot = cache_[byIndex_[at] & 0xFF];
        Activate();
        slot = std::make_shared<const Glyph>(Render(index, nullptr));
        byIndex_[at] = (std::uint64_t{index} + 1) << 8 | code;
        cachedPixels_ += slot->Pixels();
        return slot;
    }

    // Loads the glyph and renders it. Without `reach` (a measurement of the
    // advance) the pixels come along only when the whole glyph is small enough
    // to keep; with it, a glyph too large to render whole keeps only the
    // pixels inside `reach`, so that an absurd outline costs no more than
    // the canvas it is drawn on.
    // `index` 0 draws the face's missing-glyph shape.
    Glyph Render(FT_UInt index, const CellBox* reach) const
    {
        BeforeRead();
        Glyph g;
        const FT_Int32 flags = FT_LOAD_TARGET_MONO | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
        g.rendered = true;  // a broken glyph draws nothing
        if (FT_Load_Glyph(face_, index, flags) != 0 && FT_Load_Glyph(face_, index, flags | FT_LOAD_NO_HINTING) != 0)
            return g;
        FT_GlyphSlot slot = face_->glyph;
        g.advance = static_cast<int>((slot->metrics.horiAdvance + 63) >> 6);

        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (simItalic_) {
                // GDI's italic: shear the hinted outline by about tan 18.8 degrees.
                FT_Matrix shear{0x10000, 0x5700, 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
            FT_BBox cbox;
            FT_Outline_Get_CBox(&slot->outline, &cbox);
            // The control box holds every point; a pixel of margin each way
            // covers the rasteriser's rounding and drop-out pixels.
            const CellBox box{PixelFloor(cbox.xMin) - 1, ascent_ - PixelCeil(cbox.yMax) - 1, PixelCeil(cbox.xMax) + 1,
                              ascent_ - PixelFloor(cbox.yMin) + 1};
            if (!Affordable(box, reach, g)) return g;
            if (RenderWhole(box, reach)) {
                // FT_Load_Glyph has placed and sized the bitmap that
                // FT_Render_Glyph would make (FreeType 2.10 on: the slot's
                // pixel mode says so) unless the outline was sheared since.
                if (!simItalic_ && slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                    RenderPreset(slot, g);
                    return g;
                }
                if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
                CopyPixels(slot, nullptr, g);
                return g;
            }
            g.whole = false;
            g.kept = *reach;
            const CellBox window = Intersect(box, *reach);
            if (window.Pixels() == 0) return g;
            RenderWindow(slot, window, g);
            return g;
        }
        if (slot->format != FT_GLYPH_FORMAT_BITMAP) {
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
        }
        // A bitmap glyph declares its own size; the font file may claim any.
        const CellBox box{slot->bitmap_left, ascent_ - slot->bitmap_top,
                          slot->bitmap_left + static_cast<int>(slot->bitmap.width),
                          ascent_ - slot->bitmap_top + static_cast<int>(slot->bitmap.rows)};
        if (!Affordable(box, reach, g)) return g;
        if (RenderWhole(box, reach)) {
            CopyPixels(slot, nullptr, g);
        } else {
            g.whole = false;
            g.kept = *reach;
            const CellBox window = Intersect(box, *reach);
            if (window.Pixels() > 0) CopyPixels(slot, &window, g);
        }
        return g;
    }

    // Without a reach, only a glyph whose whole bitmap is small enough and
    // fits the cache is rendered; otherwise the glyph keeps its advance alone.
    bool Affordable(const CellBox& box, const CellBox* reach, Glyph& g) const
    {
        if (reach || (box.Pixels() <= kMaxWholeGlyphPixels && cachedPixels_ + box.Pixels() <= kCachePixelBudget))
            return true;
        g.rendered = false;
        return false;
    }

    static bool RenderWhole(const CellBox& box, const CellBox* reach)
    {
        return !reach || reach->Contains(box) || box.Pixels() <= kMaxUnclippedPixels;
    }

    static int PixelFloor(FT_Pos v) { return static_cast<int>(std::clamp<FT_Pos>(v, -kFar, kFar) >> 6); }
    static int PixelCeil(FT_Pos v) { return static_cast<int>((std::clamp<FT_Pos>(v, -kFar, kFar) + 63) >> 6); }
    static CellBox Intersect(const CellBox& a, const CellBox& b)
    {
        return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    }

    // What FT_Render_Glyph does in monochrome mode, into the glyph's own
    // pixels: the same rasteriser on the outline moved by the same whole
    // pixels into a bitmap of the same box and pitch, so the same pixels,
    // without a bitmap of FreeType's to allocate and copy.
    void RenderPreset(FT_GlyphSlot slot, Glyph& g) const
    {
        const long left = slot->bitmap_left;
        const long top = slot->bitmap_top;
        const long width = slot->bitmap.width;
        const long rows = slot->bitmap.rows;
        // FT_Render_Glyph refuses a box beyond 16-bit coordinates, and so
        // draws nothing.
        if (left < -0x8000 || left + width > 0x7FFF || top > 0x7FFF || top - rows < -0x8000) return;
        g.left = static_cast<int>(left);
        g.top = static_cast<int>(top);
        if (width <= 0 || rows <= 0) return;
        g.width = static_cast<int>(width);
        g.rows = static_cast<int>(rows);
        g.pitch = static_cast<int>(((width + 15) >> 4) << 1);  // FreeType's pitch for a monochrome bitmap
        g.bits.assign(static_cast<std::size_t>(g.pitch) * g.rows, 0);
        FT_Bitmap target;
        FT_Bitmap_Init(&target);
        target.width = static_cast<unsigned>(width);
        target.rows = static_cast<unsigned>(rows);
        target.pitch = g.pitch;
        target.buffer = g.bits.data();
        target.pixel_mode = FT_PIXEL_MODE_MONO;
        target.num_grays = 2;
        FT_Outline_Translate(&slot->outline, -left * 64, (rows - top) * 64);
        if (FT_Outline_Get_Bitmap(slot->library, &slot->outline, &target) != 0) {
            g.width = g.rows = g.pitch = 0;
            g.bits.clear();
            return;
        }
        FindInk(g);
    }

    // The glyph's ink box from its rows.
    static void FindInk(Glyph& g)
    {
        g.inkLeft = g.width;  // no ink until a row has some
        g.inkRight = -1;
        g.inkTop = 0;
        g.inkBottom = -1;
        const int bytes = (g.width + 7) / 8;  // the pixels' bytes; any further ones are padding
        for (int r = 0; r < g.rows; ++r) {
            const std::uint8_t* row = g.bits.data() + static_cast<std::size_t>(r) * g.pitch;
            int first = 0;
            while (first < bytes && row[first] == 0) ++first;
            if (first == bytes) continue;
            int last = bytes - 1;
            while (row[last] == 0) --last;
            g.inkLeft = std::min(g.inkLeft, 8 * first + std::countl_zero(row[first]));
            g.inkRight = std::max(g.inkRight, 8 * last + 7 - std::countr_zero(row[last]));
            if (g.inkBottom < 0) g.inkTop = r;
            g.inkBottom = r;
        }
    }

    // Rasterises only the window of the outline: the outline moves by whole
    // pixels so that the window's bottom-left corner is the origin, and the
    // rasteriser drops whatever falls outside the window-sized bitmap.
    void RenderWindow(FT_GlyphSlot slot, const CellBox& window, Glyph& g) const
    {
        const int width = window.right - window.left;
        const int rows = window.bottom - window.top;
        const int pitch = (width + 7) / 8;
        std::vector<unsigned char> buffer(static_cast<std::size_t>(pitch) * rows, 0);
        FT_Bitmap target;
        FT_Bitmap_Init(&target);
        target.width = static_cast<unsigned>(width);
        target.rows = static_cast<unsigned>(rows);
        target.pitch = pitch;
        target.buffer = buffer.data();
        target.pixel_mode = FT_PIXEL_MODE_MONO;
        target.num_grays = 2;
        FT_Outline_Translate(&slot->outline, -static_cast<FT_Pos>(window.left) * 64,
                             -static_cast<FT_Pos>(ascent_ - window.bottom) * 64);
        if (FT_Outline_Get_Bitmap(slot->library, &slot->outline, &target) != 0) return;
        CopyPixels(target, window.left, ascent_ - window.top, nullptr, g);
    }

    // Copies the slot's bitmap (or its part inside `window`) into g, packed
    // one bit a pixel, with one rule for ink at every depth: a pixel is ink when
    // its coverage is at least half of full, that is a level of at least
    // 2^(bits - 1) (1 of 1, 2 of 3, 8 of 15, 128 of 255, for colour glyphs
    // an alpha of 128). A glyph without pixel data is blank.
    void CopyPixels(FT_GlyphSlot slot, const CellBox* window, Glyph& g) const
    {
        CopyPixels(slot->bitmap, slot->bitmap_left, slot->bitmap_top, window, g);
    }
    void CopyPixels(const FT_Bitmap& bm, int left, int top, const CellBox* window, Glyph& g) const
    {
        int c0 = 0, r0 = 0;
        int c1 = static_cast<int>(bm.width), r1 = static_cast<int>(bm.rows);
        if (window) {
            // The window is in cell coordinates: column `left` and row
            // ascent - top of the cell are the bitmap's first.
            c0 = std::max(c0, window->left - left);
            c1 = std::min(c1, window->right - left);
            r0 = std::max(r0, window->top - (ascent_ - top));
            r1 = std::min(r1, window->bottom - (ascent_ - top));
        }
        g.left = left + c0;
        g.top = top - r0;
        if (!bm.buffer || c1 <= c0 || r1 <= r0) return;
        g.width = c1 - c0;
        g.rows = r1 - r0;
        g.pitch = (g.width + 7) / 8;
        g.bits.assign(static_cast<std::size_t>(g.pitch) * g.rows, 0);
        const std::size_t pitch = static_cast<std::size_t>(bm.pitch < 0 ? -static_cast<long>(bm.pitch) : bm.pitch);
        for (int r = 0; r < g.rows; ++r) {
            const int full = r0 + r;
            const int sourceRow = bm.pitch < 0 ? static_cast<int>(bm.rows) - 1 - full : full;
            const unsigned char* row = bm.buffer + static_cast<std::size_t>(sourceRow) * pitch;
            std::uint8_t* out = g.bits.data() + static_cast<std::size_t>(r) * g.pitch;
            PackRow(bm.pixel_mode, row, static_cast<int>(bm.width), c0, g.width, out);
        }
        FindInk(g);
    }

    // Pixels c0 to c0 + n - 1 of a bitmap row `width` pixels wide, packed
    // into out (bit 7 first, (n + 7) / 8 bytes, zero on entry).
    static void PackRow(unsigned char mode, const unsigned char* row, int width, int c0, int n, std::uint8_t* out)
    {
        const int bytes = (n + 7) / 8;
        switch (mode) {
        case FT_PIXEL_MODE_MONO: {
            const unsigned char* from = row + (c0 >> 3);
            const int shift = c0 & 7;
            if (shift == 0) {
                std::memcpy(out, from, static_cast<std::size_t>(bytes));
            } else {
                // The row's bytes end with the byte of its last pixel.
                const int have = (width + 7) / 8 - (c0 >> 3);
                for (int i = 0; i < bytes; ++i)
                    out[i] =
                        static_cast<std::uint8_t>(from[i] << shift | (i + 1 < have ? from[i + 1] >> (8 - shift) : 0));
            }
            if (n % 8 != 0) out[bytes - 1] &= static_cast<std::uint8_t>(0xFF00u >> (n % 8));
            return;
        }
        case FT_PIXEL_MODE_GRAY2:
            for (int i = 0; i < n; ++i) {
                const int c = c0 + i;
                if (((row[c >> 2] >> (6 - 2 * (c & 3))) & 3) >= 2)
                    out[i >> 3] |= static_cast<std::uint8_t>(0x80u >> (i & 7));
            }
            return;
        case FT_PIXEL_MODE_GRAY4:
            for (int i = 0; i < n; ++i) {
                const int c = c0 + i;
                if (((row[c >> 1] >> (4 - 4 * (c & 1))) & 15) >= 8)
                    out[i >> 3] |= static_cast<std::uint8_t>(0x80u >> (i & 7));
            }
            return;
        case FT_PIXEL_MODE_GRAY:
            for (int i = 0; i < n; ++i)
                if (row[c0 + i] >= 128) out[i >> 3] |= static_cast<std::uint8_t>(0x80u >> (i & 7));
            return;
        case FT_PIXEL_MODE_BGRA:
            for (int i = 0; i < n; ++i)
                if (row[4 * static_cast<std::size_t>(c0 + i) + 3] >= 128)
                    out[i >> 3] |= static_cast<std::uint8_t>(0x80u >> (i & 7));
            return;
        default: return;  // no other depth comes from a glyph load
        }
    }

    // Keeps pixel coordinates well inside int, wherever FT_Pos (a long) is
    // 32 or 64 bits wide.
    static constexpr FT_Pos kFar =
        static_cast<FT_Pos>(std::min<long long>(1LL << 36, std::numeric_limits<FT_Pos>::max() / 128));

    std::shared_ptr<SharedFace> shared_;
    FT_Face face_ = nullptr;
    FT_Size size_ = nullptr;
    std::string name_;
    int ascent_ = 0;
    int descent_ = 0;
    bool simBold_ = false;
    bool simItalic_ = false;
    enum class Mapping { Unicode, Symbol, Other };
    Mapping mapping_ = Mapping::Other;
    // Per code; codes that share a glyph share its entry.
    std::array<std::shared_ptr<const Glyph>, 256> cache_;
    std::array<FT_UInt, 256> indices_{};  // the glyph index of each cached code
    // Which code's entry holds a glyph index, (index + 1) << 8 | code, 0 in
    // a free slot: codes that map to one glyph share its entry.
    std::array<std::uint64_t, 512> byIndex_{};
    std::int64_t cachedPixels_ = 0;  // pixels held by cache_
    // Whether FreeType has read the face's file in this public call (Call).
    mutable bool reading_ = false;
};

// Recently used fonts: re-applying the same settings (as Convert does)
// finds the face and its rendered glyphs ready. Faces are shared by sizes;
// a file is opened again only when its stamp (identity, size, time) on
// disk differs from the one it had when it was opened, or when a read
// found it changed.
class FontCache {
public:
    std::shared_ptr<CanvasFont> Get(const FontRequest& request, const detail::Located& where)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const FileStamp now = StampOf(where.file);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->request == request && it->file == where.file && it->index == where.index && it->stamp == now &&
                !it->face->Failed()) {
                entries_.splice(entries_.begin(), entries_, it);
                return entries_.front().font;
            }
        }
        std::shared_ptr<SharedFace> face;
        std::shared_ptr<const FontFile> file;
        for (auto it = faces_.begin(); it != faces_.end();) {
            const std::shared_ptr<SharedFace> held = it->face.lock();
            if (!held || held->Failed()) {
                it = faces_.erase(it);
                continue;
            }
            const auto& heldFile = held->File();
            if (heldFile->path == where.file && heldFile->stamp == now) {
                file = heldFile;
                if (it->index == where.index && it->style == request.style) face = held;
            }
            ++it;
        }
        if (!face) {
            if (!file) file = OpenFontFile(where.file);
            face = std::make_shared<SharedFace>(Lib(), file, where.index);
            faces_.push_back({where.index, request.style, face});
        }
        auto font = std::make_shared<FtCanvasFont>(face, request, where);
        entries_.push_front({request, where.file, where.index, face->File()->stamp, face, font});
        if (entries_.size() > kCapacity) entries_.pop_back();
        return font;
    }

    std::shared_ptr<CanvasFont> Fresh(const FontRequest& request, const detail::Located& where)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto face = std::make_shared<SharedFace>(Lib(), OpenFontFile(where.file), where.index);
        return std::make_shared<FtCanvasFont>(std::move(face), request, where);
    }

    const std::shared_ptr<Library>& Lib() const { return lib_; }

private:
    struct Entry {
        FontRequest request;
        std::string file;
        int index;
        FileStamp stamp;
        std::shared_ptr<SharedFace> face;
        std::shared_ptr<CanvasFont> font;
    };
    // One face a file and style, so that the styles of a batch, simulated
    // from one file or not, can be converted side by side.
    struct Face {
        int index;
        FontStyle style;
        std::weak_ptr<SharedFace> face;
    };

    static constexpr std::size_t kCapacity = 8;
    std::mutex mutex_;
    const std::shared_ptr<Library> lib_ = std::make_shared<Library>();
    std::list<Entry> entries_;
    std::vector<Face> faces_;
};

FontCache& Cache()
{
    static FontCache cache;
    return cache;
}

}  // namespace

namespace detail {

void CheckSize(const FontRequest& request)
{
    const int ppem = PixelsPerEm(request.points, request.dpi);
    if (ppem < 1 || ppem > kMaxPixelsPerEm)
        throw Error("Font size " + std::to_string(request.points) + " points gives an em of " + std::to_string(ppem) +
                    " pixels at " + std::to_string(request.dpi) + " dpi; it must be 1 to " +
                    std::to_string(kMaxPixelsPerEm) + " pixels");
}

std::shared_ptr<CanvasFont> OpenFileFont(const FontRequest& request, const Located& where, bool fresh)
{
    CheckSize(request);
    return fresh ? Cache().Fresh(request, where) : Cache().Get(request, where);
}

}  // namespace detail

namespace {

std::shared_ptr<CanvasFont> Open(const FontRequest& request, bool fresh)
{
    detail::CheckSize(request);
    if (request.file.empty()) return detail::OpenFamilyFont(request, fresh);
    detail::Located where;
    where.file = request.file;
    return detail::OpenFileFont(request, where, fresh);
}

}  // namespace

std::shared_ptr<CanvasFont> OpenFont(const FontRequest& request)
{
    return Open(request, false);
}

std::shared_ptr<CanvasFont> OpenFontUncached(const FontRequest& request)
{
    return Open(request, true);
}

std::string FontFileFamily(const std::string& path)
{
    const std::shared_ptr<const FontFile> file = OpenFontFile(path);
    const SharedFace face(Cache().Lib(), file, 0);
    // The same name the canvas font gives the file.
    const std::string family = face.Get()->family_name ? face.Get()->family_name : "";
    return family.empty() ? FileStem(path) : family;
}

FontFileSizes FontFilePixelSizes(const std::string& path)
{
    const std::shared_ptr<const FontFile> file = OpenFontFile(path);
    const SharedFace shared(Cache().Lib(), file, 0);
    const FT_Face face = shared.Get();
    FontFileSizes sizes;
    sizes.scalable = FT_IS_SCALABLE(face);
    // The same rounding the canvas font selects a strike by.
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        sizes.pixels.push_back(static_cast<int>((face->available_sizes[i].y_ppem + 32) >> 6));
    std::sort(sizes.pixels.begin(), sizes.pixels.end());
    sizes.pixels.erase(std::unique(sizes.pixels.begin(), sizes.pixels.end()), sizes.pixels.end());
    return sizes;
}

}  // namespace fc
