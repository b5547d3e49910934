// The converter as JavaScript sees it: every call from the web page and from
// converter.js into the C++ code goes through the bindings of this folder,
// each file binding one part: SettingsObject.cpp the settings object and
// what the page offers, ConversionBinding.cpp the conversions,
// ProjectBinding.cpp the projects, and this file reading a table back and
// the text box. They hold no rule of their own: settings go through the one
// settings parser (fc::ParseSettings), conversions through the conversion
// session (session/Session.h), include files through fc::ReadIncludeText and
// fc::ReadIncludeFile, so every message is the one the command line and the
// desktop program give.
//
// Bytes (fonts, include files) arrive as std::string from a Uint8Array, which
// embind copies byte for byte, and are written into the in-memory file
// system, so that they are read as the command line reads a file. Settings
// arrive as a plain object of texts, flags and lists under the page keys of
// the settings schema (settingsSchema() lists them), the bytes of each font
// file the glyph settings name (glyphFonts) and a program (program: its
// bytes; programName); a setting left out is the parser's default.
#include "core/Text.h"
#include "preview/Picture.h"
#include "run/InputFile.h"
#include "writer/Reader.h"
#include "web/Values.h"

#include <emscripten/bind.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace fc::web {
namespace {

// ---- reading a table back ----

// check(bytes, fileName, codePage): as --check reports it. The text is read
// through the command line's own reader, from a file of the in-memory file
// system, so that its limit refuses it with the same words; a script hands
// over at most one byte past the limit (converter.js does), enough for the
// refusal. Messages quote the file's 8-bit text, shown in the code page.
val Check(const std::string& bytes, const std::string& fileName, int codePage)
{
    namespace fs = std::filesystem;
    const fs::path dir = "/check";
    fs::create_directories(dir);
    // Read from the folder as the command line reads a name in the current
    // folder; "-" would be standard input there, and a name with "/" is none.
    std::string name = fileName;
    std::replace(name.begin(), name.end(), '/', '_');
    if (name.empty() || name == "." || name == "..") name = "include";
    const std::string shown = name == "-" ? "./-" : name;
    std::error_code ec;
    fs::remove_all(dir / name, ec);
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::string text;
    std::string error;
    const std::string cwd = fs::current_path().string();
    fs::current_path(dir);
    try {
        text = fc::ReadIncludeText(shown);
    } catch (const std::exception& e) {
        error = e.what();
    }
    fs::current_path(cwd);
    fs::remove(dir / name, ec);

    val out = val::object();
    if (!error.empty()) {
        out.set("ok", false);
        out.set("error", error);
        out.set("summary", std::string());
        out.set("problems", val::array());
        out.set("moreProblems", 0);
        out.set("glyphs", 0);
        out.set("tableName", std::string());
        return out;
    }
    const fc::DecodedTable table = fc::ReadIncludeFile(text);
    val problems = val::array();
    // The first cause first, as --check lists them.
    for (const fc::ReadProblem& p : fc::ReadingOrder(table)) {
        val problem = val::object();
        problem.set("line", p.line);
        problem.set("kind", p.kind == fc::ReadProblem::Kind::Warning ? "warning" : "error");
        problem.set("message", fc::CodePageToUtf8(p.message, codePage));
        problems.call<void>("push", problem);
    }
    out.set("ok", table.Valid());
    out.set("error", std::string());
    out.set("summary", table.Valid() ? fc::Summary(table) : std::string());
    out.set("problems", problems);
    out.set("moreProblems", static_cast<double>(table.moreProblems));
    out.set("glyphs", static_cast<int>(table.glyphs.size()));
    out.set("tableName", fc::CodePageToUtf8(table.name, codePage));
    return out;
}

val Image(const fc::Picture& picture)
{
    // RGBA straight into the JavaScript array, a row at a time: a large
    // picture is not held twice in the module's memory, which never shrinks.
    const std::size_t width = static_cast<std::size_t>(std::max(picture.width, 0));
    const std::size_t height = static_cast<std::size_t>(std::max(picture.height, 0));
    val data = val::global("Uint8Array").new_(static_cast<double>(width * height * 4));
    std::vector<std::uint8_t> row(width * 4);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const fc::Rgb& p = picture.pixels[y * width + x];
            row[4 * x] = p.r;
            row[4 * x + 1] = p.g;
            row[4 * x + 2] = p.b;
            row[4 * x + 3] = 255;
        }
        data.call<void>("set", emscripten::typed_memory_view(row.size(), row.data()),
                        static_cast<double>(y * width * 4));
    }
    val out = val::object();
    out.set("width", picture.width);
    out.set("height", picture.height);
    out.set("data", data);
    return out;
}

