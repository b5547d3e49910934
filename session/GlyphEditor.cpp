/*
 * Turns changed pixels of a glyph into line changes for the text, and keeps the text and the table
 * it reads as in step. The edit methods build a new pixel grid from the current table and hand it
 * to SetPixels, which refuses what the table cannot hold, lets EditGlyph rewrite the text, and
 * takes the result back through SetDocument. A stroke paints on a grid of its own and reaches that
 * path when it ends. A new document ends a running stroke and pulls the cursor back inside the
 * table.
 */
#include "session/GlyphEditor.h"

#include <algorithm>

namespace fc {
namespace {

// The table the rewritten text reads as: the glyph's pixels, width and
// bytes; the index's last line and every glyph's lines moved by what the
// index gained or lost, the glyph's last line and every later glyph's by
// what its data did. The reader's own rules decide the rest: the bytes
// stored and whether every glyph is as wide as the first.
std::shared_ptr<const DecodedTable> TableAfter(const DecodedTable& table, std::size_t glyph, const GlyphPixels& pixels,
                                               const GlyphRewrite& rewrite)
{
    const auto grown = [](const LineChange& c) { return static_cast<int>(c.lines.size()) - c.removed; };
    const int indexMoved = rewrite.index ? grown(*rewrite.index) : 0;
    const int dataMoved = grown(rewrite.data);
    auto next = std::make_shared<DecodedTable>(table);
    next->indexLastLine += indexMoved;
    DecodedGlyph& g = next->glyphs[glyph];
    const int elements = GlyphElements(table, pixels.width);
    // Must come before g.elements is overwritten below: the glyph's old count is taken off the
    // total here and its new one added.
    next->dataBytes = next->dataBytes - static_cast<std::size_t>(g.elements) + static_cast<std::size_t>(elements);
    g.width = pixels.width;
    g.pixels = pixels.pixels;
    g.elements = elements;
    // With the index one line longer and glyph 3's data two lines shorter, glyph 2 moves down by
    // 1, glyph 3 starts 1 lower but ends 1 higher, and glyph 4 moves up by 1 as a whole.
    for (std::size_t k = 0; k < next->glyphs.size(); ++k) {
        DecodedGlyph& other = next->glyphs[k];
        const int moved = indexMoved + (k > glyph ? dataMoved : 0);
        other.line += moved;
        other.lastLine += k == glyph ? moved + dataMoved : moved;
    }
    // Read after the edited glyph took its new width, which may be this very one. A table of a
    // single glyph does not count as fixed width.
    const int first = next->glyphs.front().width;
    next->fixedWidth =
        next->glyphs.size() > 1 && std::all_of(next->glyphs.begin(), next->glyphs.end(),
                                               [first](const DecodedGlyph& other) { return other.width == first; });
    return next;
}

// A change without the lines it leaves as they were at either end.
LineChange Trimmed(const std::vector<std::string_view>& before, LineChange c)
{
    const auto same = [&](int at, const std::string& line) { return before[static_cast<std::size_t>(at)] == line; };
    int head = 0;
    while (head < c.removed && head < static_cast<int>(c.lines.size()) &&
           same(c.first + head, c.lines[static_cast<std::size_t>(head)]))
        ++head;
    int tail = 0;
    // The tail may use just what the head left over, so no line is counted twice. Two lines A A
    // replaced by A A A give a head of 2 and a tail of 0, leaving one A to insert and nothing to
    // remove.
    while (tail < c.removed - head && tail < static_cast<int>(c.lines.size()) - head &&
           same(c.first + c.removed - 1 - tail, c.lines[c.lines.size() - 1 - static_cast<std::size_t>(tail)]))
        ++tail;
    c.lines.erase(c.lines.end() - tail, c.lines.end());
    c.lines.erase(c.lines.begin(), c.lines.begin() + head);
    c.first += head;
    c.removed -= head + tail;
    return c;
}

}  // namespace

std::vector<LineChange> LineChanges(const std::vector<std::string_view>& before,
                                    const std::vector<std::string_view>& after, int split)
{
    const int nb = static_cast<int>(before.size());
    const int na = static_cast<int>(after.size());
    const auto at = [](int i) { return static_cast<std::size_t>(i); };
    int p = 0;
    while (p < std::min(nb, na) && before[at(p)] == after[at(p)]) ++p;
    // Bounded by what the common start left, so that repeated equal lines are not claimed from
    // both ends.
    int s = 0;
    while (s < std::min(nb, na) - p && before[at(nb - 1 - s)] == after[at(na - 1 - s)]) ++s;
    if (p + s == nb && p + s == na) return {};

    // One `first` serves both texts, so a change may begin only where equally many lines stand
    // above it in each.
    const auto change = [&](int first, int beforeEnd, int afterEnd) {
        LineChange c;
        c.first = first;
        c.removed = beforeEnd - first;
        for (int i = first; i < afterEnd; ++i) c.lines.emplace_back(after[at(i)]);
        return c;
    };
    std::vector<LineChange> changes;
    if (split >= p && split + 1 < nb - s && split + 1 < na - s) {
        // The first region keeps its count: its last differing line ends it.
        int e = split;
        while (e > p && before[at(e)] == after[at(e)]) --e;
        changes.push_back(change(p, e + 1, e + 1));
        int q = split + 1;
        while (q < nb - s && q < na - s && before[at(q)] == after[at(q)]) ++q;
        changes.push_back(change(q, nb - s, na - s));
    } else {
        changes.push_back(change(p, nb - s, na - s));
    }
    return changes;
}

std::vector<std::string> Changed(const std::vector<std::string_view>& before, const std::vector<LineChange>& changes)
{
    std::vector<std::string> lines(before.begin(), before.end());
    // From the last change up: each is counted in the lines before all of them.
    for (auto c = changes.rbegin(); c != changes.rend(); ++c) {
        const auto first = lines.begin() + c->first;
        lines.erase(first, first + c->removed);
        // The position is worked out again because the erase made `first` invalid.
        lines.insert(lines.begin() + c->first, c->lines.begin(), c->lines.end());
    }
    return lines;
}

// Trimmed gets copies, so the rewrite still has its full line lists when TableAfter counts them. A
// change that trims away to nothing is left out.
GlyphEdit EditGlyph(const std::string& text, const DecodedTable& table, std::size_t glyph, const GlyphPixels& pixels)
{
    GlyphRewrite rewrite = RewriteGlyphLines(text, table, glyph, pixels);
    const std::vector<std::string_view> before = TextLines(text);
    GlyphEdit edit;
    edit.glyph = glyph;
    // The index comes before the glyph's data: the changes in text order.
    for (const LineChange* c : {rewrite.index ? &*rewrite.index : nullptr, &rewrite.data})
        if (c)
            if (LineChange t = Trimmed(before, *c); t.removed > 0 || !t.lines.empty())
                edit.changes.push_back(std::move(t));
    // A table with warnings is read again: where they stand is the reader's to say.
    edit.table = table.problems.empty() && table.moreProblems == 0
                     ? TableAfter(table, glyph, pixels, rewrite)
                     : std::make_shared<const DecodedTable>(ReadIncludeFile(rewrite.text));
    // The text is moved out last, since the table above may have to be read from it.
    edit.text = std::make_shared<const std::string>(std::move(rewrite.text));
    return edit;
}

std::string GlyphData(const DecodedTable& table, std::size_t glyph)
{
    return EncodeGlyphPixels(GlyphPixels::Of(table.glyphs.at(glyph)), table);
}

// ---- GlyphEditor ----

GlyphEditor::GlyphEditor()
{
    // Gives an empty text and table, so that the accessors never dereference a null pointer.
    SetDocument(nullptr, nullptr);
}

void GlyphEditor::SetDocument(std::shared_ptr<const std::string> text, std::shared_ptr<const DecodedTable> table,
                              bool continued)
{
    // Looks at the old table_, so it has to run before the new one is stored. Widths 5 and 6
    // edited to 6 and 6 would otherwise turn the table into a fixed-width one. The flag is changed
    // on a copy, as the caller's table is const and shared.
    if (continued && table && table->fixedWidth && !table_->fixedWidth && !table_->glyphs.empty()) {
        auto proportional = std::make_shared<DecodedTable>(*table);
        proportional->fixedWidth = false;
        table = std::move(proportional);
    }
    text_ = text ? std::move(text) : std::make_shared<const std::string>();
    table_ = table ? std::move(table) : std::make_shared<const DecodedTable>();
    refusal_ = EditRefusal(*table_);
    // A stroke's pixels were taken from the table before, so they cannot outlive it.
    stroke_.reset();
    Place(cursor_.glyph, cursor_.x, cursor_.y);
}

bool GlyphEditor::WidthsChange() const
{
    return Editable() && MinGlyphWidth(*table_) < MaxGlyphWidth(*table_);
}

GlyphPixels GlyphEditor::PixelsOf(int glyph) const
{
    return GlyphPixels::Of(table_->glyphs[static_cast<std::size_t>(glyph)]);
}

void GlyphEditor::Place(int glyph, int x, int y)
{
    if (table_->glyphs.empty()) {
        cursor_ = {};
        return;
    }
    cursor_.glyph = std::clamp(glyph, 0, GlyphCount() - 1);
    const DecodedGlyph& g = table_->glyphs[static_cast<std::size_t>(cursor_.glyph)];
    // An empty glyph still gets column 0: std::clamp needs an upper bound that is not below the
    // lower one.
    cursor_.x = std::clamp(x, 0, std::max(0, g.width - 1));
    cursor_.y = std::clamp(y, 0, std::max(0, table_->height - 1));
}

// The sideways step is settled first, and the step up or down then starts from the glyph it
// reached.
void GlyphEditor::Move(int dx, int dy, int columns)
{
    if (table_->glyphs.empty()) return;
    const int n = GlyphCount();
    const auto width = [&](int k) { return table_->glyphs[static_cast<std::size_t>(k)].width; };
    int k = cursor_.glyph;
    int x = cursor_.x + dx;
    int y = cursor_.y + dy;
    if (x < 0) {
        if (k > 0)
            x = width(--k) - 1;
        else
            x = 0;
    } else if (x >= width(k)) {
        if (k + 1 < n) {
            ++k;
            x = 0;
        } else {
            x = width(k) - 1;
        }
    }
    // With 0 columns a step off the top would land at the bottom of the same glyph.
    columns = std::max(1, columns);
    if (y < 0) {
        if (k - columns >= 0) {
            k -= columns;
            y = table_->height - 1;
        } else {
            y = 0;
        }
    } else if (y >= table_->height) {
        if (k + columns < n) {
            k += columns;
            y = 0;
        } else {
            y = table_->height - 1;
        }
    }
    // The glyph above or below may be narrower: column 7 becomes column 4 in a glyph 5 wide.
    Place(k, x, y);
}

// Ink past InkColumns is blanked before the comparison with the present pixels, so an edit that
// adds nothing else counts as no change. EditGlyph runs before the document is replaced; if it
// throws, text and table stay as they were.
std::optional<GlyphEdit> GlyphEditor::SetPixels(int glyph, const GlyphPixels& given)
{
    stroke_.reset();
    if (!Editable() || !Has(glyph)) return std::nullopt;
    GlyphPixels pixels = given;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = InkColumns(*table_); x < pixels.width; ++x) pixels.Set(x, y, false);
    if (pixels.height != table_->height || pixels.width < MinGlyphWidth(*table_) ||
        pixels.width > MaxGlyphWidth(*table_) || pixels == PixelsOf(glyph))
        return std::nullopt;
    GlyphEdit edit = EditGlyph(*text_, *table_, static_cast<std::size_t>(glyph), pixels);
    const Cursor cursor = cursor_;
    SetDocument(edit.text, edit.table, true);
    Place(cursor.glyph, cursor.x, cursor.y);
    return edit;
}

