// The main window's project commands: File > New Project, Open Project...,
// Save Project and Save Project As..., the title that names the project,
// and the questions its model asks (a project not saved, fixes that no
// longer fit). The decisions are ProjectModel's; this is the view of them.
// The window owns the commands and hands them the one thing they need of
// it: how a project's settings are put into its boxes and applied.
#pragma once

#include "ui/MainLayout.h"
#include "ui/model/ProjectModel.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Dialogs;
class QMainWindow;

class ProjectCommands : public QObject, public fc::ui::ProjectView {
    Q_OBJECT
public:
    // Sets the boxes, the menus and the choices as a project says and
    // applies them: false when the person keeps their edited table; throws
    // where the apply fails.
    using ApplySettings = std::function<bool(const fc::ui::ProjectModel::WindowSettings&)>;
    ProjectCommands(fc::ui::MainModel& model, QMainWindow& window, MainWidgets& widgets, Dialogs& dialogs,
                    ApplySettings apply);
    ~ProjectCommands() override;

    fc::ui::ProjectModel& Model() { return project_; }
    void NewProject();
    void ChooseProject();
    bool OpenProject(const QString& path);
    bool SaveProject();
    bool SaveProjectAs();
    // Before the program ends: asked when the project holds changes not saved.
    bool MayClose();
    // The title: the project's name and whether it holds changes not saved.
    void ShowTitle();
    // What the run did with the fixes, after the status the delivery left.
    void ShowRunNote();

    // ---- fc::ui::ProjectView ----
    void ProjectChanged() override;
    std::optional<std::vector<bool>> ResolveConflicts(const std::vector<fc::FixConflict>& conflicts) override;
    fc::ui::MainView::QuitAnswer AskSaveProject() override;
    std::string ChooseProjectPath() override;

private:
    fc::ui::MainModel& model_;
    QMainWindow& window_;
    MainWidgets& w_;
    Dialogs& dialogs_;
    ApplySettings apply_;
    fc::ui::ProjectModel project_;  // over model_, which outlives it
};
