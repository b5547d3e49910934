// The include-file text: guard header, font table with its 16-bit offset
// index and glyph blocks, and footer.
#pragma once

#include "core/Converter.h"

#include <string>
#include <string_view>
#include <vector>

namespace fc {

// Where the output lines go: the desktop program's data window, or a plain
// buffer for the command line. Appended text may hold CR LF and then adds
// several lines.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void Clear() = 0;
    virtual void Append(std::string_view text) = 0;
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
};

// An in-memory output text: lines, delivered joined with CR LF.
class OutputText : public OutputSink {
public:
    void Clear() override { lines_.clear(); }
    void Append(std::string_view text) override;
    const std::vector<std::string>& Lines() const { return lines_; }
    // Every line followed by CR LF (the last line is the empty one the
    // footer ends with, so the text ends with CR LF).
    std::string Text() const;

private:
    std::vector<std::string> lines_;
};

// Joins lines with CR LF between them.
std::string JoinCrLf(const std::vector<std::string>& lines);

// The texts of the settings that name the table: the canvas font's name, the
// style box's text and the size box's text, as they stand.
struct TableNames {
    std::string fontName;
    std::string styleText;
    std::string sizeText;
};

// The font name without spaces: "Courier New" gives "CourierNew".
std::string CompactName(std::string_view fontName);
// "_", "Italic_", "Bold_", "BoldItalic_" for the four style box names, else "".
std::string StyleSuffix(std::string_view styleText);
// "_" + compact name + style suffix + size text; "_" alone when the style
// box holds none of the four names.
std::string GuardName(const TableNames& names);
// compact name + style word (of the canvas style) + "_" + size text.
std::string TableName(const TableNames& names, FontStyle canvasStyle);

// Continued-line form of a data string: 200-character chunks, each line
// indented by two blanks, "_" after every chunk but the last, ",_" after it.
std::string WrapData(std::string_view data);

// Largest byte offset the two-byte index entries can hold.
inline constexpr int kMaxIndexOffset = 65535;

// Index lines "  $lo,$hi,_ ' n". Throws Error, naming the glyph, its offset
// and the limit, when an offset would not fit in 16 bits.
std::vector<std::string> BuildColumnIndex(const std::vector<TItem>& items);
std::vector<std::string> BuildRowIndex(const std::vector<TItem>& items);

// Guard header, once per run (Options::HeaderDone).
void EmitHeader(Converter& conv, OutputSink& out, const TableNames& names);
// The whole table from every record's column (row) data; fills IndexLines.
void EmitColumnTable(Converter& conv, OutputSink& out, const TableNames& names);
void EmitRowTable(Converter& conv, OutputSink& out, const TableNames& names);
// "Over_<guard>:" in Cdata form, then "$endif  ' <guard>_inc_" and an empty line.
void EmitFooter(const Converter& conv, OutputSink& out, const TableNames& names);

} // namespace fc
