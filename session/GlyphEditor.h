// Editing the pixels of the table in the data window, without a widget: the
// Preview window's edit commands (a pixel toggled, a stroke painted, a
// column more or less, a shift, a glyph cleared, copied and pasted) and the
// keyboard's cursor over the glyph sheet.
//
// The include text stays the document. Each edit is the text with that
// glyph's lines written anew by the writer's encoders (RewriteGlyphLines),
// given as the few lines it changes, so that the data window makes it one
// undoable step of its own history; and the table that text reads as, made
// without reading the text again (the rewrite says how many lines the index
// and the glyph each gained or lost), so that the window shows the edit at once.
#pragma once

#include "writer/Reader.h"
#include "writer/TableEdit.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

// The changes that make the lines `after` of the lines `before`, in text
// order, each counted in `before`: the lines that differ, with the equal
// lines around them left out. `split` (0-based) is a line that parts two
// regions that change apart (the index, then a glyph's data): the lines
// up to it keep their count, so the equal lines between the regions are
// left out too.
std::vector<LineChange> LineChanges(const std::vector<std::string_view>& before,
                                    const std::vector<std::string_view>& after, int split = -1);

// The lines after the changes: what a text box holds once it made them.
std::vector<std::string> Changed(const std::vector<std::string_view>& before, const std::vector<LineChange>& changes);

// One edit of a glyph, ready to be made in the text.
struct GlyphEdit {
    std::size_t glyph = 0;
    std::vector<LineChange> changes;  // from the text before
    std::shared_ptr<const std::string> text;  // the whole text after, CR LF
    std::shared_ptr<const DecodedTable> table;  // as ReadIncludeFile reads that text
};

// Glyph `glyph` of the table holding `pixels`, in its text. Throws Error
// as RewriteGlyph does.
GlyphEdit EditGlyph(const std::string& text, const DecodedTable& table, std::size_t glyph, const GlyphPixels& pixels);

// A glyph's bytes as the table stores them, through the writer's encoders:
// "$06,$7E,$09,...", its width first.
std::string GlyphData(const DecodedTable& table, std::size_t glyph);

class GlyphEditor {
public:
    GlyphEditor();

    // The document: the table's text (8-bit, CR LF, as the data window
    // gives it) and the table it reads as, in step with each other.
    // `continued`: the text grew from the document before by edits and
    // undo steps. A table's text does not say whether it is proportional,
    // so the reader takes one whose widths are all equal for a fixed-width
    // table; a proportional table whose glyphs were edited to one width
    // stays proportional while it is the same document, so the width made
    // equal can be changed back.
    void SetDocument(std::shared_ptr<const std::string> text, std::shared_ptr<const DecodedTable> table,
                     bool continued = false);
    const std::string& Text() const { return *text_; }
    const DecodedTable& Table() const { return *table_; }
    std::shared_ptr<const DecodedTable> SharedTable() const { return table_; }
    std::shared_ptr<const std::string> SharedText() const { return text_; }
    // Why the table's glyphs cannot be edited, or "" when they can.
    const std::string& Refusal() const { return refusal_; }
    bool Editable() const { return refusal_.empty(); }
    // Whether a glyph's width may change (a proportional table).
    bool WidthsChange() const;
    int GlyphCount() const { return static_cast<int>(table_->glyphs.size()); }

    // ---- the cursor: a pixel of a glyph, where Space toggles ----
    struct Cursor {
        int glyph = 0;
        int x = 0;
        int y = 0;
        bool operator==(const Cursor&) const = default;
    };
    const Cursor& At() const { return cursor_; }
    // Puts it on a pixel (kept inside the table and the glyph).
    void Place(int glyph, int x, int y);
    // One pixel over; past a glyph's edge into the glyph beside it, or the
    // one above or below in a sheet of `columns` columns; at the sheet's
    // edge it stays.
    void Move(int dx, int dy, int columns);

    // ---- the edits ----
    // Each returns the edit and takes its text and table as the document;
    // nothing when the table cannot be edited, there is no such glyph, or
    // the pixels would stay as they are. A width outside MinGlyphWidth to
    // MaxGlyphWidth, or any other width in a fixed-width table, is no edit.
    std::optional<GlyphEdit> Toggle(int glyph, int x, int y);
    std::optional<GlyphEdit> ChangeWidth(int glyph, int delta);
    std::optional<GlyphEdit> Shift(int glyph, int dx, int dy);
    std::optional<GlyphEdit> Clear(int glyph);
    // The glyph's pixels kept for Paste (the editor's own clipboard).
    void Copy(int glyph);
    bool HasCopy() const { return copied_.has_value(); }
    // The copied pixels in this glyph: its width too in a proportional
    // table (up to the widest a glyph may be), cut or padded at the right
    // to the table's width in a fixed-width one.
    std::optional<GlyphEdit> Paste(int glyph);
    // Any pixels, as one edit (the other edits end here). Ink in a column
    // past InkColumns goes: the blank column after the cell stays blank.
    std::optional<GlyphEdit> SetPixels(int glyph, const GlyphPixels& pixels);

    // ---- a stroke: a drag that paints, one edit when it ends ----
    // Starts on a pixel and toggles it; the pixels the stroke reaches
    // after take that pixel's new state. False when there is nothing to
    // edit (or the pixel is one that holds no ink, past InkColumns).
    bool BeginStroke(int glyph, int x, int y);
    // Paints a pixel of the stroke's glyph (one outside it, or past
    // InkColumns, is ignored); true when it changed.
    bool StrokeTo(int x, int y);
    bool Stroking() const { return stroke_.has_value(); }
    int StrokeGlyph() const { return stroke_ ? stroke_->glyph : -1; }
    // The stroke's glyph as painted so far.
    const GlyphPixels& StrokePixels() const { return stroke_->pixels; }
    // The whole stroke as one edit (nothing when it changed nothing).
    std::optional<GlyphEdit> EndStroke();
    void CancelStroke() { stroke_.reset(); }

private:
    bool Has(int glyph) const { return glyph >= 0 && glyph < GlyphCount(); }
    GlyphPixels PixelsOf(int glyph) const;

    std::shared_ptr<const std::string> text_;
    std::shared_ptr<const DecodedTable> table_;
    std::string refusal_;
    Cursor cursor_;
    std::optional<GlyphPixels> copied_;
    struct Stroke {
        int glyph = 0;
        bool ink = false;
        GlyphPixels pixels;
    };
    std::optional<Stroke> stroke_;
};

}  // namespace fc
