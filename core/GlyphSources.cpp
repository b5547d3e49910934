#include "core/GlyphSources.h"

#include "core/Text.h"

#include <optional>

namespace fc {
namespace {

std::optional<std::pair<int, int>> Span(std::string_view text, bool unicode)
{
    auto one = [&](std::string_view t) -> std::optional<int> {
        t = TrimView(t);
        if (unicode) {
            if (t.size() < 3 || (t[0] != 'U' && t[0] != 'u') || t[1] != '+') return std::nullopt;
            t.remove_prefix(2);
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

class SourcedFont final : public CanvasFont {
public:
    struct Drawn {
        std::shared_ptr<CanvasFont> font;
        FontChar c;
    };
    SourcedFont(std::shared_ptr<CanvasFont> base, std::array<std::optional<Drawn>, 256> drawn)
        : base_(std::move(base)), drawn_(std::move(drawn))
    {}
    std::string Name() const override { return base_->Name(); }
    int Ascent() const override { return base_->Ascent(); }
    int Descent() const override { return base_->Descent(); }
    TextExtent Extent(FontChar c) override
    {
        if (const auto& d = drawn_[c.code]) return {d->font->Extent(d->c).width, base_->Ascent() + base_->Descent()};
        return base_->Extent(c);
    }
    void Draw(GlyphBitmap& bitmap, int x, int y, FontChar c) override
    {
        // Baseline on baseline: the source's cell top sits its ascent above it.
        if (const auto& d = drawn_[c.code])
            return d->font->Draw(bitmap, x, y + base_->Ascent() - d->font->Ascent(), d->c);
        base_->Draw(bitmap, x, y, c);
    }
    bool HasGlyph(FontChar c) override
    {
        if (const auto& d = drawn_[c.code]) return d->font->HasGlyph(d->c);
        return base_->HasGlyph(c);
    }
    void CheckFile() override
    {
        base_->CheckFile();
        for (const auto& d : drawn_)
            if (d) d->font->CheckFile();
    }

private:
    std::shared_ptr<CanvasFont> base_;
    std::array<std::optional<Drawn>, 256> drawn_;
};

std::string BaseName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string CodePointName(char32_t c)
{
    std::string hex = Hex2(static_cast<std::uint32_t>(c));
    if (hex.size() < 4) hex = std::string(4 - hex.size(), '0') + hex;
    return "U+" + hex;
}

std::vector<GlyphSource> ParseGlyphSource(std::string_view text)
{
    const std::string shown = Quoted(text, 80);
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) throw Error("Glyph " + shown + " is not CODE=U+XXXX or CODE=FILE:U+XXXX");
    const std::string_view codeText = TrimView(text.substr(0, eq));
    std::string_view from = TrimView(text.substr(eq + 1));
    std::string file;
    if (!(from.size() >= 2 && (from[0] == 'U' || from[0] == 'u') && from[1] == '+')) {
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
    if (chars->second > 0x10FFFF || (chars->first <= 0xDFFF && chars->second >= 0xD800) || chars->first < 32)
        throw Error("Glyph " + shown + ": " + Quoted(from, 40) + " is not a character that can be drawn");
    const int count = codes->second - codes->first + 1;
    if (chars->second - chars->first + 1 != count)
        throw Error("Glyph " + shown + ": " + std::to_string(count) + (count == 1 ? " code" : " codes") + " but " +
                    std::to_string(chars->second - chars->first + 1) + " characters; the two spans must be as long");
    std::vector<GlyphSource> out;
    for (int k = 0; k < count; ++k)
        out.push_back({static_cast<std::uint8_t>(codes->first + k), file, static_cast<char32_t>(chars->first + k),
                       std::string(text)});
    return out;
}

std::string GlyphSourceNote(const GlyphSource& source, int codePage)
{
    std::string note = "from " + CodePointName(source.unicode);
    if (!source.file.empty()) {
        // One comment line: the name's control characters go.
        std::string name = Utf8ToCodePage(BaseName(source.file), codePage);
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 32 || c == 0x7F) c = '?';
        note += " of " + name;
    }
    return note;
}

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
    for (const GlyphSource& source : sources) {
        const bool symbol = source.unicode >= 0xF000 && source.unicode <= 0xF0FF;
        std::shared_ptr<CanvasFont> font;
        for (const Opened& o : opened)
            if (o.file == source.file && o.symbol == symbol) font = o.font;
        if (!font) {
            FontRequest r = request;
            if (!source.file.empty()) {
                r.file = source.file;
                r.name.clear();
            }
            try {
                font = opener(r);
            } catch (const Error& e) {
                throw Error("Glyph " + Quoted(source.text, 80) + ": " + e.what());
            }
            if (!font) throw Error("Glyph " + Quoted(source.text, 80) + ": the font could not be opened");
            opened.push_back({source.file, symbol, font});
        }
        const FontChar c{symbol ? static_cast<std::uint8_t>(source.unicode & 0xFF) : source.code, source.unicode};
        if (!font->HasGlyph(c))
            throw Error("Glyph " + Quoted(source.text, 80) + ": " +
                        (source.file.empty() ? std::string("the font") : Quoted(source.file, 80)) +
                        " has no character " + CodePointName(source.unicode));
        drawn[source.code] = SourcedFont::Drawn{font, c};
    }
    return std::make_shared<SourcedFont>(std::move(base), std::move(drawn));
}

}  // namespace fc
