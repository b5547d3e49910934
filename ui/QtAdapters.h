// What the model reaches through interfaces, on Qt: the system clipboard
// and the stored settings (QSettings in the user's configuration folder).
#pragma once

#include "run/Delivery.h"
#include "ui/model/StoredSettings.h"

#include <QPoint>

#include <memory>
#include <optional>

class QSettings;
class QString;

// A file name as the converter's functions take it: UTF-8 on Windows, where
// they reach the system through UTF-16 (QFile::encodeName would give the
// ANSI code page there, which loses letters), the system's own bytes
// elsewhere. And back.
std::string FileNameToStd(const QString& path);
QString FileNameFromStd(const std::string& path);

// Puts the delivered text on the system clipboard (8-bit text read in its
// code page): as Unicode plain text, as UTF-8 by name, and as its own bytes
// under EightBitFormat.
class QtClipboard : public fc::Clipboard {
public:
    void SetText(const std::string& text, int codePage) override;
    // "text/plain;charset=windows-1252": the table's bytes as a file holds them.
    static QString EightBitFormat(int codePage);
};

// The stored settings of "font-converter", in the platform's own format.
class QtSettingsStore : public fc::ui::SettingsStore {
public:
    QtSettingsStore();
    ~QtSettingsStore() override;
    std::optional<std::string> Get(const char* key) const override;
    void Set(const char* key, const std::string& value) override;
    void Remove(const char* key) override;
    // Where the main window's client area was.
    std::optional<QPoint> WindowCorner() const;
    void SetWindowCorner(const QPoint& corner);
    void Sync();

private:
    std::unique_ptr<QSettings> settings_;
};
