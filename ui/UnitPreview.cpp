#include "ui/UnitPreview.h"

#include "core/Text.h"
#include "run/OutputFile.h"
#include "ui/Controls.h"
#include "ui/ErrorReport.h"
#include "ui/UnitData.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// The picture's spacing between glyph boxes, and its margin when composed.
constexpr int kGap = 6;
constexpr int kMargin = 8;

QScrollArea* Scrolled(QLabel* view, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area->setWidget(view);
    area->setWidgetResizable(true);
    area->setBackgroundRole(QPalette::Base);
    return area;
}

QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value, const char* suffix)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(low, high);
    box->setValue(value);
    box->setSuffix(QLatin1String(suffix));
    return box;
}

bool SameGlyph(const fc::DecodedGlyph& a, const fc::DecodedGlyph& b)
{
    return a.code == b.code && a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

TFormPreview::SaveFileHook& SaveHook()
{
    static TFormPreview::SaveFileHook hook;
    return hook;
}

} // namespace

QImage ToImage(const fc::Picture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y), picture.pixels.data() + static_cast<std::size_t>(y) * picture.width,
                    static_cast<std::size_t>(picture.width) * 3);
    return image;
}

fc::Picture ShownPicture(const fc::DecodedTable& table, std::string_view sample, int frameWidth, int frameHeight,
                         int magnification)
{
    // As --preview composes its picture, with the person's sample and display.
    const fc::Picture sheet = fc::DrawGlyphSheet(table, fc::AutoMagnification(table));
    const fc::Picture real = fc::DrawText(table, sample, 1, frameWidth, frameHeight);
    const fc::Picture big = fc::DrawText(table, sample, magnification, frameWidth, frameHeight);
    fc::Picture picture(std::max(sheet.width, 2 * kMargin + big.width),
                        sheet.height + real.height + kGap + big.height + kMargin);
    picture.Paste(sheet, 0, 0);
    picture.Paste(real, kMargin, sheet.height);
    picture.Paste(big, kMargin, sheet.height + real.height + kGap);
    return picture;
}

// ---- TGlyphSheet ----

TGlyphSheet::TGlyphSheet(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    table_ = std::make_shared<const fc::DecodedTable>();
}

void TGlyphSheet::SetTable(std::shared_ptr<const fc::DecodedTable> table)
{
    if (!table) table = std::make_shared<const fc::DecodedTable>();
    // A glyph that did not change keeps its tile: an edit redraws its own glyph only.
    std::vector<QImage> kept(table->glyphs.size());
    for (std::size_t k = 0; k < kept.size() && k < tiles_.size() && k < table_->glyphs.size(); ++k)
        if (table->height == table_->height && SameGlyph(table->glyphs[k], table_->glyphs[k]))
            kept[k] = std::move(tiles_[k]);
    table_ = std::move(table);
    tiles_ = std::move(kept);
    drawn_ = 0;
    Relayout();
    viewport()->update();
}

void TGlyphSheet::SetMagnification(int magnification)
{
    magnification = std::clamp(magnification, 1, 8);
    if (magnification == magnification_) return;
    magnification_ = magnification;
    tiles_.assign(table_->glyphs.size(), QImage());
    drawn_ = 0;
    Relayout();
    viewport()->update();
}

const QImage& TGlyphSheet::Tile(int k)
{
    QImage& tile = tiles_[static_cast<std::size_t>(k)];
    if (!tile.isNull()) return tile;
    // The picture's own drawing of the one glyph, without its margin.
    fc::DecodedTable one;
    one.height = table_->height;
    one.glyphs.push_back(table_->glyphs[static_cast<std::size_t>(k)]);
    const fc::Picture picture = fc::DrawGlyphSheet(one, magnification_);
    // The first column with anything drawn in it (the box's left edge) is where the margin ends.
    const auto blank = [&](int x) {
        for (int y = 0; y < picture.height; ++y)
            if (picture.At(x, y) != fc::kPaper) return false;
        return true;
    };
    int margin = 0;
    while (margin < picture.width / 2 && blank(margin)) ++margin;
    margin_ = margin;
    tile = ToImage(picture).copy(margin, margin, picture.width - 2 * margin, picture.height - 2 * margin);
    ++drawn_;
    return tile;
}

