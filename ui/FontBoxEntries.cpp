/*
 * Lets an opened font file's family stand in the font box, with added_ naming the entry to take
 * out later. Select changes the box but not added_; the caller then settles it with Keep or Drop,
 * passing back the same Entry.
 */
#include "ui/FontBoxEntries.h"

#include "ui/Controls.h"

#include <QSignalBlocker>

FontBoxEntries::Entry FontBoxEntries::Select(const QString& family)
{
    Entry entry;
    entry.family = family;
    entry.previous = added_;
    int index = box_.findText(family, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    entry.added = index < 0;
    if (entry.added) {
        index = 0;
        while (index < box_.count() && box_.itemText(index).compare(family, Qt::CaseInsensitive) < 0) ++index;
        const QSignalBlocker quiet(&box_);
        box_.insertItem(index, family);
    }
    // Read after the insertion, so beforeIndex counts the new entry.
    entry.before = box_.currentText();
    entry.beforeIndex = box_.ItemIndex();
    box_.SetItemIndex(index);
    return entry;
}

void FontBoxEntries::Keep(const Entry& entry)
{
    if (!entry.previous.isEmpty() && entry.previous != entry.family) Remove(entry.previous);
    // When the same file's family is chosen again, it was found and not added, and added_ must go
    // on naming it.
    if (entry.added)
        added_ = entry.family;
    else if (entry.previous != entry.family)
        added_.clear();
}

void FontBoxEntries::Drop(const Entry& entry)
{
    if (entry.added) Remove(entry.family);
}

void FontBoxEntries::AddStored(const QString& family)
{
    if (box_.IndexOfNoCase(family) >= 0) return;
    box_.addItem(family);
    added_ = family;
}

void FontBoxEntries::Remove(const QString& entry)
{
    const int at = box_.findText(entry, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at < 0) return;
    const QSignalBlocker quiet(&box_);
    // Removing the current entry would change the text, so it is put back.
    const QString current = box_.currentText();
    box_.removeItem(at);
    box_.setEditText(current);
}
