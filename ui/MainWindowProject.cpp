// The main window's project commands: File > New Project, Open Project...,
// Save Project and Save Project As..., the title that names the project,
// and the questions its model asks (a project not saved, fixes that no
// longer fit). The decisions are ProjectModel's; this is the view of them.
#include "ui/MainWindow.h"

#include "ui/ConflictDialog.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/QtAdapters.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

#include <exception>

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

const QString kProjectFilter = QStringLiteral("Font projects (*.fcproj);;All files (*)");

}  // namespace

void MainWindow::WireProject()
{
    project_.SetView(this);
    connect(NewProjectItem, &QAction::triggered, this, &MainWindow::NewProject);
    connect(OpenProjectItem, &QAction::triggered, this, &MainWindow::ChooseProject);
    connect(SaveProjectItem, &QAction::triggered, this, &MainWindow::SaveProject);
    connect(SaveProjectAsItem, &QAction::triggered, this, &MainWindow::SaveProjectAs);
    // Every option is a setting of the project: the title follows them.
    connect(OptionsMenu, &QMenu::triggered, this, [this] { ShowProject(); });
    ShowProject();
}

void MainWindow::ShowProject()
{
    const QString name = FromUtf8(project_.Name());
    const bool modified = project_.Modified();
    QString title = QString::fromLatin1(kApplicationTitle);
    if (!name.isEmpty())
        title += QStringLiteral(" - ") + name;
    else if (modified)
        title += QStringLiteral(" - new project");
    if (modified) title += QLatin1Char('*');
    if (windowTitle() != title) setWindowTitle(title);
}

void MainWindow::ShowRunNote()
{
    if (project_.RunNote().empty()) return;
    model_.ShowStatus(model_.Status() + "; " + project_.RunNote());
}

void MainWindow::ProjectChanged()
{
    ShowProject();
}

// ---- the commands ----

void MainWindow::NewProject()
{
    if (model_.Running()) return;
    RunHandler(dialogs_, this, [&] { project_.New(); });
}

void MainWindow::ChooseProject()
{
    if (model_.Running()) return;
    const std::string current = project_.Path();
    const QString folder = current.empty() ? QString() : QFileInfo(FileNameFromStd(current)).path();
    const QString path = dialogs_.OpenFileName(this, QStringLiteral("Open Project"), folder, kProjectFilter);
    if (!path.isEmpty()) OpenProject(path);
}

bool MainWindow::OpenProject(const QString& path)
{
    if (model_.Running()) return false;
    bool opened = false;
    bool applying = false;
    try {
        opened = project_.Open(FileNameToStd(path), [&](const fc::ui::ProjectModel::WindowSettings& settings) {
            applying = true;
            return ApplyProjectSettings(settings);
        });
    } catch (const std::exception& e) {
        // An apply that failed leaves the project taken, its settings in the
        // boxes to put right; a file that does not read changes nothing.
        opened = applying;
        if (applying) {
            StatusPanel->setText(QStringLiteral(" Ready"));
            StatusPanel->setToolTip(QString());
        }
        ShowErrorReport(dialogs_, e.what(), this);
    }
    ShowProject();
    return opened;
}

bool MainWindow::ApplyProjectSettings(const fc::ui::ProjectModel::WindowSettings& settings)
{
    const fc::ui::Choices& choices = settings.choices;
    fc::ui::StoredSettings boxes;
    boxes.style = settings.boxes.style;
    boxes.size = settings.boxes.size;
    if (choices.fontFile.empty()) {
        boxes.fontName = settings.boxes.font;
        RestoreBoxes(boxes);
        return ApplyAndMeasure(choices) == fc::ui::MainModel::Applied::Done;
    }
    RestoreBoxes(boxes);
    // A font file: its family an entry of the font box, as Open Font File makes it.
    const FontFileEntry entry = SelectFontFileEntry(FromUtf8(choices.fontFileFamily));
    fc::ui::MainModel::Applied applied;
    try {
        applied = ApplyAndMeasure(choices);
    } catch (...) {
        // The file stays chosen, as a box keeps its text.
        KeepFontFileEntry(entry);
        throw;
    }
    if (applied == fc::ui::MainModel::Applied::Kept) {
        // The boxes are back at the settings last applied; the entry goes.
        DropFontFileEntry(entry);
        return false;
    }
    KeepFontFileEntry(entry);
    return true;
}

bool MainWindow::SaveProject()
{
    bool saved = false;
    RunHandler(dialogs_, this, [&] { saved = project_.Save(); });
    return saved;
}

bool MainWindow::SaveProjectAs()
{
    bool saved = false;
    RunHandler(dialogs_, this, [&] { saved = project_.SaveAs(); });
    return saved;
}

bool MainWindow::MayCloseProject()
{
    try {
        return project_.MayClose();
    } catch (const std::exception& e) {
        // Not saved: the program stays, with the project as it is.
        ShowErrorReport(dialogs_, e.what(), this);
        return false;
    }
}

// ---- fc::ui::ProjectView ----

std::optional<std::vector<bool>> MainWindow::ResolveConflicts(const std::vector<fc::FixConflict>& conflicts)
{
    ConflictDialog dialog(conflicts, model_.CodePage(), this);
    // Laid out first: the screen's middle is found for the dialog's own size.
    dialog.adjustSize();
    FitWindowToScreen(&dialog, ScreenFit::Center);
    if (dialogs_.RunModal(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.Choices();
}

fc::ui::MainView::QuitAnswer MainWindow::AskSaveProject()
{
    QWidget* over = QApplication::activeWindow();
    if (!over || !over->isVisible()) over = this;
    switch (dialogs_.AskSave(over, QString::fromLatin1(kProjectQuestion), FromUtf8(project_.ChangesDetail()))) {
    case Dialogs::SaveAnswer::Save: return QuitAnswer::Save;
    case Dialogs::SaveAnswer::Discard: return QuitAnswer::Discard;
    case Dialogs::SaveAnswer::Cancel: break;
    }
    return QuitAnswer::Cancel;
}

std::string MainWindow::ChooseProjectPath()
{
    // Beside the project's own file, else named after the table.
    const std::string current = project_.Path();
    const QString proposed = current.empty() ? FromUtf8(model_.TableName().empty() ? "Project" : model_.TableName()) +
                                                   QStringLiteral(".fcproj")
                                             : FileNameFromStd(current);
    const QString path = dialogs_.SaveFileName(this, QStringLiteral("Save Project As"), proposed, kProjectFilter,
                                               QStringLiteral("fcproj"));
    return path.isEmpty() ? std::string() : FileNameToStd(path);
}
