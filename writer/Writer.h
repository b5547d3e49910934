// The include-file text: guard header, font table with its 16-bit offset
// index and glyph blocks, and footer, written from the encoded glyph set.
#pragma once

#include "core/Converter.h"

#include <string>
#include <string_view>
#include <vector>

namespace fc {

// What names the table: the font name as it may stand in an identifier
// (IdentifierText), the style and the size in points.
struct TableNames {
    std::string fontName;
    FontStyle style = FontStyle::Regular;
    int points = 10;
    bool pixels = false;  // the size is a height in pixels: the names say "16px"
    bool operator==(const TableNames&) const = default;
};

// "_" + font name + style word + "_" + size: "_ArialBold_10", "_Arial_10",
// "_DejaVuSans_16px".
std::string GuardName(const TableNames& names);
// font name + style word + "_" + size: "ArialBold_10", "Arial_10".
std::string TableName(const TableNames& names);

// A converted glyph set, ready to be written.
struct EncodedTable {
    TableNames names;
    Options options;
    std::int32_t CellWidth = 0;
    std::int32_t CellHeight = 0;
    std::vector<EncodedGlyph> glyphs;  // in code order, each in options.scan
};

// The whole include file: lines joined and ended with CR LF, 8-bit text.
// Throws Error, naming the glyph, when an offset would not fit the 16-bit
// index or a width its byte; nothing is written then.
std::string WriteIncludeFile(const EncodedTable& table);

// Index lines "  $lo,$hi,_ ' n": offsets counted from the first index entry.
// Throws Error as WriteIncludeFile does.
std::vector<std::string> BuildIndex(const std::vector<EncodedGlyph>& glyphs);

// Continued-line form of a data string: 200-character chunks, each line
// indented by two blanks, "_" after every chunk but the last, ",_" after it.
std::string WrapData(std::string_view data);

// Joins lines with CR LF between them.
std::string JoinCrLf(const std::vector<std::string>& lines);
// Splits text at CR LF (a last line without one counts too).
std::vector<std::string> SplitCrLf(std::string_view text);

}  // namespace fc
