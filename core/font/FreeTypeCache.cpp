// The FreeType fonts a process has open: recent canvas fonts and their
// faces kept for the next conversion, and the calls that open a font file.
#include "core/font/FreeTypeFace.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <optional>
#include <vector>

namespace fc {

using detail::FileStem;
using detail::FontFile;
using detail::FtLibrary;
using detail::NewFreeTypeFont;
using detail::OpenFontFile;
using detail::SharedFace;
using detail::StampOfPath;
using platform::FileStamp;

namespace {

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
        const FileStamp now = StampOfPath(where.file);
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
        auto font = NewFreeTypeFont(face, request, where);
        entries_.push_front({request, where.file, where.index, face->File()->stamp, face, font});
        if (entries_.size() > kCapacity) entries_.pop_back();
        return font;
    }

    std::shared_ptr<CanvasFont> Fresh(const FontRequest& request, const detail::Located& where)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto face = std::make_shared<SharedFace>(Lib(), OpenFontFile(where.file), where.index);
        return NewFreeTypeFont(std::move(face), request, where);
    }

    const std::shared_ptr<FtLibrary>& Lib() const { return lib_; }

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
    const std::shared_ptr<FtLibrary> lib_ = std::make_shared<FtLibrary>();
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

// The strikes of one face of a file, in pixels as the canvas font selects
// them, ascending.
struct FaceSizes {
    bool scalable = true;
    std::vector<int> pixels;
    int gridEm = 0;
};

// The em at which every outline point and advance of the face's first
// characters lies on whole pixels, when that em is small enough to be a
// pixel grid (unifont's 16 pixels); 0 for an outline drawn freely. Points
// are read in font units, without scaling or hinting.
int GridEm(FT_Face face)
{
    constexpr int kMaxGridEm = 64;  // larger "grids" are fonts drawn on their units
    constexpr int kMinGlyphs = 16;  // outlines enough to judge by
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return 0;
    auto gcd = [](long a, long b) {
        a = a < 0 ? -a : a;
        b = b < 0 ? -b : b;
        while (b != 0) {
            const long t = a % b;
            a = b;
            b = t;
        }
        return a;
    };
    long step = face->units_per_EM;
    int glyphs = 0;
    for (FT_ULong c = 32; c < 256 && step > 1; ++c) {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) continue;
        ++glyphs;
        step = gcd(step, slot->metrics.horiAdvance);
        for (int i = 0; i < slot->outline.n_points; ++i)
            step = gcd(gcd(step, slot->outline.points[i].x), slot->outline.points[i].y);
    }
    const long em = face->units_per_EM / std::max(1L, step);
    return glyphs >= kMinGlyphs && em <= kMaxGridEm ? static_cast<int>(em) : 0;
}

FaceSizes SizesOf(FT_Face face)
{
    FaceSizes sizes;
    sizes.scalable = FT_IS_SCALABLE(face);
    // A pixel-grid outline's own sizes: its grid and the multiples a table can hold.
    sizes.gridEm = GridEm(face);
    constexpr int kMaxTableRows = 50;
    for (int px = sizes.gridEm; px > 0 && px <= kMaxTableRows; px += sizes.gridEm) sizes.pixels.push_back(px);
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        sizes.pixels.push_back(static_cast<int>((face->available_sizes[i].y_ppem + 32) >> 6));
    std::sort(sizes.pixels.begin(), sizes.pixels.end());
    sizes.pixels.erase(std::unique(sizes.pixels.begin(), sizes.pixels.end()), sizes.pixels.end());
    return sizes;
}

// A file holding several bitmap faces (a .fon has one a size, a collection
// may have more) lists each face's sizes; a file whose first face scales
// is drawn from that face. The last file's faces are kept while its stamp
// on disk stays the same: a size search opens the file many times.
constexpr long kMaxFaces = 256;

