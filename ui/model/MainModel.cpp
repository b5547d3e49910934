#include "ui/model/MainModel.h"

#include "core/Style.h"
#include "core/Text.h"
#include "run/InputFile.h"
#include "run/Platform.h"
#include "session/Session.h"
#include "writer/Reader.h"

#include <algorithm>

namespace fc::ui {
namespace {

// Restores the cursor however a measurement ends.
class BusyScope {
public:
    explicit BusyScope(MainView* view) : view_(view)
    {
        if (view_) view_->SetBusy(true);
    }
    ~BusyScope()
    {
        if (view_) view_->SetBusy(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    MainView* view_;
};

}  // namespace

MainModel::MainModel(HostLink& host, Clipboard& clipboard, FontOpener opener)
    : host_(host), clipboard_(clipboard), opener_(std::move(opener))
{}

void MainModel::SetCodePage(int codePage)
{
    if (IsCodePage(codePage)) choices_.codePage = codePage;
}

std::string MainModel::OpenFontFile(const std::string& path, const std::string& face)
{
    ChooseFontFile(choices_, path, face);
    return choices_.fontFileFamily;
}

void MainModel::ChooseFontFile(Choices& choices, const std::string& path, const std::string& face)
{
    std::string family = fc::FontFileFamily(path, Trim(face));
    choices.fontFile = path;
    choices.face = Trim(face);
    choices.fontFileFamily = std::move(family);
}

TypedSettings MainModel::Typed(const BoxTexts& boxes, const Choices& choices) const
{
    TypedSettings typed;
    typed.font = boxes.font;
    // The opened file stands for its family's entry only.
    if (IsFontFileEntry(choices, boxes.font)) {
        typed.fontFile = choices.fontFile;
        typed.face = choices.face;
    }
    typed.style = boxes.style;
    typed.size = boxes.size;
    typed.range = choices.range;
    typed.codePage = std::to_string(choices.codePage);
    typed.dpi = std::to_string(dpi_);
    typed.options = choices.options;
    typed.glyphs = choices.glyphs;
    typed.budget = choices.budget;
    return typed;
}

std::vector<std::string> MainModel::SizeChoices(const std::string& fontFile)
{
    std::vector<std::string> sizes;
    if (!fontFile.empty()) {
        try {
            const FontFileSizes file = FontFilePixelSizes(fontFile);
            // A bitmap font's strikes, or a pixel-grid outline's own sizes.
            if ((!file.scalable || file.gridEm > 0) && !file.pixels.empty()) {
                for (const int px : file.pixels) sizes.push_back(std::to_string(px) + "px");
                return sizes;
            }
        } catch (const Error&) {
        }
    }
    for (int points = 8; points <= 36; ++points) sizes.push_back(std::to_string(points));
    return sizes;
}

ProgramRange MainModel::RangeFromProgram(const std::string& path, int codePage, const std::string& rangeText)
{
    // A BASIC source is text a person typed: a few megabytes at most.
    constexpr std::size_t kMaxProgramBytes = 16u << 20;
    const ProgramCodes program =
        CodesOfProgram(ReadWholeFile(path, kMaxProgramBytes), codePage, "The program " + Quoted(path));
    ProgramRange out;
    out.warnings = program.warnings;
    out.note = program.note;
    const std::string codes = RangeTextOf(program.codes);
    const std::string range = Trim(rangeText);
    if (range.empty() || codes.empty()) {
        out.rangeText = range + codes;
        return out;
    }
    // The codes are written after the person's text, unless that changes
    // what the text selects (a range ending in a dash or opening a quote
    // swallows what follows): then the range is the codes both select.
    CodeSet wanted = RangeCodes(range);
    for (std::size_t code = 0; code < wanted.size(); ++code) wanted[code] = wanted[code] || program.codes[code];
    const std::string joined = range + ", " + codes;
    const CodeSet read = RangeCodes(joined);
    bool same = true;
    for (std::size_t code = 32; code < wanted.size(); ++code) same = same && read[code] == wanted[code];
    for (std::size_t code = 0; code < 32; ++code) wanted[code] = false;
    out.rangeText = same ? joined : RangeTextOf(wanted);
    return out;
}

std::string MainModel::GlyphsProblem(const BoxTexts& boxes, const Choices& choices) const
{
    const ParsedSettings parsed = ParseSettings(Typed(boxes, choices));
    for (const SettingMessage& error : parsed.errors)
        if (error.field == SettingField::Glyphs) return error.text;
    if (!parsed.Ok() || parsed.request->glyphs.empty()) return "";
    // Only a measurement opens the sources' fonts at the table's size (a
    // pixel size finds its em first). Settings that fail without the glyphs
    // fail for another reason, which the apply reports.
    ConversionRequest bare = *parsed.request;
    bare.glyphs.clear();
    try {
        Measure(bare, opener_);
    } catch (const std::exception&) {
        return "";
    }
    try {
        Measure(*parsed.request, opener_);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

MainModel::Applied MainModel::ApplyAndMeasure(const BoxTexts& boxes, const Choices& choices)
{
    ParsedSettings parsed;
    std::optional<Measurement> measured;
    std::string sizeMessage;
    const std::string before = status_;
    const bool beforeNotes = statusShowsNotes_;
    try {
        parsed = ParseSettings(Typed(boxes, choices));
        if (!parsed.Ok()) throw Error(parsed.FirstError());
        if (view_) view_->PaintNow();

        BusyScope busy(view_);
        ShowStatus("Working...");
        if (view_) {
            view_->PaintNow();
            view_->PaintNow();
        }
        // Opening may fail (a file gone, no such strike): nothing of the measurement changes then.
        measured = Measure(*parsed.request, opener_);
        // The size line says what keeps a run from starting; the message
        // beside it adds the largest size that fits.
        if (!measured->set.SizeOk()) {
            Measurement asked = *measured;
            asked.request = *parsed.request;
            sizeMessage = MeasureMessage(asked, opener_);
        }
    } catch (...) {
        // The choices made with the failing settings are kept, as the boxes
        // keep their text, for the person to put right what failed.
        choices_ = choices;
        throw;
    }
    // Measured first, asked then: settings that fail never cost the person a
    // question. Nothing is at work while they answer.
    if (document_.Edited()) ShowStatus(before, beforeNotes);
    if (!MayDiscardTable()) {
        ShowStatus("Settings not applied: your changes to the table are kept");
        return Applied::Kept;
    }

    choices_ = choices;
    applied_ = boxes;
    canvasStyle_ = measured->request.font.style;
    measured_ = std::move(measured);
    sizeMessage_ = std::move(sizeMessage);
    warnings_ = std::move(parsed.warnings);
    runNames_.reset();
    runBytes_.reset();
    overBudget_ = false;

    // What to tell the person: the parser's words, then the measurement's.
    notes_.clear();
    details_.clear();
    for (const SettingMessage& w : warnings_) {
        notes_.push_back(w.text);
        details_.push_back(w.text);
    }
    substitute_.clear();
    const FontRequest& font = measured_->request.font;
    if (font.file.empty() && HasFontList()) {
        try {
            const ServedFont served = ServedFamily(font.name, font.style);
            if (served.kind == ServedFont::Kind::Substitute) substitute_ = served.family;
        } catch (const std::exception&) {
            // the font was opened, so something drew it; nothing to add
        }
    }
    std::vector<std::string> measureWarnings = MeasureWarnings(*measured_);
    const std::size_t missing = measured_->missing.size();
    for (std::size_t i = 0; i < measureWarnings.size(); ++i) {
        const bool missingWarning = missing > 0 && i + 1 == measureWarnings.size();
        notes_.push_back(missingWarning
                             ? std::to_string(missing) + (missing == 1 ? " code" : " codes") + " of the range " +
                                   (missing == 1 ? "has" : "have") + " no glyph in this font"
                             : measureWarnings[i]);
        details_.push_back(std::move(measureWarnings[i]));
    }

    document_.Clear(choices_.codePage);
    if (view_) view_->TableDiscarded();
    ResizePreview();
    return Applied::Done;
}

bool MainModel::OpenIncludeFile(const std::string& path)
{
    if (run_) return false;
    // Read first: a file that cannot be read never costs the person their table.
    const std::string text = ReadIncludeText(path);
    if (!MayDiscardTable()) {
        ShowStatus("Not opened: your changes to the table are kept");
        return false;
    }
    // Written as a run writes its text: the clean state, nothing to undo.
    document_.ResetText(text, choices_.codePage, {TableOrigin::Kind::File, "", path});
    if (view_) view_->TableDiscarded();
    ShowStatus("Opened " + path);
    return true;
}

bool MainModel::MayDiscardTable()
{
    if (!document_.Edited() || (keeper_ && keeper_->KeepsEdits())) return true;
    return view_ && view_->ConfirmDiscardTable();
}

std::string MainModel::DiscardDetail() const
{
    const TableOrigin& origin = document_.Origin();
    if (origin.kind == TableOrigin::Kind::File)
        return "The data window holds a table you have edited since it was opened.";
    return "The data window holds a table you have edited since it was converted.";
}

bool MainModel::MayQuit()
{
    if (!document_.Edited() || (keeper_ && keeper_->KeepsEdits())) return true;
    if (!view_) return false;
    switch (view_->AskSaveBeforeQuit()) {
    case MainView::QuitAnswer::Save: return view_->SaveTable() && !document_.Edited();
    case MainView::QuitAnswer::Discard: return true;
    case MainView::QuitAnswer::Cancel: break;
    }
    return false;
}

std::string MainModel::TableName() const
{
    if (runNames_) return fc::TableName(*runNames_);
    return measured_ ? fc::TableName(NamesOf(*measured_)) : std::string();
}

void MainModel::ResizePreview()
{
    const GlyphSet& set = measured_->set;
    preview_.SetVisibleSize(set.CellWidth, set.CellHeight);
    if (view_) view_->PreviewResized();
    preview_.Fill(set.CellWidth, set.CellHeight, Mark::Unscanned);
    if (view_) view_->PreviewChanged();
}

void MainModel::ShowStatus(std::string message, bool notes)
{
    status_ = std::move(message);
    statusShowsNotes_ = notes && !notes_.empty();
    if (view_) view_->StatusChanged();
}

std::string MainModel::Joined() const
{
    std::string text;
    for (const std::string& note : notes_) text += (text.empty() ? "" : "; ") + note;
    return text;
}

void MainModel::ShowReady()
{
    ShowStatus(notes_.empty() ? std::string("Ready") : Joined(), true);
}

std::string MainModel::FontLine(const std::string& fontBoxText) const
{
    std::string line = fontBoxText;
    // The style of the settings applied: a run puts the canvas back at
    // regular when it ends, but the table it made keeps its style.
    const FontStyle style = measured_ ? measured_->request.font.style : canvasStyle_;
    if (!StyleWord(style).empty()) line += " (" + StyleName(style) + ")";
    // The name the table will carry is not the face that draws it: said where the person looks.
    if (!substitute_.empty() && fontBoxText == applied_.font) line += " - drawn with " + substitute_;
    return line;
}

std::string MainModel::SizeLine() const
{
    if (!measured_) return "";
    const GlyphSet& set = measured_->set;
    if (!set.SizeOk()) return " " + MeasureProblem(set.Outcome);
    const ConversionRequest& request = measured_->request;
    std::string line = (request.pixelHeight > 0 ? SizeLabel(request) : std::to_string(CanvasPoints()) + " point") +
                       ", maximum size will be " + std::to_string(set.CellWidth) + " x " +
                       std::to_string(set.CellHeight) + " pixels";
    if (runBytes_) line += TableBytesText(*runBytes_, request.budget, overBudget_);
    return line;
}

std::string MainModel::ServedNote(const std::string& fontBoxText) const
{
    if (IsFontFileEntry(fontBoxText)) return fontBoxText + " - from " + choices_.fontFile;
    try {
        const ServedFont served = ServedFamily(fontBoxText, canvasStyle_);
        if (served.kind == ServedFont::Kind::Installed) return "";
        return (fontBoxText.empty() ? std::string("Default") : fontBoxText) + " - drawn with " + served.family;
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string MainModel::CanvasFontName() const
{
    return measured_ ? measured_->fontName : std::string("Arial");
}

std::string MainModel::PageName() const
{
    return fc::PageName(CanvasFontName());
}

bool MainModel::StartRun()
{
    if (!measured_) throw Error("There is no measured glyph set to convert");
    if (!MayDiscardTable()) return false;
    Measurement measurement = *measured_;
    if (keeper_ && !keeper_->PrepareRun(measurement)) return false;
    run_.emplace(std::move(measurement));
    // The last run's refusal no longer stands for this one.
    if (overBudget_) runBytes_.reset();
    overBudget_ = false;
    document_.Clear(choices_.codePage);
    if (view_) view_->TableDiscarded();
    return true;
}

MainModel::Tick MainModel::ConvertNextGlyph()
{
    if (!run_) return Tick::Aborted;
    RunSession::Tick tick;
    try {
        tick = run_->Step();
    } catch (const Error&) {
        // Every glyph converted and the table over its budget: nothing is
        // delivered, and the status and the size line say why before the
        // caller reports the widest glyphs.
        if (run_->OverBudget()) {
            runBytes_ = run_->Bytes();
            overBudget_ = true;
            // The grid unscanned, as after a delivery: no glyph of a table that is not there.
            const GlyphSet& set = run_->Run().Measured().set;
            preview_.Fill(set.CellWidth, set.CellHeight, Mark::Unscanned);
            if (view_) view_->PreviewChanged();
        }
        ShowStatus(run_->Status());
        throw;
    }
    if (tick == RunSession::Tick::Aborted) {
        ShowStatus(run_->Status());
        run_.reset();
        return Tick::Aborted;
    }
    ShowStatus(run_->Status());
    const ConversionRun& run = run_->Run();
    // The finished text is the document's, as the program wrote it.
    if (tick == RunSession::Tick::Completed) {
        document_.ResetText(run.Text(), choices_.codePage, {TableOrigin::Kind::Run, fc::TableName(run.Names()), ""});
        if (keeper_) keeper_->RunWritten(run);
    }
    // The grid shows the glyph just converted, as it was encoded.
    const Grid grid = run_->GridNow();
    preview_.Fill(grid.cols, grid.rows, Mark::Unscanned);
    for (int y = 0; y < grid.rows; ++y)
        for (int x = 0; x < grid.cols; ++x) preview_.Set(x, y, static_cast<Mark>(grid.At(x, y)));
    if (view_) view_->PreviewChanged();
    return tick == RunSession::Tick::Completed ? Tick::Completed : Tick::Converted;
}

const std::string& MainModel::RunText() const
{
    static const std::string none;
    return run_ ? run_->Run().Text() : none;
}

void MainModel::Deliver(const std::string& text)
{
    // The text may be the run's own, and the run ends before the hand-over.
    const std::string delivered = text;
    runNames_ = run_ ? std::optional<TableNames>(run_->Run().Names()) : std::nullopt;
    // The table's size in flash: the two header bytes, two index bytes a
    // glyph and every glyph's bytes, its width included.
    runBytes_.reset();
    overBudget_ = false;
    if (run_) runBytes_ = run_->Bytes();
    run_.reset();
    // The notes again: the table just made carries what they say.
    if (fc::Deliver(delivered, CanvasFontName(), host_, clipboard_, choices_.codePage) == Delivered::Clipboard)
        ShowStatus(notes_.empty() ? std::string("Font data copied to clipboard")
                                  : "Font data copied to clipboard; " + Joined(),
                   true);
    // The run's last step: the canvas back at the regular style, the grid unscanned.
    canvasStyle_ = FontStyle::Regular;
    if (const GlyphSet* set = GlyphSetMeasured()) preview_.Fill(set->CellWidth, set->CellHeight, Mark::Unscanned);
    if (view_) view_->PreviewChanged();
    // The size line now ends with the table's size in flash.
    if (view_) view_->StatusChanged();
}

void MainModel::Restore(const StoredSettings& stored)
{
    if (stored.fontFile) {
        // A file that has gone since is forgotten quietly: the stored name stands.
        // So is a face the file no longer holds: the file's first face stands.
        const std::string face = stored.Has("face") ? stored.values.face : std::string();
        try {
            OpenFontFile(*stored.fontFile, face);
        } catch (const std::exception&) {
            try {
                if (!face.empty()) OpenFontFile(*stored.fontFile);
            } catch (const std::exception&) {
            }
        }
    }
    // Every other stored setting, through the typed settings.
    TypedSettings typed = Typed(BoxTexts{}, choices_);
    for (const std::string& name : stored.stored)
        if (const SettingEntry* entry = FindSetting(name)) CopySetting(*entry, typed, stored.values);
    choices_.range = typed.range;
    // A stored code page is one (LoadSettings keeps no other).
    if (stored.Has("code-page")) SetCodePage(TryStrToInt(typed.codePage).value_or(kDefaultCodePage));
    choices_.options = typed.options;
    choices_.glyphs = typed.glyphs;
    choices_.budget = typed.budget;
}

StoredSettings MainModel::ToStore(const BoxTexts& boxes) const
{
    StoredSettings s;
    s.fontName = boxes.font;
    if (IsFontFileEntry(boxes.font)) s.fontFile = choices_.fontFile;
    s.style = boxes.style;
    s.size = boxes.size;
    const TypedSettings typed = Typed(boxes);
    for (const SettingEntry& entry : SettingsSchema())
        if (!entry.storedKey.empty()) s.Take(entry, typed);
    return s;
}

}  // namespace fc::ui
