/*
 * Edits a list of glyph settings in which each row's text is the setting itself, so the list
 * widget holds the working state until Ok copies it into Glyphs. Typed joins the three fields into
 * one setting and ShowSelected splits a row back into them. Add, Change, Enter in a field and Ok
 * all write through Put, which has the parser judge the list as it would become before a row is
 * touched. Check, the costlier question, is asked in AcceptGlyphs after that. Code that fills or
 * clears the fields itself has to call ShowHint and UpdateButtons afterwards, since those follow
 * typing alone.
 */
#include "ui/GlyphSourcesDialog.h"

#include "ui/Controls.h"
#include "ui/DialogParts.h"
#include "ui/Dialogs.h"
#include "ui/model/DisplayChoices.h"

#include "core/GlyphPicture.h"
#include "core/Text.h"
#include "core/font/Basics.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// The list's settings with `typed` in place of the row `row`, or added
// after them when no row is chosen: what Add or Change would leave.
std::vector<std::string> WithRow(std::vector<std::string> rows, int row, const std::string& typed)
{
    // A row outside the list, such as the -1 of no selection, appends. The list came by value, so
    // the caller's rows stay as they are while the result is tried.
    if (row >= 0 && row < static_cast<int>(rows.size()))
        rows[static_cast<std::size_t>(row)] = typed;
    else
        rows.push_back(typed);
    return rows;
}

// The picture's ink as the table will hold it, each pixel a square of a
// whole number of screen pixels (at most 8, the picture within about 320 x
// 96), cells of a strip parted by red lines.
QPixmap InkPixmap(const fc::InkPicture& picture, int cells)
{
    // The zoom is a whole number so that the squares stay equal. A 16 x 16 picture gives min(20,
    // 6) = 6, and an 8 x 8 one gives min(40, 12) = 12, cut to 8. A picture wider than 320 divides
    // to 0 and is raised to 1, so it is then larger than the bounds. Both sides must be above
    // zero, being divisors.
    const int zoom = std::clamp(std::min(320 / picture.width, 96 / picture.height), 1, 8);
    // Two extra pixels each way leave a grey border one pixel wide, which shows where the white
    // ground of the picture ends. Everything below is therefore offset by 1.
    QImage image(picture.width * zoom + 2, picture.height * zoom + 2, QImage::Format_RGB32);
    image.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter painter(&image);
    painter.fillRect(1, 1, picture.width * zoom, picture.height * zoom, Qt::white);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.Ink(x, y)) painter.fillRect(1 + x * zoom, 1 + y * zoom, zoom, zoom, Qt::black);
    // Lines are drawn when the width divides evenly: 64 pixels in 4 cells part at 16, 32 and 48,
    // while 65 pixels show no lines at all.
    if (cells > 1 && picture.width % cells == 0) {
        painter.setPen(Qt::red);
        for (int k = 1; k < cells; ++k) {
            const int x = 1 + k * (picture.width / cells) * zoom;
            painter.drawLine(x, 0, x, image.height() - 1);
        }
    }
    // Painting has to be finished before the image is turned into a pixmap.
    painter.end();
    return QPixmap::fromImage(image);
}

}  // namespace

