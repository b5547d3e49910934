// An opened font file's family as an entry of the font box: put in its
// place, sorted without regard to case, where the box lacks it, and
// selected (the preview label draws the name from the file itself; the
// file is never handed to the toolkit). One opened file at a time: once its settings are
// taken, Keep lets the entry the previous file added go; when they are not,
// Drop takes this one out again.
#pragma once

#include <QString>

class AutoComboBox;

class FontBoxEntries {
public:
    explicit FontBoxEntries(AutoComboBox& box) : box_(box) {}

    struct Entry {
        QString family;
        QString previous;  // the entry the previous file added
        bool added = false;  // put in for this file
        QString before;  // the box's text before it was selected
        int beforeIndex = -1;  // and its entry
    };
    Entry Select(const QString& family);
    void Keep(const Entry& entry);
    void Drop(const Entry& entry);
    // The family of a font file the last session left opened, as an entry
    // when the box lacks it (not selected).
    void AddStored(const QString& family);

private:
    void Remove(const QString& entry);

    AutoComboBox& box_;
    QString added_;  // the entry an opened file added (not an installed family)
};
