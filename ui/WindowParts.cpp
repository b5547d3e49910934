#include "ui/WindowParts.h"

#include "core/Style.h"
#include "ui/Controls.h"
#include "ui/FontNameLabel.h"
#include "ui/MainLayout.h"
#include "ui/model/MainModel.h"

#include <QAction>
#include <QFontMetrics>
#include <QScreen>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

QIcon ProgramIcon()
{
    static const char* const kGlyph[] = {
        "..@@@..", ".@...@.", "@.....@", "@.....@", "@@@@@@@", "@.....@", "@.....@",
    };
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter canvas(&pixmap);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            canvas.fillRect(2 + c * 4, 2 + r * 4, 3, 3, kGlyph[r][c] == '@' ? Qt::black : Qt::white);
    return QIcon(pixmap);
}

FocusKeeper::~FocusKeeper()
{
    if (!widget_ || !widget_->isEnabled() || !widget_->isVisible()) return;
    // Back to the window a dialog was over, and to the widget in it.
    if (window_->isVisible() && !window_->isActiveWindow()) window_->activateWindow();
    if (!widget_->hasFocus()) widget_->setFocus(Qt::OtherFocusReason);
}

void RestoreBox(AutoComboBox* box, const QString& text)
{
    const int index = box->IndexOfNoCase(text);
    if (index >= 0 && box->itemText(index) == text) {
        box->SetItemIndex(index);
        return;
    }
    box->SetItemIndex(-1);
    box->setEditText(text);
}

QWidget* QuestionParent(QWidget* fallback)
{
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() ? active : fallback;
}

void SpellAsApplied(MainWidgets& w, const fc::ui::MainModel& model)
{
    // The family as it spells itself, whatever case it was typed in (the
    // settings took that spelling, and the table's name has it).
    if (const fc::Measurement* measured = model.Measured(); measured && measured->request.font.file.empty()) {
        const QString family = QString::fromStdString(measured->request.font.name);
        const QString typed = w.FontBox->currentText();
        if (typed != family && typed.trimmed().compare(family, Qt::CaseInsensitive) == 0) {
            const QSignalBlocker quiet(w.FontBox);
            RestoreBox(w.FontBox, family);
        }
    }
    // The style as the list spells it, whatever case it was typed in.
    const QString style = QString::fromStdString(fc::StyleName(model.CanvasStyle()));
    if (w.StyleBox->currentText() != style) w.StyleBox->SetItemIndex(w.StyleBox->IndexOfNoCase(style));
    // A size in pixels as the table's name spells it ("16 PX" typed is "16px").
    if (const fc::Measurement* measured = model.Measured(); measured && measured->request.pixelHeight > 0) {
        const QString size = QString::fromStdString(fc::SizeLabel(measured->request));
        if (w.SizeBox->currentText() != size) {
            const QSignalBlocker quiet(w.SizeBox);
            RestoreBox(w.SizeBox, size);
        }
    }
}

void ShowOptionMarks(MainWidgets& w, const fc::ui::MainModel& model)
{
    w.AsCdataTableItem->setChecked(model.Options().form == fc::TableForm::Cdata);
    w.AsCodeTableItem->setChecked(model.Options().form == fc::TableForm::Code);
    fc::TypedSettings typed;
    typed.options = model.Options();
    for (const auto& [entry, option] : w.OptionItems) option->setChecked(entry->flag(typed));
    // The row scan is offered once a project or a stored setting chose it,
    // so that the scan the table is made with shows, and can be changed back.
    const bool rows = model.Options().scan == fc::Scan::Rows;
    if (rows && !w.ScanAlongXItem->isVisible()) {
        for (QAction* scan : {w.ScanAlongXItem, w.ScanAlongYItem}) {
            scan->setVisible(true);
            scan->setEnabled(!model.Running());
        }
    }
    w.ScanAlongXItem->setChecked(rows);
    w.ScanAlongYItem->setChecked(!rows);
    for (QAction* action : w.CodePageMenu->actions()) action->setChecked(action->data().toInt() == model.CodePage());
}

void ShowStatusTexts(MainWidgets& w, const fc::ui::MainModel& model, const std::string& fontBoxText)
{
    w.LabelFont->setText(QString::fromStdString(model.FontLine(fontBoxText)));
    const QColor colour =
        model.SizeLineIsError() ? QColor(Qt::red) : w.Client->window()->palette().color(QPalette::WindowText);
    if (w.LabelSize->palette().color(QPalette::WindowText) != colour) {
        QPalette p = w.LabelSize->palette();
        p.setColor(QPalette::WindowText, colour);
        w.LabelSize->setPalette(p);
    }
    w.LabelSize->setText(QString::fromStdString(model.SizeLine()));
    // A size too large keeps its line; the largest size that fits is said beside it.
    w.LabelSize->setToolTip(QString::fromStdString(model.SizeMessage()));
    if (w.FontNamePreview->isVisible()) w.FontNamePreview->Place();
    w.StatusPanel->setText(QLatin1Char(' ') + QString::fromStdString(model.Status()));
    // The notes in full (with the codes), one a line, while the status bar shows them.
    QString details;
    if (model.StatusShowsNotes())
        for (const std::string& detail : model.Details())
            details += (details.isEmpty() ? "" : "\n") + QString::fromStdString(detail);
    w.StatusPanel->setToolTip(details);
}

void MakeRoomForLines(QWidget* window, MainWidgets& w, int laidOutWidth, int laidOutClientWidth)
{
    if (!window->isVisible()) return;
    const QScreen* screen = window->screen();
    if (!screen) return;
    int wanted = laidOutWidth;
    for (ElidedLabel* line : {w.StatusPanel, w.LabelFont, w.LabelSize})
        if (line->isVisible())
            wanted = std::max(wanted, window->width() - line->contentsRect().width() +
                                          QFontMetrics(line->font()).horizontalAdvance(line->text()) + 8);
    const int frame = window->frameGeometry().width() - window->width();
    wanted = std::min(wanted, std::max(laidOutWidth, screen->availableGeometry().width() - frame));
    if (wanted > window->width()) {
        w.Client->setMaximumWidth(std::max(w.Client->maximumWidth(), laidOutClientWidth + wanted - laidOutWidth));
        window->setMaximumWidth(std::max(window->maximumWidth(), wanted));
    } else if (wanted < window->width() && window->width() > laidOutWidth) {
        // Narrower again, but no narrower than the layout nor than a width
        // the person chose within it.
        wanted = std::max(wanted, laidOutWidth);
        window->setMaximumWidth(wanted);
        w.Client->setMaximumWidth(laidOutClientWidth + wanted - laidOutWidth);
    } else {
        return;
    }
    window->resize(wanted, window->height());
    FitWindowToScreen(window);
}
