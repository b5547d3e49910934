#include "ui/RangeDialog.h"

#include "ui/Dialogs.h"

#include "core/Range.h"
#include "ui/Controls.h"
#include "ui/ErrorReport.h"
#include "ui/QtAdapters.h"
#include "ui/model/MainModel.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStringList>
#include <QVBoxLayout>

RangeDialog::RangeDialog(QWidget* parent) : QDialog(parent), RangeText(fc::kDefaultRangeText)
{
    setObjectName(QStringLiteral("FormSetRange"));
    setWindowTitle(QStringLiteral("Range"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);

    // Laid out at 96 dpi with a text height of 13.
    const LayoutScale s(QStringLiteral("Tahoma"), 11, 96, 13, ScreenDpi());
    setFont(s.Font());

    RangeLabel = new QLabel(QStringLiteral("&ASCII Range:"), this);
    RangeLabel->setObjectName(QStringLiteral("RangeLabel"));
    EditRange = new QLineEdit(this);
    EditRange->setObjectName(QStringLiteral("EditRange"));
    EditRange->setMinimumWidth(s(180));
    RangeLabel->setBuddy(EditRange);

    // Room for three lines of words, so the dialog keeps its size as they come and go.
    RangeNote = new QLabel(this);
    RangeNote->setObjectName(QStringLiteral("RangeNote"));
    RangeNote->setWordWrap(true);
    RangeNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    RangeNote->setMinimumHeight(QFontMetrics(font()).lineSpacing() * 3);
    RangeNote->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Only the top line of the bevel shows.
    ButtonBevel = new QFrame(this);
    ButtonBevel->setObjectName(QStringLiteral("ButtonBevel"));
    ButtonBevel->setFrameShape(QFrame::HLine);
    ButtonBevel->setFrameShadow(QFrame::Sunken);

    Ok = new QPushButton(QStringLiteral("Ok"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Ok->setDefault(true);
    Ok->setAutoDefault(true);
    Ok->setMinimumSize(s(75), s(25));

    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setAutoDefault(false);
    Cancel->setMinimumSize(s(75), s(25));

    FromProgram = new QPushButton(QStringLiteral("From a &Program..."), this);
    FromProgram->setObjectName(QStringLiteral("FromProgram"));
    FromProgram->setAutoDefault(false);
    FromProgram->setMinimumHeight(s(25));

    // The label is as wide as its text: nothing of it hides under the box.
    auto* edit = new QHBoxLayout;
    edit->setSpacing(s(6));
    edit->addWidget(RangeLabel);
    edit->addWidget(EditRange, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FromProgram);
    buttons->addStretch(1);
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(s(8), s(8), s(8), s(6));
    layout->setSpacing(s(6));
    layout->addLayout(edit);
    layout->addWidget(RangeNote);
    layout->addWidget(ButtonBevel);
    layout->addLayout(buttons);
    setFixedWidth(s(380));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The edit box first: the dialog opens for typing, Enter is Ok, Escape Cancel.
    setTabOrder(EditRange, Ok);
    setTabOrder(Ok, Cancel);
    setTabOrder(Cancel, FromProgram);

    connect(Ok, &QPushButton::clicked, this, &RangeDialog::AcceptRange);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditRange, &QLineEdit::textChanged, this, &RangeDialog::DescribeRange);
    connect(FromProgram, &QPushButton::clicked, this, &RangeDialog::AddProgram);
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
    QPalette note = palette();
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
    if (!programNotes_.isEmpty() || !warnings.empty()) note.setColor(QPalette::WindowText, QColor(0xB0, 0x30, 0x00));
    RangeNote->setText(lines.join(QLatin1Char('\n')));
    RangeNote->setPalette(note);
}

void RangeDialog::AddProgram()
{
    if (!dialogs_) return;
    const QString path = dialogs_->OpenFileName(this, QStringLiteral("Open BASIC Program"), QString(),
                                                QStringLiteral("BASIC programs (*.bas *.txt);;All files (*)"));
    if (path.isEmpty()) return;
    try {
        const fc::ui::ProgramRange added =
            fc::ui::MainModel::RangeFromProgram(FileNameToStd(path), CodePage, EditRange->text().toStdString());
        programNotes_.clear();
        for (const std::string& warning : added.warnings) programNotes_ << QString::fromStdString(warning);
        EditRange->setText(QString::fromStdString(added.rangeText));
        DescribeRange();
    } catch (const std::exception& e) {
        ShowErrorReport(*dialogs_, e.what(), this);
    }
    EditRange->setFocus(Qt::OtherFocusReason);
}

void RangeDialog::AcceptRange()
{
    RangeText = EditRange->text().toStdString();
    accept();
}
