// Settings as a person types them, through the one settings parser and the
// whole conversion, the way the front ends run them: the tests' shorthand for
// "convert these texts".
#pragma once

#include "run/Run.h"

#include <string>
#include <utility>

namespace fc::test {

// The validated request of typed settings; the parser's first message as an
// fc::Error when it refuses them.
inline ConversionRequest RequestOf(const TypedSettings& typed)
{
    ParsedSettings parsed = ParseSettings(typed);
    if (!parsed.Ok()) throw Error(parsed.FirstError());
    return std::move(*parsed.request);
}

// Typed settings for a font file.
inline TypedSettings FileSettings(std::string file, std::string size, std::string range, std::string style = "Regular",
                                  Options options = {})
{
    TypedSettings typed;
    typed.fontFile = std::move(file);
    typed.size = std::move(size);
    typed.range = std::move(range);
    typed.style = std::move(style);
    typed.options = options;
    return typed;
}

// Table options in one call, for the tables of case lists.
inline Options With(TableForm form, Scan scan, bool fixed)
{
    return Options{form, scan, fixed};
}

// A named table of a data-driven test.
struct TableCase {
    const char* label;
    TypedSettings typed;
};

// The include text the settings convert to.
inline std::string ConvertText(const TypedSettings& typed, const FontOpener& opener = OpenFont)
{
    return Convert(RequestOf(typed), opener).text;
}

}  // namespace fc::test
