// Family names on Windows, through GDI: the font list from
// EnumFontFamiliesExW, the family that serves a name from CreateFontIndirectW
// and GetTextFaceW, and glyphs drawn by GDI itself, bilevel
// (NONANTIALIASED_QUALITY) into a 1-bit DIB section, then measured and
// encoded by the same core as every other font. A table made from a name is
// then the table Windows draws, with the system's own hinting, simulated
// bold and italic and font substitution. Font files go through FreeType as
// on every platform, so that a file gives the same bytes everywhere.
#include "core/font/FontFiles.h"
#include "platform/Windows.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <list>
#include <mutex>

namespace fc {

namespace {

// A family name for GDI. Bytes that are not UTF-8 make a name that matches
// no family.
std::wstring Widen(const std::string& text)
{
    return win::Widen(std::string_view(text).substr(0, 1u << 20)).value_or(L"\uFFFD");
}

std::string Narrow(const wchar_t* text)
{
    return win::Narrow(text);
}

// Family names compared as GDI compares them: without regard to case, for
// every letter (not only ASCII).
bool SameFamily(const std::wstring& a, const std::wstring& b)
{
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The name GDI is asked for: "Default" stands for the framework's default
// face, as on Linux.
std::string FamilyAskedFor(const std::string& name)
{
    return name == "Default" ? "MS Sans Serif" : name;
}

// The font a request makes: a negative height asks for the em in pixels (as
// a point size does), bold and italic by weight and flag, any character set
// (the name decides which font), and no smoothing of any kind.
LOGFONTW LogFontFor(const std::string& name, FontStyle style, int pixelsPerEm)
{
    LOGFONTW lf{};
    lf.lfHeight = -pixelsPerEm;
    lf.lfWeight = IsBold(style) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = IsItalic(style) ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // LOGFONT holds 31 characters of a name; GDI matches what it holds, and
    // the family that serves it says so.
    const std::wstring face = Widen(FamilyAskedFor(name));
    std::wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return lf;
}

// A memory drawing context with a font of its own selected; everything it
// made is released with it.
class FontDc {
public:
    explicit FontDc(const LOGFONTW& lf)
    {
        dc_ = ::CreateCompatibleDC(nullptr);
        if (!dc_) throw Error("GDI could not make a drawing context");
        font_ = ::CreateFontIndirectW(&lf);
        if (!font_) {
            ::DeleteDC(dc_);
            throw Error("GDI could not make the font " + Quoted(Narrow(lf.lfFaceName)));
        }
        oldFont_ = ::SelectObject(dc_, font_);
    }
    ~FontDc()
    {
        ::SelectObject(dc_, oldFont_);
        if (oldBitmap_) ::SelectObject(dc_, oldBitmap_);
        if (bitmap_) ::DeleteObject(bitmap_);
        ::DeleteObject(font_);
        ::DeleteDC(dc_);
    }
    FontDc(const FontDc&) = delete;
    FontDc& operator=(const FontDc&) = delete;
    HDC Get() const { return dc_; }

    // The family GDI chose for the font.
    std::wstring Face() const
    {
        wchar_t face[LF_FACESIZE] = {};
        const int n = ::GetTextFaceW(dc_, LF_FACESIZE, face);
        return n > 0 ? std::wstring(face) : std::wstring();
    }

    // A white 1-bit DIB section of `width` x `height` selected into the
    // context, top row first; its rows are Stride() bytes apart, a set bit
    // is black. Kept while the size stays the same.
    std::uint8_t* Canvas(int width, int height)
    {
        if (!bitmap_ || width != width_ || height != height_) {
            struct {
                BITMAPINFOHEADER header;
                RGBQUAD colors[2];
            } info{};
            info.header.biSize = sizeof info.header;
            info.header.biWidth = width;
            info.header.biHeight = -height;  // top-down
            info.header.biPlanes = 1;
            info.header.biBitCount = 1;
            info.header.biCompression = BI_RGB;
            info.header.biClrUsed = 2;
            info.colors[0] = {255, 255, 255, 0};  // bit 0: white
            info.colors[1] = {0, 0, 0, 0};  // bit 1: black
            void* bits = nullptr;
            HBITMAP made =
                ::CreateDIBSection(dc_, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
            if (!made || !bits)
                throw Error("GDI could not make a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels");
            HGDIOBJ previous = ::SelectObject(dc_, made);
            if (!oldBitmap_) oldBitmap_ = previous;
            if (bitmap_) ::DeleteObject(bitmap_);
            bitmap_ = made;
            bits_ = static_cast<std::uint8_t*>(bits);
            width_ = width;
            height_ = height;
        }
        std::memset(bits_, 0, Stride() * static_cast<std::size_t>(height_));
        return bits_;
    }
    std::size_t Stride() const { return (static_cast<std::size_t>(width_) + 31) / 32 * 4; }

private:
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    std::uint8_t* bits_ = nullptr;
    int width_ = 0, height_ = 0;
};

// A font by name, drawn by GDI: black text on a transparent background,
// the top-left corner of the character cell at the point drawn to.
class GdiCanvasFont final : public CanvasFont {
public:
    explicit GdiCanvasFont(const FontRequest& request)
        : dc_(LogFontFor(request.name, request.style, PixelsPerEm(request.points, request.dpi))), name_(request.name)
    {
        HDC dc = dc_.Get();
        ::SetTextColor(dc, RGB(0, 0, 0));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
        TEXTMETRICW tm{};
        if (!::GetTextMetricsW(dc, &tm)) throw Error("GDI could not measure the font " + Quoted(request.name));
        ascent_ = tm.tmAscent;
        descent_ = tm.tmDescent;
        symbol_ = tm.tmCharSet == SYMBOL_CHARSET;
    }

    // A looked-up family keeps the name the person asked for (Arial, even
    // where another family draws it), as on Linux.
    std::string Name() const override { return name_; }
    int Ascent() const override { return ascent_; }
    int Descent() const override { return descent_; }

    TextExtent Extent(FontChar c) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const wchar_t ch = Character(c);
        SIZE size{};
        if (!::GetTextExtentPoint32W(dc_.Get(), &ch, 1, &size))
            throw Error("GDI could not measure a character of " + Quoted(name_));
        return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
    }

    bool HasGlyph(FontChar c) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const wchar_t ch = Character(c);
        WORD index = 0;
        return ::GetGlyphIndicesW(dc_.Get(), &ch, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1 && index != 0xFFFF;
    }

    // GDI draws into a bitmap of the target's size at the same place, and
    // clips as the target does; its black pixels become ink.
    void Draw(GlyphBitmap& bitmap, int x, int y, FontChar c) override
    {
        const int width = bitmap.Width(), height = bitmap.Height();
        if (width <= 0 || height <= 0) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        const std::uint8_t* bits = dc_.Canvas(width, height);
        const wchar_t ch = Character(c);
        if (!::ExtTextOutW(dc_.Get(), x, y, 0, nullptr, &ch, 1, nullptr)) return;  // nothing drawn
        ::GdiFlush();  // the pixels are read directly
        const std::size_t stride = dc_.Stride();
        const std::size_t used = (static_cast<std::size_t>(width) + 7) / 8;
        mask_.resize(static_cast<std::size_t>(width));
        for (int row = 0; row < height; ++row) {
            const std::uint8_t* bytes = bits + static_cast<std::size_t>(row) * stride;
            if (std::all_of(bytes, bytes + used, [](std::uint8_t b) { return b == 0; })) continue;
            for (int i = 0; i < width; ++i) mask_[static_cast<std::size_t>(i)] = (bytes[i >> 3] >> (7 - (i & 7))) & 1;
            bitmap.InkRow(0, row, mask_.data(), width);
        }
    }

private:
    // The character GDI is given for a code. A symbol font (Wingdings) is
    // drawn by code, as 8-bit text in the symbol character set reaches it
    // (U+F020 to U+F0FF); any other font by the character the code stands
    // for in the code page.
    wchar_t Character(FontChar c) const
    {
        if (symbol_) return static_cast<wchar_t>(0xF000 + c.code);
        return c.unicode <= 0xFFFF ? static_cast<wchar_t>(c.unicode) : static_cast<wchar_t>(0xFFFD);
    }

    FontDc dc_;
    std::string name_;
    int ascent_ = 0;
    int descent_ = 0;
    bool symbol_ = false;
    std::vector<std::uint8_t> mask_;
    // The batch's styles run side by side; one font may be shared by two
    // tables of a batch, and a drawing context is not for two threads at once.
    std::mutex mutex_;
};

// Recently used fonts: the measurement and the run that follows it (and the
// sizes of a batch asked for again) share one font and its context.
class GdiFontCache {
public:
    std::shared_ptr<CanvasFont> Get(const FontRequest& request)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == request) {
                entries_.splice(entries_.begin(), entries_, it);
                return entries_.front().second;
            }
        }
        auto font = std::make_shared<GdiCanvasFont>(request);
        entries_.emplace_front(request, font);
        if (entries_.size() > kCapacity) entries_.pop_back();
        return font;
    }

private:
    static constexpr std::size_t kCapacity = 8;
    std::mutex mutex_;
    std::list<std::pair<FontRequest, std::shared_ptr<CanvasFont>>> entries_;
};

