// The conversion run: applying the settings, converting one glyph per tick,
// writing the table at the end. The desktop program drives it from a timer,
// the command line in a loop: both go through this one path.
#pragma once

#include "core/Converter.h"
#include "writer/Writer.h"

#include <string>

namespace fc {

// The settings as the three boxes hold them.
struct Settings {
    std::string FontName = "Arial";  // font box text
    std::string FontFile;            // a font file instead of FontName (command line)
    std::string StyleText = "Regular";
    std::string SizeText = "10";
    int Dpi = 96;
    // The Windows code page of codes 128 to 255 and of the 8-bit output text.
    int CodePage = kDefaultCodePage;
};

// Sets the canvas font from the settings: code page, style regular, the name (or file),
// the style from the style text (exact names only), then the size from the
// size text. Throws ConvertError for a size text that is not an integer and
// Error for a size out of bounds, after name and style were set.
void ApplyFontSettings(Converter& conv, const Settings& settings);

// A plain-words account of a measurement that does not allow a run, for the
// size line and for error messages; empty for Fits.
std::string MeasureProblem(MeasureOutcome outcome);

// One run over the glyph set, fed by ticks.
class ConversionRun {
public:
    ConversionRun(Converter& conv, OutputSink& out) : conv_(conv), out_(out) {}

    // Starts a run with the settings the boxes hold now; the caller has just
    // applied them and measured. Clears HeaderDone and CurrentIndex.
    void Begin(const Settings& settings);

    enum class Tick {
        Converted,  // one glyph converted, more to come
        Completed,  // last glyph converted; header, table and footer written
        Aborted,    // the cell does not fit (or there is nothing to convert)
    };
    // Converts the glyph at CurrentIndex; after the last one writes the
    // header, the table (when the style box names the pass style) and the
    // footer. Throws Error when the table cannot be written (the offsets
    // would overflow the 16-bit index); nothing is appended then.
    Tick Step();

    const TableNames& Names() const { return names_; }

private:
    void Complete();

    Converter& conv_;
    OutputSink& out_;
    TableNames names_;
};

// The whole conversion for the command line: apply, measure, run every tick.
// Returns the delivered text (lines joined and ended with CR LF, 8-bit);
// `names`, when given, receives the names the table was written with.
// Throws Error (or ConvertError) with a message for the user.
std::string ConvertToText(const Settings& settings, const Options& options,
                          const std::string& rangeText, FontOpener opener = OpenFont,
                          TableNames* names = nullptr);

// ---- delivery ----

// The host IDE's plug-in manager, or a stand-in in tests.
class HostLink {
public:
    virtual ~HostLink() = default;
    virtual bool IsConnected() = 0;
    virtual void SetPageNew(const std::string& name) = 0;
    virtual void SetPageText(const std::string& text) = 0;
};
// The qxPluginMgr library the program is linked against.
HostLink& LibraryHostLink();

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Replaces the clipboard's text with the 8-bit text read in the code
    // page; throws Error("Cannot open clipboard") on failure.
    virtual void SetText(const std::string& text, int codePage) = 0;
};

// Font name without spaces + "Font.inc".
std::string PageName(const std::string& canvasFontName);

enum class Delivered { Host, Clipboard };
// A new host page holding the text when a host is connected, else the
// clipboard. The text is 8-bit in the code page; the font name is UTF-8.
Delivered Deliver(const std::string& text, const std::string& canvasFontName,
                  HostLink& host, Clipboard& clipboard, int codePage = kDefaultCodePage);

} // namespace fc
