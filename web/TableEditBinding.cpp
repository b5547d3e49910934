// The page's glyph editor: a table's text as a document with its undo, and
// the glyph editor's commands over it (a pixel toggled, a stroke painted, a
// width changed, a glyph copied and pasted), the same document and editor
// the desktop program's Preview edits through.
#include "session/PreviewModel.h"
#include "session/TableDocument.h"
#include "web/Values.h"

#include <emscripten/bind.h>

#include <string>

namespace fc::web {
namespace {

class TableEditor {
public:
    TableEditor() : model_(document_) {}

    // open(bytes, codePage): the table to edit (8-bit, CR LF or LF), as a
    // conversion or a file gave it; nothing to undo.
    val Open(const std::string& bytes, int codePage)
    {
        document_.ResetText(bytes, codePage, {TableOrigin::Kind::File, "", ""});
        return State();
    }

    val Toggle(int glyph, int x, int y) { return Made(Editor().Toggle(glyph, x, y)); }
    val ChangeWidth(int glyph, int delta) { return Made(Editor().ChangeWidth(glyph, delta)); }
    val Copy(int glyph)
    {
        Editor().Copy(glyph);
        return State();
    }
    val Paste(int glyph) { return Made(Editor().Paste(glyph)); }
    // A drag that paints: begun on a pixel (toggled), carried over others,
    // one step of the history when it ends.
    val BeginStroke(int glyph, int x, int y)
    {
        Editor().BeginStroke(glyph, x, y);
        return State();
    }
    val StrokeTo(int x, int y)
    {
        Editor().StrokeTo(x, y);
        return State();
    }
    val EndStroke() { return Made(Editor().EndStroke()); }
    val Undo()
    {
        model_.Undo();
        return State();
    }
    val Redo()
    {
        model_.Redo();
        return State();
    }
    val Text() const { return Bytes(document_.Text()); }
    // The pixels of glyph k as the table holds them now: { code, width, height, ink }.
    val Glyph(int glyph)
    {
        model_.Catch();
        const DecodedTable& table = model_.Editor().Table();
        if (glyph < 0 || glyph >= static_cast<int>(table.glyphs.size())) return val::null();
        const DecodedGlyph& g = table.glyphs[static_cast<std::size_t>(glyph)];
        val out = Pixels(GlyphPixels::Of(g), 0);
        out.set("code", g.code);
        return out;
    }

private:
    GlyphEditor& Editor()
    {
        // Undo and redo move the document on; the editor takes it up again.
        model_.Catch();
        return model_.Editor();
    }
    val Made(std::optional<GlyphEdit> edit)
    {
        const bool changed = model_.Apply(std::move(edit));
        val out = State();
        out.set("changed", changed);
        return out;
    }
    val State()
    {
        model_.Catch();
        const GlyphEditor& editor = model_.Editor();
        val out = val::object();
        out.set("editable", editor.Editable());
        out.set("refusal", editor.Refusal());
        out.set("glyphs", editor.GlyphCount());
        out.set("widthsChange", editor.WidthsChange());
        out.set("hasCopy", editor.HasCopy());
        out.set("canUndo", document_.CanUndo());
        out.set("canRedo", document_.CanRedo());
        out.set("edited", document_.Edited());
        return out;
    }

    TableDocument document_;
    PreviewModel model_;
};

}  // namespace
}  // namespace fc::web

EMSCRIPTEN_BINDINGS(table_editor)
{
    using fc::web::TableEditor;
    emscripten::class_<TableEditor>("TableEditor")
        .constructor<>()
        .function("open", &TableEditor::Open)
        .function("toggle", &TableEditor::Toggle)
        .function("changeWidth", &TableEditor::ChangeWidth)
        .function("copy", &TableEditor::Copy)
        .function("paste", &TableEditor::Paste)
        .function("beginStroke", &TableEditor::BeginStroke)
        .function("strokeTo", &TableEditor::StrokeTo)
        .function("endStroke", &TableEditor::EndStroke)
        .function("undo", &TableEditor::Undo)
        .function("redo", &TableEditor::Redo)
        .function("text", &TableEditor::Text)
        .function("glyph", &TableEditor::Glyph);
}
