/*
 * Gives the web bindings one shared FontFiles and copies font bytes out of JavaScript.
 */
#include "web/FontFiles.h"

#include "core/Text.h"
#include "core/font/Font.h"
#include "run/Run.h"

namespace fc::web {

FontFiles& Fonts()
{
    // Created on the first call, then shared, so later calls find fonts placed earlier.
    static FontFiles files;
    return files;
}

std::string FontBytes(const emscripten::val& bytes, const std::string& fileName)
{
    const emscripten::val length = bytes["byteLength"];
    if (!length.isUndefined() && length.as<double>() > static_cast<double>(kMaxFontFileBytes))
        throw Error("Font file " + Quoted(fileName) + " is too large to be a font");
    return bytes.as<std::string>();
}

}  // namespace fc::web
