// The include-file reader's parser, shared by its two stages: the lines
// (Reader.cpp: guard, table head, continued lines, data elements) and the
// table's bytes (ReaderDecode.cpp: header, glyph boundaries, widths, pixels,
// index). Only the reader includes it.
#pragma once

#include "writer/Reader.h"

#include "core/TableFormat.h"

#include <climits>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fc::reader_detail {

using Kind = ReadProblem::Kind;

// Widest glyph a proportional table holds: the cell and the blank column
// that follows every glyph.
constexpr int kMaxWidth = kMaxCell + 1;
constexpr int kMaxIndex = kMaxIndexOffset;
// Glyph boundaries kept: one more than decoding can reach (every glyph takes
// at least a byte of the 65535 a 16-bit offset reaches), so that the glyph
// where it stops is known; the rest are only counted.
constexpr std::size_t kMaxSpans = kMaxIndex + 2;

struct Line {
    int number = 0;
    std::string_view code;  // before the comment, trimmed
    std::string_view comment;  // after the apostrophe, untrimmed; empty when none
    bool hasComment = false;
};

// One data element and its line in four bytes: a text of short elements
// holds a great many of them.
class Element {
public:
    Element(std::uint8_t value, int line) : bits_(static_cast<std::uint32_t>(line) << 8 | value) {}
    std::uint8_t Value() const { return static_cast<std::uint8_t>(bits_ & 0xFF); }
    int Line() const { return static_cast<int>(bits_ >> 8); }

private:
    std::uint32_t bits_;  // the line (at most a 4 MB text's) above the value
};
static_assert(kMaxIncludeFileBytes < (1u << 24), "a line number fits an element's 24 bits");

struct Marker {
    std::size_t element = 0;  // index of the glyph's first element
    int code = -1;
    int line = 0;
};

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) { elements_.reserve(text.size() / 4); }  // "$XX,"

    DecodedTable Run();

private:
    // False when the text cannot be read as lines at all.
    bool SplitLines();
    std::size_t LineCount() const { return lineStart_.size() - 1; }
    // Line i (0-based) without its line end, cut at kMaxLineLength.
    std::string_view Raw(std::size_t i) const
    {
        const std::size_t start = lineStart_[i];
        std::string_view line = text_.substr(start, lineStart_[i + 1] - 1 - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line.substr(0, kMaxLineLength);
    }

    // Only the first kMaxReadProblems problems by line are kept. Problems
    // come out of line order, so the kept ones are sorted and cut whenever
    // twice as many have gathered; after that a problem at or past the line
    // of the last one kept can never be among the first and is only counted.
    void Problem(int line, std::string message, Kind kind = Kind::Error)
    {
        Problem(line, std::move(message), kind, following_);
    }
    void Problem(int line, std::string message, Kind kind, bool follows)
    {
        if (follows) ++table_.followers;
        if (line >= cutoff_) {
            ++table_.moreProblems;
            return;
        }
        table_.problems.push_back({kind, line, std::move(message), follows});
        if (table_.problems.size() >= 2 * kMaxReadProblems) KeepFirstProblems();
    }
    // The same, making the message only when it is kept.
    template <std::invocable Message>
    void Problem(int line, Message&& message, Kind kind = Kind::Error, std::optional<bool> follows = std::nullopt)
    {
        const bool follower = follows.value_or(following_);
        if (line >= cutoff_) {
            if (follower) ++table_.followers;
            ++table_.moreProblems;
        } else {
            Problem(line, std::string(message()), kind, follower);
        }
    }
    void KeepFirstProblems();
    DecodedTable Finish();
    int CodeOf(std::size_t glyph) const { return glyph < markers_.size() ? markers_[glyph].code : -1; }
    // The table from its first line on; returns the index of the first line after it.
    std::size_t ReadTable(std::size_t first);
    bool ReadTableHead(const Line& line, std::string_view& rest);
    void Elements(std::string_view content, int line);
    // The table's bytes, read in stages: the header and the scan (false:
    // there is none); each glyph's elements; where the index stands; whether
    // every width is equal; each glyph's width, element count and pixels;
    // the index's offsets.
    void Interpret();
    bool ReadHeader();
    void FindSpans();
    void PlaceIndex();
    void CompareWidths();
    void DecodeGlyphs();
    void CheckWidth(const DecodedGlyph& glyph);
    void DecodeGlyph(DecodedGlyph& glyph, std::size_t begin, std::size_t end, int expected);
    void CheckIndex();
    Scan ScanOf() const { return table_.rowScan ? Scan::Rows : Scan::Columns; }
    int GlyphSize(int width) const { return GlyphBytes(ScanOf(), table_.height, width); }

    std::string_view text_;
    // Where each line starts, then one past the end of the last line's LF
    // (as if there were one): four bytes a line, for a text of empty lines.
    std::vector<std::uint32_t> lineStart_;
    int cutoff_ = INT_MAX;
    DecodedTable table_;
    std::vector<Element> elements_;
    std::vector<Marker> markers_;
    bool expectElement_ = true;
    int tableLine_ = 0;
    std::optional<bool> scanFromComment_;  // true: rows
    // Where a line that holds no table data broke the table's continued
    // lines (0: nowhere), and the line whose "_" it broke.
    int breakLine_ = 0;
    int continuedLine_ = 0;
    // Problems found now follow from that break.
    bool following_ = false;
    // What the stages find: glyph boundaries (element ranges; the first
    // kMaxSpans of glyphCount_), the element after the index, whether the
    // height is one a table takes, whether every width is the first's.
    std::vector<std::pair<std::size_t, std::size_t>> spans_;
    std::size_t glyphCount_ = 0;
    std::size_t indexEnd_ = 0;
    bool heightOk_ = false;
    bool allEqual_ = true;
    std::vector<std::uint8_t> glyphBytes_;  // one glyph's, reused
    void FindCause();
};

}  // namespace fc::reader_detail
