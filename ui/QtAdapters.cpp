/*
 * Converts between Qt's types and the 8-bit strings of the rest of the program, for file names,
 * clipboard text and stored settings. The two file name functions are a pair and must stay each
 * other's inverse on a platform. The settings calls all go through the one QSettings object the
 * store owns.
 */
#include "ui/QtAdapters.h"

#include "core/Text.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSettings>

std::string FileNameToStd(const QString& path)
{
#ifdef _WIN32
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString FileNameFromStd(const std::string& path)
{
#ifdef _WIN32
    return QString::fromStdString(path);
#else
    return QFile::decodeName(QByteArray::fromStdString(path));
#endif
}

QString QtClipboard::EightBitFormat(int codePage)
{
    return QStringLiteral("text/plain;charset=windows-%1").arg(codePage);
}

void QtClipboard::SetText(const std::string& text, int codePage)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) throw fc::Error("Cannot open clipboard");
    // Unicode text for every receiver that reads it (the platform's plain
    // text), the same as UTF-8 by name, and the table's own bytes, as the
    // file holds them, under the code page's name: the platform's 8-bit
    // forms (X11 STRING is Latin-1) cannot hold every code page's characters.
    const QString unicode = QString::fromStdString(fc::CodePageToUtf8(text, codePage));
    // One object carries all the forms, because each setMimeData replaces what the clipboard held
    // before.
    auto* data = new QMimeData;
    data->setText(unicode);
    data->setData(QStringLiteral("text/plain;charset=utf-8"), unicode.toUtf8());
    // Not converted: in code page 1252 an "é" stays the single byte E9 here, while the UTF-8 form
    // holds C3 A9.
    data->setData(EightBitFormat(codePage), QByteArray::fromStdString(text));
    // The clipboard takes ownership of data, so it is not deleted here.
    clipboard->setMimeData(data);
}

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("font-converter"), QStringLiteral("font-converter")))
{}

// Defined here, where QSettings is a complete type; the header only declares it, and unique_ptr
// cannot delete it there.
QtSettingsStore::~QtSettingsStore() = default;

std::optional<std::string> QtSettingsStore::Get(const char* key) const
{
    const QString name = QString::fromLatin1(key);
    // Tells a key never stored from one stored with an empty value.
    if (!settings_->contains(name)) return std::nullopt;
    return settings_->value(name).toString().toStdString();
}

void QtSettingsStore::Set(const char* key, const std::string& value)
{
    settings_->setValue(QString::fromLatin1(key), QString::fromStdString(value));
}

void QtSettingsStore::Remove(const char* key)
{
    settings_->remove(QString::fromLatin1(key));
}

std::optional<QPoint> QtSettingsStore::WindowCorner() const
{
    const QString name = QString::fromLatin1(fc::ui::keys::kWindowCorner);
    // Without this check a missing corner would read as (0, 0), which is a valid position.
    if (!settings_->contains(name)) return std::nullopt;
    return settings_->value(name).toPoint();
}

void QtSettingsStore::SetWindowCorner(const QPoint& corner)
{
    settings_->setValue(QString::fromLatin1(fc::ui::keys::kWindowCorner), corner);
}

void QtSettingsStore::Sync()
{
    // QSettings may hold changes back for a while; this writes them out now.
    settings_->sync();
}
