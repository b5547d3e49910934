#include "writer/Writer.h"

#include "core/Text.h"

namespace fc {
namespace {

constexpr std::size_t kChunk = 200;  // 50 elements of "$xx,"
constexpr const char* kCrLf = "\r\n";

enum class Scan { Columns, Rows };

std::vector<std::string> BuildIndex(const std::vector<TItem>& items, Scan scan)
{
    std::vector<std::string> lines;
    lines.reserve(items.size());
    std::int64_t offset = 2 * static_cast<std::int64_t>(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TItem& item = items[i];
        // A table whose offsets wrapped would send the display to the wrong
        // bytes; a width over 255 does not fit its width byte.
        if (offset > kMaxIndexOffset)
            throw Error("The font table is too large for its 16-bit index: glyph $" + Hex2(item.Code) + " (" +
                        std::to_string(i + 1) + " of " + std::to_string(items.size()) + ") would start at byte " +
                        std::to_string(offset) + ", beyond the limit of " + std::to_string(kMaxIndexOffset) +
                        " bytes; choose a smaller size, a narrower range or proportional widths");
        if (item.Width > 255)
            throw Error("Glyph $" + Hex2(item.Code) + " is " + std::to_string(item.Width) +
                        " pixels wide; the table's width byte holds at most 255");
        const auto value = static_cast<std::uint32_t>(offset);
        lines.push_back("  $" + Hex2(value % 256) + ",$" + Hex2((value / 256) % 256) + ",_ ' " +
                        std::to_string(i + 1));
        offset += scan == Scan::Columns ? item.ColumnDataCount : item.RowDataCount;
    }
    return lines;
}

void EmitTable(Converter& conv, OutputSink& out, const TableNames& names, Scan scan)
{
    // Built first: when the index cannot hold the table, nothing is appended.
    conv.IndexLines = BuildIndex(conv.Items, scan);

    std::uint32_t second = 0;
    std::string comment;
    if (scan == Scan::Columns) {
        second = conv.CellHeight <= 8 ? 1u : static_cast<std::uint32_t>((conv.CellHeight + 7) / 8);
        comment = ",_ ' Font Height, Amount of bytes per Y";
    } else {
        second = static_cast<std::uint32_t>(conv.CellWidth);
        comment = ",_ ' Font Height, Font Maximum Width";
    }
    const std::string bytes =
        " $" + Hex2(static_cast<std::uint32_t>(conv.CellHeight)) + ",$" + Hex2(second) + comment;
    const std::string table = TableName(names, conv.Font.style);
    const std::string first =
        conv.Opt.CodeTable == 1 ? "Dim " + table + " As Code =" + bytes : table + ": Cdata" + bytes;

    out.BeginUpdate();
    out.Append(first);
    for (const std::string& line : conv.IndexLines) out.Append(line);
    for (std::size_t i = 0; i < conv.Items.size(); ++i) {
        const TItem& item = conv.Items[i];
        std::string d = WrapData(scan == Scan::Columns ? item.ColumnData : item.RowData);
        if (i + 1 == conv.Items.size() && d.size() >= 2) d.resize(d.size() - 2);
        out.Append(TrimView(item.Comment));
        out.Append(d);
    }
    out.Append("");
    out.EndUpdate();
}

} // namespace

void OutputText::Append(std::string_view text)
{
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(kCrLf, start);
        if (end == std::string_view::npos) {
            lines_.emplace_back(text.substr(start));
            return;
        }
        lines_.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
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

std::string OutputText::Text() const
{
    return JoinCrLf(lines_);
}

std::string CompactName(std::string_view fontName)
{
    std::string out;
    for (char c : fontName)
        if (c != ' ') out += c;
    return out;
}

std::string StyleSuffix(std::string_view styleText)
{
    FontStyle style;
    if (!StyleFromName(styleText, style)) return "";
    return style == FontStyle::Regular ? "_" : StyleWord(style) + "_";
}

std::string GuardName(const TableNames& names)
{
    const std::string suffix = StyleSuffix(names.styleText);
    if (suffix.empty()) return "_";
    std::string guard = "_";
    guard += CompactName(names.fontName);
    guard += suffix;
    guard += names.sizeText;
    return guard;
}

std::string TableName(const TableNames& names, FontStyle canvasStyle)
{
    return CompactName(names.fontName) + StyleWord(canvasStyle) + "_" + names.sizeText;
}

std::string WrapData(std::string_view data)
{
    std::string_view rest = TrimView(data);
    std::string out;
    // Each chunk gains two blanks, at most two characters and a CR LF.
    out.reserve(rest.size() + (rest.size() / kChunk + 1) * 6);
    while (!rest.empty()) {
        const bool last = rest.size() <= kChunk;
        if (!out.empty()) out += kCrLf;
        out += "  ";
        out += rest.substr(0, kChunk);
        out += last ? ",_" : "_";
        rest = last ? std::string_view() : TrimView(rest.substr(kChunk));
    }
    return out;
}

std::vector<std::string> BuildColumnIndex(const std::vector<TItem>& items)
{
    return BuildIndex(items, Scan::Columns);
}

std::vector<std::string> BuildRowIndex(const std::vector<TItem>& items)
{
    return BuildIndex(items, Scan::Rows);
}

void EmitHeader(Converter& conv, OutputSink& out, const TableNames& names)
{
    if (conv.Opt.HeaderDone == 1) return;
    const std::string guard = GuardName(names);
    out.Append("$ifndef " + guard + "_inc_");
    out.Append("$define " + guard + "_inc_");
    out.Append("");
    if (conv.Opt.CdataTable == 1) out.Append("    Goto Over_" + guard);
    conv.Opt.HeaderDone = 1;
}

void EmitColumnTable(Converter& conv, OutputSink& out, const TableNames& names)
{
    EmitTable(conv, out, names, Scan::Columns);
}

void EmitRowTable(Converter& conv, OutputSink& out, const TableNames& names)
{
    EmitTable(conv, out, names, Scan::Rows);
}

void EmitFooter(const Converter& conv, OutputSink& out, const TableNames& names)
{
    const std::string guard = GuardName(names);
    if (conv.Opt.CdataTable == 1) out.Append("Over_" + guard + ":");
    out.Append("$endif  ' " + guard + "_inc_");
    out.Append("");
}

} // namespace fc