std::optional<GlyphEdit> GlyphEditor::Toggle(int glyph, int x, int y)
{
    if (!Editable() || !Has(glyph)) return std::nullopt;
    GlyphPixels pixels = PixelsOf(glyph);
    if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return std::nullopt;
    pixels.Set(x, y, !pixels.Ink(x, y));
    return SetPixels(glyph, pixels);
}

std::optional<GlyphEdit> GlyphEditor::ChangeWidth(int glyph, int delta)
{
    if (!WidthsChange() || !Has(glyph)) return std::nullopt;
    const GlyphPixels pixels = PixelsOf(glyph);
    // A width out of range is refused by SetPixels, not brought to the nearest one allowed.
    return SetPixels(glyph, WithWidth(pixels, pixels.width + delta));
}

std::optional<GlyphEdit> GlyphEditor::Shift(int glyph, int dx, int dy)
{
    if (!Editable() || !Has(glyph)) return std::nullopt;
    return SetPixels(glyph, Shifted(PixelsOf(glyph), dx, dy));
}

std::optional<GlyphEdit> GlyphEditor::Clear(int glyph)
{
    if (!Editable() || !Has(glyph)) return std::nullopt;
    return SetPixels(glyph, Cleared(PixelsOf(glyph)));
}

// Works on a table that cannot be edited too, and the copy outlasts a change of document, so a
// glyph can be carried from one table to another.
void GlyphEditor::Copy(int glyph)
{
    if (Has(glyph)) copied_ = PixelsOf(glyph);
}

