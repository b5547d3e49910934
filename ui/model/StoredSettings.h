// The settings a start of the desktop program begins with: what the last
// session left, each setting under the stored-settings key the settings
// schema gives it, in a store the window supplies (QSettings in the
// program, a map in tests).
#pragma once

#include "run/SettingsSchema.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fc::ui {

namespace keys {
// The keys of the settings the tests and the window name; every other is the schema's.
inline const std::string kFontName{FindSetting("font")->storedKey};
inline const std::string kFontFile{FindSetting("font-file")->storedKey};
inline const std::string kCodePage{FindSetting("code-page")->storedKey};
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
    // The boxes' texts and the font file opened (UTF-8): the window restores these.
    std::optional<std::string> fontName, fontFile, style, size;
    // Every other setting with a stored key: its value in `values` where
    // `stored` names it (the schema's name), else the default.
    TypedSettings values;
    std::vector<std::string> stored;
    bool Has(std::string_view name) const;
    // Takes the entry's value from `from` and names it stored.
    void Take(const SettingEntry& entry, const TypedSettings& from);
};

StoredSettings LoadSettings(const SettingsStore& store);
// Writes every part that has a value; a font file without one is removed.
void SaveSettings(SettingsStore& store, const StoredSettings& settings);

}  // namespace fc::ui
