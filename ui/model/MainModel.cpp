#include "ui/model/MainModel.h"

#include "core/Style.h"
#include "core/Text.h"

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

} // namespace

MainModel::MainModel(HostLink& host, Clipboard& clipboard, FontOpener opener)
    : host_(host), clipboard_(clipboard), opener_(std::move(opener))
{
}

void MainModel::SetCodePage(int codePage)
{
    if (IsCodePage(codePage)) codePage_ = codePage;
}

std::string MainModel::OpenFontFile(const std::string& path)
{
    std::string family = fc::FontFileFamily(path);
    fontFile_ = path;
    fontFileFamily_ = family;
    return family;
}

TypedSettings MainModel::Typed(const BoxTexts& boxes) const
{
    TypedSettings typed;
    typed.font = boxes.font;
    // The opened file stands for its family's entry only.
    if (IsFontFileEntry(boxes.font)) typed.fontFile = fontFile_;
    typed.style = boxes.style;
    typed.size = boxes.size;
    typed.range = rangeText_;
    typed.codePage = std::to_string(codePage_);
    typed.dpi = std::to_string(dpi_);
    typed.options = options_;
    return typed;
}

void MainModel::ClearGrid()
{
    preview_.Fill(preview_.Cols(), preview_.Rows(), Mark::Empty);
    if (view_) view_->PreviewChanged();
}

void MainModel::ApplyAndMeasure(const BoxTexts& boxes)
{
    ClearGrid();
    ParsedSettings parsed = ParseSettings(Typed(boxes));
    if (!parsed.Ok()) throw Error(parsed.FirstError());
    if (view_) view_->PaintNow();

    BusyScope busy(view_);
    ShowStatus("Working...");
    if (view_) {
        view_->PaintNow();
        view_->PaintNow();
    }
    // Opening may fail (a file gone, no such strike): nothing changes then.
    Measurement measured = Measure(*parsed.request, opener_);
    canvasStyle_ = measured.request.font.style;
    measured_ = std::move(measured);
    warnings_ = std::move(parsed.warnings);
    Sized();
}

void MainModel::Sized()
{
    const GlyphSet& set = measured_->set;
    preview_.SetVisibleSize(set.CellWidth, set.CellHeight);
    if (view_) view_->PreviewResized();
    preview_.Fill(set.CellWidth, set.CellHeight, Mark::Unscanned);
    if (view_) view_->PreviewChanged();
}

void MainModel::ShowStatus(std::string message)
{
    status_ = std::move(message);
    if (view_) view_->StatusChanged();
}

std::string MainModel::FontLine(const std::string& fontBoxText) const
{
    const std::string word = StyleWord(canvasStyle_);
    return word.empty() ? fontBoxText : fontBoxText + " (" + word + ")";
}

std::string MainModel::SizeLine() const
{
    if (!measured_) return "";
    const GlyphSet& set = measured_->set;
    if (!set.SizeOk()) return " " + MeasureProblem(set.Outcome);
    return std::to_string(CanvasPoints()) + " point, maximum size will be " + std::to_string(set.CellWidth) + " x " +
           std::to_string(set.CellHeight) + " pixels";
}

std::string MainModel::ServedNote(const std::string& fontBoxText) const
{
    if (IsFontFileEntry(fontBoxText)) return fontBoxText + " - from " + fontFile_;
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

void MainModel::StartRun()
{
    if (!measured_) throw Error("There is no measured glyph set to convert");
    run_.emplace(*measured_);
}

MainModel::Tick MainModel::ConvertNextGlyph()
{
    if (!run_) return Tick::Aborted;
    const GlyphSet& set = measured_->set;
    if (!set.SizeOk() || set.Items.empty()) {
        run_.reset();
        ShowStatus("Conversion aborted");
        return Tick::Aborted;
    }
    const int index = run_->CurrentIndex();
    if (index < run_->Count()) {
        ShowStatus("Converting - character $" + Hex2(set.Items[static_cast<std::size_t>(index)].Code) + " (" +
                   std::to_string(index + 1) + " of " + std::to_string(run_->Count()) + ")");
    }
    const ConversionRun::Tick tick = run_->ConvertNextGlyph();

    // The grid shows the glyph just converted, as it was encoded.
    const GlyphProgress progress = run_->Progress();
    if (progress.index >= 0 && progress.drawn) {
        const TItem& item = set.Items[static_cast<std::size_t>(progress.index)];
        const GlyphBitmap& drawn = *progress.drawn;
        preview_.Fill(set.CellWidth, set.CellHeight, Mark::Unscanned);
        preview_.Fill(std::max(0, item.Width), set.CellHeight, Mark::Empty);
        const int inside = std::min(std::max(0, item.Width), drawn.Width());
        for (int y = 0; y < std::min(set.CellHeight, drawn.Height()); ++y) preview_.SetRow(y, drawn.Row(y), inside);
        if (view_) view_->PreviewChanged();
    }
    return tick == ConversionRun::Tick::Completed ? Tick::Completed : Tick::Converted;
}

const std::string& MainModel::RunText() const
{
    static const std::string none;
    return run_ ? run_->Text() : none;
}

void MainModel::Deliver(const std::string& text)
{
    // The text may be the run's own, and the run ends before the hand-over.
    const std::string delivered = text;
    run_.reset();
    if (fc::Deliver(delivered, CanvasFontName(), host_, clipboard_, codePage_) == Delivered::Clipboard)
        ShowStatus("Font data copied to clipboard");
    // The run's last step: the canvas back at the regular style, the grid unscanned.
    canvasStyle_ = FontStyle::Regular;
    if (const GlyphSet* set = Set()) preview_.Fill(set->CellWidth, set->CellHeight, Mark::Unscanned);
    if (view_) view_->PreviewChanged();
}

void MainModel::Restore(const StoredSettings& stored)
{
    if (stored.fontFile) {
        // A file that has gone since is forgotten quietly: the stored name stands.
        try {
            OpenFontFile(*stored.fontFile);
        } catch (const std::exception&) {
        }
    }
    if (stored.range) rangeText_ = *stored.range;
    if (stored.cdataTable) options_.form = *stored.cdataTable ? TableForm::Cdata : TableForm::Code;
    if (stored.fixedWidth) options_.fixedWidth = *stored.fixedWidth;
    if (stored.codePage) SetCodePage(*stored.codePage);
}

StoredSettings MainModel::ToStore(const BoxTexts& boxes) const
{
    StoredSettings s;
    s.fontName = boxes.font;
    if (IsFontFileEntry(boxes.font)) s.fontFile = fontFile_;
    s.style = boxes.style;
    s.size = boxes.size;
    s.range = rangeText_;
    s.cdataTable = options_.form == TableForm::Cdata;
    s.fixedWidth = options_.fixedWidth;
    s.codePage = codePage_;
    return s;
}

} // namespace fc::ui
