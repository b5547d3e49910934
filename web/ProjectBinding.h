// Projects on the page (.fcproj): read with the files a person gives for
// those the text names, written back with the settings and the fixes, the
// fixes kept for the conversions; and what a conversion does with them.
#pragma once

#include "run/Project.h"
#include "session/Session.h"
#include "web/Values.h"

#include <string>
#include <vector>

namespace fc::web {

// A project file on the page. ReadProject looks for the files a project
// names; the page holds only the bytes a person gave it. So while the text
// is read, each file it names is put where the text says it lies (a
// relative path in a folder of the project's own), with the bytes the page
// was given for it, and taken away afterwards; the conversions use those
// bytes as every font on the page is used.
class ProjectFile {
public:
    // names(text, fileName): the files the project names ({ path, line,
    // glyphSource }), once the rest of the text has been read as
    // ReadProject reads it: a failure names the line, and the page asks for
    // no file of a project it could not open anyway.
    val Names(const std::string& text, const std::string& fileName);

    // open(text, fileName, files): reads the project with the files given
    // ({ 'path as written': bytes }); one not given is not there, with
    // ReadProject's message. { ok, settings, fixes }; the fixes are kept
    // here for the conversions and the project written back.
    val Open(const std::string& text, const std::string& fileName, const val& files);

    val Fixes() const;
    // A fix the person dropped for the new drawing: gone from the project.
    void Drop(int code) { project_.RemoveFix(code); }
    // write(options, font): the project's text for the settings (the boxes'
    // texts, as Typed takes them; glyph settings as typed) and the fixes
    // kept. `font` is { font: family } or { fontFile: path as the project
    // names it }; a relative path is written as it stands, for a project
    // kept beside its font.
    val Write(const val& options, const val& font) const;

    // takeEdits(fontBytes, fileName, options, editedBytes): the table the
    // settings make with the project's fixes (settled as options say),
    // edited on the page, taken as the project's fixes, as --take-edits
    // takes an include file edited elsewhere. { ok, fixes } or the failure.
    val TakeEdits(const val& font, const std::string& fileName, const val& options, const std::string& edited);

    const std::vector<GlyphFix>& FixList() const { return project_.fixes; }
    // A conversion's settled fixes are the project's: a dropped fix gone, a
    // kept one made anew over the new drawing (as the desktop program and
    // --keep-fixes with --save-project keep it).
    void Settle(std::vector<GlyphFix> fixes) { project_.fixes = std::move(fixes); }

private:
    Project project_;
};

// What a conversion does with a project's fixes (options.project): every
// conflict kept or dropped as `fixChoice` says ('keep' or 'drop', as
// --keep-fixes and --drop-fixes), or each as `keepFixes` and `dropFixes`
// (codes) say. A conflict neither covers stops the conversion, as a
// conflict stops the command line without either option.
struct FixChoices {
    ProjectFile* project = nullptr;
    FixAnswers answers;
};
FixChoices FixChoicesOf(const val& options);

// Thrown for conflicts no choice covers: nothing is converted.
struct Conflicted {
    std::vector<FixConflict> conflicts;
};

// The project's fixes settled into the measurement by the session, as the
// command line settles them; the warning lines it prints for conflicts kept
// or dropped (their first line: the page shows the pictures itself) go to
// `warnings`. Throws Conflicted, or Error for a fix that cannot be drawn.
SettledFixes SettleProjectFixes(Measurement& measured, const FixChoices& choices, std::vector<std::string>& warnings);

// The failure for conflicts no choice covers, with both pictures of each.
val ConflictFailure(const Conflicted& c, const std::vector<std::string>& warnings);

}  // namespace fc::web