void TGlyphSheet::Relayout()
{
    const int n = static_cast<int>(table_->glyphs.size());
    if (n == 0) {
        tile_ = QSize();
        columns_ = 1;
    } else {
        // Every tile is as high as the next, and none wider than the widest glyph's.
        int widest = 0;
        for (int k = 1; k < n; ++k)
            if (table_->glyphs[static_cast<std::size_t>(k)].width > table_->glyphs[static_cast<std::size_t>(widest)].width)
                widest = k;
        tile_ = Tile(widest).size();
        const int room = viewport()->width() - 2 * margin_ + kGap;
        columns_ = std::clamp(room / (tile_.width() + kGap), 1, n);
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, SheetHeight() - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(std::max(1, (tile_.height() + kGap) / 4));
}

QPoint TGlyphSheet::TileAt(int k) const
{
    return {margin_ + (k % columns_) * (tile_.width() + kGap), margin_ + (k / columns_) * (tile_.height() + kGap)};
}

int TGlyphSheet::SheetHeight() const
{
    const int n = static_cast<int>(table_->glyphs.size());
    if (n == 0) return 0;
    const int rows = (n + columns_ - 1) / columns_;
    return 2 * margin_ + rows * (tile_.height() + kGap) - kGap;
}

void TGlyphSheet::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void TGlyphSheet::paintEvent(QPaintEvent* event)
{
    QPainter canvas(viewport());
    const QColor paper(fc::kPaper.r, fc::kPaper.g, fc::kPaper.b);
    canvas.fillRect(event->rect(), paper);
    const int n = static_cast<int>(table_->glyphs.size());
    if (n == 0) return;
    const int top = verticalScrollBar()->value();
    const int pitch = tile_.height() + kGap;
    const QRect dirty = event->rect().translated(0, top);
    const int r0 = std::max(0, (dirty.top() - margin_) / pitch);
    const int r1 = std::max(0, (dirty.bottom() - margin_) / pitch);
    for (int r = r0; r <= r1; ++r)
        for (int c = 0; c < columns_; ++c) {
            const int k = r * columns_ + c;
            if (k >= n) return;
            canvas.drawImage(TileAt(k) - QPoint(0, top), Tile(k));
        }
}

// ---- TFormPreview ----

TFormPreview::TFormPreview(TFormData* data, QWidget* parent)
    : QWidget(parent, Qt::Window), data_(data), table_(std::make_shared<const fc::DecodedTable>())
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
    SampleNote = new QLabel(this);
    SampleNote->setObjectName(QStringLiteral("SampleNote"));
    QPalette warning = SampleNote->palette();
    warning.setColor(QPalette::WindowText, QColor(0xB0, 0x30, 0x00));
    SampleNote->setPalette(warning);
    SavePictureButton = new QPushButton(QStringLiteral("&Save Picture..."), this);
    SavePictureButton->setObjectName(QStringLiteral("SavePictureButton"));

    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QLatin1String(text), this);
        l->setBuddy(buddy);
        return l;
    };
    auto* controls = new QHBoxLayout;
    controls->addWidget(label("&Magnification:", Magnification));
    controls->addWidget(Magnification);
    controls->addSpacing(12);
    controls->addWidget(label("&Display:", DisplayWidth));
    controls->addWidget(DisplayWidth);
    controls->addWidget(new QLabel(QStringLiteral("x"), this));
    controls->addWidget(DisplayHeight);
    controls->addStretch(1);
    controls->addWidget(SavePictureButton);

    auto* sample = new QHBoxLayout;
    sample->addWidget(label("Sample &text:", SampleText));
    sample->addWidget(SampleText, 1);

    Sheet = new TGlyphSheet(this);
    Sheet->setObjectName(QStringLiteral("Sheet"));
    Sheet->SetMagnification(Magnification->value());
    DisplayView = new QLabel(this);
    DisplayView->setObjectName(QStringLiteral("DisplayView"));
    ProblemList = new QListWidget(this);
    ProblemList->setObjectName(QStringLiteral("ProblemList"));

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(Sheet);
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
    layout->addWidget(SampleNote);

    // Typing in the data window reads the text once the burst of changes is over.
    RefreshTimer = new QTimer(this);
    RefreshTimer->setSingleShot(true);
    RefreshTimer->setInterval(100);
    connect(RefreshTimer, &QTimer::timeout, this, &TFormPreview::Refresh);
    if (data_)
        connect(data_->Memo, &QPlainTextEdit::textChanged, this, [this] {
            if (isVisible()) RefreshTimer->start();
        });

    connect(Magnification, &QSpinBox::valueChanged, this, &TFormPreview::MagnificationChange);
    for (QSpinBox* box : {DisplayWidth, DisplayHeight})
        connect(box, &QSpinBox::valueChanged, this, &TFormPreview::RedrawDisplay);
    connect(SampleText, &QLineEdit::textEdited, this, [this] { sampleTyped_ = true; });
    connect(SampleText, &QLineEdit::textChanged, this, &TFormPreview::RedrawDisplay);
    connect(ProblemList, &QListWidget::itemActivated, this, &TFormPreview::ProblemListActivated);
    connect(SavePictureButton, &QPushButton::clicked, this, &TFormPreview::SavePictureClick);
}

