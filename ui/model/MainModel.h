// The main window's state and decisions, without a widget: the settings
// outside the boxes, applying the settings and measuring (as a box's change
// does), the run one glyph a tick (Convert, then each tick of the window's
// ConvertTimer), whether
// the data window's table may be discarded, the texts of the status bar and
// the two lines under the grid, the preview grid's marks, the opened font
// file and the stored settings. The window is a thin layer over it; tests
// drive it directly.
#pragma once

#include "run/Delivery.h"
#include "run/Run.h"
#include "session/Session.h"
#include "session/PreviewMap.h"
#include "ui/model/StoredSettings.h"
#include "session/TableDocument.h"

#include <optional>
#include <string>
#include <vector>

namespace fc::ui {

// What the window shows of the model; the model says when to look again.
class MainView {
public:
    virtual ~MainView() = default;
    // The status bar, the font line or the size line changed.
    virtual void StatusChanged() {}
    // A measurement sized the preview to the cell.
    virtual void PreviewResized() {}
    // Marks of the preview changed.
    virtual void PreviewChanged() {}
    // Before a step that takes a moment: let pending updates paint (so "Working..." is seen).
    virtual void PaintNow() {}
    virtual void SetBusy(bool /*busy*/) {}
    // The person edited the data window's table since the program last wrote
    // it, and a step would discard it: true to discard, false to keep it (and
    // leave everything as it was). A view that cannot ask keeps the table.
    virtual bool ConfirmDiscardTable() { return false; }
    // An apply went through: the table no longer belongs to the settings
    // and the document was emptied (the person agreed, if they had edited it).
    virtual void TableDiscarded() {}
    // The program is to end with an edited table: the person saves it,
    // lets it go or stays. A view that cannot ask stays.
    enum class QuitAnswer { Save, Discard, Cancel };
    virtual QuitAnswer AskSaveBeforeQuit() { return QuitAnswer::Cancel; }
    // Saves the table as the person chooses (Save As); false when it was
    // not saved (cancelled, or it failed after the report).
    virtual bool SaveTable() { return false; }
};

// What holds the table's edits besides the table: a project records the
// glyphs fixed in the Preview and draws them into each run (ProjectModel).
class TableKeeper {
public:
    virtual ~TableKeeper() = default;
    // Whether every edit of the table since the program wrote it is kept
    // here, so that the table may go without a question.
    virtual bool KeepsEdits() const = 0;
    // Before a run over `measurement`: what is kept is set into it. False:
    // no run (the person stopped it). Throws Error when it cannot be.
    virtual bool PrepareRun(Measurement& measurement) = 0;
    // The run has written the document's text.
    virtual void RunWritten(const ConversionRun& run) = 0;
};

// The three boxes' texts as the window holds them (UTF-8).
struct BoxTexts {
    std::string font;
    std::string style;
    std::string size;
    bool operator==(const BoxTexts&) const = default;
};

// The settings outside the three boxes. An apply takes them together with
// the boxes' texts, or leaves all as it was.
struct Choices {
    std::string range = kDefaultRangeText;
    int codePage = kDefaultCodePage;
    Options options;
    // An opened font file, converted while the font box reads its family.
    std::string fontFile;
    std::string fontFileFamily;  // the family of the file's face
    std::string face;  // the face of a file holding several (TypedSettings::face); empty: the first
    // Glyphs from elsewhere, one setting a line as the glyph-sources dialog
    // lists them ("128=U+00B0", "129-130=icons.ttf:U+F240-U+F241").
    std::vector<std::string> glyphs;
    // The most bytes the table may take; empty: no budget.
    std::string budget;
    bool operator==(const Choices&) const = default;
};

// What "From a program..." adds to the range: the codes of a BASIC
// program's string literals as range text ("32, 48 - 57, 176"), and what
// the person should know (characters the code page lacks, no literals).
struct ProgramRange {
    std::string rangeText;
    std::vector<std::string> warnings;
    std::string note;  // the lines read and the directive lines passed over
};

class MainModel {
public:
    MainModel(HostLink& host, Clipboard& clipboard, FontOpener opener = OpenFont);
    void SetView(MainView* view) { view_ = view; }
    // The keeper asked before the table goes and before each run; none by default.
    void SetKeeper(TableKeeper* keeper) { keeper_ = keeper; }

