// Options > Glyph Sources: the glyphs drawn from elsewhere at codes of the
// table, one setting a line as the command line's --glyph takes them
// ("176=U+00B0", "128-129=/fonts/icons.ttf:U+F240-U+F241"). The fields
// below the list make or change one: the code or span of codes, the
// character or span of characters, and optionally the font file that draws
// them; or a picture file (PNG, BMP, PBM, PGM), whose place against the
// baseline then takes the characters' field, shown below the fields as its
// ink will be drawn, cut into the cells of a strip. What the parser refuses is refused where it is typed (Add, Change)
// and, for what only opening the fonts tells, at Ok: the dialog stays open
// with the message, which names the setting.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Dialogs;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class GlyphSourcesDialog : public QDialog {
    Q_OBJECT
public:
    explicit GlyphSourcesDialog(QWidget* parent = nullptr);
    ~GlyphSourcesDialog() override;

    // The settings the dialog opens with, and after Ok the ones it holds (UTF-8).
    std::vector<std::string> Glyphs;
    // Asked at Ok with the settings the list holds: the message that keeps
    // the dialog open, or empty to close it.
    std::function<std::string(const std::vector<std::string>&)> Check;

    // Shows the dialog modally, in the middle of the screen, through the
    // dialogs (which also choose a font file); QDialog::Accepted for Ok.
    int ShowModal(Dialogs& dialogs);
    // The dialog over `parent` on `glyphs`: the settings Ok takes, or
    // nothing when it is cancelled or the list is as it was.
    static std::optional<std::vector<std::string>>
    Ask(QWidget* parent, Dialogs& dialogs, const std::vector<std::string>& glyphs,
        std::function<std::string(const std::vector<std::string>&)> check);

    QListWidget* List;
    QLabel* CodesLabel;
    QLineEdit* CodesEdit;
    QLabel* CharactersLabel;
    QLineEdit* CharactersEdit;
    QLabel* FileLabel;
    QLineEdit* FileEdit;  // empty: the table's own font
    QPushButton* Browse;
    // The picture the file field names, its ink magnified (black on white,
    // a strip's cells parted by red lines); hidden for a font.
    QLabel* Picture;
    QPushButton* Add;
    QPushButton* Change;
    QPushButton* Remove;
    QLabel* Note;  // the parser's message, or what the fields do
    QFrame* ButtonBevel;
    QPushButton* Ok;
    QPushButton* Cancel;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<std::string> Rows() const;
    // The fields' setting, empty when they are blank.
    std::string Typed() const;
    // Puts the fields' setting in the list at `row` (-1: at its end): false,
    // and the parser's message shown, when the list would not be taken.
    bool Put(int row);
    void AddRow(const QString& setting);
    void AddTyped();
    void ChangeSelected();
    void RemoveSelected();
    void ShowSelected();
    void ChooseFile();
    void AcceptGlyphs();
    void ShowHint();
    // The fields' labels and the picture after the file field changed.
    void ShowFileKind();
    bool FileIsPicture() const;
    void UpdateButtons();

    Dialogs* dialogs_ = nullptr;
};
