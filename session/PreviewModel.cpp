/*
 * Keeps the glyph editor matched to the table document by revision number, and turns a decoded
 * table into the texts a person reads. TakeTable and Catch hand the editor a text with its table
 * and note the revision; Apply sends an edit to the document and notes the revision that results.
 * Undo and Redo leave the noted revision alone, so once the document's revision moves the editor
 * is out of step until a table is taken again. The text methods work on the table passed to them
 * and take the code page from the document.
 */
#include "session/PreviewModel.h"

#include "core/Text.h"
#include "preview/Picture.h"

#include <algorithm>

namespace fc {

void PreviewModel::TakeTable(std::shared_ptr<const std::string> text, std::shared_ptr<const DecodedTable> table,
                             unsigned long long revision)
{
    // A table read from an earlier text is dropped here, so a late reading cannot replace the
    // editor's newer one.
    if (revision != document_.Revision()) return;
    // Compared before the next line overwrites the old generation; afterwards the two would be
    // equal whatever had happened.
    const bool continued = document_.Generation() == tableGeneration_;
    tableGeneration_ = document_.Generation();
    editor_.SetDocument(std::move(text), std::move(table), continued);
    tableRevision_ = revision;
}

void PreviewModel::Catch()
{
    if (InStep()) return;
    TakeTable(document_.SharedText(), document_.Table(), document_.Revision());
}

bool PreviewModel::Apply(std::optional<GlyphEdit> edit)
{
    if (!edit) return false;
    document_.Edit(edit->changes, this);
    // The editor holds the text just made and its table.
    tableRevision_ = document_.Revision();
    return true;
}

bool PreviewModel::Undo()
{
    // The stroke belongs to the text as it stands, so it ends before the document goes back to
    // another one.
    editor_.CancelStroke();
    return document_.Undo();
}

bool PreviewModel::Redo()
{
    editor_.CancelStroke();
    return document_.Redo();
}

PreviewModel::Commands PreviewModel::Enabled() const
{
    Commands c;
    const bool editing = Editing();
    c.undo = document_.CanUndo();
    c.redo = document_.CanRedo();
    c.pixels = editing;
    c.widths = editing && editor_.WidthsChange();
    c.copy = editor_.GlyphCount() > 0;
    c.paste = editing && editor_.HasCopy();
    c.saveTable = document_.HasText();
    return c;
}

std::vector<PreviewModel::Problem> PreviewModel::Problems(const DecodedTable& table) const
{
    std::vector<Problem> problems;
    // No text is no table, not a broken one (a new apply has just emptied it).
    if (!document_.HasText()) return problems;
    // The first cause first: the problems that follow from it come after.
    for (const ReadProblem& p : ReadingOrder(table)) {
        const bool warning = p.kind == ReadProblem::Kind::Warning;
        // The message is in the document's code page and is converted, because the texts made here
        // are UTF-8.
        problems.push_back({"Line " + std::to_string(p.line) + ": " + (warning ? "warning: " : "") +
                                CodePageToUtf8(p.message, document_.CodePage()),
                            p.line});
    }
    // The reader keeps the first problems by line; the rest are a count.
    if (table.moreProblems > 0)
        problems.push_back({"... and " + std::to_string(table.moreProblems) + " more",
                            table.problems.empty() ? 1 : table.problems.back().line});
    return problems;
}

std::string PreviewModel::SummaryText(const DecodedTable& table) const
{
    if (!document_.HasText()) return kNoTable;
    // Problems beyond the kept list count as errors, while kept warnings do not. With 2 more and 3
    // kept, one of them a warning, the count is 2 + 2 = 4.
    std::size_t errors = table.moreProblems;
    for (const ReadProblem& p : table.problems) errors += p.kind == ReadProblem::Kind::Warning ? 0 : 1;
    std::string summary = Summary(table);
    if (errors > 0)
        summary += " - " + std::to_string(errors) + (errors == 1 ? " problem" : " problems") +
                   ", double-click one to see its line";
    return summary;
}

std::string PreviewModel::EditHint(const DecodedTable& shown) const
{
    // The checks run from the strongest reason to the weakest: no glyphs at all, a table that
    // cannot be edited, then a magnification that is too low.
    if (editor_.GlyphCount() == 0 && shown.glyphs.empty()) return {};
    if (!editor_.Editable()) return "View only: " + editor_.Refusal();
    if (magnification_ < kEditMagnification)
        return "View only below " + std::to_string(kEditMagnification) + "x: magnify to edit the pixels";
    return "Click a pixel to toggle it, drag to paint; arrow keys move, Space toggles";
}

std::string PreviewModel::GlyphBytesText(const DecodedTable& table, int glyph) const
{
    if (glyph < 0 || glyph >= static_cast<int>(table.glyphs.size())) return {};
    const DecodedGlyph& g = table.glyphs[static_cast<std::size_t>(glyph)];
    // The bytes as the table holds them; a large glyph's first ones.
    const std::string data = GlyphData(table, static_cast<std::size_t>(glyph));
    constexpr std::size_t kShown = 32;
    std::string shown;
    std::size_t count = 0, at = 0;
    // Walks the comma-separated bytes and goes on counting past kShown, so the count is of the
    // whole glyph though the list is cut. For "$06,$09" the first piece ends at 3, the second at
    // the data's end, 7; then at is 8 and the loop stops with a count of 2.
    while (at < data.size()) {
        const std::size_t comma = data.find(',', at);
        const std::size_t end = comma == std::string::npos ? data.size() : comma;
        if (count < kShown) shown += (count ? "," : "") + data.substr(at, end - at);
        ++count;
        at = end + 1;
    }
    if (count > kShown) shown += ",...";
    std::string character;
    // Codes below 32 or above 255 get no character, and a negative code is shown as "?".
    if (g.code == 32)
        character = " (space)";
    else if (g.code > 32 && g.code < 256)
        character = " (" + CodePageToUtf8(std::string(1, static_cast<char>(g.code)), document_.CodePage()) + ")";
    return "Code " + (g.code < 0 ? std::string("?") : "$" + Hex2(static_cast<std::uint32_t>(g.code))) + character +
           ": " + std::to_string(g.width) + " x " + std::to_string(table.height) + " pixels, " + std::to_string(count) +
           (count == 1 ? " byte: " : " bytes: ") + shown;
}

std::string PreviewModel::MissingNote(const DecodedTable& table, const std::string& sample) const
{
    if (table.glyphs.empty()) return {};
    std::string missing;
    int listed = 0;
    std::string seen;
    const std::u32string characters = DecodeUtf8(sample);
    for (const char32_t c : characters) {
        std::string one;
        AppendUtf8(one, c);
        const std::string code = Utf8ToCodePage(one, document_.CodePage());
        // A character that does not come back as exactly one byte is passed over without a note,
        // and a repeated one is looked up only once.
        if (code.size() != 1 || seen.find(code[0]) != std::string::npos) continue;
        seen += code[0];
        if (table.Find(static_cast<unsigned char>(code[0])) >= 0) continue;
        // The 25th missing character ends the list with dots, so the note names 24 at most.
        if (++listed > 24) {
            missing += " ...";
            break;
        }
        missing += ' ' + (c == U' ' ? std::string("space") : one);
    }
    return missing.empty() ? std::string() : "Not in the table, left out of the display:" + missing;
}

std::string PreviewModel::SampleFor(const DecodedTable& table)
{
    const std::string_view usual = kSampleText;
    int found = 0, letters = 0;
    for (const char c : usual) {
        if (c == ' ') continue;
        ++letters;
        found += table.Find(static_cast<unsigned char>(c)) >= 0 ? 1 : 0;
    }
    // Half of the sentence is enough, and a repeated letter counts each time: of 30 characters, 15
    // found keep the sentence and 14 do not. An empty table keeps it too.
    if (table.glyphs.empty() || 2 * found >= letters) return std::string(usual);
    // Few of the sentence's characters: the table's own, in code order.
    std::vector<int> codes;
    for (const DecodedGlyph& glyph : table.glyphs)
        if (glyph.code > 32 && glyph.code < 256) codes.push_back(glyph.code);
    std::sort(codes.begin(), codes.end());
    // unique removes only neighbours that are equal, so the codes must be sorted first.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    std::string sample;
    for (const int code : codes) {
        // One byte is added for each code, so the sample stops at 96 characters.
        if (sample.size() >= 96) break;
        sample += static_cast<char>(code);
    }
    return sample.empty() ? std::string(usual) : sample;
}

}  // namespace fc
