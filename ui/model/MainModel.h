// The main window's state and decisions, without a widget: the settings
// outside the boxes, applying the settings and measuring (ComboFontChange),
// the run one glyph a tick (ButtonConvertClick, ConvertTimerTimer), the
// texts of the status bar and the two lines under the grid, the preview
// grid's marks, the opened font file and the stored settings. The window
// is a thin layer over it; tests drive it directly.
#pragma once

#include "run/Delivery.h"
#include "run/Run.h"
#include "ui/model/PreviewMap.h"
#include "ui/model/StoredSettings.h"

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
};

// The three boxes' texts as the window holds them (UTF-8).
struct BoxTexts {
    std::string font;
    std::string style;
    std::string size;
};

class MainModel {
public:
    MainModel(HostLink& host, Clipboard& clipboard, FontOpener opener = OpenFont);
    void SetView(MainView* view) { view_ = view; }

    // ---- the settings outside the boxes ----
    const std::string& RangeText() const { return rangeText_; }
    void SetRangeText(std::string text) { rangeText_ = std::move(text); }
    int CodePage() const { return codePage_; }
    // Codes 128 to 255 draw, and the text is written, in this code page
    // from the next measurement on; an unknown code page is ignored.
    void SetCodePage(int codePage);
    const Options& Opt() const { return options_; }
    // The options take effect where they are read next: the table form and
    // the scan when a run starts, fixed width at the next measurement.
    void SetTableForm(TableForm form) { options_.form = form; }
    void SetScan(Scan scan) { options_.scan = scan; }
    void SetFixedWidth(bool fixed) { options_.fixedWidth = fixed; }
    int Dpi() const { return dpi_; }
    void SetDpi(int dpi) { dpi_ = dpi; }

    // ---- the opened font file ----
    // Reads the family a font file carries; while the font box reads that
    // family, the file is converted (exactly as the command line's
    // --font-file does). Throws Error when the file is no font.
    std::string OpenFontFile(const std::string& path);
    const std::string& FontFile() const { return fontFile_; }
    const std::string& FontFileFamily() const { return fontFileFamily_; }
    bool IsFontFileEntry(const std::string& fontBoxText) const
    {
        return !fontFile_.empty() && fontBoxText == fontFileFamily_;
    }

    // ---- applying the settings ----
    // The settings as the boxes and the rest hold them, for the one parser.
    TypedSettings Typed(const BoxTexts& boxes) const;
    // ComboFontChange: clears the preview, reads the settings and measures
    // the glyph set. Throws Error with the message of the first setting the
    // parser refuses, or of a font that cannot be opened: the measurement,
    // and what the lines show, stay as they were then.
    void ApplyAndMeasure(const BoxTexts& boxes);
    // What the parser said of the settings last applied, though it took them.
    const std::vector<SettingMessage>& Warnings() const { return warnings_; }

    // ---- what the window shows ----
    const std::string& Status() const { return status_; }
    void ShowStatus(std::string message);
    // "Arial (Bold)": the font box's text and the canvas style.
    std::string FontLine(const std::string& fontBoxText) const;
    // "10 point, maximum size will be 9 x 13 pixels", or what keeps a run
    // from starting (then SizeLineIsError).
    std::string SizeLine() const;
    bool SizeLineIsError() const { return measured_ && !SizeOk(); }
    // Whether a run can start: there is a measurement, and its cell fits.
    bool SizeOk() const { return measured_ && measured_->set.SizeOk(); }
    // Which family draws the name, when it is not the name itself, or the
    // file an entry stands for; empty when there is nothing to say.
    std::string ServedNote(const std::string& fontBoxText) const;
    PreviewMap& Preview() { return preview_; }
    const PreviewMap& Preview() const { return preview_; }
    // The last measurement; null before the first.
    const Measurement* Measured() const { return measured_ ? &*measured_ : nullptr; }
    const GlyphSet* Set() const { return measured_ ? &measured_->set : nullptr; }
    FontStyle CanvasStyle() const { return canvasStyle_; }
    int CanvasPoints() const { return measured_ ? measured_->request.font.points : 10; }
    // The canvas font's name: the asked family, or a font file's own.
    std::string CanvasFontName() const;
    // The host page's name, which is also Save As' proposal.
    std::string PageName() const;

    // ---- the run ----
    bool Running() const { return run_.has_value(); }
    // Starts a run over the measurement just made (ButtonConvertClick applies
    // the settings first); a set that does not fit aborts at its first tick.
    void StartRun();
    enum class Tick { Converted, Completed, Aborted };
    // ConvertTimerTimer: converts one glyph and shows it on the preview.
    // Completed: RunText() holds the include file, for Deliver. Aborted: the
    // run has ended with "Conversion aborted". Throws Error when the table
    // cannot be written; the caller ends the run (EndRun).
    Tick ConvertNextGlyph();
    const std::string& RunText() const;
    const ConversionRun* Run() const { return run_ ? &*run_ : nullptr; }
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
    void ClearGrid();
    void Sized();

    HostLink& host_;
    Clipboard& clipboard_;
    FontOpener opener_;
    MainView* view_ = nullptr;

    std::string rangeText_ = kDefaultRangeText;
    int codePage_ = kDefaultCodePage;
    Options options_;
    int dpi_ = 96;
    std::string fontFile_;
    std::string fontFileFamily_;

    std::optional<Measurement> measured_;
    std::vector<SettingMessage> warnings_;
    FontStyle canvasStyle_ = FontStyle::Regular;
    std::string status_;
    PreviewMap preview_;
    std::optional<ConversionRun> run_;
};

} // namespace fc::ui