TFormPreview::~TFormPreview()
{
    // The reading thread posts its table to this window: it ends first.
    if (reading_.valid()) reading_.wait();
}

void TFormPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) FitWindowToScreen(this);
    Refresh();
}

int TFormPreview::CodePage() const
{
    return data_ ? data_->Memo->CodePage() : fc::kDefaultCodePage;
}

bool TFormPreview::Pending() const
{
    return RefreshTimer->isActive() || busy_ || next_.has_value();
}

void TFormPreview::Refresh()
{
    RefreshTimer->stop();
    TMemo::Snapshot text = data_ ? data_->Memo->Snap() : TMemo::Snapshot{};
    if (busy_) {
        next_ = std::move(text);
        return;
    }
    StartReading(std::move(text));
}

void TFormPreview::StartReading(TMemo::Snapshot text)
{
    busy_ = true;
    const unsigned long long sequence = ++sequence_;
    reading_ = std::async(std::launch::async, [this, text = std::move(text), sequence] {
        std::shared_ptr<const fc::DecodedTable> table;
        try {
            table = std::make_shared<const fc::DecodedTable>(fc::ReadIncludeFile(TMemo::TextOf(text)));
        } catch (const std::exception& e) {
            fc::DecodedTable failed;
            failed.problems.push_back({fc::ReadProblem::Kind::Error, 1, e.what()});
            table = std::make_shared<const fc::DecodedTable>(std::move(failed));
        }
        QMetaObject::invokeMethod(this, [this, table, sequence] { Read(table, sequence); }, Qt::QueuedConnection);
    });
}

void TFormPreview::Read(std::shared_ptr<const fc::DecodedTable> table, unsigned long long sequence)
{
    busy_ = false;
    if (reading_.valid()) reading_.get();
    // A table read at once since (RefreshNow) is newer than this one.
    if (sequence > shown_) {
        shown_ = sequence;
        ShowTable(std::move(table));
    }
    if (next_) {
        TMemo::Snapshot text = std::move(*next_);
        next_.reset();
        StartReading(std::move(text));
    }
}

void TFormPreview::RefreshNow()
{
    RefreshTimer->stop();
    next_.reset();
    const std::string text = data_ ? data_->Memo->Text() : std::string();
    shown_ = ++sequence_;
    ShowTable(std::make_shared<const fc::DecodedTable>(fc::ReadIncludeFile(text)));
}

std::string TFormPreview::SampleFor(const fc::DecodedTable& table)
{
    const std::string_view usual = fc::kSampleText;
    int found = 0, letters = 0;
    for (const char c : usual) {
        if (c == ' ') continue;
        ++letters;
        found += table.Find(static_cast<unsigned char>(c)) >= 0 ? 1 : 0;
    }
    if (table.glyphs.empty() || 2 * found >= letters) return std::string(usual);
    // Few of the sentence's characters: the table's own, in code order.
    std::vector<int> codes;
    for (const fc::DecodedGlyph& glyph : table.glyphs)
        if (glyph.code > 32 && glyph.code < 256) codes.push_back(glyph.code);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    std::string sample;
    for (const int code : codes) {
        if (sample.size() >= 96) break;
        sample += static_cast<char>(code);
    }
    return sample.empty() ? std::string(usual) : sample;
}

