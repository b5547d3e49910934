// The main window: the font, style and size boxes, the painted preview grid,
// the status lines, Convert and Close, the option menu. It owns the
// converter's state and drives a run from its timer, one glyph per tick;
// measuring, encoding, writing and delivery all happen in core, writer and run.
#pragma once

#include "core/Converter.h"
#include "run/Run.h"
#include "ui/Controls.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTimer;

// Puts the delivered text on the system clipboard (8-bit text read in its code page).
class TClipboard : public fc::Clipboard {
public:
    void SetText(const std::string& text, int codePage) override;
};

class TMainForm : public QMainWindow, public fc::ConverterView {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- the converter's state ----
    fc::Converter& Conv() { return conv_; }
    // Where a completed run is delivered; the library's host link unless a test says otherwise.
    void SetHostLink(fc::HostLink* host) { host_ = host; }
    // The font file opened with File > Open Font File, and the family it
    // carries: while the font box reads that family, the file is converted
    // (exactly as the command line's --font-file does).
    std::string FontFile;
    QString FontFileFamily;
    // Makes a font file's family an entry of the font box, selects it and
    // applies the settings; false (after the error report) when the file
    // cannot be read as a font.
    bool OpenFontFile(const QString& path);
    // The host page name, which is also Save As' default file name.
    QString PageName() const;
    // Stores the settings the next start begins with (done when the window closes).
    void SaveSettings() const;
    // Tests stand in for the file dialog: the hook returns the chosen path, or
    // an empty one for Cancel.
    using OpenFileHook = std::function<QString()>;
    static void SetOpenFileHook(OpenFileHook hook);

    // ---- fc::ConverterView ----
    void ShowStatus(const std::string& message) override;
    void PaintPending() override;
    void SetBusy(bool busy) override;
    void PreviewResized(int cols, int rows) override;
    void PreviewChanged() override;

    // ---- event handlers ----
    void FormShow();
    void FormActivate();
    void FormDestroy();
    void ComboFontChange();
    void ShowFontPreview(const QString& name);
    void TimerHintTimer();
    void ButtonConvertClick();
    void ConvertTimerTimer();
    void GridClick();
    void GridDrawCell(QPainter& canvas, int col, int row, const QRect& rect);
    void FileExitClick();
    void CloseButtonClick();
    void ScanAlongX1Click();
    void ScanAlongY1Click();
    void AsCdataTable1Click();
    void AsCodeTable1Click();
    void FixedWidth1Click();
    // Options > Code Page: codes 128 to 255 draw, and the text is written, in this code page.
    void CodePageClick(int codePage);
    int CodePage() const { return codePage_; }
    void PopSetRangeClick();
    void Preview1Click();
    void OpenFontFile1Click();
    void SaveAs1Click();

    // ---- controls ----
    QWidget* Client;  // the client area below the menu
    QFrame* Panel1;
    TAutoComboBox* ComboFont;
    TAutoComboBox* ComboStyle;
    TAutoComboBox* ComboPoint;
    TShape* Shape;
    TShape* Shape2;
    TPreviewGrid* Grid;
    TShape* Shape1;
    QLabel* LabelFont;
    QLabel* LabelSize;
    QLabel* Label1;
    QFrame* Panel2;
    QPushButton* ConvertButton;
    QPushButton* CloseButton;
    QStatusBar* StatusBar;
    QLabel* StatusPanel;  // the status bar's one panel
    QTimer* ConvertTimer;
    QTimer* TimerHint;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* OpenFontFile1;
    QAction* SaveAs1;
    QAction* Exit1;
    QMenu* Options1;
    QAction* ScanAlongX1;
    QAction* ScanAlongY1;
    QAction* AsCdataTable1;
    QAction* AsCodeTable1;
    QAction* FixedWidth1;
    QAction* SetRange1;  // "Set Range..." in the Options menu, as on the grid's menu
    QMenu* View1;
    QAction* Preview1;
    QMenu* CodePage1;    // one checkable item a code page, "1252 Western" and so on
    QMenu* PopupMenu1;   // the grid's right-click menu
    QAction* PopSetRange;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void CreateControls(const LayoutScale& s);
    void CreateMenu();
    // The settings as the boxes hold them now.
    fc::Settings CurrentSettings() const;
    // Applying the settings and measuring; throws where the steps fail. The
    // focus moves to the grid and then to the font box unless the user is
    // typing in a box (keepFocus): the caret stays where it is then.
    void ApplyAndMeasure(bool keepFocus = false);
    // Runs a handler that applies the settings: a failure is reported and
    // leaves the status bar at " Ready", since nothing is at work any more.
    template <class Body>
    void ApplyHandler(Body&& body);
    // Brings back what the last session stored; absent keys leave the first show as it is.
    void RestoreSettings();
    void RestoreOptions();
    // The font-name preview in the room the two label lines leave it.
    void PlaceFontPreview();
    // The family that really draws the font box's name, on the box and the preview.
    void ShowServedFamily();
    // Font, size and style boxes and Convert during a run (and the range command with them).
    void SetBoxesEnabled(bool enabled);
    // Stops a run that cannot go on, leaving the controls usable.
    void EndRun();
    // The focus after a run: on Convert, ready for the next one.
    void RunEnded();

    fc::Converter conv_;
    std::optional<fc::ConversionRun> run_;
    fc::HostLink* host_;
    TClipboard clipboard_;
    int codePage_ = fc::kDefaultCodePage;
    bool activated_ = false;
    bool applying_ = false;
    int busy_ = 0;
    int previewPixels_ = 21;  // the preview's design height, scaled to this screen
    int previewLeft_ = 0;     // where the layout puts the preview
    QString previewName_;     // the name the preview shows, before any cut
    QString addedFontEntry_;  // the font box entry an opened file added (not an installed family)
};

// The main window, created first at start-up.
extern TMainForm* MainForm;
