// Reading an include file back: the text this program writes, as a hand edit
// or another editor may have left it. The reader checks every rule the table
// must keep for the display library to find the right bytes, and decodes each
// glyph's pixels from the bytes themselves, never from a font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

struct ReadProblem {
    enum class Kind { Error, Warning };
    Kind kind = Kind::Error;
    int line = 0;  // 1-based: the first line involved
    std::string message;
};

struct DecodedGlyph {
    int code = -1;      // from its "' Code for" comment; -1 when there is none
    int width = 0;      // the width element
    int height = 0;     // the table's height
    int line = 0;       // the line of its first data element
    // width x height pixels, row by row from the top; 1 for ink.
    std::vector<std::uint8_t> pixels;
    bool Ink(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               pixels[static_cast<std::size_t>(y) * width + x] != 0;
    }
};

struct DecodedTable {
    bool cdata = false;    // "Name: Cdata" rather than "Dim Name As Code ="
    bool rowScan = false;  // second header byte is the maximum width
    std::string name;      // the table's name
    std::string guard;     // the name $ifndef tests, e.g. "_Arial_10_inc_"
    int height = 0;        // first header byte
    int second = 0;        // second header byte
    std::vector<DecodedGlyph> glyphs;
    std::vector<ReadProblem> problems;

    bool Valid() const;  // no problem of kind Error
    // A glyph's index by code, or -1.
    int Find(int code) const;
};

// Reads the 8-bit (Windows-1252) text of an include file. Never throws for
// bad input: everything wrong is a problem, and whatever could be decoded is
// decoded (a glyph short of bytes gets blank pixels for the missing ones).
DecodedTable ReadIncludeFile(std::string_view text);

// "95 glyphs, codes 32-126, height 14, column scan, Code table".
std::string Summary(const DecodedTable& table);

} // namespace fc