void TFormPreview::ShowTable(std::shared_ptr<const fc::DecodedTable> table)
{
    table_ = table ? std::move(table) : std::make_shared<const fc::DecodedTable>();
    int errors = 0;
    ProblemList->clear();
    for (const auto& p : table_->problems) {
        const bool warning = p.kind == fc::ReadProblem::Kind::Warning;
        errors += warning ? 0 : 1;
        auto* item = new QListWidgetItem(QStringLiteral("Line %1: %2%3")
                                             .arg(p.line)
                                             .arg(warning ? QStringLiteral("warning: ") : QString())
                                             .arg(QString::fromStdString(fc::CodePageToUtf8(p.message, CodePage()))),
                                         ProblemList);
        item->setData(Qt::UserRole, p.line);
    }
    // The reader keeps the first problems by line; the rest are a count.
    if (table_->moreProblems > 0) {
        auto* more = new QListWidgetItem(QStringLiteral("... and %1 more").arg(table_->moreProblems), ProblemList);
        more->setData(Qt::UserRole, table_->problems.empty() ? 1 : table_->problems.back().line);
        errors += static_cast<int>(table_->moreProblems);
    }
    QString summary = QString::fromStdString(fc::Summary(*table_));
    if (errors > 0) summary += QStringLiteral(" - %1 problem%2, double-click one to see its line").arg(errors).arg(errors == 1 ? "" : "s");
    SummaryLabel->setText(summary);

    // Until the person types a sample of their own, the sample suits the table.
    if (!sampleTyped_) {
        const QString sample = QString::fromStdString(fc::CodePageToUtf8(SampleFor(*table_), CodePage()));
        if (SampleText->text() != sample) {
            const QSignalBlocker quiet(SampleText);
            SampleText->setText(sample);
        }
    }
    Sheet->SetTable(table_);
    RedrawDisplay();
}

std::string TFormPreview::Sample() const
{
    // The sample is typed as characters; the table is indexed by their codes in the run's code page.
    return fc::Utf8ToCodePage(SampleText->text().toStdString(), CodePage());
}

void TFormPreview::RedrawDisplay()
{
    const std::string text = Sample();
    DisplayView->setPixmap(QPixmap::fromImage(ToImage(
        fc::DrawText(*table_, text, Magnification->value(), DisplayWidth->value(), DisplayHeight->value()))));
    // What the display leaves out is said, not dropped without a word.
    QString missing;
    int listed = 0;
    std::string seen;
    const QString characters = SampleText->text();
    for (const QChar c : characters) {
        const std::string code = fc::Utf8ToCodePage(QString(c).toStdString(), CodePage());
        if (code.size() != 1 || seen.find(code[0]) != std::string::npos) continue;
        seen += code[0];
        if (table_->Find(static_cast<unsigned char>(code[0])) >= 0) continue;
        if (++listed > 24) {
            missing += QStringLiteral(" ...");
            break;
        }
        missing += QLatin1Char(' ') + (c == QLatin1Char(' ') ? QStringLiteral("space") : QString(c));
    }
    SampleNote->setText(missing.isEmpty() || table_->glyphs.empty()
                            ? QString()
                            : QStringLiteral("Not in the table, left out of the display:") + missing);
}

void TFormPreview::MagnificationChange()
{
    Sheet->SetMagnification(Magnification->value());
    RedrawDisplay();
}

void TFormPreview::ProblemListActivated(QListWidgetItem* item)
{
    if (item && data_) data_->GoToLine(item->data(Qt::UserRole).toInt());
}

void TFormPreview::SetSaveFileHook(SaveFileHook hook)
{
    SaveHook() = std::move(hook);
}

void TFormPreview::SavePictureTo(const std::string& path)
{
    RefreshNow();
    if (!table_->Valid())
        throw fc::Error("The table has problems (see the list); a picture is drawn only of a sound table");
    fc::ReplaceFile(path, fc::EncodePng(ShownPicture(*table_, Sample(), DisplayWidth->value(), DisplayHeight->value(),
                                                     Magnification->value())));
}

void TFormPreview::SavePictureClick()
{
    RunHandler(this, [this] {
        RefreshNow();
        const std::string name = table_->name.empty() || fc::IdentifierText(table_->name) != table_->name
                                     ? std::string("Preview")
                                     : table_->name;
        const QString proposed = QDir(lastFolder_.isEmpty() ? QDir::currentPath() : lastFolder_)
                                     .filePath(QString::fromStdString(name) + QStringLiteral(".png"));
        QString path;
        if (SaveHook()) {
            path = SaveHook()(proposed);
        } else {
            QFileDialog dialog(this, QStringLiteral("Save Picture"), proposed, QStringLiteral("PNG pictures (*.png)"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("png"));
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                path = dialog.selectedFiles().front();
        }
        if (path.isEmpty()) return;
        // A name typed without an extension is a PNG picture.
        if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
        SavePictureTo(QFile::encodeName(path).toStdString());
        lastFolder_ = QFileInfo(path).path();
        emit Saved(QStringLiteral("Picture saved to %1").arg(QDir::toNativeSeparators(path)));
    });
}
