// Values for JavaScript: bytes, lists, the settings' messages, failures and
// pictures, as every binding hands them to the page.
#pragma once

#include "run/Settings.h"
#include "writer/TableEdit.h"

#include <emscripten/val.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fc::web {

using emscripten::val;

// A Uint8Array holding a copy of the bytes.
val Bytes(const std::string& bytes);
val Bytes(const std::vector<std::uint8_t>& bytes);
val Strings(const std::vector<std::string>& items);
// The name of a setting's box on the page.
const char* FieldName(SettingField field);
// [{ field, message }] for the page to put each message by its box.
val Messages(const std::vector<SettingMessage>& messages);
// A failure as the command line reports it: `usage` for what it exits 2
// with (a setting refused), `conversion` for what it exits 1 with.
val Failure(const std::string& message, bool usage, const std::vector<std::string>& warnings = {});
// A list of codes from JavaScript, and one for it.
std::vector<int> Codes(const val& list);
val CodeList(const std::vector<int>& codes);
// A picture of a fix or of a fresh drawing: its width and rows, the rows
// above its baseline, and one byte a pixel (1 for ink), row by row.
val Pixels(const GlyphPixels& pixels, int baseline);

}  // namespace fc::web
