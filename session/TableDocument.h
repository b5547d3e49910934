// The table being worked on, without a widget: its 8-bit lines in their
// code page, where they came from (a run of some settings, or an opened
// include file), whether the person changed them since the program wrote
// them, and the history of those changes to undo and redo. The data window
// shows and types into it, the Preview reads it and rewrites glyphs in it,
// the main window fills it after a run and asks it before anything would
// discard it; each is a view of this one document.
#pragma once

#include "core/Text.h"
#include "session/GlyphEditor.h"
#include "writer/Reader.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

// Where the document's lines came from.
struct TableOrigin {
    enum class Kind {
        None,  // nothing yet, or a table discarded
        Run,  // a run of the settings named by `name`
        File,  // the include file at `path`
    };
    Kind kind = Kind::None;
    std::string name;  // a run's table name ("DejaVuSansBold_12")
    std::string path;  // an opened (or since saved) file
    bool operator==(const TableOrigin&) const = default;
};

// The lines of an 8-bit text as a text box holds them: parted at each LF,
// a CR before it dropped; a text that ends with a line end has an empty
// last line; no text is no line at all.
std::vector<std::string> SplitLines(std::string_view text);

class TableDocument {
public:
    TableDocument() = default;
    TableDocument(const TableDocument&) = delete;
    TableDocument& operator=(const TableDocument&) = delete;

    // ---- what changed, for the views ----
    enum class Change {
        Reset,  // the program wrote a new text: read it all again
        Edit,  // an edit, an undo or a redo: `changes` made it
        Saved,  // the text was saved: it counts as unedited now
    };
    struct Event {
        Change change = Change::Reset;
        // For an edit: the changes made, in text order, each counted in
        // the lines before all of them (as ReplaceLines takes them).
        std::vector<LineChange> changes;
        // Who made it (the view that passed it to Edit), so that a view
        // does not make its own change twice; null for undo and redo.
        const void* source = nullptr;
        bool undo = false, redo = false;
    };
    using Listener = std::function<void(const Event&)>;
    // Every listener hears of every change; the number is for Unlisten.
    int Listen(Listener listener);
    void Unlisten(int id);

    // ---- the program's writes: the clean state, nothing to undo ----
    // Takes the lines as a new document (the undo history is about a text
    // that is gone, and goes with it).
    void Reset(std::vector<std::string> lines, int codePage, TableOrigin origin);
    // The same from a whole text (CR LF or LF).
    void ResetText(std::string_view text, int codePage, TableOrigin origin)
    {
        Reset(SplitLines(text), codePage, std::move(origin));
    }
    // No lines; the text that comes next is written in this code page.
    void Clear(int codePage);

    // ---- the text ----
    const std::vector<std::string>& Lines() const { return lines_; }
    std::size_t LineCount() const { return lines_.size(); }
    // The lines joined with CR LF: what Save As writes and a run delivers.
    std::string Text() const;
    // The same, shared: made once for each revision.
    std::shared_ptr<const std::string> SharedText() const;
    // Whether there is anything but blanks.
    bool HasText() const;
    int CodePage() const { return codePage_; }
    const TableOrigin& Origin() const { return origin_; }
    // The table the text reads as (ReadIncludeFile), made once for each revision.
    std::shared_ptr<const DecodedTable> Table() const;

    // Counts the program's writes: a text of the same generation grew from
    // the same table by edits and undo steps alone.
    unsigned long long Generation() const { return generation_; }
    // Counts every change of the text (writes, edits, undo and redo).
    unsigned long long Revision() const { return revision_; }

    // ---- the person's edits ----
    // Makes the changes (each counted in the lines before all of them, in
    // text order) as one step of the history, which then has nothing to
    // redo. `typing`: a change of one line typed right after another
    // typed change of that same line joins its step, as typing does in a
    // text box. False when the changes change nothing (no step then).
    bool Edit(std::vector<LineChange> changes, const void* source = nullptr, bool typing = false);
    bool CanUndo() const { return at_ > 0; }
    bool CanRedo() const { return at_ < history_.size(); }
    bool Undo();
    bool Redo();
    // Whether the person changed the text since the program last wrote it
    // or it was saved: undoing back to that state is no edit.
    bool Edited() const { return !clean_ || *clean_ != at_; }
    // The text was saved to `path`: the state now is the clean one, and an
    // opened file's text now is that file's.
    void MarkSaved(const std::string& path);

private:
    // One change of a step, with the lines it removed, to make it backwards.
    struct Replaced {
        int first = 0;  // in the lines before the step
        std::vector<std::string> removed;
        std::vector<std::string> added;
    };
    using Step = std::vector<Replaced>;
    // Makes the step forwards or backwards and tells the listeners.
    void Make(const Step& step, bool backwards, const void* source, bool undo, bool redo);
    void Changed(const Event& event);

    std::vector<std::string> lines_;
    int codePage_ = kDefaultCodePage;
    TableOrigin origin_;
    std::vector<Step> history_;
    std::size_t at_ = 0;  // steps made; the ones after are to redo
    std::optional<std::size_t> clean_ = 0;
    bool lastTyped_ = false;  // the step before at_ is typing that may grow
    unsigned long long generation_ = 0;
    unsigned long long revision_ = 0;
    struct Cache {
        unsigned long long revision = ~0ull;
        std::shared_ptr<const std::string> text;
        std::shared_ptr<const DecodedTable> table;
    };
    mutable Cache cache_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 0;
};

}  // namespace fc
