// The FreeType fonts a process has open: recent canvas fonts and their
// faces kept for the next conversion, and the calls that open a font file.
#include "core/font/FreeTypeFace.h"

#include <algorithm>
#include <list>
#include <mutex>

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
