// The desktop program's font project, without a widget: the project file the
// window works in (none until one is opened or saved), its hand fixes, and
// what the table's edits and a Convert do with them.
//
// A project's settings are the window's own: the boxes as last applied and
// the choices of the menus and dialogs. Its fixes are the glyphs the person
// edited in the Preview on a converted table: after every change of the
// table document (a pixel, a width, an undo or a redo alike) the table is
// read against the run that wrote it (FixesFromEdits), so the fixes follow
// the text and its one undo history. A Convert draws them in again
// (ApplyFixes) and asks the view about the ones that conflict. A table whose
// every edit is a fix may go without a question: the next Convert gives it
// back. Edits that are no fixes (a comment typed in the data window) are
// asked for as ever.
#pragma once

#include "run/Project.h"
#include "ui/model/MainModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fc::ui {

// What the project asks of the person and shows.
class ProjectView {
public:
    virtual ~ProjectView() = default;
    // The project's file, its fixes or whether it is saved changed.
    virtual void ProjectChanged() {}
    // Fixes that conflict with the run about to start: for each, true to
    // keep the fix, false to take the new drawing; nothing for no run. A
    // view that cannot ask starts none.
    virtual std::optional<std::vector<bool>> ResolveConflicts(const std::vector<FixConflict>& /*conflicts*/)
    {
        return std::nullopt;
    }
    // The project is to go (New, Open, the program's end) with changes not
    // saved: save them, let them go or stay. A view that cannot ask stays.
    virtual MainView::QuitAnswer AskSaveProject() { return MainView::QuitAnswer::Cancel; }
    // Where to save the project (Save Project As); empty when cancelled.
    virtual std::string ChooseProjectPath() { return {}; }
};

class ProjectModel : public TableKeeper {
public:
    // Listens to the main model's document and keeps its table there.
    explicit ProjectModel(MainModel& main);
    ~ProjectModel() override;
    ProjectModel(const ProjectModel&) = delete;
    ProjectModel& operator=(const ProjectModel&) = delete;
    void SetView(ProjectView* view) { view_ = view; }

    // ---- the project ----
    // The project's file; empty until one is opened or saved.
    const std::string& Path() const { return path_; }
    // The file's name ("clock.fcproj"), empty without a file.
    std::string Name() const;
    // The fixes, ascending codes.
    const std::vector<GlyphFix>& Fixes() const { return fixes_; }
    // The project as the window holds it: the settings last applied (the
    // dpi among them) and the fixes.
    Project Current() const;
    // Whether it holds what its file does not: settings or fixes changed
    // since it was opened or saved. A project without a file is changed
    // once it has fixes (the settings alone are the window's, stored anyway).
    bool Modified() const;
    static constexpr const char* kSaveQuestion = "Save your changes to the project?";
    // What the question says of the changes.
    std::string ChangesDetail() const;

    // ---- the File menu ----
    // Before the project goes: true when it may (nothing to lose, or the
    // person saved it or let it go). Throws Error when saving fails.
    bool MayClose();
    // New Project: no file, no fixes; the settings stay as they are, and
    // the table in the data window stays, its edits no fixes any more.
    // False when the person stays with the project.
    bool New();
    // A project's settings as the window takes them.
    struct WindowSettings {
        BoxTexts boxes;
        Choices choices;
        int dpi = 96;
    };
    // Throws Error when the project's font file cannot be read as a font.
    static WindowSettings SettingsOf(const Project& project);
    // The window's part of opening: shows the settings in its boxes and
    // menus and applies them; false when the person kept their edited
    // table (nothing changed). Throws where the apply fails.
    using Apply = std::function<bool(const WindowSettings&)>;
    // Open Project: reads the file (throws ProjectError, with the line, and
    // nothing changes), asks about the project that goes, and applies the
    // settings; the fixes then are the file's, for the next Convert. False
    // when the person stays with the project or keeps their table. When the
    // apply fails (a font that does not open) the project is taken all the
    // same, as a box keeps its text, and the error goes on to the caller.
    bool Open(const std::string& path, const Apply& apply);
    // The same, applied through the main model alone.
    bool Open(const std::string& path);
    // Save Project: to its file, or where the view chooses. False when not
    // saved (cancelled). Throws Error when the file cannot be written.
    bool Save();
    bool SaveAs();
    void SaveTo(const std::string& path);

    // ---- the runs and the table (TableKeeper) ----
    // True when the document is a run's table whose every change since is
    // a fix: the table the fixes make is the document's text, byte for byte.
    bool KeepsEdits() const override;
    // Draws the fixes into the run: each whose glyph the font still draws as
    // it did, and of the others (another size, another font) those the
    // person keeps, made anew over the new drawing so that they do not
    // conflict again; those they drop leave the project. Fixes of codes
    // outside the range stay in the project, unused. Throws Error when the
    // fixes need a cell larger than a table holds.
    bool PrepareRun(Measurement& measurement) override;
    void RunWritten(const ConversionRun& run) override;
    // What the last run did with the fixes, for the status bar; empty when
    // there were none.
    const std::string& RunNote() const { return runNote_; }

private:
    void Follow(const TableDocument::Event& event);
    void Changed();
    // Takes a project opened: its file and fixes, and what counts as saved.
    void Take(const Project& project, const std::string& path, bool applied);

    MainModel& main_;
    ProjectView* view_ = nullptr;
    int listener_ = -1;
    std::string path_;
    // The project as it was opened or saved, and its text then (what the
    // file holds); no text without a file.
    Project saved_;
    std::string savedText_;
    std::vector<GlyphFix> fixes_;
    // The run that wrote the document's table: the measurement before the
    // fixes and as drawn, the table read back, the fixes it drew from.
    struct Base {
        Measurement fresh;
        Measurement drawn;
        std::shared_ptr<const DecodedTable> table;
        std::vector<GlyphFix> fixes;
        unsigned long long generation = 0;
        bool readable = true;  // the document reads as this table edited
    };
    std::optional<Base> base_;
    std::optional<Measurement> starting_;  // the measurement of the run under way, before its fixes
    struct Kept {
        unsigned long long revision = ~0ull;
        bool keeps = false;
    };
    mutable Kept kept_;
    std::string runNote_;
};

}  // namespace fc::ui
