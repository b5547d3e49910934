// libFuzzer target for the include-file reader. Any bytes: the reader must
// neither crash nor throw, report every problem with a line inside the text,
// and keep its bounds (the first problems only, short messages without
// control characters, pixels no more than a 16-bit index can describe). A table it accepts must mean one thing: written again by our own
// writer from the decoded pixels, it reads back to the same glyphs.
#include "core/Converter.h"
#include "writer/Reader.h"
#include "writer/Writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool condition)
{
    if (!condition) std::abort();
}

// The decoded glyphs encoded again by the converter's own encoder and
// written by its own writer.
std::string Rewrite(const fc::DecodedTable& table)
{
    fc::EncodedTable out;
    out.names = {"Fuzz", fc::FontStyle::Regular, 1};
    out.options.form = table.cdata ? fc::TableForm::Cdata : fc::TableForm::Code;
    out.options.scan = table.rowScan ? fc::Scan::Rows : fc::Scan::Columns;
    out.CellHeight = table.height;
    out.CellWidth = table.rowScan ? table.second : 1;
    for (const fc::DecodedGlyph& g : table.glyphs) {
        fc::GlyphBitmap bitmap;
        bitmap.SetSize(g.width, g.height);
        bitmap.FillWhite();
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.Ink(x, y)) bitmap.SetInk(x, y);
        fc::MeasuredGlyph item;
        item.Code = static_cast<std::uint8_t>(g.code < 0 ? 32 : g.code);
        item.Width = g.width;
        item.Height = g.height;
        out.glyphs.push_back(fc::EncodeGlyph(bitmap, item, g.height, out.options.scan));
    }
    return fc::WriteIncludeFile(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fc::DecodedTable table;
    try {
        table = fc::ReadIncludeFile(text);
    } catch (...) {
        std::abort();  // the reader reports, it never throws
    }
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    for (const auto& p : table.problems) Require(p.line >= 1 && p.line <= lines && !p.message.empty());
    // The first problems by line, and no message that copies a long line or a control character.
    Require(table.problems.size() <= fc::kMaxReadProblems);
    Require(std::is_sorted(table.problems.begin(), table.problems.end(),
                           [](const fc::ReadProblem& a, const fc::ReadProblem& b) { return a.line < b.line; }));
    for (const auto& p : table.problems)
        Require(p.message.size() < 600 && std::none_of(p.message.begin(), p.message.end(), [](char c) {
                    const auto u = static_cast<unsigned char>(c);
                    return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F);
                }));
    // Eight pixels a byte of the data a 16-bit index reaches, and one more glyph of the largest.
    std::size_t pixels = 0;
    for (const auto& g : table.glyphs) {
        Require(g.pixels.size() == static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
        pixels += g.pixels.size();
    }
    Require(pixels <= 8u * (65535 + 1786));
    (void)fc::Summary(table);
    if (!table.Valid()) return 0;

    const fc::DecodedTable again = fc::ReadIncludeFile(Rewrite(table));
    Require(again.problems.empty());
    Require(again.height == table.height && again.rowScan == table.rowScan && again.cdata == table.cdata);
    Require(again.glyphs.size() == table.glyphs.size());
    for (std::size_t i = 0; i < table.glyphs.size(); ++i) {
        Require(again.glyphs[i].width == table.glyphs[i].width);
        Require(again.glyphs[i].pixels == table.glyphs[i].pixels);
        if (table.glyphs[i].code >= 0) Require(again.glyphs[i].code == table.glyphs[i].code);
    }
    return 0;
}
