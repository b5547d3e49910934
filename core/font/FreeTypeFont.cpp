// The canvas font on FreeType, drawing the way GDI draws text into a
// 16-colour bitmap: hinted for bilevel output, no smoothing, GDI's ascent
// and descent, GDI's simulated bold and italic.
#include "core/font/FreeTypeFace.h"
#include "core/font/FreeTypeGlyph.h"

#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fc::detail {

namespace {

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
// The farthest an outline's control box may reach from the glyph's origin,
// in pixels: FreeType's rasteriser holds coordinates in 16 bits (and its
// own FT_Render_Glyph refuses a glyph beyond them).
constexpr int kMaxOutlineReach = kMaxRasterPixels;

class FtCanvasFont final : public CanvasFont {
public:
    FtCanvasFont(std::shared_ptr<SharedFace> face, const FontRequest& request, const Located& where)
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
            auto fresh = std::make_shared<const Glyph>(Render(GlyphIndex(c), c, &want));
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
        shared_->CheckAtEnd();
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

    void Setup(const FontRequest& request, const Located& where, int ppem)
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
    void SelectCharmap(const Located& where)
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
        slot = std::make_shared<const Glyph>(Render(index, c, nullptr));
        byIndex_[at] = (std::uint64_t{index} + 1) << 8 | code;
        cachedPixels_ += slot->Pixels();
        return slot;
    }

    // Loads the glyph and renders it. Without `reach` (a measurement of the
    // advance) the pixels come along only when the whole glyph is small enough
    // to keep; with it, a glyph too large to render whole keeps only the
    // pixels inside `reach`, so that an absurd outline costs no more than
    // the canvas it is drawn on.
    // `index` 0 draws the face's missing-glyph shape. An outline that
    // reaches beyond what the rasteriser can hold is refused (FarOutline).
    Glyph Render(FT_UInt index, FontChar c, const CellBox* reach) const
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
            const FT_Pos far = std::max({-cbox.xMin, cbox.xMax, -cbox.yMin, cbox.yMax});
            if (far > FT_Pos{kMaxOutlineReach} * 64) throw Error(FarOutline(c, far));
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
                CopyPixels(slot, nullptr, ascent_, g);
                return g;
            }
            g.whole = false;
            g.kept = *reach;
            const CellBox window = Intersect(box, *reach);
            if (window.Pixels() == 0) return g;
            if (!RenderWindow(slot, window, ascent_, g)) throw Error(FarOutline(c, far));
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
            CopyPixels(slot, nullptr, ascent_, g);
        } else {
            g.whole = false;
            g.kept = *reach;
            const CellBox window = Intersect(box, *reach);
            if (window.Pixels() > 0) CopyPixels(slot, &window, ascent_, g);
        }
        return g;
    }

    // FreeType's monochrome rasteriser keeps its rows and bands in 16 bits:
    // handed an outline that reaches further, it may work for many minutes
    // on a cell of a few pixels (a fuzzed 4-point contour 61,000 pixels tall
    // did), or draw nothing. No real glyph comes near: the largest em is
    // 1000 pixels.
    std::string FarOutline(FontChar c, FT_Pos far) const
    {
        char unicode[16];
        std::snprintf(unicode, sizeof unicode, "U+%04X", static_cast<unsigned>(c.unicode));
        return "Font file " + Quoted(shared_->File()->path) + ": the glyph of code " + std::to_string(c.code) + " (" +
               unicode + ") reaches " + std::to_string(far / 64) +
               " pixels from its origin, too far to be drawn; the font is damaged: leave the code out of the range";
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

}  // namespace

std::shared_ptr<CanvasFont> NewFreeTypeFont(std::shared_ptr<SharedFace> face, const FontRequest& request,
                                            const Located& where)
{
    return std::make_shared<FtCanvasFont>(std::move(face), request, where);
}

}  // namespace fc::detail