    // ---- the settings outside the boxes ----
    // Set directly, they take effect where they are read next: the table
    // form and the scan when a run starts, the rest at the next apply.
    const Choices& Chosen() const { return choices_; }
    const std::string& RangeText() const { return choices_.range; }
    void SetRangeText(std::string text) { choices_.range = std::move(text); }
    int CodePage() const { return choices_.codePage; }
    // An unknown code page is ignored.
    void SetCodePage(int codePage);
    const fc::Options& Options() const { return choices_.options; }
    void SetTableForm(TableForm form) { choices_.options.form = form; }
    void SetScan(Scan scan) { choices_.options.scan = scan; }
    void SetFixedWidth(bool fixed) { choices_.options.fixedWidth = fixed; }
    // Options > Tabular Digits.
    void SetTabularDigits(bool on) { choices_.options.tabularDigits = on; }
    const std::vector<std::string>& Glyphs() const { return choices_.glyphs; }
    void SetGlyphs(std::vector<std::string> glyphs) { choices_.glyphs = std::move(glyphs); }
    const std::string& Budget() const { return choices_.budget; }
    void SetBudget(std::string bytes) { choices_.budget = std::move(bytes); }

    // The size box's list: a bitmap font file's own pixel sizes ("14px"),
    // else the points 8 to 36. A file that cannot be read gives the points.
    static std::vector<std::string> SizeChoices(const std::string& fontFile);
    // The range dialog's "From a program...": the program file's characters
    // in the code page, joined to `rangeText` (when it is not blank). Throws
    // Error when the file cannot be read.
    static ProgramRange RangeFromProgram(const std::string& path, int codePage, const std::string& rangeText);
    // What the glyph-sources dialog refuses before it closes: the parser's
    // first message about the glyph settings of `choices`, or what opening
    // their fonts at the table's size says (a file that is no font, a
    // character it lacks); empty when they draw. When the other settings
    // fail by themselves, that is the apply's to report: empty here too.
    std::string GlyphsProblem(const BoxTexts& boxes, const Choices& choices) const;
    int Dpi() const { return dpi_; }
    void SetDpi(int dpi) { dpi_ = dpi; }

    // ---- the opened font file ----
    // Reads the family a font file carries and takes the file; while the
    // font box reads that family, the file is converted (exactly as the
    // command line's --font-file does). Throws Error when the file is no font.
    // A face names one of a collection's faces; a face the file lacks
    // throws Error listing its faces.
    std::string OpenFontFile(const std::string& path, const std::string& face = {});
    // The same for choices an apply is yet to take.
    static void ChooseFontFile(Choices& choices, const std::string& path, const std::string& face = {});
    const std::string& FontFile() const { return choices_.fontFile; }
    const std::string& FontFileFamily() const { return choices_.fontFileFamily; }
    bool IsFontFileEntry(const std::string& fontBoxText) const { return IsFontFileEntry(choices_, fontBoxText); }
    static bool IsFontFileEntry(const Choices& choices, const std::string& fontBoxText)
    {
        return !choices.fontFile.empty() && fontBoxText == choices.fontFileFamily;
    }

