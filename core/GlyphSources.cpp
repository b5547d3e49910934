/*
 * Lets single codes of a font draw characters of other fonts or cells of pictures.
 * ParseGlyphSource turns a setting such as 128-131=icons.ttf:U+F240-U+F243 into one GlyphSource a
 * code, and WithGlyphSources opens the fonts and pictures these name and wraps the base font in a
 * SourcedFont. That font looks each code up in a table of 256 entries and falls back to the base
 * where an entry is empty. Bad spans, missing characters and pictures that do not fit are thrown
 * as errors before the wrapped font exists. SplitPictureSource decides for both setting readers
 * whether a source is a picture.
 */
#include "core/GlyphSources.h"

#include "core/GlyphPicture.h"
#include "core/Text.h"

#include <algorithm>
#include <map>
#include <optional>

namespace fc {
namespace {

// Reads "A" or "A-B" as a first and last value, a single value giving both alike: "128-131" gives
// 128 and 131, "65" gives 65 and 65. With `unicode` each end needs its own U+. Order and range are
// not checked here; the callers do that.
std::optional<std::pair<int, int>> Span(std::string_view text, bool unicode)
{
    auto one = [&](std::string_view t) -> std::optional<int> {
        t = TrimView(t);
        if (unicode) {
            if (t.size() < 3 || (t[0] != 'U' && t[0] != 'u') || t[1] != '+') return std::nullopt;
            t.remove_prefix(2);
            // Six hex digits at most keep the value within an int; whether it is a character at
            // all is for the caller to check.
            if (t.size() > 6) return std::nullopt;
            int v = 0;
            for (const char c : t) {
                const int d = HexDigit(c);
                if (d < 0) return std::nullopt;
                v = v * 16 + d;
            }
            return v;
        }
        const auto v = TryStrToInt(t);
        if (!v) return std::nullopt;
        return *v;
    };
    // A dash after the first character splits the span ("-5" is no code).
    const std::size_t dash = text.find('-', 1);
    if (dash == std::string_view::npos) {
        const auto v = one(text);
        if (!v) return std::nullopt;
        return std::make_pair(*v, *v);
    }
    const auto lo = one(text.substr(0, dash));
    const auto hi = one(text.substr(dash + 1));
    if (!lo || !hi) return std::nullopt;
    return std::make_pair(*lo, *hi);
}

// The base font with some codes replaced. Ascent, descent and name stay the base's, so text keeps
// its line layout whatever the replaced codes draw. In a Drawn either `picture` or `font` is set,
// and `picture` is tested first; the methods use `font` without a null check once there is no
// picture.
class SourcedFont final : public CanvasFont {
public:
    // A character of a font, or a cell of a picture.
    struct Drawn {
        std::shared_ptr<CanvasFont> font;
        // What the source font is asked for in place of the caller's character; its code can
        // differ from the table's.
        FontChar c;
        // Shared by all the cells cut from one file.
        std::shared_ptr<const InkPicture> picture;
        int left = 0;  // the cell's columns of the picture
        int width = 0;
        int top = 0;  // its top row, against the cell's top
    };
    SourcedFont(std::shared_ptr<CanvasFont> base, std::array<std::optional<Drawn>, 256> drawn)
        : base_(std::move(base)), drawn_(std::move(drawn))
    {}
    std::string Name() const override { return base_->Name(); }
    int Ascent() const override { return base_->Ascent(); }
    int Descent() const override { return base_->Descent(); }
    TextExtent Extent(FontChar c) override
    {
        // The height is the base font's even for a character of a taller font. With ascent 12 and
        // descent 3 it is 15; a picture of 10 rows at top 8 ends at row 18, so that cell is 18
        // high.
        const int height = base_->Ascent() + base_->Descent();
        if (const auto& d = drawn_[c.code]) {
            // A picture lowered past the font's bottom makes the cell taller.
            if (d->picture) return {d->width, std::max(height, d->top + d->picture->height)};
            return {d->font->Extent(d->c).width, height};
        }
        return base_->Extent(c);
    }
    void Draw(GlyphBitmap& bitmap, int x, int y, FontChar c) override
    {
        if (const auto& d = drawn_[c.code]) {
            if (d->picture) {
                // Sets ink only and leaves the other pixels as they were. Columns count from the
                // cell's left edge: the third cell of a strip of 16-pixel cells reads columns 32
                // to 47.
                for (int row = 0; row < d->picture->height; ++row)
                    for (int col = 0; col < d->width; ++col)
                        if (d->picture->Ink(d->left + col, row)) bitmap.SetInk(x + col, y + d->top + row);
                return;
            }
            // Baseline on baseline: the source's cell top sits its ascent above it.
            return d->font->Draw(bitmap, x, y + base_->Ascent() - d->font->Ascent(), d->c);
        }
        base_->Draw(bitmap, x, y, c);
    }
    bool HasGlyph(FontChar c) override
    {
        // A picture cell always counts as a glyph, even when it has no ink.
        if (const auto& d = drawn_[c.code]) return d->picture || d->font->HasGlyph(d->c);
        return base_->HasGlyph(c);
    }
    void CheckFile() override
    {
        // A picture was read whole: its pixels are of one version of its file.
        base_->CheckFile();
        // Codes that share a font have it checked once for each code.
        for (const auto& d : drawn_)
            if (d && d->font) d->font->CheckFile();
    }

private:
    std::shared_ptr<CanvasFont> base_;
    std::array<std::optional<Drawn>, 256> drawn_;
};

// Takes either kind of slash, so paths written on Windows are cut on other systems too.
std::string BaseName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The source's cell of its picture (read once a file), placed against the
// font's top.
SourcedFont::Drawn PictureCell(const GlyphSource& source, int ascent,
                               std::map<std::string, std::shared_ptr<const InkPicture>>& pictures)
{
    const std::string shown = "Glyph " + Quoted(source.text, 80) + ": ";
    // A reference into the map: the first request for a file inserts a null entry, which is filled
    // below, and later cells of that file find the picture there.
    std::shared_ptr<const InkPicture>& picture = pictures[source.picture];
    if (!picture) {
        try {
            picture = std::make_shared<const InkPicture>(ReadInkPicture(source.picture));
        } catch (const Error& e) {
            // Puts the setting's text before the reading error, so the user sees which glyph asked
            // for the file.
            throw Error(shown + e.what());
        }
    }
    SourcedFont::Drawn d;
    d.picture = picture;
    // `cells` must not be 0; ParsePictureSource makes it at least 1. A picture 64 wide in 4 cells
    // gives cells 16 wide, with cell 2 starting at column 32; one 65 wide is refused.
    if (picture->width % source.cells != 0)
        throw Error(shown + "the picture " + Quoted(source.picture) + " is " + std::to_string(picture->width) +
                    " pixels wide, which does not cut into " + std::to_string(source.cells) + " equal cells");
    d.width = picture->width / source.cells;
    d.left = d.width * source.cell;
    const int h = picture->height;
    // With no place given the picture stands on the baseline, or starts at the top when it is
    // taller than the ascent. For an ascent of 12, 10 rows give top 2, while 14 rows give top 0
    // and hang 2 rows below the baseline.
    if (!source.placed) {
        d.top = std::max(0, ascent - h);
    } else if (source.top) {
        d.top = 0;
    } else {
        // The bottom stands `rise` rows above the baseline. With ascent 12 and 8 rows, @3 gives
        // top 1 and @-2 gives top 6; @5 would give -1. A place asked for outright is refused when
        // it does not fit, never shifted.
        d.top = ascent - source.rise - h;
        if (d.top < 0)
            throw Error(shown + "the picture's top would stand " + std::to_string(-d.top) +
                        (d.top == -1 ? " row" : " rows") + " above the font's top (its ascent is " +
                        std::to_string(ascent) + " rows); raise it less, or give @top");
    }
    return d;
}

}  // namespace

// Pads to the usual four digits at least: 41 becomes U+0041, while 1F600 keeps its five.
std::string CodePointName(char32_t c)
{
    std::string hex = Hex2(static_cast<std::uint32_t>(c));
    if (hex.size() < 4) hex = std::string(4 - hex.size(), '0') + hex;
    return "U+" + hex;
}

// Splits a source into a picture's path and its place, or gives nothing when it is no picture, so
// that the caller can try it as a font. The place keeps its '@' and is not checked here.
std::optional<PictureText> SplitPictureSource(std::string_view from)
{
    from = TrimView(from);
    if (IsPictureName(from)) return PictureText{std::string(from), {}};
    const std::size_t at = from.rfind('@');
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view path = TrimView(from.substr(0, at));
    if (!IsPictureName(path)) return std::nullopt;
    return PictureText{std::string(path), std::string(TrimView(from.substr(at)))};
}

namespace {

// "@top", "@3", "@-2", "@+1": into the source; false for anything else.
bool ReadPlace(std::string_view place, GlyphSource& source)
{
    // No '@' was given: `placed` stays false and PictureCell picks the default place.
    if (place.empty()) return true;
    place.remove_prefix(1);
    place = TrimView(place);
    source.placed = true;
    if (place == "top") {
        source.top = true;
        return true;
    }
    bool negative = false;
    if (!place.empty() && (place[0] == '-' || place[0] == '+')) {
        negative = place[0] == '-';
        place.remove_prefix(1);
    }
    // Refuses a bare "@" or a sign alone. Four digits at most keep the rise within 9999 either
    // way, far from overflow here and in PictureCell's sums.
    if (place.empty() || place.size() > 4) return false;
    int v = 0;
    for (const char c : place) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    source.rise = negative ? -v : v;
    return true;
}

std::vector<GlyphSource> ParsePictureSource(std::string_view text, std::string_view codeText,
                                            const PictureText& picture)
{
    const std::string shown = Quoted(text, 80);
    const auto codes = Span(codeText, false);
    if (!codes)
        throw Error("Glyph " + shown + ": " + Quoted(codeText, 40) +
                    " is not a code (decimal or $hex) nor a span of codes such as 128-131");
    // Checking both ends and then their order covers every code between them, so the cast to a
    // byte below loses nothing.
    for (const int code : {codes->first, codes->second})
        if (code < 32 || code > 255)
            throw Error("Glyph " + shown + ": code " + std::to_string(code) +
                        " is outside the table's codes 32 to 255");
    if (codes->first > codes->second) throw Error("Glyph " + shown + ": the codes run from high to low");
    GlyphSource source;
    source.picture = picture.path;
    source.text = std::string(text);
    if (!ReadPlace(picture.place, source))
        throw Error("Glyph " + shown + ": " + Quoted(picture.place, 40) +
                    " is not a place for the picture: give @N (rows above the baseline, below when negative) or @top");
    source.cells = codes->second - codes->first + 1;
    std::vector<GlyphSource> out;
    for (int k = 0; k < source.cells; ++k) {
        source.code = static_cast<std::uint8_t>(codes->first + k);
        source.cell = k;
        out.push_back(source);
    }
    return out;
}

}  // namespace

// Reads one setting into a source for each code, or throws an Error quoting the setting. The first
// '=' splits it, so a file name may hold another. A picture is looked for before a font, since it
// has no U+ part.
std::vector<GlyphSource> ParseGlyphSource(std::string_view text)
{
    const std::string shown = Quoted(text, 80);
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) throw Error("Glyph " + shown + " is not CODE=U+XXXX or CODE=FILE:U+XXXX");
    const std::string_view codeText = TrimView(text.substr(0, eq));
    std::string_view from = TrimView(text.substr(eq + 1));
    if (const std::optional<PictureText> picture = SplitPictureSource(from))
        return ParsePictureSource(text, codeText, *picture);
    std::string file;
    // A source that starts with U+ names no file: `file` stays empty, which WithGlyphSources takes
    // as the requested font itself.
    if (!(from.size() >= 2 && (from[0] == 'U' || from[0] == 'u') && from[1] == '+')) {
        // The last colon, so that a drive letter's colon stays in the path: C:\icons.ttf:U+F240
        // splits before U+F240.
        const std::size_t colon = from.rfind(':');
        if (colon == std::string_view::npos)
            throw Error("Glyph " + shown + ": " + Quoted(from, 60) + " is not a character U+XXXX nor FILE:U+XXXX");
        file = std::string(TrimView(from.substr(0, colon)));
        from = TrimView(from.substr(colon + 1));
        if (file.empty()) throw Error("Glyph " + shown + " names no font file before ':'");
    }
    const auto codes = Span(codeText, false);
    if (!codes)
        throw Error("Glyph " + shown + ": " + Quoted(codeText, 40) +
                    " is not a code (decimal or $hex) nor a span of codes such as 128-131");
    const auto chars = Span(from, true);
    if (!chars)
        throw Error("Glyph " + shown + ": " + Quoted(from, 40) +
                    " is not a character U+XXXX nor a span such as U+F240-U+F243");
    for (const int code : {codes->first, codes->second})
        if (code < 32 || code > 255)
            throw Error("Glyph " + shown + ": code " + std::to_string(code) +
                        " is outside the table's codes 32 to 255");
    if (codes->first > codes->second) throw Error("Glyph " + shown + ": the codes run from high to low");
    if (chars->first > chars->second) throw Error("Glyph " + shown + ": the characters run from high to low");
    // Relies on the order checked just above. The middle test is for overlap with the surrogates
    // D800 to DFFF, so U+D7FF-U+E000 is refused although both its ends are characters.
    if (chars->second > 0x10FFFF || (chars->first <= 0xDFFF && chars->second >= 0xD800) || chars->first < 32)
        throw Error("Glyph " + shown + ": " + Quoted(from, 40) + " is not a character that can be drawn");
    const int count = codes->second - codes->first + 1;
    if (chars->second - chars->first + 1 != count)
        throw Error("Glyph " + shown + ": " + std::to_string(count) + (count == 1 ? " code" : " codes") + " but " +
                    std::to_string(chars->second - chars->first + 1) + " characters; the two spans must be as long");
    std::vector<GlyphSource> out;
    // Codes and characters advance together: in 128-131=U+F240-U+F243, code 130 gets U+F242. Each
    // source keeps the whole setting's text for later messages.
    for (int k = 0; k < count; ++k) {
        GlyphSource source;
        source.code = static_cast<std::uint8_t>(codes->first + k);
        source.file = file;
        source.unicode = static_cast<char32_t>(chars->first + k);
        source.text = std::string(text);
        out.push_back(std::move(source));
    }
    return out;
}