std::vector<FaceSizes> FacesOf(const std::string& path)
{
    static std::mutex mutex;
    static std::string lastPath;
    static std::optional<FileStamp> lastStamp;
    static std::vector<FaceSizes> lastFaces;
    const FileStamp now = StampOfPath(path);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (lastStamp && lastPath == path && *lastStamp == now) return lastFaces;
    }
    const std::shared_ptr<const FontFile> file = OpenFontFile(path);
    std::vector<FaceSizes> faces;
    long count = 1;
    {
        const SharedFace first(Cache().Lib(), file, 0);
        faces.push_back(SizesOf(first.Get()));
        if (!faces.front().scalable) count = std::clamp<long>(first.Get()->num_faces, 1, kMaxFaces);
    }
    for (long i = 1; i < count; ++i) {
        try {
            const SharedFace face(Cache().Lib(), file, static_cast<int>(i));
            faces.push_back(SizesOf(face.Get()));
        } catch (const Error&) {
            faces.push_back({false, {}});  // a face FreeType cannot open has no size to offer
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    lastPath = path;
    lastStamp = file->stamp;
    lastFaces = faces;
    return faces;
}

// "11, 13 and 16".
std::string SizeList(const std::vector<int>& pixels)
{
    std::string text;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        text += (i == 0 ? "" : i + 1 == pixels.size() ? " and " : ", ") + std::to_string(pixels[i]);
    return text;
}

// The face of a font file that has the request's size: the first face,
// unless the file holds several bitmap faces and another has the size.
// Throws Error naming every size of the file when no face has it.
int FaceForSize(const FontRequest& request)
{
    const std::vector<FaceSizes> faces = FacesOf(request.file);
    if (faces.size() <= 1) return 0;
    const int ppem = PixelsPerEm(request.points, request.dpi);
    std::vector<int> all;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const std::vector<int>& px = faces[i].pixels;
        if (std::find(px.begin(), px.end(), ppem) != px.end()) return static_cast<int>(i);
        all.insert(all.end(), px.begin(), px.end());
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    throw Error("Font " + Quoted(request.file) + " has no " + std::to_string(ppem) + "-pixel size (" +
                std::to_string(request.points) + " points at " + std::to_string(request.dpi) + " dpi) in any of its " +
                std::to_string(faces.size()) + " faces; its sizes are " + (all.empty() ? "none" : SizeList(all)) +
                " pixels");
}

std::shared_ptr<CanvasFont> Open(const FontRequest& request, bool fresh)
{
    detail::CheckSize(request);
    if (request.file.empty()) return detail::OpenFamilyFont(request, fresh);
    detail::Located where;
    where.file = request.file;
    where.index = request.face.empty() ? FaceForSize(request) : FontFileFaceIndex(request.file, request.face);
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

std::string FontFileFamily(const std::string& path, const std::string& faceName)
{
    const int index = FontFileFaceIndex(path, faceName);
    const std::shared_ptr<const FontFile> file = OpenFontFile(path);
    const SharedFace face(Cache().Lib(), file, index);
    // The same name the canvas font gives the file.
    const std::string family = face.Get()->family_name ? face.Get()->family_name : "";
    return family.empty() ? FileStem(path) : family;
}

namespace {

std::string AsciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A face number as fc-query counts: digits only.
std::optional<long> FaceNumber(const std::string& text)
{
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stol(text);
}

}  // namespace

std::vector<FontFileFace> FontFileFaces(const std::string& path)
{
    const std::shared_ptr<const FontFile> file = OpenFontFile(path);
    std::vector<FontFileFace> faces;
    long count = 1;
    for (long i = 0; i < count; ++i) {
        FontFileFace entry;
        try {
            const SharedFace face(Cache().Lib(), file, static_cast<int>(i));
            const FT_Face ft = face.Get();
            if (i == 0) count = std::clamp<long>(ft->num_faces, 1, kMaxFaces);
            entry.family = ft->family_name ? ft->family_name : "";
            entry.style = ft->style_name ? ft->style_name : "";
            entry.scalable = FT_IS_SCALABLE(ft);
            if (!entry.scalable)
                for (int s = 0; s < ft->num_fixed_sizes; ++s)
                    entry.pixels.push_back(static_cast<int>((ft->available_sizes[s].y_ppem + 32) >> 6));
        } catch (const Error&) {
            if (i == 0) throw;
            entry.scalable = false;  // a face FreeType cannot open is listed by its number
        }
        faces.push_back(std::move(entry));
    }
    auto count_of = [&](auto same) { return std::count_if(faces.begin(), faces.end(), same); };
    for (std::size_t i = 0; i < faces.size(); ++i) {
        FontFileFace& face = faces[i];
        const std::string family = AsciiLower(face.family);
        const std::string full = AsciiLower(face.family + " " + face.style);
        if (face.family.empty()) {
            face.name = std::to_string(i);
        } else if (count_of([&](const FontFileFace& f) { return AsciiLower(f.family) == family; }) == 1) {
            face.name = face.family;
        } else if (!face.style.empty() &&
                   count_of([&](const FontFileFace& f) { return AsciiLower(f.family + " " + f.style) == full; }) == 1) {
            face.name = face.family + " " + face.style;
        } else {
            face.name = std::to_string(i);
        }
    }
    return faces;
}

std::string FaceListText(const std::vector<FontFileFace>& faces)
{
    std::string text;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(i);
        if (!faces[i].family.empty()) {
            const std::string shown =
                faces[i].name == std::to_string(i) ? faces[i].family + " " + faces[i].style : faces[i].name;
            text += " " + Quoted(shown);
        }
        // A .fon's faces are one family told apart by their sizes.
        if (!faces[i].pixels.empty()) text += " (" + SizeList(faces[i].pixels) + " px)";
    }
    return text;
}

int FontFileFaceIndex(const std::string& path, const std::string& face)
{
    if (face.empty()) return 0;
    const std::vector<FontFileFace> faces = FontFileFaces(path);
    const std::string wanted = AsciiLower(face);
    if (const auto number = FaceNumber(face); number && *number < static_cast<long>(faces.size()))
        return static_cast<int>(*number);
    // Its name, or its family and style where that is one face only (a
    // family of one face named with its style as well).
    std::vector<int> full;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (faces[i].family.empty()) continue;
        if (AsciiLower(faces[i].name) == wanted) return static_cast<int>(i);
        if (AsciiLower(faces[i].family + " " + faces[i].style) == wanted) full.push_back(static_cast<int>(i));
    }
    if (full.size() == 1) return full.front();
    const auto sharing =
        std::max<std::ptrdiff_t>(std::count_if(faces.begin(), faces.end(),
                                               [&](const FontFileFace& f) { return AsciiLower(f.family) == wanted; }),
                                 static_cast<std::ptrdiff_t>(full.size()));
    if (sharing > 1)
        throw Error("Font " + Quoted(path) + " has " + std::to_string(sharing) + " faces named " + Quoted(face) +
                    ": name one as the list does, or by its number; its " + std::to_string(faces.size()) +
                    " faces are " + FaceListText(faces));
    const std::string count =
        faces.size() == 1 ? "its one face is " : "its " + std::to_string(faces.size()) + " faces are ";
    throw Error("Font " + Quoted(path) + " has no face " + Quoted(face) + "; " + count + FaceListText(faces) +
                " (choose one by its name or number)");
}

FontFileSizes FontFilePixelSizes(const std::string& path)
{
    FontFileSizes sizes;
    const std::vector<FaceSizes> faces = FacesOf(path);
    sizes.scalable = faces.front().scalable;
    sizes.gridEm = faces.front().gridEm;
    for (const FaceSizes& face : faces) sizes.pixels.insert(sizes.pixels.end(), face.pixels.begin(), face.pixels.end());
    std::sort(sizes.pixels.begin(), sizes.pixels.end());
    sizes.pixels.erase(std::unique(sizes.pixels.begin(), sizes.pixels.end()), sizes.pixels.end());
    return sizes;
}

}  // namespace fc