// The --preview picture of whatever the text decodes to.
val Preview(const std::string& bytes)
{
    const fc::DecodedTable table = fc::ReadIncludeFile(bytes);
    if (table.glyphs.empty()) return val::null();
    return Image(fc::DrawPreview(table));
}

// A whole number from first to last, or the message that says the limit.
std::string OutOfRange(const char* what, double value, int first, int last, const char* unit)
{
    if (std::isfinite(value) && value == std::floor(value) && value >= first && value <= last) return {};
    return std::string(what) + " must be a whole number from " + std::to_string(first) + " to " + std::to_string(last) +
           unit;
}

// Text (UTF-8, written in the code page) as the display draws it, in a
// frame of frameWidth x frameHeight display pixels, as large as the desktop
// program's Preview draws it and no larger. { error } for a frame or
// magnification past the limits, before anything is allocated.
val DisplayText(const std::string& bytes, const std::string& text, int codePage, double magnification,
                double frameWidth, double frameHeight)
{
    std::string error = OutOfRange("The magnification", magnification, 1, fc::kMaxMagnification, "");
    if (error.empty()) error = OutOfRange("The frame width", frameWidth, 1, fc::kMaxDisplayFrame, " display pixels");
    if (error.empty()) error = OutOfRange("The frame height", frameHeight, 1, fc::kMaxDisplayFrame, " display pixels");
    if (error.empty()) {
        // The picture's bytes in 64 bits, within what the module's memory can hold.
        const std::int64_t m = static_cast<std::int64_t>(magnification);
        const std::int64_t pixels =
            (static_cast<std::int64_t>(frameWidth) * m + 2) * (static_cast<std::int64_t>(frameHeight) * m + 2);
        if (pixels * static_cast<std::int64_t>(sizeof(fc::Rgb) + 4) > (std::int64_t{1} << 31))
            error =
                "The display picture would need " + std::to_string(pixels) + " pixels, more than this page can hold";
    }
    if (!error.empty()) {
        val out = val::object();
        out.set("error", error);
        return out;
    }
    try {
        const fc::DecodedTable table = fc::ReadIncludeFile(bytes);
        return Image(fc::DrawText(table, fc::Utf8ToCodePage(text, codePage), static_cast<int>(magnification),
                                  static_cast<int>(frameWidth), static_cast<int>(frameHeight)));
    } catch (const std::exception& e) {
        val out = val::object();
        out.set("error", std::string(e.what()));
        return out;
    }
}

// ---- the text box ----

std::string DecodeText(const std::string& bytes, int codePage)
{
    return fc::CodePageToUtf8(bytes, codePage);
}

val EncodeText(const std::string& text, int codePage)
{
    return Bytes(fc::Utf8ToCodePage(text, codePage));
}

// A count as every front end writes it: "1,718". Counts only (the page's
// sizes and byte counts), never below 0.
std::string GroupedNumber(double count)
{
    return fc::GroupedNumber(count > 0 ? static_cast<std::size_t>(count) : 0);
}

}  // namespace
}  // namespace fc::web

EMSCRIPTEN_BINDINGS(tables)
{
    emscripten::function("check", &fc::web::Check);
    emscripten::function("preview", &fc::web::Preview);
    emscripten::function("displayText", &fc::web::DisplayText);
    emscripten::function("decodeText", &fc::web::DecodeText);
    emscripten::function("encodeText", &fc::web::EncodeText);
    emscripten::function("groupedNumber", &fc::web::GroupedNumber);
}
