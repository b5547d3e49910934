// A font project: the settings of a table and the glyphs a person fixed by
// hand, kept in one text file (.fcproj) that the command line converts again
// and the desktop program opens. A fix holds the pixels the glyph was drawn
// with and the pixels the person made, placed against the baseline and the
// glyph's left edge: a later conversion puts the fix back wherever the font
// still draws that glyph as it did, whatever the table's top row, form, scan
// or code page, and names the glyph as a conflict where it does not.
#pragma once

#include "run/GlyphFix.h"
#include "run/Run.h"
#include "run/Settings.h"
#include "writer/Reader.h"
#include "writer/TableEdit.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

// The file's first line; a file that does not start with it belongs to
// another program (or to a later version of this one).
inline constexpr std::string_view kProjectMagic = "font-converter-project";
inline constexpr int kProjectVersion = 1;
// A project file is a few kilobytes; this bounds what is read of anything else.
inline constexpr std::size_t kMaxProjectFileBytes = 4 * 1024 * 1024;

struct Project {
    TypedSettings settings;  // the font file as it opens from here (resolved against the project's folder)
    std::vector<GlyphFix> fixes;  // ascending codes, one a code
    // The fix of a code, or nullptr.
    const GlyphFix* FixOf(int code) const;
    // Puts a fix in, replacing the one of its code.
    void SetFix(GlyphFix fix);
    void RemoveFix(int code);
};

// A project file that cannot be read: the line it stops at (0: the file as
// a whole) and why. what() says "FILE: line N: message" (without the file
// when none is named).
class ProjectError : public Error {
public:
    ProjectError(int line, const std::string& message, const std::string& file = {})
        : Error(Where(file, line) + message), line_(line), message_(message)
    {}
    int Line() const { return line_; }
    const std::string& Message() const { return message_; }

private:
    static std::string Where(const std::string& file, int line)
    {
        std::string where = file.empty() ? std::string() : file + ": ";
        if (line > 0) where += "line " + std::to_string(line) + ": ";
        return where;
    }
    int line_;
    std::string message_;
};

// Reads a project's text. `folder` is the project file's folder: a relative
// font file path, of the table's font or of a glyph's, is read against it. Throws ProjectError, with the line, for
// a text of another program, an unknown or repeated key, a value the
// settings parser refuses, a font file that is not there, a fix whose rows
// are uneven or do not fit a 50-pixel cell, and a code fixed twice.
Project ReadProject(std::string_view text, const std::string& folder);
// The same from a file; the message names the file ("p.fcproj: line 3: ...").
Project LoadProject(const std::string& path);

// The project's text: the settings, then each fix, UTF-8 with LF line ends.
// A font file (the table's or a glyph's) inside `folder` (or a folder below
// it) is written relative to it, any other with its full path.
std::string WriteProject(const Project& project, const std::string& folder);
// Writes the project to `path`, replacing a file only once the whole text is
// written (OutputFile); no font file it names (the table's, a glyph's) is ever overwritten.
void SaveProject(const Project& project, const std::string& path);

// The folder a project file's relative paths are read against.
std::string ProjectFolder(const std::string& projectPath);

// A file a project's text names, as written there: its font file, or the
// font file or picture of one of its glyph sources.
struct ProjectFileName {
    std::string path;  // as written
    int line = 0;  // its first line
    bool glyphSource = false;  // a glyph source's font file or picture, not the project's font
};
// The files a project's text names, each once, in the order written: for a
// front end that must be handed them before the project is read (the web
// page holds only the files a person gives it). Reads no file and checks
// nothing: ReadProject says what is wrong with the text.
std::vector<ProjectFileName> ProjectFileNames(std::string_view text);

// ---- fixes and conversions ----

// A fix that does not fit this conversion: the font draws the glyph otherwise
// than it did when the fix was made (another size, another font, another
// character at the code). A fix of a code the range does not hold is no
// conflict: it waits, unused, for a range that brings the code back.
struct FixConflict {
    GlyphFix fix;
    std::string reason;
    GlyphPixels drawn;  // the fresh drawing, the cell's rows
    int drawnBaseline = 0;  // rows of `drawn` above the baseline
};

// What to do with conflicts: name them and convert nothing, apply the fix
// all the same, or take the fresh drawing.
enum class ConflictChoice { Stop, KeepFixes, DropFixes };

struct FixOutcome {
    std::vector<int> applied;  // codes whose fix is in the table
    std::vector<FixConflict> conflicts;  // every conflict, whatever the choice
    std::vector<int> waiting;  // codes of fixes the range does not hold, unused
    std::vector<std::string> problems;  // fixes that cannot be applied even when kept
    bool Stops(ConflictChoice choice) const
    {
        return !problems.empty() || (!conflicts.empty() && choice == ConflictChoice::Stop);
    }
};

// The glyph of `item` as the measured font draws it afresh, `width` columns
// (the measured width) by the cell's rows, and the rows above its baseline.
GlyphPixels FreshDrawing(const Measurement& measurement, const MeasuredGlyph& item, int& baseline);

// Sets the fixes into a measurement: each fix whose `from` is the fresh
// drawing (and, with KeepFixes, each other one whose code is in the range) is
// drawn by the conversion run in place of the font's glyph, with its width;
// the cell grows to hold a fix's ink when it must. Changes nothing but the
// outcome when the outcome stops (FixOutcome::Stops). Once a measurement:
// the fixes it holds are replaced, but the widths and the cell they changed are not.
FixOutcome ApplyFixes(Measurement& measurement, const std::vector<GlyphFix>& fixes, ConflictChoice choice);

// A conversion of a project's request with its fixes.
struct FixedConversion {
    Conversion conversion;  // empty text when the outcome stops
    FixOutcome outcome;
};
FixedConversion ConvertWithFixes(const ConversionRequest& request, const std::vector<GlyphFix>& fixes,
                                 ConflictChoice choice, const FontOpener& opener = OpenFont);

// The fixes that turn `converted` (this program's table of `measurement`,
// with the fixes of `project` applied) into `edited` (the same table edited
// by hand): the fixes kept from before, a changed glyph fixed anew from its
// fresh drawing, a glyph edited back to its fresh drawing unfixed. Throws
// Error when `edited` is not that table edited: another height, a code
// missing or added, a table with errors.
std::vector<GlyphFix> FixesFromEdits(const Measurement& measurement, const std::vector<GlyphFix>& fixes,
                                     const DecodedTable& converted, const DecodedTable& edited);

// A fix kept in spite of a conflict, made anew over the glyph as the
// measured font draws it now: the same picture as the person made it (its
// ink at the same levels against the baseline, its width), so that the next
// conversion with these settings applies it without a conflict. Throws
// Error when the code is not in the measured set.
GlyphFix RebasedFix(const Measurement& measurement, const GlyphFix& fix);

// A conflict in words, with the fresh drawing and the fix side by side,
// rows marked against the baseline: for standard error and a log.
std::string ConflictText(const FixConflict& conflict);

// What a conversion says of fixes the range does not hold: they are not used,
// and the project keeps them. Empty when there are none.
std::string WaitingFixesNote(const std::vector<int>& waiting);

}  // namespace fc
