// The reader's second stage: the table's bytes, once the lines have given
// them, checked and decoded glyph by glyph.
#include "writer/ReaderParser.h"

#include "core/Text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

namespace fc::reader_detail {
namespace {

std::string Code(int code)
{
    return code < 0 ? std::string("?") : "$" + Hex2(static_cast<std::uint32_t>(code));
}

}  // namespace

// The glyph's pixels from its bytes after its width (the format's decoder),
// and a problem for the first bits it leaves out: bits past the table's
// height or the glyph's width, and ink outside the cell.
void Parser::DecodeGlyph(DecodedGlyph& g, std::size_t begin, std::size_t end, int expected)
{
    const int h = table_.height;
    const int w = std::max(0, g.width);
    // Missing bytes read as blank, extra ones are not read.
    const std::size_t first = begin + 1;
    const std::size_t last = std::min(end, begin + static_cast<std::size_t>(std::max(1, expected)));
    std::vector<std::uint8_t>& bytes = glyphBytes_;
    bytes.clear();
    for (std::size_t at = first; at < last; ++at) bytes.push_back(elements_[at].Value());
    static_cast<GlyphPixels&>(g) = DecodeGlyphBytes(bytes, w, h, ScanOf());

    const int cellLimit = table_.rowScan ? std::min(table_.second, kMaxCell) : kMaxCell;
    bool padding = false, outside = false;
    const auto lineOf = [&](std::size_t k) { return elements_[first + k].Line(); };
    if (!table_.rowScan) {
        const int bands = (h + 7) / 8;
        std::size_t k = 0;
        for (int x = 0; x < w && k < bytes.size(); ++x)
            for (int b = 0; b < bands && k < bytes.size(); ++b, ++k) {
                const unsigned v = bytes[k];
                if (v == 0) continue;
                if (x >= cellLimit && !outside) {
                    outside = true;
                    Problem(lineOf(k), "glyph " + Code(g.code) + " has ink in column " + std::to_string(x) +
                                           ", outside the 50-pixel cell");
                }
                const int rows = std::min(8, h - b * 8);
                if ((v >> rows) != 0 && !padding) {
                    padding = true;
                    Problem(lineOf(k), "glyph " + Code(g.code) + ": column " + std::to_string(x) +
                                           " has bits set below the table's height of " + std::to_string(h));
                }
            }
    } else {
        const int perRow = RowBytes(w);
        std::size_t k = 0;
        for (int y = 0; y < h && k < bytes.size(); ++y)
            for (int j = 0; j < perRow && k < bytes.size(); ++j, ++k) {
                unsigned v = bytes[k];
                if (v == 0) continue;
                const int cols = std::min(8, w - j * 8);
                const unsigned inside = 0xFFu << (8 - cols) & 0xFFu;
                if ((v & ~inside) != 0 && !padding) {
                    padding = true;
                    Problem(lineOf(k), "glyph " + Code(g.code) + ": row " + std::to_string(y) +
                                           " has bits set beyond the glyph's width of " + std::to_string(w));
                }
                v &= inside;
                if (v != 0 && j * 8 + 7 - std::countr_zero(v) >= cellLimit && !outside) {
                    outside = true;
                    int x = std::max(cellLimit, j * 8);
                    while (!(v >> (7 - (x - j * 8)) & 1)) ++x;
                    Problem(lineOf(k), "glyph " + Code(g.code) + " has ink in column " + std::to_string(x) +
                                           ", beyond the maximum width " + std::to_string(table_.second));
                }
            }
    }
}

void Parser::Interpret()
{
    if (!ReadHeader()) return;
    // The header stands on its own; the index and the glyphs of a table cut
    // short by a break are wrong because of it.
    following_ = breakLine_ != 0;
    FindSpans();
    PlaceIndex();
    CompareWidths();
    DecodeGlyphs();
    CheckIndex();
}

bool Parser::ReadHeader()
{
    if (elements_.size() < 2) {
        Problem(tableLine_, "the table lacks its two header bytes (height and second size byte)");
        return false;
    }
    table_.height = elements_[0].Value();
    table_.second = elements_[1].Value();
    const int h = table_.height;
    if (h < 1 || h > kMaxCell)
        Problem(tableLine_, "the height " + std::to_string(h) + " is outside 1 to " + std::to_string(kMaxCell));
    const int bands = ColumnBands(h);

    // The scan is named in the first line's comment; without it, the header decides.
    if (scanFromComment_) {
        table_.rowScan = *scanFromComment_;
    } else {
        table_.rowScan = ScanOfHeader(h, table_.second) == Scan::Rows;
        Problem(tableLine_,
                std::string("the first line's comment does not name the scan; read as ") +
                    (table_.rowScan ? "row scan" : "column scan"),
                Kind::Warning);
    }
    if (!table_.rowScan && table_.second != SecondHeaderByte(Scan::Columns, h, 0))
        Problem(tableLine_, "the second header byte is " + std::to_string(table_.second) + "; a height of " +
                                std::to_string(h) + " needs " + std::to_string(bands) + " byte" +
                                (bands == 1 ? "" : "s") + " per column");
    if (table_.rowScan && (table_.second < 1 || table_.second > kMaxCell))
        Problem(tableLine_,
                "the maximum width " + std::to_string(table_.second) + " is outside 1 to " + std::to_string(kMaxCell));
    heightOk_ = h >= 1 && h <= kMaxCell;
    return true;
}

void Parser::FindSpans()
{
    // Glyph boundaries: the comments that name the glyphs, or else each
    // glyph's own width and the height.
    // Only the first kMaxSpans are kept: no 16-bit index can have an entry
    // for more (the first glyph's offset, twice the count, would not fit),
    // and the index check stops at the first entry past its reach.
    auto addSpan = [&](std::size_t begin, std::size_t end) {
        ++glyphCount_;
        if (spans_.size() < kMaxSpans) spans_.emplace_back(begin, end);
    };
    if (!markers_.empty()) {
        indexEnd_ = markers_.front().element;
        for (std::size_t k = 0; k < markers_.size(); ++k)
            addSpan(markers_[k].element, k + 1 < markers_.size() ? markers_[k + 1].element : elements_.size());
        return;
    }
    Problem(tableLine_, "no glyph carries its \"' Code for\" comment: the codes are unknown", Kind::Warning);
    if (elements_.size() < 4) return;
    const std::size_t count = (elements_[2].Value() + 256u * elements_[3].Value()) / 2;
    indexEnd_ = std::min(elements_.size(), 2 + 2 * count);
    for (std::size_t at = indexEnd_; at < elements_.size() && heightOk_;) {
        const std::size_t size = static_cast<std::size_t>(GlyphSize(elements_[at].Value()));
        addSpan(at, std::min(elements_.size(), at + size));
        at += size;
    }
}

void Parser::PlaceIndex()
{
    table_.tableLine = tableLine_;
    table_.dataBytes = elements_.size();
    if (indexEnd_ > 2) {
        table_.indexFirstLine = elements_[2].Line();
        table_.indexLastLine = elements_[indexEnd_ - 1].Line();
    }
    table_.ownLayout = elements_[1].Line() == tableLine_ && indexEnd_ > 2 && indexEnd_ < elements_.size() &&
                       table_.indexFirstLine > tableLine_ && elements_[indexEnd_].Line() > table_.indexLastLine;
}

void Parser::CompareWidths()
{
    // Widths: equal everywhere in a fixed-width table, where they may reach
    // the widest advance; a proportional glyph stays within the cell and its blank column.
    allEqual_ = true;
    for (const auto& span : spans_)
        if (span.first < span.second && elements_[span.first].Value() != elements_[spans_.front().first].Value())
            allEqual_ = false;
    table_.fixedWidth = allEqual_ && spans_.size() > 1;
}

void Parser::CheckWidth(const DecodedGlyph& g)
{
    if (g.width < 1)
        Problem(g.line, "glyph " + Code(g.code) + " has the width 0");
    else if (g.width > kMaxWidth && !allEqual_)
        Problem(g.line, "glyph " + Code(g.code) + " is " + std::to_string(g.width) +
                            " pixels wide; a proportional glyph is at most " + std::to_string(kMaxWidth));
    else if (table_.rowScan && !allEqual_ && table_.second >= 1 && g.width > table_.second + 1)
        Problem(g.line, "glyph " + Code(g.code) + " is " + std::to_string(g.width) +
                            " pixels wide, more than the maximum width " + std::to_string(table_.second) +
                            " and its blank column");
}

void Parser::DecodeGlyphs()
{
    // The bytes the glyphs decoded so far take by their widths. A glyph
    // whose data would start past what a 16-bit offset reaches cannot be in
    // a valid table, so decoding stops there: a glyph's pixels are at most
    // eight for each of its bytes, whatever the text claims.
    const int h = table_.height;
    std::int64_t declared = 0;
    for (std::size_t k = 0; k < spans_.size(); ++k) {
        DecodedGlyph g;
        g.code = CodeOf(k);
        const auto [begin, end] = spans_[k];
        const int count = static_cast<int>(end - begin);
        const int line = count == 0 ? (markers_.empty() ? tableLine_ : markers_[k].line) : elements_[begin].Line();
        if (declared > kMaxIndex) {
            const std::size_t rest = glyphCount_ - k - 1;
            Problem(line, "glyph " + Code(g.code) +
                              (rest == 0 ? std::string(" is") : " and the " + std::to_string(rest) + " after it are") +
                              " not decoded: the glyphs before it take " + std::to_string(declared) +
                              " bytes, more than a 16-bit index reaches");
            break;
        }
        if (count == 0) {
            Problem(line, "glyph " + Code(g.code) + " has no data");
            g.line = line;
            g.height = heightOk_ ? h : 0;
            table_.glyphs.push_back(std::move(g));
            ++declared;
            continue;
        }
        g.line = line;
        g.lastLine = elements_[end - 1].Line();
        g.elements = count;
        g.width = elements_[begin].Value();
        CheckWidth(g);
        if (!heightOk_) {
            table_.glyphs.push_back(std::move(g));
            ++declared;
            continue;
        }
        const int expected = GlyphSize(g.width);
        declared += expected;
        if (count != expected)
            Problem(g.line, "glyph " + Code(g.code) + " has " + std::to_string(count) + " elements; width " +
                                std::to_string(g.width) + " and height " + std::to_string(h) + " need " +
                                std::to_string(expected));
        DecodeGlyph(g, begin, end, expected);
        table_.glyphs.push_back(std::move(g));
    }
}

void Parser::CheckIndex()
{
    // The index: two bytes per glyph, each the running sum of the sizes before it.
    const std::size_t indexBytes = indexEnd_ >= 2 ? indexEnd_ - 2 : 0;
    const int indexLine = indexEnd_ > 2 ? elements_[2].Line() : tableLine_;
    if (indexBytes % 2 != 0) {
        Problem(indexLine, "the index has an odd number of bytes (" + std::to_string(indexBytes) + ")");
        return;
    }
    const std::size_t entries = indexBytes / 2;
    if (entries != glyphCount_) {
        Problem(indexLine, "the index has " + std::to_string(entries) + " entr" + (entries == 1 ? "y" : "ies") +
                               " for " + std::to_string(glyphCount_) + " glyph" + (glyphCount_ == 1 ? "" : "s"));
        return;
    }
    std::int64_t offset = 2 * static_cast<std::int64_t>(entries);
    for (std::size_t k = 0; k < entries; ++k) {
        const Element& lo = elements_[2 + 2 * k];
        const Element& hi = elements_[3 + 2 * k];
        const int held = lo.Value() + 256 * hi.Value();
        auto which = [&] { return "index entry " + std::to_string(k + 1) + " (glyph " + Code(CodeOf(k)) + ")"; };
        // Past kMaxSpans the offset is always beyond reach: every entry is two bytes.
        if (offset > kMaxIndex || k >= spans_.size()) {
            Problem(lo.Line(), which() + " would have to hold the offset " + std::to_string(offset) +
                                   ", beyond the 16-bit index's " + std::to_string(kMaxIndex));
            return;
        }
        if (held != offset) {
            Problem(lo.Line(), which() + " holds the offset " + std::to_string(held) + "; " +
                                   (k == 0 ? "the first glyph starts at twice the glyph count, "
                                           : "the glyphs before it end at ") +
                                   std::to_string(offset));
            return;  // every later entry is off by the same amount
        }
        offset += spans_[k].second - spans_[k].first;
    }
}

}  // namespace fc::reader_detail
