/*
 * Reads the data window's text back into a table, lists what the reader objects to, and draws the
 * table as a sheet of glyphs and as sample text on a display of chosen size. Refresh reads the
 * text, fills table_ and the problem list and ends in Redraw, which draws from table_ as it
 * stands. Showing the window or a pause in typing leads to Refresh; the controls that alter just
 * the drawing lead to Redraw. Without a data window the text counts as empty.
 */
#include "ui/UnitPreview.h"

#include "core/Text.h"
#include "run/OutputFile.h"
#include "ui/ErrorReport.h"
#include "ui/UnitData.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace {

QScrollArea* Scrolled(QLabel* view, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area->setWidget(view);
    area->setWidgetResizable(true);
    area->setBackgroundRole(QPalette::Base);
    return area;
}

// The range is set before the value, since a spin box clamps a value to the range in force: its
// default of 0 to 99 would turn 128 into 99.
QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value, const char* suffix)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(low, high);
    box->setValue(value);
    box->setSuffix(QLatin1String(suffix));
    return box;
}

} // namespace

// Copied row by row because QImage pads its scan lines to 4 bytes: 5 pixels take 15 bytes, but the
// next row starts at 16. The source rows have no padding, and their offset counts pixels of three
// bytes while the copied length counts bytes.
QImage ToImage(const fc::Picture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y), picture.pixels.data() + static_cast<std::size_t>(y) * picture.width,
                    static_cast<std::size_t>(picture.width) * 3);
    return image;
}

// A non-null data must have its Memo before this runs, since the text's change signal is connected
// here. The Qt::Window flag makes this a window of its own even with a parent.
TFormPreview::TFormPreview(TFormData* data, QWidget* parent) : QWidget(parent, Qt::Window), data_(data)
{
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(900, 760);

    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Magnification = Spin(this, "Magnification", 1, 8, 4, "x");
    DisplayWidth = Spin(this, "DisplayWidth", 1, 1024, 128, " px");
    DisplayHeight = Spin(this, "DisplayHeight", 1, 1024, 64, " px");
    SampleText = new QLineEdit(QString::fromLatin1(fc::kSampleText.data(), static_cast<int>(fc::kSampleText.size())), this);
    SampleText->setObjectName(QStringLiteral("SampleText"));
    SavePictureButton = new QPushButton(QStringLiteral("Save Picture..."), this);
    SavePictureButton->setObjectName(QStringLiteral("SavePictureButton"));

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Magnification:"), this));
    controls->addWidget(Magnification);
    controls->addSpacing(12);
    controls->addWidget(new QLabel(QStringLiteral("Display:"), this));
    controls->addWidget(DisplayWidth);
    controls->addWidget(new QLabel(QStringLiteral("x"), this));
    controls->addWidget(DisplayHeight);
    controls->addStretch(1);
    controls->addWidget(SavePictureButton);

    auto* sample = new QHBoxLayout;
    sample->addWidget(new QLabel(QStringLiteral("Sample text:"), this));
    sample->addWidget(SampleText, 1);

    SheetView = new QLabel(this);
    SheetView->setObjectName(QStringLiteral("SheetView"));
    DisplayView = new QLabel(this);
    DisplayView->setObjectName(QStringLiteral("DisplayView"));
    ProblemList = new QListWidget(this);
    ProblemList->setObjectName(QStringLiteral("ProblemList"));

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(Scrolled(SheetView, splitter));
    splitter->addWidget(Scrolled(DisplayView, splitter));
    splitter->addWidget(ProblemList);
    // The sheet gets most of the room, the display frame (128 x 64 at 4x) the
    // next, the problems a strip: most tables have none.
    splitter->setSizes({300, 270, 90});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(SummaryLabel);
    layout->addWidget(splitter, 1);
    layout->addLayout(sample);

    // Typing in the data window redraws once the burst of changes is over.
    RefreshTimer = new QTimer(this);
    // Another start sets the single shot back to 100 ms: with keys 40 ms apart, the text is read
    // once, 100 ms after the last one.
    RefreshTimer->setSingleShot(true);
    RefreshTimer->setInterval(100);
    connect(RefreshTimer, &QTimer::timeout, this, &TFormPreview::Refresh);
    if (data_)
        connect(data_->Memo, &QPlainTextEdit::textChanged, this, [this] {
            // A hidden window skips the work; showEvent reads the text when it appears.
            if (isVisible()) RefreshTimer->start();
        });

    // Connected after the starting values are set, so building the window draws nothing. These
    // changes need no new reading of the text.
    for (QSpinBox* box : {Magnification, DisplayWidth, DisplayHeight})
        connect(box, &QSpinBox::valueChanged, this, &TFormPreview::Redraw);
    connect(SampleText, &QLineEdit::textChanged, this, &TFormPreview::Redraw);
    connect(ProblemList, &QListWidget::itemActivated, this, &TFormPreview::ProblemListActivated);
    connect(SavePictureButton, &QPushButton::clicked, this, &TFormPreview::SavePictureClick);
}

void TFormPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Refresh();
}

int TFormPreview::CodePage() const
{
    return data_ ? data_->Memo->CodePage() : fc::kDefaultCodePage;
}

void TFormPreview::Refresh()
{
    // Refresh can be called while the timer runs; stopping it saves a second reading of the same
    // text.
    RefreshTimer->stop();
    table_ = fc::ReadIncludeFile(data_ ? data_->Memo->Text() : std::string());
    int errors = 0;
    ProblemList->clear();
    for (const auto& p : table_.problems) {
        const bool warning = p.kind == fc::ReadProblem::Kind::Warning;
        errors += warning ? 0 : 1;
        // Given the list as parent, the item adds itself and belongs to it, so the next clear
        // deletes it. The message goes in last, since a later arg would replace a percent sign and
        // digit inside it.
        auto* item = new QListWidgetItem(QStringLiteral("Line %1: %2%3")
                                             .arg(p.line)
                                             .arg(warning ? QStringLiteral("warning: ") : QString())
                                             .arg(QString::fromStdString(fc::CodePageToUtf8(p.message, CodePage()))),
                                         ProblemList);
        item->setData(Qt::UserRole, p.line);
    }
    // The reader keeps the first problems by line; the rest are a count.
    if (table_.moreProblems > 0) {
        auto* more = new QListWidgetItem(QStringLiteral("... and %1 more").arg(table_.moreProblems), ProblemList);
        more->setData(Qt::UserRole, table_.problems.empty() ? 1 : table_.problems.back().line);
        errors += static_cast<int>(table_.moreProblems);
    }
    QString summary = QString::fromStdString(fc::Summary(table_));
    if (errors > 0) summary += QStringLiteral(" - %1 problem%2, double-click one to see its line").arg(errors).arg(errors == 1 ? "" : "s");
    SummaryLabel->setText(summary);
    Redraw();
}

void TFormPreview::Redraw()
{
    const int m = Magnification->value();
    SheetView->setPixmap(QPixmap::fromImage(ToImage(fc::DrawGlyphSheet(table_, m))));
    // The sample is typed as characters; the table is indexed by their codes in the run's code page.
    const std::string text = fc::Utf8ToCodePage(SampleText->text().toStdString(), CodePage());
    DisplayView->setPixmap(QPixmap::fromImage(
        ToImage(fc::DrawText(table_, text, m, DisplayWidth->value(), DisplayHeight->value()))));
}

void TFormPreview::ProblemListActivated(QListWidgetItem* item)
{
    if (item && data_) data_->GoToLine(item->data(Qt::UserRole).toInt());
}

void TFormPreview::SavePictureTo(const std::string& path)
{
    // table_ may be behind the text, either because the window is hidden or because the timer is
    // still running.
    Refresh();
    if (!table_.Valid())
        throw fc::Error("The table has problems (see the list); a picture is drawn only of a sound table");
    // The picture is drawn and encoded before ReplaceFile is called, so a failure there leaves an
    // existing file as it was. It depends on the table alone, not on the magnification, display
    // size or sample text in the controls.
    fc::ReplaceFile(path, fc::EncodePng(fc::DrawPreview(table_)));
}

void TFormPreview::SavePictureClick()
{
    RunHandler(this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Picture"), QString(),
                                                          QStringLiteral("PNG pictures (*.png)"));
        if (!path.isEmpty()) SavePictureTo(path.toStdString());
    });
}
