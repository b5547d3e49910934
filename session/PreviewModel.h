// The Preview window without a widget: the texts it shows of a table (the
// summary, the problems, the note on the sample, a glyph's bytes, the edit
// hint), which of its commands can be used, and its edits, made through the
// glyph editor as steps of the table document's history. The window draws
// what this says and hands it the person's clicks and keys.
#pragma once

#include "session/GlyphEditor.h"
#include "session/TableDocument.h"
#include "writer/Reader.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fc {

class PreviewModel {
public:
    explicit PreviewModel(TableDocument& document) : document_(document) {}

    TableDocument& Document() { return document_; }
    const TableDocument& Document() const { return document_; }
    // The editor over the table shown, while it is in step with the document.
    const GlyphEditor& Editor() const { return editor_; }
    GlyphEditor& Editor() { return editor_; }

    // ---- the table the window shows ----
    // Takes a table read from the document's text of `revision`: when that
    // is the text as it stands, the editor works on it. A text of the same
    // generation as the one before grew from it by edits and undo steps.
    void TakeTable(std::shared_ptr<const std::string> text, std::shared_ptr<const DecodedTable> table,
                   unsigned long long revision);
    // Whether the editor's table is the document's text as it stands.
    bool InStep() const { return tableRevision_ == document_.Revision(); }
    // Makes the editor's table the document's at once (read here).
    void Catch();

    // ---- the edits ----
    static constexpr int kEditMagnification = 4;
    int Magnification() const { return magnification_; }
    void SetMagnification(int magnification) { magnification_ = magnification; }
    // Whether the pixels may be edited now: the table can be, and the
    // magnification is kEditMagnification or more.
    bool Editing() const { return editor_.Editable() && magnification_ >= kEditMagnification; }
    // Makes an edit in the document (one step of its history); the
    // editor's table is then the document's. False for no edit.
    bool Apply(std::optional<GlyphEdit> edit);
    bool Undo();
    bool Redo();

    // Which commands can be used.
    struct Commands {
        bool undo = false, redo = false;
        bool pixels = false;  // toggle, shift, clear
        bool widths = false;  // wider, narrower
        bool copy = false, paste = false;
        bool saveTable = false;
        bool operator==(const Commands&) const = default;
    };
    Commands Enabled() const;

    // ---- texts (UTF-8) ----
    struct Problem {
        std::string text;  // "Line 30: unexpected line"
        int line = 1;  // where a double-click takes the data window
    };
    // The reader's problems by line, and "... and N more" for the rest.
    std::vector<Problem> Problems(const DecodedTable& table) const;
    // The table's summary, with the count of its problems when it has any.
    std::string SummaryText(const DecodedTable& table) const;
    // The summary while the data window holds no table.
    static constexpr const char* kNoTable = "No table: Convert makes one, or open an include file";
    // How to edit, or why the sheet is view-only; empty without glyphs.
    std::string EditHint(const DecodedTable& shown) const;
    // "Code $41 (A): 6 x 13 pixels, 14 bytes: $06,..." for glyph k.
    std::string GlyphBytesText(const DecodedTable& table, int glyph) const;
    // The sample's characters the table has no glyph for, said instead of
    // dropped; empty when it has them all.
    std::string MissingNote(const DecodedTable& table, const std::string& sample) const;
    // The sample that opens with a table: the usual sentence, or the
    // table's own characters when it holds few of the sentence's (8-bit).
    static std::string SampleFor(const DecodedTable& table);

private:
    TableDocument& document_;
    GlyphEditor editor_;
    int magnification_ = 4;
    unsigned long long tableRevision_ = ~0ull;
    unsigned long long tableGeneration_ = ~0ull;
};

}  // namespace fc
