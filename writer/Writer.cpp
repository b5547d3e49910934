#include "writer/Writer.h"

#include "core/Style.h"
#include "core/Text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace fc {
namespace {

constexpr std::size_t kChunk = 200;  // 50 elements of "$xx,"
constexpr std::string_view kCrLf = "\r\n";

void Line(std::string& text, std::string_view line)
{
    text += line;
    text += kCrLf;
}

// WrapData's lines appended to `out`; the last glyph of a table loses the
// ",_" that would continue it.
void AppendWrapped(std::string& out, std::string_view data, bool last)
{
    const std::size_t start = out.size();
    std::string_view rest = TrimView(data);
    bool first = true;
    while (!rest.empty()) {
        const bool end = rest.size() <= kChunk;
        if (!first) out += kCrLf;
        first = false;
        out += "  ";
        out += rest.substr(0, kChunk);
        out += end ? ",_" : "_";
        rest = end ? std::string_view() : TrimView(rest.substr(kChunk));
    }
    if (last && out.size() - start >= 2) out.resize(out.size() - 2);
}

}  // namespace

std::string GuardName(const TableNames& names)
{
    return "_" + TableName(names);
}

std::string TableName(const TableNames& names)
{
    return names.fontName + StyleWord(names.style) + "_" + std::to_string(names.points) + (names.pixels ? "px" : "");
}

std::vector<std::string> BuildIndex(const std::vector<EncodedGlyph>& glyphs)
{
    std::vector<std::string> lines;
    lines.reserve(glyphs.size());
    std::int64_t offset = 2 * static_cast<std::int64_t>(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const EncodedGlyph& glyph = glyphs[i];
        // A table whose offsets wrapped would send the display to the wrong
        // bytes; a width over 255 does not fit its width byte.
        if (offset > kMaxIndexOffset)
            throw Error("The font table is too large for its 16-bit index: glyph $" + Hex2(glyph.Code) + " (" +
                        std::to_string(i + 1) + " of " + std::to_string(glyphs.size()) + ") would start at byte " +
                        std::to_string(offset) + ", beyond the limit of " + std::to_string(kMaxIndexOffset) +
                        " bytes; choose a smaller size, a narrower range or proportional widths");
        if (glyph.Width > 255)
            throw Error("Glyph $" + Hex2(glyph.Code) + " is " + std::to_string(glyph.Width) +
                        " pixels wide; the table's width byte holds at most 255");
        // "  $lo,$hi,_ ' n", made in place: a table has hundreds of them.
        const auto value = static_cast<std::uint32_t>(offset);
        char line[48] = "  ";
        char* end = PutHexByte(line + 2, static_cast<std::uint8_t>(value % 256));
        *end++ = ',';
        end = PutHexByte(end, static_cast<std::uint8_t>((value / 256) % 256));
        std::memcpy(end, ",_ ' ", 5);
        end = std::to_chars(end + 5, line + sizeof line, i + 1).ptr;
        lines.emplace_back(line, end);
        offset += glyph.DataCount;
    }
    return lines;
}

std::string WriteIncludeFile(const EncodedTable& table)
{
    // Built first: when the index cannot hold the table, nothing is written.
    const std::vector<std::string> index = BuildIndex(table.glyphs);
    const std::string guard = GuardName(table.names);
    const bool cdata = table.options.form == TableForm::Cdata;

    std::string text;
    std::size_t size = 256 + index.size() * 24;
    for (const EncodedGlyph& glyph : table.glyphs) size += glyph.Data.size() + glyph.Data.size() / kChunk * 5 + 40;
    text.reserve(size);

    Line(text, "$ifndef " + guard + "_inc_");
    Line(text, "$define " + guard + "_inc_");
    Line(text, "");
    if (cdata) Line(text, "    Goto Over_" + guard);

    // An inverted row-scan table inks its glyphs' blank columns too: the
    // header's maximum width holds them.
    int maxWidth = table.CellWidth;
    if (table.options.invert && table.options.scan == Scan::Rows)
        for (const EncodedGlyph& glyph : table.glyphs) maxWidth = std::max(maxWidth, glyph.Width);
    const auto second = static_cast<std::uint32_t>(SecondHeaderByte(table.options.scan, table.CellHeight, maxWidth));
    const std::string comment = table.options.scan == Scan::Columns ? ",_ ' Font Height, Amount of bytes per Y"
                                                                    : ",_ ' Font Height, Font Maximum Width";
    const std::string bytes = " $" + Hex2(static_cast<std::uint32_t>(table.CellHeight)) + ",$" + Hex2(second) + comment;
    const std::string name = TableName(table.names);
    Line(text, cdata ? name + ": Cdata" + bytes : "Dim " + name + " As Code =" + bytes);
    for (const std::string& line : index) Line(text, line);
    for (std::size_t i = 0; i < table.glyphs.size(); ++i) {
        const EncodedGlyph& glyph = table.glyphs[i];
        Line(text, GlyphComment(glyph.Code, glyph.Source));
        // The last glyph ends the table: no continuation after it.
        AppendWrapped(text, glyph.Data, i + 1 == table.glyphs.size());
        text += kCrLf;
    }
    Line(text, "");

    if (cdata) Line(text, "Over_" + guard + ":");
    // The last line, an empty one, is what the CR LF after $endif begins.
    Line(text, "$endif  ' " + guard + "_inc_");
    return text;
}

std::string JoinCrLf(const std::vector<std::string>& lines)
{
    std::string text;
    std::size_t size = 0;
    for (const auto& line : lines) size += line.size() + 2;
    text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += kCrLf;
        text += lines[i];
    }
    return text;
}

std::vector<std::string> SplitCrLf(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(kCrLf, start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
}

std::string WrapData(std::string_view data)
{
    std::string out;
    // Each chunk gains two blanks, at most two characters and a CR LF.
    out.reserve(data.size() + (data.size() / kChunk + 1) * 6);
    AppendWrapped(out, data, false);
    return out;
}

}  // namespace fc