GlyphSourcesDialog::GlyphSourcesDialog(QWidget* parent) : QDialog(parent)
{
    const LayoutScale s = SetUpDialog(*this, QStringLiteral("FormGlyphSources"), QStringLiteral("Glyph Sources"));

    auto* listLabel = new QLabel(QStringLiteral("G&lyphs drawn from another character, font file or picture:"), this);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room for at least six rows of text, measured in the dialog's own font so that it follows the
    // font's size.
    List->setMinimumHeight(QFontMetrics(font()).lineSpacing() * 6);
    // A long font path gives up its middle, so the codes and the characters
    // both show; the whole setting is the row's tooltip.
    List->setTextElideMode(Qt::ElideMiddle);
    // Without a sideways scroll bar a long row has to fit the list's width, which is where the
    // eliding comes in.
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listLabel->setBuddy(List);

    Add = DialogButton(QStringLiteral("&Add"), s, this, QStringLiteral("Add"));
    Change = DialogButton(QStringLiteral("Chan&ge"), s, this, QStringLiteral("Change"));
    Remove = DialogButton(QStringLiteral("&Remove"), s, this, QStringLiteral("Remove"));

    CodesLabel = new QLabel(QStringLiteral("&Codes:"), this);
    CodesEdit = new QLineEdit(this);
    CodesEdit->setObjectName(QStringLiteral("CodesEdit"));
    CodesEdit->setPlaceholderText(QStringLiteral("176 or 128-131"));
    CodesLabel->setBuddy(CodesEdit);
    CharactersLabel = new QLabel(QStringLiteral("C&haracters:"), this);
    CharactersEdit = new QLineEdit(this);
    CharactersEdit->setObjectName(QStringLiteral("CharactersEdit"));
    CharactersEdit->setPlaceholderText(QStringLiteral("U+00B0 or U+F240-U+F243"));
    CharactersLabel->setBuddy(CharactersEdit);
    FileLabel = new QLabel(QStringLiteral("&Font or picture:"), this);
    FileEdit = new QLineEdit(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    FileEdit->setPlaceholderText(QStringLiteral("none: the table's own font"));
    FileLabel->setBuddy(FileEdit);
    Browse = DialogButton(QStringLiteral("&Browse..."), s, this, QStringLiteral("Browse"));
    Picture = new QLabel(this);
    Picture->setObjectName(QStringLiteral("Picture"));
    Picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A hidden widget takes no room in the layout, so the picture's grid row stays closed until
    // ShowFileKind shows it.
    Picture->hide();

    const DialogFoot foot = MakeDialogFoot(*this, s, QStringLiteral("Note"));
    Note = foot.note;
    ButtonBevel = foot.bevel;
    Ok = foot.ok;
    Cancel = foot.cancel;

    auto* listButtons = new QVBoxLayout;
    listButtons->setSpacing(s(6));
    listButtons->addWidget(Add);
    listButtons->addWidget(Change);
    listButtons->addWidget(Remove);
    listButtons->addStretch(1);
    auto* list = new QHBoxLayout;
    list->setSpacing(s(6));
    list->addWidget(List, 1);
    list->addLayout(listButtons);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(s(6));
    fields->setVerticalSpacing(s(6));
    fields->addWidget(CodesLabel, 0, 0);
    fields->addWidget(CodesEdit, 0, 1);
    fields->addWidget(CharactersLabel, 1, 0);
    fields->addWidget(CharactersEdit, 1, 1);
    fields->addWidget(FileLabel, 2, 0);
    fields->addWidget(FileEdit, 2, 1);
    fields->addWidget(Browse, 2, 2);
    // The picture spans the columns of the field and of Browse, so a wide one does not stretch the
    // field's column alone.
    fields->addWidget(Picture, 3, 1, 1, 2);
    fields->setColumnStretch(1, 1);

    QVBoxLayout* layout = StartDialogLayout(*this, s);
    layout->addWidget(listLabel);
    layout->addLayout(list);
    layout->addLayout(fields);
    EndDialogLayout(layout, foot, s, 480);

    // The fields first: the dialog opens for typing a glyph.
    setTabOrder(CodesEdit, CharactersEdit);
    setTabOrder(CharactersEdit, FileEdit);
    setTabOrder(FileEdit, Browse);
    setTabOrder(Browse, Add);
    setTabOrder(Add, Change);
    setTabOrder(Change, Remove);
    setTabOrder(Remove, List);
    setTabOrder(List, Ok);
    setTabOrder(Ok, Cancel);

    connect(Add, &QPushButton::clicked, this, &GlyphSourcesDialog::AddTyped);
    connect(Change, &QPushButton::clicked, this, &GlyphSourcesDialog::ChangeSelected);
    connect(Remove, &QPushButton::clicked, this, &GlyphSourcesDialog::RemoveSelected);
    connect(Browse, &QPushButton::clicked, this, &GlyphSourcesDialog::ChooseFile);
    connect(Ok, &QPushButton::clicked, this, &GlyphSourcesDialog::AcceptGlyphs);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // This fires for row changes made by code too, so each setCurrentRow below that really changes
    // the row runs ShowSelected before it returns.
    connect(List, &QListWidget::currentRowChanged, this, &GlyphSourcesDialog::ShowSelected);
    for (QLineEdit* edit : {CodesEdit, CharactersEdit, FileEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] {
            // textEdited comes from the person's typing and not from setText or clear.
            ShowHint();
            UpdateButtons();
        });
    // However the file field changes (typed, chosen, a row selected, cleared).
    connect(FileEdit, &QLineEdit::textChanged, this, &GlyphSourcesDialog::ShowFileKind);
    // The span of codes decides how many cells the picture is cut into, so a change there redraws
    // the red lines.
    connect(CodesEdit, &QLineEdit::textChanged, this, &GlyphSourcesDialog::ShowFileKind);
}

GlyphSourcesDialog::~GlyphSourcesDialog() = default;

int GlyphSourcesDialog::ShowModal(Dialogs& dialogs)
{
    // The pointer is lent for the modal run alone. ChooseFile does nothing while it is null.
    dialogs_ = &dialogs;
    // The layout's size first, so the middle of the screen is the dialog's.
    adjustSize();
    FitWindowToScreen(this, ScreenFit::Center);
    const int result = dialogs.RunModal(*this);
    dialogs_ = nullptr;
    return result;
}

void GlyphSourcesDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. Filling the list again then would throw away the edits made so far.
    if (event->spontaneous()) return;
    List->clear();
    for (const std::string& glyph : Glyphs) AddRow(FromUtf8(glyph));
    // With no row chosen, the first setting typed is added instead of replacing one.
    List->setCurrentRow(-1);
    for (QLineEdit* edit : {CodesEdit, CharactersEdit, FileEdit}) edit->clear();
    ShowHint();
    UpdateButtons();
    CodesEdit->setFocus(Qt::OtherFocusReason);
}

void GlyphSourcesDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter in a field puts its glyph in the list; elsewhere it is Ok.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* focus = focusWidget();
    // With blank fields there is nothing to put in the list, so Enter goes on to QDialog's own
    // handling even from a field.
    if (enter && (focus == CodesEdit || focus == CharactersEdit || focus == FileEdit) && !Typed().empty()) {
        // A chosen row means the fields are editing it, so Enter replaces that row; otherwise it
        // adds one.
        if (List->currentRow() >= 0)
            ChangeSelected();
        else
            AddTyped();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::vector<std::string> GlyphSourcesDialog::Rows() const
{
    std::vector<std::string> rows;
    // The view elides a row when drawing it, while text() still gives the whole setting.
    for (int i = 0; i < List->count(); ++i) rows.push_back(List->item(i)->text().toStdString());
    return rows;
}

std::string GlyphSourcesDialog::Typed() const
{
    return fc::ui::JoinGlyphSetting(
        {CodesEdit->text().toStdString(), CharactersEdit->text().toStdString(), FileEdit->text().toStdString()});
}

bool GlyphSourcesDialog::Put(int row)
{
    const std::string typed = Typed();
    // Blank fields leave the list alone and count as success.
    if (typed.empty()) return true;
    // The parser gets the complete list as it would stand, with `typed` replacing the row or
    // appended. Nothing has been changed yet, so a refusal leaves both the list and the fields for
    // the person to correct.
    if (const std::string problem = fc::ui::GlyphSettingsProblem(WithRow(Rows(), row, typed)); !problem.empty()) {
        ShowDialogNote(Note, FromUtf8(problem), true);
        return false;
    }
    if (row >= 0 && row < List->count()) {
        List->item(row)->setText(FromUtf8(typed));
        List->item(row)->setToolTip(FromUtf8(typed));
    } else {
        AddRow(FromUtf8(typed));
    }
    // Ready for the next glyph.
    List->setCurrentRow(-1);
    // The current row and the highlight are separate states in Qt, so both are cleared.
    List->clearSelection();
    for (QLineEdit* edit : {CodesEdit, CharactersEdit, FileEdit}) edit->clear();
    // If a row was chosen, leaving it ran ShowSelected while the fields were still full. The hint
    // and the buttons are worked out again now that they are blank.
    ShowHint();
    UpdateButtons();
    CodesEdit->setFocus(Qt::OtherFocusReason);
    return true;
}

void GlyphSourcesDialog::AddRow(const QString& setting)
{
    List->addItem(setting);
    // addItem appends, so the new row is the last one.
    List->item(List->count() - 1)->setToolTip(setting);
}

void GlyphSourcesDialog::AddTyped()
{
    // This adds even while a row is chosen, so a chosen setting can serve as the pattern for a new
    // one.
    Put(-1);
}

void GlyphSourcesDialog::ChangeSelected()
{
    // Without this test Put would take -1 as a request to add.
    if (List->currentRow() >= 0) Put(List->currentRow());
}

void GlyphSourcesDialog::RemoveSelected()
{
    const int row = List->currentRow();
    if (row < 0) return;
    // takeItem hands the item's ownership to the caller, hence the delete. Qt may make a
    // neighbouring row current, which fills the fields through ShowSelected, so the choice is
    // dropped first and the fields are cleared after it.
    delete List->takeItem(row);
    List->setCurrentRow(-1);
    List->clearSelection();
    for (QLineEdit* edit : {CodesEdit, CharactersEdit, FileEdit}) edit->clear();
    ShowHint();
    UpdateButtons();
}

void GlyphSourcesDialog::ShowSelected()
{
    const int row = List->currentRow();
    // With no row chosen the fields keep their text; Put and RemoveSelected clear them on their
    // own.
    if (row >= 0) {
        const fc::ui::GlyphFields fields = fc::ui::SplitGlyphSetting(List->item(row)->text().toStdString());
        // Each setText that changes the codes or the file runs ShowFileKind, so the labels and the
        // picture are right once the file is set, whichever of the two differed.
        CodesEdit->setText(FromUtf8(fields.codes));
        CharactersEdit->setText(FromUtf8(fields.characters));
        FileEdit->setText(FromUtf8(fields.file));
    }
    ShowHint();
    UpdateButtons();
}

void GlyphSourcesDialog::ChooseFile()
{
    if (!dialogs_) return;
    const QString now = FileEdit->text().trimmed();
    // The chooser starts in the folder of the file already named: "/fonts/icons.ttf" opens
    // "/fonts". A blank field passes an empty start folder.
    const QString path = dialogs_->OpenFileName(
        this, QStringLiteral("Glyph Font File or Picture"), now.isEmpty() ? QString() : QFileInfo(now).path(),
        QStringLiteral("Fonts and pictures (*.ttf *.otf *.ttc *.otc *.bdf *.pcf *.pcf.gz *.png *.bmp *.pbm *.pgm "
                       "*.ppm *.pnm);;Font files (*.ttf *.otf *.ttc *.otc *.bdf *.pcf *.pcf.gz);;Pictures (*.png "
                       "*.bmp *.pbm *.pgm *.ppm *.pnm);;All files (*)"));
    // No path chosen leaves the field as it was.
    if (path.isEmpty()) return;
    FileEdit->setText(path);
    ShowHint();
    UpdateButtons();
    // The next thing to fill in is the character, or the place when a picture was chosen.
    CharactersEdit->setFocus(Qt::OtherFocusReason);
}

void GlyphSourcesDialog::AcceptGlyphs()
{
    // A glyph typed and not yet in the list is taken, as the person sees it.
    const std::string typed = Typed();
    const int row = List->currentRow();
    // A chosen row whose text equals the fields has nothing pending, so merely looking at a
    // setting does not rewrite it. With no row chosen, whatever is typed is pending and Put(-1)
    // appends it.
    const bool pending = !typed.empty() && (row < 0 || List->item(row)->text().toStdString() != typed);
    if (pending && !Put(row)) return;
    // Read after Put, so the setting just taken is among them.
    const std::vector<std::string> rows = Rows();
    // Check may be left unset; the parser's test in Put is then the last one.
    if (Check) {
        if (const std::string problem = Check(rows); !problem.empty()) {
            ShowDialogNote(Note, FromUtf8(problem), true);
            // The setting the message names, selected for Change or Remove.
            for (int i = 0; i < List->count(); ++i)
                if (problem.find("'" + rows[static_cast<std::size_t>(i)] + "'") != std::string::npos) {
                    // The search includes the quotes, so a setting is not found merely as part of
                    // a longer one. The first match is taken.
                    List->setCurrentRow(i);
                    // Choosing the row ran ShowSelected, whose hint replaced the message, so it is
                    // shown once more.
                    ShowDialogNote(Note, FromUtf8(problem), true);
                    break;
                }
            return;
        }
    }
    // Glyphs changes here and not before, so Cancel leaves the settings the dialog opened with.
    Glyphs = rows;
    accept();
}

bool GlyphSourcesDialog::FileIsPicture() const
{
    // Blanks around the name are dropped, so the name tested is the one ShowFileKind reads.
    return fc::IsPictureName(FileEdit->text().trimmed().toStdString());
}

void GlyphSourcesDialog::ShowFileKind()
{
    const bool picture = FileIsPicture();
    // One field serves both meanings. Its shortcut letter moves between H and P with the label,
    // while the label's buddy stays the same.
    CharactersLabel->setText(picture ? QStringLiteral("&Place:") : QStringLiteral("C&haracters:"));
    CharactersEdit->setPlaceholderText(picture ? QStringLiteral("baseline, or 2, -2, top")
                                               : QStringLiteral("U+00B0 or U+F240-U+F243"));
    if (!picture) {
        Picture->clear();
        Picture->hide();
        return;
    }
    // The picture as the conversion reads it; a file that is not one yet
    // (a name being typed) shows nothing, and Ok says what is wrong.
    try {
        const fc::InkPicture ink = fc::ReadInkPicture(FileEdit->text().trimmed().toStdString());
        int cells = 1;
        const std::string codes = CodesEdit->text().trimmed().toStdString();
        // The search starts at the second character, so a leading minus is not taken for the dash
        // of a span. "128-131" splits into 128 and 131 and gives 4 cells. A span that does not
        // rise, holds more than 256 codes or has an end that is not a number leaves 1 cell, and so
        // no lines.
        if (const std::size_t dash = codes.find('-', 1); dash != std::string::npos) {
            const auto lo = fc::TryStrToInt(codes.substr(0, dash));
            const auto hi = fc::TryStrToInt(codes.substr(dash + 1));
            if (lo && hi && *hi > *lo && *hi - *lo < 256) cells = *hi - *lo + 1;
        }
        Picture->setPixmap(InkPixmap(ink, cells));
        Picture->setToolTip(QStringLiteral("%1 x %2 pixels, drawn pixel for pixel").arg(ink.width).arg(ink.height));
        Picture->show();
        // The dialog grows by the picture: it stays on the screen, its Ok with it.
        if (isVisible()) {
            // The layout is worked out at once, so that the size fitted to the screen already
            // includes the picture.
            if (QLayout* l = layout()) l->activate();
            FitWindowToScreen(this);
        }
    } catch (const fc::Error&) {
        Picture->clear();
        Picture->setToolTip(QString());
        Picture->hide();
    }
}

void GlyphSourcesDialog::ShowHint()
{
    const std::string typed = Typed();
    // A picture's setting gets its explanation without asking the parser here; Put asks it when
    // the setting goes into the list.
    if (FileIsPicture() && !typed.empty()) {
        ShowDialogNote(Note,
                       QStringLiteral("As --glyph: %1. A picture is drawn pixel for pixel (ink: alpha >= 128 and "
                                      "luminance < 128), its bottom row on the baseline; a span of codes cuts it "
                                      "into equal cells.")
                           .arg(FromUtf8(typed)),
                       false);
        return;
    }
    if (typed.empty()) {
        ShowDialogNote(Note,
                       QStringLiteral("A code draws the character given: the font's own, or, with a font file, that "
                                      "file's, at the table's size on its baseline; or a picture, pixel for pixel."),
                       false);
        return;
    }
    // What the parser refuses is said as it is typed, before Add.
    if (const std::string problem = fc::ui::GlyphSettingsProblem(WithRow(Rows(), List->currentRow(), typed));
        !problem.empty()) {
        ShowDialogNote(Note, FromUtf8(problem), true);
        return;
    }
    ShowDialogNote(Note, QStringLiteral("As --glyph: %1").arg(FromUtf8(typed)), false);
}

void GlyphSourcesDialog::UpdateButtons()
{
    const std::string typed = Typed();
    const int row = List->currentRow();
    // Add is offered for any text, since Put does the refusing.
    Add->setEnabled(!typed.empty());
    // Change stays off until the fields differ from the chosen row, so it is off right after a row
    // is selected.
    Change->setEnabled(row >= 0 && !typed.empty() && List->item(row)->text().toStdString() != typed);
    Remove->setEnabled(row >= 0);
}

std::optional<std::vector<std::string>>
GlyphSourcesDialog::Ask(QWidget* parent, Dialogs& dialogs, const std::vector<std::string>& glyphs,
                        std::function<std::string(const std::vector<std::string>&)> check)
{
    GlyphSourcesDialog dialog(parent);
    dialog.Glyphs = glyphs;
    // The dialog lives on this function's stack and blocks until it closes, so whatever `check`
    // refers to needs to last just for this call.
    dialog.Check = std::move(check);
    // Ok on the list as it was changes nothing: the table stays.
    if (dialog.ShowModal(dialogs) != QDialog::Accepted || dialog.Glyphs == glyphs) return std::nullopt;
    return dialog.Glyphs;
}
