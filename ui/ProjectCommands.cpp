/*
 * Connects the project actions of the menu to a ProjectModel and answers the questions that model
 * asks. A command goes from the action to the model, which can call back through the view
 * functions at the end; these open dialogs and hand the person's answer back as their return
 * value. Failures come as exceptions and end in an error report over the window. The title is
 * worked out afresh from the model's state each time it may have changed.
 */
#include "ui/ProjectCommands.h"

#include "ui/ConflictDialog.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/QtAdapters.h"
#include "ui/WindowParts.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>

#include <exception>

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

const QString kProjectFilter = QStringLiteral("Font projects (*.fcproj);;All files (*)");

}  // namespace

ProjectCommands::ProjectCommands(fc::ui::MainModel& model, QMainWindow& window, MainWidgets& widgets, Dialogs& dialogs,
                                 ApplySettings apply)
    : model_(model), window_(window), w_(widgets), dialogs_(dialogs), apply_(std::move(apply)), project_(model)
{
    project_.SetView(this);
    connect(w_.NewProjectItem, &QAction::triggered, this, &ProjectCommands::NewProject);
    connect(w_.OpenProjectItem, &QAction::triggered, this, &ProjectCommands::ChooseProject);
    connect(w_.SaveProjectItem, &QAction::triggered, this, &ProjectCommands::SaveProject);
    connect(w_.SaveProjectAsItem, &QAction::triggered, this, &ProjectCommands::SaveProjectAs);
    // Every option is a setting of the project: the title follows them.
    connect(w_.OptionsMenu, &QMenu::triggered, this, [this] { ShowTitle(); });
    // No change has been reported yet, so the first title is set here.
    ShowTitle();
}

ProjectCommands::~ProjectCommands()
{
    // project_ is a member and is destroyed only after this body, so it must let go of the view
    // before this object comes apart.
    project_.SetView(nullptr);
}

void ProjectCommands::ShowTitle()
{
    const QString name = FromUtf8(project_.Name());
    const bool modified = project_.Modified();
    // A project named "Menu" with unsaved changes adds " - Menu*"; changes without a name add " -
    // new project*"; with neither, the application title stands alone.
    QString title = QString::fromLatin1(kApplicationTitle);
    if (!name.isEmpty())
        title += QStringLiteral(" - ") + name;
    else if (modified)
        title += QStringLiteral(" - new project");
    if (modified) title += QLatin1Char('*');
    if (window_.windowTitle() != title) window_.setWindowTitle(title);
}

void ProjectCommands::ShowRunNote()
{
    if (project_.RunNote().empty()) return;
    // Extends the status that stands now, so it has to be called after that one is set: "Done" and
    // the note "2 fixes kept" are passed on as "Done; 2 fixes kept".
    model_.ShowStatus(model_.Status() + "; " + project_.RunNote());
}

void ProjectCommands::ProjectChanged()
{
    ShowTitle();
}

// ---- the commands ----

void ProjectCommands::NewProject()
{
    // RunControls disables the menu item during a run; this also covers calls that do not come
    // from the menu.
    if (model_.Running()) return;
    RunHandler(dialogs_, &window_, [&] { project_.New(); });
}

void ProjectCommands::ChooseProject()
{
    if (model_.Running()) return;
    const std::string current = project_.Path();
    // Starts beside the current project; one never saved gives no folder to propose.
    const QString folder = current.empty() ? QString() : QFileInfo(FileNameFromStd(current)).path();
    const QString path = dialogs_.OpenFileName(&window_, QStringLiteral("Open Project"), folder, kProjectFilter);
    if (!path.isEmpty()) OpenProject(path);
}

// Returns true also when the project was taken but applying its settings failed, so true does not
// mean that no error was reported.
bool ProjectCommands::OpenProject(const QString& path)
{
    if (model_.Running()) return false;
    bool opened = false;
    bool applying = false;
    try {
        opened = project_.Open(FileNameToStd(path), [&](const fc::ui::ProjectModel::WindowSettings& settings) {
            // Set before the call, so that the catch can tell a file that did not read from
            // settings that did not apply.
            applying = true;
            return apply_(settings);
        });
    } catch (const std::exception& e) {
        // An apply that failed leaves the project taken, its settings in the
        // boxes to put right; a file that does not read changes nothing.
        opened = applying;
        if (applying) {
            w_.StatusPanel->setText(QStringLiteral(" Ready"));
            w_.StatusPanel->setToolTip(QString());
        }
        ShowErrorReport(dialogs_, e.what(), &window_);
    }
    // Needed after a failure too, since the project may have been taken all the same.
    ShowTitle();
    return opened;
}

bool ProjectCommands::SaveProject()
{
    // Stays false when Save throws, as the assignment is then never reached. Unlike New and Open,
    // saving is not refused during a run.
    bool saved = false;
    RunHandler(dialogs_, &window_, [&] { saved = project_.Save(); });
    return saved;
}

bool ProjectCommands::SaveProjectAs()
{
    bool saved = false;
    RunHandler(dialogs_, &window_, [&] { saved = project_.SaveAs(); });
    return saved;
}

bool ProjectCommands::MayClose()
{
    try {
        return project_.MayClose();
    } catch (const std::exception& e) {
        // Not saved: the program stays, with the project as it is.
        ShowErrorReport(dialogs_, e.what(), &window_);
        return false;
    }
}

// ---- fc::ui::ProjectView ----

std::optional<std::vector<bool>> ProjectCommands::ResolveConflicts(const std::vector<fc::FixConflict>& conflicts)
{
    ConflictDialog dialog(conflicts, model_.CodePage(), &window_);
    // Laid out first: the screen's middle is found for the dialog's own size.
    dialog.adjustSize();
    FitWindowToScreen(&dialog, ScreenFit::Center);
    // No value means the dialog was cancelled, which differs from a list of choices that are all
    // false.
    if (dialogs_.RunModal(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.Choices();
}

fc::ui::MainView::QuitAnswer ProjectCommands::AskSaveProject()
{
    QWidget* over = QuestionParent(&window_);
    switch (dialogs_.AskSave(over, QString::fromLatin1(fc::ui::ProjectModel::kSaveQuestion),
                             FromUtf8(project_.ChangesDetail()))) {
    case Dialogs::SaveAnswer::Save: return fc::ui::MainView::QuitAnswer::Save;
    case Dialogs::SaveAnswer::Discard: return fc::ui::MainView::QuitAnswer::Discard;
    case Dialogs::SaveAnswer::Cancel: break;
    }
    // Cancel leaves the switch and ends here, as would a value not listed, so nothing is discarded
    // without an explicit answer.
    return fc::ui::MainView::QuitAnswer::Cancel;
}

std::string ProjectCommands::ChooseProjectPath()
{
    // Beside the project's own file, else named after the table.
    const std::string current = project_.Path();
    // A table named "Menu" proposes "Menu.fcproj", one without a name "Project.fcproj".
    const QString proposed = current.empty() ? FromUtf8(model_.TableName().empty() ? "Project" : model_.TableName()) +
                                                   QStringLiteral(".fcproj")
                                             : FileNameFromStd(current);
    const QString path = dialogs_.SaveFileName(&window_, QStringLiteral("Save Project As"), proposed, kProjectFilter,
                                               QStringLiteral("fcproj"));
    // An empty path tells the model that no file was chosen.
    return path.isEmpty() ? std::string() : FileNameToStd(path);
}