    // ---- applying the settings ----
    // The settings as the boxes and the rest hold them, for the one parser.
    TypedSettings Typed(const BoxTexts& boxes) const { return Typed(boxes, choices_); }
    TypedSettings Typed(const BoxTexts& boxes, const Choices& choices) const;
    enum class Applied {
        Done,  // measured; the data window's table was discarded
        Kept,  // the person kept their edited table: nothing changed
    };
    // A box's change: reads the settings, measures the glyph set and, when
    // the person lets the data window's table go (asked only when they
    // edited it), takes the settings and the measurement. Throws Error with
    // the message of the first setting the parser refuses, or of a font that
    // cannot be opened: then the choices are taken (as the boxes keep their
    // text), while the measurement, what the lines show and the table stay
    // as they were. Kept changes nothing at all.
    Applied ApplyAndMeasure(const BoxTexts& boxes) { return ApplyAndMeasure(boxes, choices_); }
    Applied ApplyAndMeasure(const BoxTexts& boxes, const Choices& choices);
    // The boxes' texts as last applied (what they go back to when an apply is kept from discarding a table).
    const BoxTexts& AppliedBoxes() const { return applied_; }
    // What the parser said of the settings last applied, though it took them.
    const std::vector<SettingMessage>& Warnings() const { return warnings_; }
    // Everything the person should know of the settings last applied though
    // a table is made of them: the parser's warnings, codes of the range the
    // font has no glyph for, a family drawn by a substitute. Each is one line
    // for the status bar; in full (with the codes) in Details().
    const std::vector<std::string>& Notes() const { return notes_; }
    const std::vector<std::string>& Details() const { return details_; }

    // ---- the table: the document the windows show ----
    TableDocument& Document() { return document_; }
    const TableDocument& Document() const { return document_; }
    // Whether the person edited the table since the program last wrote it
    // or it was saved (an edit undone to the end is no edit).
    bool TableEdited() const { return document_.Edited(); }
    // Before a step that discards the table: true when it may go (it was
    // not edited, or the person agreed through the view).
    bool MayDiscardTable();
    // The question before an edited table goes, and what it says of the table.
    static constexpr const char* kDiscardQuestion = "Discard your changes to the table?";
    std::string DiscardDetail() const;
    // Before the program ends: true when it may (the table was not edited,
    // or the person saved it or let it go); false keeps everything.
    bool MayQuit();
    // The name of the table the last run made, else the one the measured
    // settings would make ("DejaVuSansBold_12"); empty before a measurement.
    std::string TableName() const;
    // File > Open Include File: the text of the file at `path`, read as
    // --check reads it (ReadIncludeText: never more than an include file may
    // hold), to take the data window's place as if a run had just written
    // it. Asked first when the table there was edited: nothing, and nothing
    // changes, when the person keeps it. Throws Error when the file cannot
    // be read or is too large; the table stays then. True when the document
    // now holds the file's text.
    bool OpenIncludeFile(const std::string& path);

    // ---- what the window shows ----
    const std::string& Status() const { return status_; }
    void ShowStatus(std::string message) { ShowStatus(std::move(message), false); }
    // Whether the status holds the notes (their details then belong with it).
    bool StatusShowsNotes() const { return statusShowsNotes_; }
    // "Arial (Bold Italic)": the font box's text and the canvas style as the
    // style list spells it; "NoSuchFont - drawn with DejaVu Sans" when a
    // substitute draws the name.
    std::string FontLine(const std::string& fontBoxText) const;
    // The status after an apply: "Ready", or the notes when there are any.
    void ShowReady();
    // "10 point, maximum size will be 9 x 13 pixels" ("16px, ..." for a size
    // in pixels), or what keeps a run from starting (then SizeLineIsError).
    // After a run, the table's size in flash follows: "12 point, maximum
    // size will be 11 x 14 pixels, 1,741 bytes", and against a budget when
    // one is set: "..., 1,741 of 2,000 bytes".
    std::string SizeLine() const;
    // The bytes the compiler stores for the table the last run made (the two
    // header bytes, the index and every glyph's bytes); none before a run
    // or after the settings changed.
    std::optional<std::size_t> RunBytes() const { return runBytes_; }
    // A table over its budget is reported there too: "..., 2,104 bytes, over
    // the budget of 2,000: not delivered".
    // What keeps the measured size from a run, as a message says it: the
    // size line's words with the largest size that fits; empty when it fits.
    const std::string& SizeMessage() const { return sizeMessage_; }
    bool SizeLineIsError() const { return (measured_ && !SizeOk()) || overBudget_; }
    // Whether a run can start: there is a measurement, and its cell fits.
    bool SizeOk() const { return measured_ && measured_->set.SizeOk(); }
    // Which family draws the name, when it is not the name itself, or the
    // file an entry stands for; empty when there is nothing to say.
    std::string ServedNote(const std::string& fontBoxText) const;
    PreviewMap& Preview() { return preview_; }
    const PreviewMap& Preview() const { return preview_; }
    // The last measurement; null before the first.
    const Measurement* Measured() const { return measured_ ? &*measured_ : nullptr; }
    const GlyphSet* GlyphSetMeasured() const { return measured_ ? &measured_->set : nullptr; }
    FontStyle CanvasStyle() const { return canvasStyle_; }
    int CanvasPoints() const { return measured_ ? measured_->request.font.points : 10; }
    // The canvas font's name: the asked family, or a font file's own.
    std::string CanvasFontName() const;
    // The host page's name, which is also Save As' proposal.
    std::string PageName() const;