GdiFontCache& Cache()
{
    static GdiFontCache cache;
    return cache;
}

int CALLBACK CollectFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM names)
{
    // "@Name" is the same family turned for vertical text.
    if (font->lfFaceName[0] != L'\0' && font->lfFaceName[0] != L'@')
        reinterpret_cast<std::vector<std::string>*>(names)->push_back(Narrow(font->lfFaceName));
    return 1;  // go on
}

}  // namespace

std::shared_ptr<CanvasFont> detail::OpenFamilyFont(const FontRequest& request, bool fresh)
{
    return fresh ? std::make_shared<GdiCanvasFont>(request) : Cache().Get(request);
}

bool HasFontList()
{
    return true;
}

std::string NoFontListMessage()
{
    return "";
}

std::vector<std::string> FontList()
{
    std::vector<std::string> names{"Default"};
    {
        HDC dc = ::CreateCompatibleDC(nullptr);
        if (!dc) throw Error("GDI could not list the fonts");
        LOGFONTW all{};
        all.lfCharSet = DEFAULT_CHARSET;  // every family once per character set it has
        ::EnumFontFamiliesExW(dc, &all, CollectFamily, reinterpret_cast<LPARAM>(&names), 0);
        ::DeleteDC(dc);
    }

    // The Windows core names a Windows user expects, where the system draws
    // them with a family of the same advance widths (Wine, which has none of
    // its own: Arial by Liberation Sans).
    for (const detail::MetricGroup& group : detail::MetricGroups()) {
        const bool any = std::any_of(group.families.begin(), group.families.end(),
                                     [&](const std::string& f) { return detail::ContainsNoCase(names, f); });
        if (any && ServedFamily(group.windowsName, FontStyle::Regular).kind == ServedFont::Kind::MetricAlias)
            names.emplace_back(group.windowsName);
    }

    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    std::vector<std::string> unique;
    for (auto& name : names)
        if (unique.empty() || CompareNoCase(unique.back(), name) != 0) unique.push_back(std::move(name));
    return unique;
}

