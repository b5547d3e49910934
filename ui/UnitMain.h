// The main window: the widgets of the layout wired to the model, which
// holds the state and makes the decisions. Each event handler hands its
// event to the model and shows what the model says.
#pragma once

#include "ui/MainLayout.h"
#include "ui/model/MainModel.h"

#include <QMainWindow>

#include <functional>
#include <string>

class QPainter;
class TFormData;
class TFormSetRange;

class TMainForm : public QMainWindow, public MainWidgets, public fc::ui::MainView {
    Q_OBJECT
public:
    // The range dialog and the data window exist before the main window:
    // showing it may use the one, a run writes into the other.
    TMainForm(fc::ui::MainModel& model, TFormSetRange& range, TFormData& data, QWidget* parent = nullptr);
    ~TMainForm() override;

    fc::ui::MainModel& Model() { return model_; }
    // The boxes' texts as they stand.
    fc::ui::BoxTexts Boxes() const;
    // Makes a font file's family an entry of the font box, selects it and
    // applies the settings; false (after the error report) when the file
    // cannot be read as a font.
    bool OpenFontFile(const QString& path);
    // Stores the settings the next start begins with (done when the window closes).
    void SaveSettings() const;
    // Tests stand in for the file dialog: the hook returns the chosen path, or
    // an empty one for Cancel.
    using OpenFileHook = std::function<QString()>;
    static void SetOpenFileHook(OpenFileHook hook);

    // ---- fc::ui::MainView ----
    void StatusChanged() override;
    void PreviewResized() override;
    void PreviewChanged() override;
    void PaintNow() override;
    void SetBusy(bool busy) override;

    // ---- event handlers ----
    void FormShow();
    void ComboFontChange();
    void ButtonConvertClick();
    void ConvertTimerTimer();
    void GridClick();
    void GridDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
    void FileExitClick();
    void CloseButtonClick();
    void ScanAlongXClick();
    void ScanAlongYClick();
    void AsCdataTableClick();
    void AsCodeTableClick();
    void FixedWidthClick();
    // Options > Code Page: codes 128 to 255 draw, and the text is written, in this code page.
    void CodePageClick(int codePage);
    void PopSetRangeClick();
    void PreviewClick();
    void OpenFontFileClick();
    void SaveAsClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Wire();
    // Applying the settings and measuring; throws where the steps fail. The
    // focus moves to the grid and then to the font box unless the user is
    // typing in a box (keepFocus): the caret stays where it is then.
    void ApplyAndMeasure(bool keepFocus = false);
    // Runs a handler that applies the settings: a failure is reported and
    // leaves the status bar at " Ready", since nothing is at work any more.
    template <class Body>
    void ApplyHandler(Body&& body);
    // The boxes as the last session left them.
    void RestoreBoxes(const fc::ui::StoredSettings& stored);
    // Font, size and style boxes and Convert during a run (and the commands that change the settings with them).
    void SetBoxesEnabled(bool enabled);
    // Stops a run that cannot go on, leaving the controls usable.
    void EndRun();
    // The focus after a run: on Convert, ready for the next one.
    void RunEnded();
    // The family that really draws the font box's name, on the box and the preview.
    void ShowServedFamily();

    fc::ui::MainModel& model_;
    TFormSetRange& range_;
    TFormData& data_;
    bool applying_ = false;
    int busy_ = 0;
    QString addedFontEntry_;  // the font box entry an opened file added (not an installed family)
};
