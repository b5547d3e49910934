#include "ui/model/ProjectModel.h"

#include "core/Text.h"
#include "platform/Path.h"
#include "session/Session.h"

#include <algorithm>
#include <climits>

namespace fc::ui {
namespace {

std::string Counted(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

ProjectModel::ProjectModel(MainModel& main) : main_(main)
{
    listener_ = main_.Document().Listen([this](const TableDocument::Event& event) { Follow(event); });
    main_.SetKeeper(this);
}

ProjectModel::~ProjectModel()
{
    main_.SetKeeper(nullptr);
    main_.Document().Unlisten(listener_);
}

std::string ProjectModel::Name() const
{
    if (path_.empty()) return {};
    return Utf8FromPath(PathFromUtf8(path_).filename());
}

Project ProjectModel::Current() const
{
    Project project;
    project.settings = main_.Typed(main_.AppliedBoxes());
    project.fixes = fixes_;
    return project;
}

bool ProjectModel::Modified() const
{
    if (path_.empty()) return !fixes_.empty();
    try {
        return WriteProject(Current(), ProjectFolder(path_)) != savedText_;
    } catch (const Error&) {
        return true;  // a setting no project can keep is not what the file holds
    }
}

std::string ProjectModel::ChangesDetail() const
{
    if (path_.empty())
        return "The glyphs you fixed in the Preview (" + Counted(fixes_.size(), "code", "codes") + ": " +
               FixCodesText(fixes_) + ") are in no project file yet.";
    const bool fixes = !(saved_.fixes == fixes_);
    std::string changed;
    try {
        Project settingsOnly = Current();
        settingsOnly.fixes = saved_.fixes;
        if (WriteProject(settingsOnly, ProjectFolder(path_)) != savedText_) changed = "settings";
    } catch (const Error&) {
        changed = "settings";
    }
    if (fixes) changed += changed.empty() ? "fixed glyphs" : " and fixed glyphs";
    return "The " + changed + " of " + Name() + " have changed since it was saved.";
}

// ---- the File menu ----

bool ProjectModel::MayClose()
{
    if (!Modified()) return true;
    if (!view_) return false;
    switch (view_->AskSaveProject()) {
    case MainView::QuitAnswer::Save: return Save() && !Modified();
    case MainView::QuitAnswer::Discard: return true;
    case MainView::QuitAnswer::Cancel: break;
    }
    return false;
}

bool ProjectModel::New()
{
    if (main_.Running() || !MayClose()) return false;
    path_.clear();
    saved_ = {};
    savedText_.clear();
    fixes_.clear();
    // The table stays; what was edited in it is an edit of the table now.
    base_.reset();
    kept_ = {};
    runNote_.clear();
    main_.ShowStatus("New project");
    Changed();
    return true;
}

ProjectModel::WindowSettings ProjectModel::SettingsOf(const Project& project)
{
    const TypedSettings& typed = project.settings;
    WindowSettings out;
    if (!typed.fontFile.empty()) {
        MainModel::ChooseFontFile(out.choices, typed.fontFile, typed.face);
        out.boxes.font = out.choices.fontFileFamily;
    } else {
        out.boxes.font = typed.font;
    }
    out.boxes.style = typed.style;
    out.boxes.size = typed.size;
    out.choices.range = typed.range;
    // A project read is one the settings parser took: the numbers are numbers.
    out.choices.codePage = TryStrToInt(Trim(typed.codePage)).value_or(kDefaultCodePage);
    out.dpi = TryStrToInt(Trim(typed.dpi)).value_or(96);
    out.choices.options = typed.options;
    out.choices.glyphs = typed.glyphs;
    out.choices.budget = typed.budget;
    return out;
}

bool ProjectModel::Open(const std::string& path, const Apply& apply)
{
    if (main_.Running()) return false;
    // Read first: a file that does not read never costs the person their project.
    const Project project = LoadProject(path);
    const WindowSettings settings = SettingsOf(project);
    if (!MayClose()) return false;
    const int dpi = main_.Dpi();
    main_.SetDpi(settings.dpi);
    bool applied = false;
    try {
        applied = apply(settings);
    } catch (...) {
        Take(project, path, false);
        throw;
    }
    if (!applied) {
        main_.SetDpi(dpi);
        return false;
    }
    Take(project, path, true);
    main_.ShowStatus("Opened project " + path +
                     (fixes_.empty()
                          ? std::string()
                          : ": " + Counted(fixes_.size(), "fixed glyph", "fixed glyphs") + ", applied by Convert"));
    return true;
}

bool ProjectModel::Open(const std::string& path)
{
    return Open(path, [this](const WindowSettings& s) {
        return main_.ApplyAndMeasure(s.boxes, s.choices) == MainModel::Applied::Done;
    });
}

void ProjectModel::Take(const Project& project, const std::string& path, bool applied)
{
    path_ = path;
    fixes_ = project.fixes;
    for (GlyphFix& fix : fixes_) fix.line = 0;
    base_.reset();
    kept_ = {};
    runNote_.clear();
    // Applied, what the window holds now counts as the file's: the boxes may
    // spell a setting their own way (a style's case), which is no change of
    // the person's. Not applied, the file's settings are not the window's.
    saved_ = applied ? Current() : project;
    saved_.fixes = fixes_;
    try {
        savedText_ = WriteProject(saved_, ProjectFolder(path_));
    } catch (const Error&) {
        saved_ = project;
        savedText_ = WriteProject(project, ProjectFolder(path_));
    }
    Changed();
}

bool ProjectModel::Save()
{
    if (path_.empty()) return SaveAs();
    SaveTo(path_);
    return true;
}

bool ProjectModel::SaveAs()
{
    const std::string path = view_ ? view_->ChooseProjectPath() : std::string();
    if (path.empty()) return false;
    SaveTo(path);
    return true;
}

void ProjectModel::SaveTo(const std::string& path)
{
    const Project project = Current();
    // The text first: a setting no project can keep leaves the file as it was.
    const std::string text = WriteProject(project, ProjectFolder(path));
    SaveProject(project, path);
    path_ = path;
    saved_ = project;
    savedText_ = text;
    main_.ShowStatus("Project saved to " + path);
    Changed();
}

// ---- the runs and the table ----

void ProjectModel::Changed()
{
    if (view_) view_->ProjectChanged();
}

void ProjectModel::Follow(const TableDocument::Event& event)
{
    const TableDocument& document = main_.Document();
    switch (event.change) {
    case TableDocument::Change::Reset:
        // A run's table is taken in RunWritten; any other text has no fixes.
        base_.reset();
        return;
    case TableDocument::Change::Saved: return;
    case TableDocument::Change::Edit: break;
    }
    if (!base_ || document.Generation() != base_->generation) return;
    // The fixes are what the table as it stands says: an undo takes one
    // back, a glyph edited back to the font's drawing has none.
    try {
        std::vector<GlyphFix> fixes = FixesFromEdits(base_->drawn, base_->fixes, *base_->table, *document.Table());
        base_->readable = true;
        if (fixes == fixes_) return;
        fixes_ = std::move(fixes);
    } catch (const Error&) {
        // Typed text the table does not read as: the fixes stay as they were
        // at the last edit that read, and the table is asked for.
        base_->readable = false;
        return;
    }
    Changed();
}

bool ProjectModel::KeepsEdits() const
{
    const TableDocument& document = main_.Document();
    if (!base_ || !base_->readable || document.Generation() != base_->generation) return false;
    if (kept_.revision == document.Revision()) return kept_.keeps;
    bool keeps = false;
    try {
        Measurement measurement = base_->fresh;
        const FixOutcome outcome = ApplyFixes(measurement, fixes_, ConflictChoice::KeepFixes);
        keeps = !outcome.Stops(ConflictChoice::KeepFixes) &&
                ConvertMeasured(std::move(measurement)).text == document.Text();
    } catch (const Error&) {
        keeps = false;  // the fixes make no table (over the budget, say): the text is all there is
    }
    kept_ = {document.Revision(), keeps};
    return keeps;
}

bool ProjectModel::PrepareRun(Measurement& measurement)
{
    runNote_.clear();
    starting_.reset();
    Measurement fresh = measurement;
    SettledFixes settled = SettleFixes(measurement, fixes_, {});
    if (!settled.open.empty()) {
        const std::vector<FixConflict>& conflicts = settled.open;
        const std::optional<std::vector<bool>> answer =
            view_ ? view_->ResolveConflicts(conflicts) : std::optional<std::vector<bool>>();
        if (!answer || answer->size() != conflicts.size()) {
            main_.ShowStatus("Not converted: " + ConflictCount(conflicts.size()) + " with these settings");
            return false;
        }
        FixAnswers answers;
        for (std::size_t i = 0; i < conflicts.size(); ++i)
            ((*answer)[i] ? answers.keep : answers.drop).push_back(conflicts[i].fix.code);
        settled = SettleFixes(measurement, fixes_, answers);
    }
    if (!settled.outcome.problems.empty()) throw Error(settled.outcome.problems.front());
    starting_ = std::move(fresh);
    // The person's answers are the project's now: a kept fix made anew over the new drawing.
    const bool changed = settled.Changed(fixes_);
    fixes_ = std::move(settled.fixes);
    runNote_ = FixesNote(settled);
    if (changed) Changed();
    return true;
}

void ProjectModel::RunWritten(const ConversionRun& run)
{
    if (!starting_) return;
    const TableDocument& document = main_.Document();
    base_ = Base{std::move(*starting_), run.Measured(), document.Table(), fixes_, document.Generation(), true};
    starting_.reset();
    kept_ = {};
}

}  // namespace fc::ui
