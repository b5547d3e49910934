// Small parts the main window's commands share: the program's icon, the
// focus kept across a command, a box set to a stored text, the boxes spelled
// as the settings took them, the options' check marks, the window a question
// goes over, and the status texts with the room the window makes for them.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>

class AutoComboBox;
struct MainWidgets;

namespace fc::ui {
class MainModel;
}

// The window's icon: a letter on the preview grid, as the program shows one.
QIcon ProgramIcon();

// Puts the focus back where a command found it, once the command (and any
// dialog it opened) is done: typing goes on where the person typed before.
class FocusKeeper {
public:
    explicit FocusKeeper(QWidget* window) : window_(window), widget_(window->focusWidget()) {}
    ~FocusKeeper();
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    QWidget* window_;
    QPointer<QWidget> widget_;
};

// Sets a box to a stored text: the entry of that text when there is one, else the text as typed.
void RestoreBox(AutoComboBox* box, const QString& text);

// The window a question goes over: the one the person is in, else `fallback`.
QWidget* QuestionParent(QWidget* fallback);

// After an apply: the boxes spell the settings as they were taken, whatever
// case they were typed in: the family as it spells itself (the table's name
// has it), the style as the list spells it, a size in pixels as the table's
// name does ("16 PX" typed is "16px").
void SpellAsApplied(MainWidgets& w, const fc::ui::MainModel& model);

// The options' check marks as the model holds them; the row scan's items
// offered once a project or a stored setting chose that scan.
void ShowOptionMarks(MainWidgets& w, const fc::ui::MainModel& model);

// The font line, the size line (red when it is an error, the largest size
// that fits in its tool tip) and the status bar, as the model says them.
void ShowStatusTexts(MainWidgets& w, const fc::ui::MainModel& model, const std::string& fontBoxText);

// A line cut where the screen has room to show it whole: the window grows
// wider (and may be made as wide again by hand); once the lines are shorter,
// it goes back to the width they need, or the layout's own (`laidOutWidth`,
// its client area `laidOutClientWidth`).
void MakeRoomForLines(QWidget* window, MainWidgets& w, int laidOutWidth, int laidOutClientWidth);
