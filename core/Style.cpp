/*
 * Gives each font style its two spellings and reads a typed one back. ParseStyle and StyleList
 * both walk kStyles and use StyleName, so a style is accepted and listed only if it is in both.
 */
#include "core/Style.h"

#include "core/Text.h"

namespace fc {

std::string StyleName(FontStyle style)
{
    switch (style) {
    case FontStyle::Regular: return "Regular";
    case FontStyle::Italic: return "Italic";
    case FontStyle::Bold: return "Bold";
    case FontStyle::BoldItalic: return "Bold Italic";
    }
    return "Regular";
}

std::string StyleWord(FontStyle style)
{
    switch (style) {
    case FontStyle::Regular: return "";
    case FontStyle::Italic: return "Italic";
    case FontStyle::Bold: return "Bold";
    case FontStyle::BoldItalic: return "BoldItalic";
    }
    return "";
}

std::optional<FontStyle> ParseStyle(std::string_view text)
{
    // Words separated by single blanks, whatever blanks were typed.
    std::string words;
    // Each round takes one word and trims the rest, so rest starts on a non-blank and the loop
    // moves on.
    for (std::string_view rest = TrimView(text); !rest.empty();) {
        std::size_t end = 0;
        while (end < rest.size() && static_cast<unsigned char>(rest[end]) > 32) ++end;
        if (!words.empty()) words += ' ';
        words += rest.substr(0, end);
        rest = TrimView(rest.substr(end));
    }
    // "BoldItalic" without a blank matches nothing here, nor does empty text.
    for (const FontStyle style : kStyles)
        if (EqualNoCase(words, StyleName(style))) return style;
    return std::nullopt;
}

std::string StyleList()
{
    std::string list;
    for (const FontStyle style : kStyles) list += (list.empty() ? "" : ", ") + StyleName(style);
    return list;
}

}  // namespace fc
