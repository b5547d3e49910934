#include "ui/RunControls.h"

#include "ui/Controls.h"
#include "ui/ErrorReport.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <exception>

RunControls::RunControls(fc::ui::MainModel& model, MainWidgets& widgets, Dialogs& dialogs, QWidget& window, Hooks hooks)
    : model_(model), w_(widgets), dialogs_(dialogs), window_(window), hooks_(std::move(hooks))
{}

void RunControls::SetConvertEnabled(bool enabled)
{
    w_.ConvertButton->setEnabled(enabled);
    w_.ConvertItem->setEnabled(enabled);
}

void RunControls::SetSettingsEnabled(bool enabled)
{
    w_.FontBox->setEnabled(enabled);
    w_.SizeBox->setEnabled(w_.FontBox->isEnabled());
    w_.StyleBox->setEnabled(enabled);
    SetConvertEnabled(enabled);
    // The range, the font file and the options change the settings too, so
    // they wait like the boxes: what a run writes is what it started with.
    w_.GridSetRangeItem->setEnabled(enabled);
    w_.SetRangeItem->setEnabled(enabled);
    for (QAction* project : {w_.NewProjectItem, w_.OpenProjectItem}) project->setEnabled(enabled);
    w_.OpenFontFileItem->setEnabled(enabled);
    w_.OpenIncludeFileItem->setEnabled(enabled);
    for (QAction* option : {w_.AsCdataTableItem, w_.AsCodeTableItem, w_.CodePageMenu->menuAction()})
        option->setEnabled(enabled);
    for (const auto& item : w_.OptionItems) item.second->setEnabled(enabled);
    for (QAction* option : {w_.GlyphSourcesItem, w_.BudgetItem}) option->setEnabled(enabled);
    // The scan items, once offered, wait like the others.
    for (QAction* scan : {w_.ScanAlongXItem, w_.ScanAlongYItem})
        if (scan->isVisible()) scan->setEnabled(enabled);
}

void RunControls::Ended()
{
    // Ready for the next Convert; where Convert waits for other settings, the size box.
    if (w_.ConvertButton->isEnabled())
        w_.ConvertButton->setFocus(Qt::OtherFocusReason);
    else
        w_.SizeBox->setFocus(Qt::OtherFocusReason);
}

void RunControls::End()
{
    w_.ConvertTimer->stop();
    model_.EndRun();
    SetSettingsEnabled(true);
    SetConvertEnabled(model_.SizeOk());
    Ended();
}

void RunControls::Start()
{
    if (model_.Running() || !w_.ConvertButton->isEnabled()) return;
    hooks_.handle([&] {
        model_.ShowStatus("Converting...");
        // The boxes' typed text is applied right below, with everything else.
        for (AutoComboBox* box : {w_.FontBox, w_.StyleBox, w_.SizeBox}) box->Settle();
        // The person keeps their edited table: no run.
        if (!hooks_.apply()) return;
        if (!model_.StartRun()) return;
        w_.Grid->setFocus(Qt::OtherFocusReason);
        w_.ConvertTimer->start();
        SetSettingsEnabled(false);
    });
}

void RunControls::Tick()
{
    if (!model_.Running()) {
        w_.ConvertTimer->stop();
        return;
    }
    try {
        switch (model_.ConvertNextGlyph()) {
        case fc::ui::MainModel::Tick::Converted: return;
        case fc::ui::MainModel::Tick::Aborted:
            // The cell does not fit: back to idle, and Convert waits for
            // settings that do.
            w_.ConvertTimer->stop();
            SetSettingsEnabled(true);
            SetConvertEnabled(false);
            Ended();
            return;
        case fc::ui::MainModel::Tick::Completed: break;
        }
        SetSettingsEnabled(true);
        w_.ConvertTimer->stop();
        Ended();
        model_.Deliver(model_.Document().Text());
        hooks_.delivered();
    } catch (const std::exception& e) {
        // Stop first: the report is modal and the timer would tick on under it.
        if (model_.Running() || w_.ConvertTimer->isActive()) End();
        ShowErrorReport(dialogs_, e.what(), &window_);
    }
}
