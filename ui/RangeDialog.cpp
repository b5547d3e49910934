#include "ui/RangeDialog.h"

#include "ui/Dialogs.h"

#include "core/Range.h"
#include "ui/Controls.h"
#include "ui/DialogParts.h"
#include "ui/ErrorReport.h"
#include "ui/QtAdapters.h"
#include "ui/model/MainModel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

RangeDialog::RangeDialog(QWidget* parent) : QDialog(parent), RangeText(fc::kDefaultRangeText)
{
    const LayoutScale s = SetUpDialog(*this, QStringLiteral("FormSetRange"), QStringLiteral("Range"));

    RangeLabel = new QLabel(QStringLiteral("&ASCII Range:"), this);
    RangeLabel->setObjectName(QStringLiteral("RangeLabel"));
    EditRange = new QLineEdit(this);
    EditRange->setObjectName(QStringLiteral("EditRange"));
    EditRange->setMinimumWidth(s(180));
    RangeLabel->setBuddy(EditRange);

    const DialogFoot foot = MakeDialogFoot(*this, s, QStringLiteral("RangeNote"));
    RangeNote = foot.note;
    ButtonBevel = foot.bevel;
    Ok = foot.ok;
    Cancel = foot.cancel;

    FromProgram = new QPushButton(QStringLiteral("From a &Program..."), this);
    FromProgram->setObjectName(QStringLiteral("FromProgram"));
    FromProgram->setAutoDefault(false);
    FromProgram->setMinimumHeight(s(25));

    // The label is as wide as its text: nothing of it hides under the box.
    auto* edit = new QHBoxLayout;
    edit->setSpacing(s(6));
    edit->addWidget(RangeLabel);
    edit->addWidget(EditRange, 1);
    QVBoxLayout* layout = StartDialogLayout(*this, s);
    layout->addLayout(edit);
    EndDialogLayout(layout, foot, s, 380, FromProgram);

    // The edit box first: the dialog opens for typing, Enter is Ok, Escape Cancel.
    setTabOrder(EditRange, Ok);
    setTabOrder(Ok, Cancel);
    setTabOrder(Cancel, FromProgram);

    connect(Ok, &QPushButton::clicked, this, &RangeDialog::AcceptRange);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditRange, &QLineEdit::textChanged, this, &RangeDialog::DescribeRange);
    connect(FromProgram, &QPushButton::clicked, this, &RangeDialog::AddProgram);
    // Closed while a program is read: its result is not wanted any more.
    connect(this, &QDialog::finished, this, [this] {
        if (!job_) return;
        jobTimer_->stop();
        job_.reset();
        FromProgram->setEnabled(true);
        Ok->setEnabled(true);
    });
    connect(EditRange, &QLineEdit::textEdited, this, [this] {
        programNotes_.clear();
        DescribeRange();
    });
}

RangeDialog::~RangeDialog() = default;

int RangeDialog::ShowModal(Dialogs& dialogs)
{
    FitWindowToScreen(this, ScreenFit::Center);
    dialogs_ = &dialogs;
    const int result = dialogs.RunModal(*this);
    dialogs_ = nullptr;
    return result;
}

void RangeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored;
    // loading RangeText again then would throw away what was typed.
    if (!event->spontaneous()) ShowRange();
}

void RangeDialog::ShowRange()
{
    programNotes_.clear();
    EditRange->setText(QString::fromStdString(RangeText));
    // Typing replaces the whole range at once.
    EditRange->selectAll();
    EditRange->setFocus(Qt::OtherFocusReason);
}

void RangeDialog::DescribeRange()
{
    const std::string text = EditRange->text().toStdString();
    const std::vector<std::string> warnings = fc::RangeWarnings(text);
    // What reading a program said comes first, until the person types.
    QStringList lines = programNotes_;
    if (warnings.empty()) {
        const auto codes = fc::RangeCodes(text);
        int count = 0;
        // The codes a table can hold; the text may name others, which the warnings cover.
        for (int code = 32; code <= 255; ++code) count += codes[static_cast<std::size_t>(code)] ? 1 : 0;
        lines << (count == 1 ? QStringLiteral("Selects 1 code.") : QStringLiteral("Selects %1 codes.").arg(count));
    } else {
        for (const std::string& warning : warnings) lines << QString::fromStdString(warning);
    }
    ShowDialogNote(RangeNote, lines.join(QLatin1Char('\n')), !programNotes_.isEmpty() || !warnings.empty());
}

// A program read on a thread of its own: the thread fills it in and sets
// `done` last; the dialog polls. Shared, so that a dialog closed meanwhile
// leaves the thread nothing dangling.
struct RangeDialog::ProgramJob {
    fc::ui::ProgramRange added;
    std::string error;
    std::atomic<bool> done{false};
};

void RangeDialog::AddProgram()
{
    if (!dialogs_ || job_) return;
    const QString path = dialogs_->OpenFileName(this, QStringLiteral("Open BASIC Program"), QString(),
                                                QStringLiteral("BASIC programs (*.bas *.txt);;All files (*)"));
    if (path.isEmpty()) return;
    const std::string file = FileNameToStd(path);
    const std::string range = EditRange->text().toStdString();
    const int codePage = CodePage;
    // A program of a few pages reads in a moment; a larger one (up to the
    // 16 MB a program may be) is read off the window's thread.
    constexpr qint64 kReadHere = 1 << 20;
    if (QFileInfo(path).size() <= kReadHere) {
        fc::ui::ProgramRange added;
        std::string error;
        try {
            added = fc::ui::MainModel::RangeFromProgram(file, codePage, range);
        } catch (const std::exception& e) {
            error = e.what();
        }
        TakeProgram(added, error);
        return;
    }
    job_ = std::make_shared<ProgramJob>();
    std::thread([job = job_, file, codePage, range] {
        try {
            job->added = fc::ui::MainModel::RangeFromProgram(file, codePage, range);
        } catch (const std::exception& e) {
            job->error = e.what();
        }
        job->done = true;
    }).detach();
    FromProgram->setEnabled(false);
    Ok->setEnabled(false);
    ShowDialogNote(RangeNote, QStringLiteral("Reading the program..."), false);
    if (!jobTimer_) {
        jobTimer_ = new QTimer(this);
        jobTimer_->setInterval(20);
        connect(jobTimer_, &QTimer::timeout, this, &RangeDialog::PollProgram);
    }
    jobTimer_->start();
}

void RangeDialog::PollProgram()
{
    if (!job_ || !job_->done) return;
    jobTimer_->stop();
    const std::shared_ptr<ProgramJob> job = std::move(job_);
    FromProgram->setEnabled(true);
    Ok->setEnabled(true);
    TakeProgram(job->added, job->error);
}

void RangeDialog::TakeProgram(const fc::ui::ProgramRange& added, const std::string& error)
{
    if (!error.empty()) {
        DescribeRange();
        ShowErrorReport(*dialogs_, error, this);
    } else {
        programNotes_.clear();
        for (const std::string& warning : added.warnings) programNotes_ << QString::fromStdString(warning);
        EditRange->setText(QString::fromStdString(added.rangeText));
        DescribeRange();
    }
    EditRange->setFocus(Qt::OtherFocusReason);
}

void RangeDialog::AcceptRange()
{
    // Must come before accept(), so that the new text is in place when the caller sees the dialog
    // accepted.
    RangeText = EditRange->text().toStdString();
    accept();
}
