// The page's settings object: the boxes' texts and flags as JavaScript
// hands them over, read into the typed settings the one settings parser
// takes, and what the page offers (defaults, limits, lists).
#pragma once

#include "run/Run.h"
#include "run/Settings.h"
#include "web/Values.h"

#include <optional>
#include <string>
#include <vector>

namespace fc::web {

// Typed settings as the page's settings object: each setting of the schema
// under its page key.
val SettingsValue(const TypedSettings& typed);
// An option's text, or nothing when it is left out.
std::optional<std::string> Text(const val& options, const char* key);
// The settings object as the boxes' texts: whatever is left out keeps the
// parser's default. `placeGlyphFonts`: the font files the glyph settings
// name are placed from options.glyphFonts (a conversion), or left as named
// (a project written).
TypedSettings Typed(const std::string& fontPath, const val& options, bool placeGlyphFonts = true);

// Thrown with the parser's first error, as the command line exits with it.
struct Refused {
    ParsedSettings parsed;
};
ParsedSettings ParseOrThrow(const std::string& fontPath, const val& options);
val RefusedFailure(const Refused& r);

std::vector<std::string> Texts(const std::vector<SettingMessage>& messages);
// The command line's warning lines: the settings' first, then the table's.
std::vector<std::string> Warnings(const ParsedSettings& parsed, const std::vector<std::string>& table);

// A converted table for the page: its bytes, names and warnings.
val Converted(const std::string& text, const TableNames& names, const std::string& fontName,
              const std::vector<std::string>& warnings);
// The same with the table's size in flash.
val Converted(const Conversion& conversion, const std::vector<std::string>& warnings);

}  // namespace fc::web
