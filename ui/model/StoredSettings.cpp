/*
 * Moves the settings between optional fields and the text values of a key-value store. A missing
 * key, or a flag or code page that cannot be read, leaves its field empty. Saving skips an empty
 * field, so the value already stored stays; the font file is the exception.
 */
#include "ui/model/StoredSettings.h"

#include "core/Text.h"

namespace fc::ui {
namespace {

// Any other spelling, "TRUE" included, counts as not stored rather than as false.
std::optional<bool> Flag(const std::optional<std::string>& text)
{
    if (!text) return std::nullopt;
    if (*text == "true" || *text == "1") return true;
    if (*text == "false" || *text == "0") return false;
    return std::nullopt;
}

}  // namespace

StoredSettings LoadSettings(const SettingsStore& store)
{
    StoredSettings s;
    s.fontName = store.Get(keys::kFontName);
    s.fontFile = store.Get(keys::kFontFile);
    s.style = store.Get(keys::kStyle);
    s.size = store.Get(keys::kSize);
    s.range = store.Get(keys::kRange);
    s.cdataTable = Flag(store.Get(keys::kCdataTable));
    s.fixedWidth = Flag(store.Get(keys::kFixedWidth));
    s.tabularDigits = Flag(store.Get(keys::kTabularDigits));
    if (const auto text = store.Get(keys::kGlyphs)) {
        // Lines; blank ones are no setting.
        std::vector<std::string> glyphs;
        std::size_t start = 0;
        // Start may equal the size: the last pass then sees an empty line and drops it. An empty
        // value thus gives an empty list, which differs from a missing key.
        while (start <= text->size()) {
            std::size_t end = text->find('\n', start);
            if (end == std::string::npos) end = text->size();
            const std::string line = Trim(std::string_view(*text).substr(start, end - start));
            if (!line.empty()) glyphs.push_back(line);
            start = end + 1;
        }
        s.glyphs = std::move(glyphs);
    }
    s.budget = store.Get(keys::kBudget);
    if (const auto text = store.Get(keys::kCodePage))
        if (const auto value = TryStrToInt(*text); value && IsCodePage(*value)) s.codePage = *value;
    return s;
}

void SaveSettings(SettingsStore& store, const StoredSettings& s)
{
    const auto text = [&](const char* key, const std::optional<std::string>& value) {
        if (value) store.Set(key, *value);
    };
    const auto flag = [&](const char* key, const std::optional<bool>& value) {
        if (value) store.Set(key, *value ? "true" : "false");
    };
    text(keys::kFontName, s.fontName);
    // An absent font file must erase its key, or the file of an earlier session would come back at
    // the next load.
    if (s.fontFile)
        store.Set(keys::kFontFile, *s.fontFile);
    else
        store.Remove(keys::kFontFile);
    text(keys::kStyle, s.style);
    text(keys::kSize, s.size);
    text(keys::kRange, s.range);
    flag(keys::kCdataTable, s.cdataTable);
    flag(keys::kFixedWidth, s.fixedWidth);
    if (s.codePage) store.Set(keys::kCodePage, std::to_string(*s.codePage));
    flag(keys::kTabularDigits, s.tabularDigits);
    if (s.glyphs) {
        std::string lines;
        // The newline goes between entries, as LoadSettings splits them. An empty list is stored
        // as empty text, so a cleared list replaces the old one.
        for (const std::string& glyph : *s.glyphs) lines += (lines.empty() ? "" : "\n") + glyph;
        store.Set(keys::kGlyphs, lines);
    }
    text(keys::kBudget, s.budget);
}

}  // namespace fc::ui
