// The four styles by name: "Regular", "Bold", "Italic", "Bold Italic", the
// spelling of the style list, and the style word table names carry.
#pragma once

#include "core/font/Font.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace fc {

inline constexpr std::array<FontStyle, 4> kStyles = {FontStyle::Regular, FontStyle::Bold, FontStyle::Italic,
                                                     FontStyle::BoldItalic};

// "Regular", "Bold", "Italic", "Bold Italic".
std::string StyleName(FontStyle style);
// The style word of table names and the font line: "", "Bold", "Italic", "BoldItalic".
std::string StyleWord(FontStyle style);
// A style as a person types it: the list's words in any case, blanks
// around and between the words not counted ("bold", " Bold  Italic ").
std::optional<FontStyle> ParseStyle(std::string_view text);
// "Regular, Bold, Italic, Bold Italic", for messages.
std::string StyleList();

}  // namespace fc
