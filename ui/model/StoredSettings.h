// The settings a start of the desktop program begins with: what the last
// session left, each under its key (declared here once), in a store the
// window supplies (QSettings in the program, a map in tests).
#pragma once

#include "core/Converter.h"

#include <optional>
#include <string>
#include <vector>

namespace fc::ui {

namespace keys {
inline constexpr const char* kFontName = "font/name";
inline constexpr const char* kFontFile = "font/file";
inline constexpr const char* kStyle = "font/style";
inline constexpr const char* kSize = "font/size";
inline constexpr const char* kRange = "range";
inline constexpr const char* kCdataTable = "options/cdataTable";
inline constexpr const char* kFixedWidth = "options/fixedWidth";
inline constexpr const char* kCodePage = "options/codePage";
inline constexpr const char* kTabularDigits = "options/tabularDigits";
inline constexpr const char* kGlyphs = "glyphs";  // one glyph setting a line
inline constexpr const char* kBudget = "budget";
inline constexpr const char* kWindowCorner = "window/client";
}  // namespace keys

// Texts by key; a key that was never stored has no value.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<std::string> Get(const char* key) const = 0;
    virtual void Set(const char* key, const std::string& value) = 0;
    virtual void Remove(const char* key) = 0;
};

// What a session stores; absent parts leave the first show's choice.
struct StoredSettings {
    std::optional<std::string> fontName, fontFile, style, size, range;  // UTF-8
    std::optional<bool> cdataTable, fixedWidth, tabularDigits;
    std::optional<int> codePage;
    std::optional<std::vector<std::string>> glyphs;
    std::optional<std::string> budget;
};

StoredSettings LoadSettings(const SettingsStore& store);
// Writes every part that has a value; a font file without one is removed.
void SaveSettings(SettingsStore& store, const StoredSettings& settings);

}  // namespace fc::ui