    // ---- the run ----
    bool Running() const { return run_.has_value(); }
    // Starts a run over the measurement just made (the window's Convert
    // applies the settings first); a set that does not fit aborts at its first tick.
    // False, and no run, when the person keeps their edited table, or when
    // the keeper stops it (PrepareRun: fixes the person would not choose
    // for); the keeper's Error when what it keeps cannot be drawn in.
    bool StartRun();
    enum class Tick { Converted, Completed, Aborted };
    // Each tick of the window's ConvertTimer: converts one glyph and shows it on the preview.
    // Completed: RunText() holds the include file, and the document holds
    // it too (the clean state), for Deliver. Aborted: the
    // run has ended with "Conversion aborted". Throws Error when the table
    // cannot be written; the caller ends the run (EndRun). A table over its
    // budget is one of those: the status and the size line say so first.
    Tick ConvertNextGlyph();
    const std::string& RunText() const;
    const ConversionRun* Run() const { return run_ ? &run_->Run() : nullptr; }
    // Hands the finished text (as the data window holds it) to the host or
    // the clipboard, then ends the run. Throws Error when the clipboard
    // cannot be opened: the run has ended all the same.
    void Deliver(const std::string& text);
    // Ends a run without delivering.
    void EndRun() { run_.reset(); }

    // ---- stored settings ----
    // Takes what the last session stored, apart from the boxes' texts,
    // which the window restores; a stored font file that is gone is forgotten.
    void Restore(const StoredSettings& stored);
    StoredSettings ToStore(const BoxTexts& boxes) const;

private:
    // The preview grid sized to the measured cell, unscanned.
    void ResizePreview();
    void ShowStatus(std::string message, bool notes);
    std::string Joined() const;

    HostLink& host_;
    Clipboard& clipboard_;
    FontOpener opener_;
    MainView* view_ = nullptr;
    TableKeeper* keeper_ = nullptr;

    Choices choices_;
    int dpi_ = 96;

    std::optional<Measurement> measured_;
    BoxTexts applied_;
    std::vector<SettingMessage> warnings_;
    std::vector<std::string> notes_, details_;
    std::string substitute_;  // the family drawing a name that is not installed
    TableDocument document_;
    std::optional<TableNames> runNames_;
    std::optional<std::size_t> runBytes_;
    bool overBudget_ = false;  // runBytes_ are those of a table refused for its budget
    FontStyle canvasStyle_ = FontStyle::Regular;
    std::string status_;
    bool statusShowsNotes_ = false;
    PreviewMap preview_;
    std::optional<RunSession> run_;
    std::string sizeMessage_;
};

}  // namespace fc::ui
