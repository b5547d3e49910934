// A font file's name drawn in its own face by the converter's own font
// backend, for the main window's font-name preview. The window never hands
// a person's font file to the toolkit: a file it maps could be cut short
// under it (and kill the program), and a damaged copy of the family the
// window's own text uses would change that text.
#pragma once

#include "core/font/Font.h"

#include <string>

namespace fc::ui {

// `utf8Name` drawn with the font file at `pixels` pixels per em (a bitmap
// font at its own size nearest below, or its smallest), black on white, one
// bit a pixel; the bitmap is as wide as the advances and as tall as the
// face's ascent and descent. Throws Error when the file cannot be drawn
// (missing, no font, changed while it was read).
GlyphBitmap DrawFontName(const std::string& fontFile, const std::string& utf8Name, int pixels);

}  // namespace fc::ui
