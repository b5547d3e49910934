#include "run/Run.h"

#include "core/Text.h"

namespace fc {

void ApplyFontSettings(Converter& conv, const Settings& settings)
{
    conv.Font.codePage = settings.CodePage;
    conv.Font.style = FontStyle::Regular;
    conv.Font.name = settings.FontName;
    conv.Font.file = settings.FontFile;
    conv.Font.dpi = settings.Dpi;
    FontStyle style;
    if (StyleFromName(settings.StyleText, style)) conv.Font.style = style;
    conv.SetFontSize(StrToInt(settings.SizeText));
}

std::string MeasureProblem(MeasureOutcome outcome)
{
    switch (outcome) {
    case MeasureOutcome::Fits: return "";
    case MeasureOutcome::TooLarge: return "Font size is too large, maximum pixels is 50 x 50";
    case MeasureOutcome::NoCharacters: return "The character range selects no character";
    case MeasureOutcome::NoInk: return "No character of the range has any ink in this font";
    }
    return "";
}

void ConversionRun::Begin(const Settings& settings)
{
    conv_.Opt.HeaderDone = 0;
    conv_.CurrentIndex = 0;
    // The table is 8-bit text: names typed or listed in UTF-8 go in through the code page.
    names_.fontName = Utf8ToCodePage(conv_.CanvasFontName(), settings.CodePage);
    names_.styleText = Utf8ToCodePage(settings.StyleText, settings.CodePage);
    names_.sizeText = Utf8ToCodePage(settings.SizeText, settings.CodePage);
}

ConversionRun::Tick ConversionRun::Step()
{
    if (!conv_.SizeOk || conv_.Items.empty()) return Tick::Aborted;
    conv_.ConvertNextGlyph();
    if (conv_.CurrentIndex < static_cast<std::int32_t>(conv_.Items.size())) return Tick::Converted;
    Complete();
    return Tick::Completed;
}

void ConversionRun::Complete()
{
    // Only the pass whose style the style box names writes a table.
    const bool writeTable = names_.styleText == StyleName(conv_.Font.style);
    const bool rows = conv_.Opt.ScanAlongX == 1;
    // Check the index before the header: a table that cannot be indexed
    // leaves the output untouched.
    if (writeTable) {
        if (rows) BuildRowIndex(conv_.Items);
        else BuildColumnIndex(conv_.Items);
    }
    EmitHeader(conv_, out_, names_);
    if (writeTable) {
        if (rows) EmitRowTable(conv_, out_, names_);
        else EmitColumnTable(conv_, out_, names_);
    }
    EmitFooter(conv_, out_, names_);
}

std::string ConvertToText(const Settings& settings, const Options& options, const std::string& rangeText,
                          FontOpener opener, TableNames* names)
{
    Converter conv(nullptr, std::move(opener));
    conv.WrittenScanOnly = true;
    conv.Opt = options;
    conv.RangeText = rangeText;
    ApplyFontSettings(conv, settings);
    const MeasureOutcome outcome = conv.MeasureGlyphs();
    if (outcome != MeasureOutcome::Fits) throw Error(MeasureProblem(outcome));

    OutputText out;
    ConversionRun run(conv, out);
    run.Begin(settings);
    while (true) {
        switch (run.Step()) {
        case ConversionRun::Tick::Converted: continue;
        case ConversionRun::Tick::Completed:
            if (names) *names = run.Names();
            return out.Text();
        case ConversionRun::Tick::Aborted: throw Error("Conversion aborted");
        }
    }
}

std::string PageName(const std::string& canvasFontName)
{
    return CompactName(canvasFontName) + "Font.inc";
}

Delivered Deliver(const std::string& text, const std::string& canvasFontName, HostLink& host,
                  Clipboard& clipboard, int codePage)
{
    if (host.IsConnected()) {
        host.SetPageNew(PageName(Utf8ToCodePage(canvasFontName, codePage)));
        host.SetPageText(text);
        return Delivered::Host;
    }
    clipboard.SetText(text, codePage);
    return Delivered::Clipboard;
}

} // namespace fc