// Says where a glyph came from, with the file's name but not its folders: "from cell 1 of 4 of
// strip.png" (cells counted from 1 here), "from U+F240 of icons.ttf", or just "from U+F240" for
// the font itself.
std::string GlyphSourceNote(const GlyphSource& source, int codePage)
{
    // One comment line: the name's control characters go.
    const auto name = [&](const std::string& path) {
        std::string shown = Utf8ToCodePage(BaseName(path), codePage);
        // The cast matters where char is signed: bytes from 128 up would be negative there, and
        // each would become '?'.
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 32 || c == 0x7F) c = '?';
        return shown;
    };
    if (!source.picture.empty())
        return "from " +
               (source.cells > 1
                    ? "cell " + std::to_string(source.cell + 1) + " of " + std::to_string(source.cells) + " of "
                    : std::string()) +
               name(source.picture);
    std::string note = "from " + CodePointName(source.unicode);
    if (!source.file.empty()) note += " of " + name(source.file);
    return note;
}

// Resolves every source now, so that an unreadable file or a missing character fails here and not
// while drawing. `base` must not be null when there are sources. Where two sources give the same
// code, the later one wins. Without sources the base font itself comes back, unwrapped.
std::shared_ptr<CanvasFont> WithGlyphSources(std::shared_ptr<CanvasFont> base, const FontRequest& request,
                                             const std::vector<GlyphSource>& sources, const FontOpener& opener)
{
    if (sources.empty()) return base;
    std::array<std::optional<SourcedFont::Drawn>, 256> drawn;
    // One fresh font a file; characters of a symbol font's private area
    // (U+F000 to U+F0FF) are looked up by their low byte, which a symbol
    // font maps them by, so they get a font of their own.
    struct Opened {
        std::string file;
        bool symbol;
        std::shared_ptr<CanvasFont> font;
    };
    std::vector<Opened> opened;
    // Serves only to read each file once; the table's entries hold the pictures on after this map
    // is gone.
    std::map<std::string, std::shared_ptr<const InkPicture>> pictures;
    for (const GlyphSource& source : sources) {
        if (!source.picture.empty()) {
            drawn[source.code] = PictureCell(source, base->Ascent(), pictures);
            continue;
        }
        const bool symbol = source.unicode >= 0xF000 && source.unicode <= 0xF0FF;
        std::shared_ptr<CanvasFont> font;
        // The file and the symbol flag together are the key: U+F041 and U+0041 of one file open
        // two fonts.
        for (const Opened& o : opened)
            if (o.file == source.file && o.symbol == symbol) font = o.font;
        if (!font) {
            // A copy, so the rest of the request carries over to the other file and the caller's
            // request is untouched.
            FontRequest r = request;
            if (!source.file.empty()) {
                r.file = source.file;
                r.name.clear();
                r.face.clear();  // the main file's face names none of another file
            }
            try {
                font = opener(r);
            } catch (const Error& e) {
                throw Error("Glyph " + Quoted(source.text, 80) + ": " + e.what());
            }
            if (!font) throw Error("Glyph " + Quoted(source.text, 80) + ": the font could not be opened");
            opened.push_back({source.file, symbol, font});
        }
        // For a symbol character the font is asked by low byte, so U+F041 is looked up as code
        // 0x41; otherwise the code is the table's own.
        const FontChar c{symbol ? static_cast<std::uint8_t>(source.unicode & 0xFF) : source.code, source.unicode};
        if (!font->HasGlyph(c))
            throw Error("Glyph " + Quoted(source.text, 80) + ": " +
                        (source.file.empty() ? std::string("the font") : Quoted(source.file, 80)) +
                        " has no character " + CodePointName(source.unicode));
        SourcedFont::Drawn d;
        d.font = font;
        d.c = c;
        drawn[source.code] = std::move(d);
    }
    // `base` is moved only here, since the loop above still reads its ascent.
    return std::make_shared<SourcedFont>(std::move(base), std::move(drawn));
}

// Takes a setting apart into codes, file and the remainder, as text and without checking the codes
// or characters: 65=icons.ttf:U+F240 gives "65", "icons.ttf" and "U+F240". Gives nothing when no
// file is named, as with 65=U+F240 or an empty name before the colon. The splitting follows
// ParseGlyphSource and must change along with it.
std::optional<GlyphSettingFile> GlyphSettingFileOf(std::string_view setting)
{
    const std::size_t eq = setting.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view from = TrimView(setting.substr(eq + 1));
    if (std::optional<PictureText> picture = SplitPictureSource(from))
        return GlyphSettingFile{std::string(TrimView(setting.substr(0, eq))), std::move(picture->path),
                                std::move(picture->place), true};
    if (from.size() >= 2 && (from[0] == 'U' || from[0] == 'u') && from[1] == '+') return std::nullopt;
    const std::size_t colon = from.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    GlyphSettingFile out{std::string(TrimView(setting.substr(0, eq))), std::string(TrimView(from.substr(0, colon))),
                         std::string(TrimView(from.substr(colon + 1)))};
    if (out.file.empty()) return std::nullopt;
    return out;
}

}  // namespace fc
