// What the program's small dialogs are made of, once, so they look and
// answer alike: the frame (a title bar with only the close button, modal),
// the layout at the range dialog's design (Tahoma 11 at 96 dpi, text 13
// high), the words under the fields, the bevel over the buttons, the
// buttons and the row they stand in.
#pragma once

#include "ui/Controls.h"

class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Names and titles the dialog, gives it a title bar with only the close
// button, makes it modal and gives it the design's font; returns the scale
// of the design's lengths. Closing it never ends the program.
LayoutScale SetUpDialog(QDialog& dialog, const QString& objectName, const QString& title);

// A push button of the dialogs' size (75 by 25 at the design) that Enter
// presses only as the dialog's default.
QPushButton* DialogButton(const QString& text, const LayoutScale& s, QWidget* parent,
                          const QString& objectName = QString());

// What stands under a dialog's own fields: the note, the bevel, Ok (the
// default: Enter is Ok) and Cancel. Made after the fields, so the focus
// passes them last.
struct DialogFoot {
    QLabel* note;
    QFrame* bevel;
    QPushButton* ok;
    QPushButton* cancel;
};
DialogFoot MakeDialogFoot(QDialog& dialog, const LayoutScale& s, const QString& noteName);

// Shows words in a dialog's note: in the colour of what is refused or not
// taken as it seems when `problem`, else in the dialog's own.
void ShowDialogNote(QLabel* note, const QString& text, bool problem);

// The dialog's layout, its margins and spacing the design's; the caller
// adds its own part, then ends it with EndDialogLayout.
QVBoxLayout* StartDialogLayout(QDialog& dialog, const LayoutScale& s);
// Adds the foot under the dialog's own part: the note, the bevel, and the
// buttons' row, `left` (if any) at its left and Ok and Cancel at its right.
// The dialog is `designWidth` wide at the design and as high as its content.
void EndDialogLayout(QVBoxLayout* layout, const DialogFoot& foot, const LayoutScale& s, int designWidth,
                     QWidget* left = nullptr);