std::optional<GlyphEdit> GlyphEditor::Paste(int glyph)
{
    if (!copied_ || !Editable() || !Has(glyph)) return std::nullopt;
    GlyphPixels pixels = Pasted(*copied_, PixelsOf(glyph), WidthsChange());
    // Here the width is clamped, since SetPixels would refuse the whole paste for a copied glyph
    // that is too wide or too narrow.
    pixels = WithWidth(pixels, std::clamp(pixels.width, MinGlyphWidth(*table_), MaxGlyphWidth(*table_)));
    return SetPixels(glyph, pixels);
}

bool GlyphEditor::BeginStroke(int glyph, int x, int y)
{
    stroke_.reset();
    if (!Editable() || !Has(glyph)) return false;
    GlyphPixels pixels = PixelsOf(glyph);
    if (x < 0 || y < 0 || x >= std::min(pixels.width, InkColumns(*table_)) || y >= pixels.height) return false;
    // The first pixel settles the whole stroke: begun on a blank pixel it paints ink, begun on ink
    // it erases. The document is untouched until EndStroke.
    const bool ink = !pixels.Ink(x, y);
    pixels.Set(x, y, ink);
    stroke_ = Stroke{glyph, ink, std::move(pixels)};
    return true;
}

// Paints the one pixel given; those skipped between two calls are not filled in. A pixel already
// in the stroke's state returns false.
bool GlyphEditor::StrokeTo(int x, int y)
{
    if (!stroke_) return false;
    GlyphPixels& pixels = stroke_->pixels;
    if (x < 0 || y < 0 || x >= std::min(pixels.width, InkColumns(*table_)) || y >= pixels.height ||
        pixels.Ink(x, y) == stroke_->ink)
        return false;
    pixels.Set(x, y, stroke_->ink);
    return true;
}

std::optional<GlyphEdit> GlyphEditor::EndStroke()
{
    if (!stroke_) return std::nullopt;
    // Moved out first because SetPixels resets stroke_ at once, which would destroy the pixels it
    // was passed by reference.
    const Stroke stroke = std::move(*stroke_);
    stroke_.reset();
    return SetPixels(stroke.glyph, stroke.pixels);
}

}  // namespace fc
