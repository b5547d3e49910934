/*
 * Moves settings between a text store and StoredSettings, walking the schema's entries both ways
 * and passing over those without a stored key. Four box texts are kept as they are in optional
 * members; the other settings become typed values, and a name in `stored` tells a loaded value
 * from a default. Saving goes by that list, so a text that loading rejected is not written back.
 */
#include "ui/model/StoredSettings.h"

#include "core/Text.h"

#include <algorithm>

namespace fc::ui {
namespace {

// Matching is exact: "True" or "yes" gives no value, just as an absent text does, and loading then
// keeps the default.
std::optional<bool> Flag(const std::optional<std::string>& text)
{
    if (!text) return std::nullopt;
    if (*text == "true" || *text == "1") return true;
    if (*text == "false" || *text == "0") return false;
    return std::nullopt;
}

// The box texts the window restores itself, by the schema's name.
std::optional<std::string> StoredSettings::*BoxOf(std::string_view name)
{
    if (name == "font") return &StoredSettings::fontName;
    if (name == "font-file") return &StoredSettings::fontFile;
    if (name == "style") return &StoredSettings::style;
    if (name == "size") return &StoredSettings::size;
    // A null member pointer tests false in both callers, which sends the entry on to the typed
    // `values`.
    return nullptr;
}

}  // namespace

bool StoredSettings::Has(std::string_view name) const
{
    return std::find(stored.begin(), stored.end(), name) != stored.end();
}

void StoredSettings::Take(const SettingEntry& entry, const TypedSettings& from)
{
    CopySetting(entry, values, from);
    // Taking an entry again replaces its value but lists its name only once.
    if (!Has(entry.name)) stored.emplace_back(entry.name);
}

StoredSettings LoadSettings(const SettingsStore& store)
{
    StoredSettings s;
    for (const SettingEntry& entry : SettingsSchema()) {
        if (entry.storedKey.empty()) continue;
        const std::optional<std::string> text = store.Get(std::string(entry.storedKey).c_str());
        if (!text) continue;
        if (const auto box = BoxOf(entry.name)) {
            s.*box = *text;
            continue;
        }
        switch (entry.kind) {
        case SettingKind::Text:
            // A code page that is none is no stored choice.
            if (entry.name == "code-page") {
                const auto value = TryStrToInt(*text);
                // This `continue` belongs to the `for`, not the switch: it skips the naming in
                // `stored` below.
                if (!value || !IsCodePage(*value)) continue;
            }
            entry.setText(s.values, *text);
            break;
        case SettingKind::Flag: {
            const std::optional<bool> on = Flag(text);
            if (!on) continue;
            entry.setFlag(s.values, *on);
            break;
        }
        case SettingKind::List: {
            // Lines; blank ones are no item.
            std::vector<std::string> items;
            std::size_t start = 0;
            // With `<=` a final newline yields one last blank piece: for "a\n", size 2, start goes
            // 0, 2, 3 and only "a" is kept.
            while (start <= text->size()) {
                std::size_t end = text->find('\n', start);
                if (end == std::string::npos) end = text->size();
                const std::string line = Trim(std::string_view(*text).substr(start, end - start));
                if (!line.empty()) items.push_back(line);
                start = end + 1;
            }
            entry.setList(s.values, std::move(items));
            break;
        }
        }
        s.stored.emplace_back(entry.name);
    }
    return s;
}

void SaveSettings(SettingsStore& store, const StoredSettings& s)
{
    for (const SettingEntry& entry : SettingsSchema()) {
        if (entry.storedKey.empty()) continue;
        const std::string key(entry.storedKey);
        if (const auto box = BoxOf(entry.name)) {
            if ((s.*box))
                store.Set(key.c_str(), *(s.*box));
            else if (entry.name == "font-file")
                store.Remove(key.c_str());  // a font file without one is forgotten
            continue;
        }
        // A setting not named here leaves its key untouched, so an older text in the store stays.
        if (!s.Has(entry.name)) continue;
        switch (entry.kind) {
        case SettingKind::Text: store.Set(key.c_str(), entry.text(s.values)); break;
        case SettingKind::Flag: store.Set(key.c_str(), entry.flag(s.values) ? "true" : "false"); break;
        case SettingKind::List: {
            std::string lines;
            // The newline goes in only once there is text before it: "a", then "a\nb", which
            // loading splits again.
            for (const std::string& item : entry.list(s.values)) lines += (lines.empty() ? "" : "\n") + item;
            store.Set(key.c_str(), lines);
            break;
        }
        }
    }
}

}  // namespace fc::ui