ServedFont ServedFamily(const std::string& name, FontStyle style)
{
    // The family does not depend on the size for outline fonts; a raster
    // font is asked for at the default size of 10 points.
    const FontDc dc(LogFontFor(name, style, PixelsPerEm(10, 96)));
    const std::wstring face = dc.Face();
    if (face.empty()) throw Error("No installed font can stand in for " + Quoted(name));
    ServedFont served;
    served.family = Narrow(face.c_str());
    const std::wstring asked = Widen(FamilyAskedFor(name));
    if (!asked.empty() && SameFamily(face, asked)) {
        served.kind = ServedFont::Kind::Installed;
    } else if (name.empty() || name == "Default") {
        served.kind = ServedFont::Kind::DefaultFace;
    } else {
        // Any two names of one metric group stand for each other (Arial,
        // Helvetica, Liberation Sans, ...).
        bool alias = false;
        for (const detail::MetricGroup& group : detail::MetricGroups()) {
            if (!EqualNoCase(group.windowsName, name) && !detail::ContainsNoCase(group.families, name)) continue;
            alias = alias || EqualNoCase(group.windowsName, served.family) ||
                    detail::ContainsNoCase(group.families, served.family);
        }
        served.kind = alias ? ServedFont::Kind::MetricAlias : ServedFont::Kind::Substitute;
    }
    return served;
}

}  // namespace fc
