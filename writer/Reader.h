// Reading an include file back: the text this program writes, as a hand edit
// or another editor may have left it. The reader checks every rule the table
// must keep for the display library to find the right bytes, and decodes each
// glyph's pixels from the bytes themselves, never from a font.
#pragma once

#include "core/TableFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

// Bounds that keep reading any text quick and small, far beyond what a valid
// table needs. The 16-bit index holds a table to 65535 bytes of data, about
// 300 KB of text as this program writes it; a longer text is refused unread.
inline constexpr std::size_t kMaxIncludeFileBytes = 4 * 1024 * 1024;
// The longest line this program writes holds about 1,400 characters; of a
// longer line only the first kMaxLineLength are read.
inline constexpr std::size_t kMaxLineLength = 16384;
// The problems kept: the first ones by line. The rest are only counted.
inline constexpr std::size_t kMaxReadProblems = 100;

struct ReadProblem {
    enum class Kind { Error, Warning };
    Kind kind = Kind::Error;
    int line = 0;  // 1-based: the first line involved
    std::string message;
    // It follows from an earlier problem, the table's first cause: a line
    // that broke the table's continued lines leaves the data after it
    // outside the table and the index and glyphs cut short.
    bool follows = false;
    bool operator==(const ReadProblem&) const = default;
};

// A glyph as read: its pixels (width the width element, height the
// table's; GlyphPixels::Of gives them alone) and where it stands.
struct DecodedGlyph : GlyphPixels {
    int code = -1;  // from its "' Code for" comment; -1 when there is none
    int line = 0;  // the line of its first data element
    int lastLine = 0;  // the line of its last data element
    int elements = 0;  // its data elements, the width included
    bool operator==(const DecodedGlyph&) const = default;
};

struct DecodedTable {
    bool cdata = false;  // "Name: Cdata" rather than "Dim Name As Code ="
    bool rowScan = false;  // second header byte is the maximum width
    std::string name;  // the table's name
    std::string guard;  // the name $ifndef tests, e.g. "_Arial_10_inc_"
    int height = 0;  // first header byte
    int second = 0;  // second header byte
    std::vector<DecodedGlyph> glyphs;
    std::vector<ReadProblem> problems;  // by line, at most kMaxReadProblems
    std::size_t moreProblems = 0;  // found after those, not kept
    // The problem (an index into problems) that caused the others that
    // follow from it, and how many follow (kept or only counted); -1 and 0
    // when no problem caused others.
    int cause = -1;
    std::size_t followers = 0;

    // Where the table stands in the text (1-based lines; 0: not found).
    int tableLine = 0;  // "Dim ... As Code =" or "...: Cdata"
    int indexFirstLine = 0;  // the index's first and last element
    int indexLastLine = 0;
    // The bytes the compiler stores: the two header bytes, the index and
    // every glyph's elements.
    std::size_t dataBytes = 0;
    // The header bytes alone on the first line, and the index on lines of
    // its own before the first glyph: the layout this program writes.
    bool ownLayout = false;
    // Every glyph as wide as the first: a fixed-width table.
    bool fixedWidth = false;

    bool Valid() const;  // no problem of kind Error, none beyond those kept
    // A glyph's index by code, or -1.
    int Find(int code) const;
    bool operator==(const DecodedTable&) const = default;
};

// Reads the 8-bit text of an include file (in any code page). Never throws for
// bad input: everything wrong is a problem, and whatever could be decoded is
// decoded (a glyph short of bytes gets blank pixels for the missing ones).
// Time and memory grow linearly with the text, whatever it holds: a text
// longer than kMaxIncludeFileBytes is one problem, glyphs past the 16-bit
// index's reach are not decoded, and text from the file shows in messages
// quoted, escaped and cut (QuoteExcerpt).
DecodedTable ReadIncludeFile(std::string_view text);

// The problems in the order a person should read them: the first cause
// first, saying how many problems follow from it ("unexpected line: 'x'
// (and 167 problems that follow from it)"), then the others by line.
std::vector<ReadProblem> ReadingOrder(const DecodedTable& table);

// "95 glyphs, codes 32-126, height 14, column scan, Code table, 1,718 bytes":
// the last figure is the table's size in flash.
std::string Summary(const DecodedTable& table);

}  // namespace fc
