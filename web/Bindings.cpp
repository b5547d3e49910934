// The converter as JavaScript sees it: every call from the web page and from
// converter.js into the C++ code goes through this file, so that the page
// follows the command line's settings parser and conversion path wherever
// they move.
//
// Bytes (fonts, include files) arrive as std::string from a Uint8Array, which
// embind copies byte for byte. Settings arrive as a plain object of texts and flags (size, style, range,
// codePage, dpi, cdata, fixedWidth, scanX) and are checked by the command
// line's own parser, so every message is the command line's. Font bytes are
// written into the in-memory file system and converted as --font-file
// converts a file.
#include "cli/CliOptions.h"
#include "core/Canvas.h"
#include "core/Converter.h"
#include "core/Text.h"
#include "preview/Picture.h"
#include "run/Run.h"
#include "writer/Reader.h"
#include "writer/Writer.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using emscripten::val;

namespace {

// ---- values for JavaScript ----

val Bytes(const std::string& bytes)
{
    // A copy: the view into the wasm memory dies with the string.
    return val::global("Uint8Array")
        .new_(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data())));
}

val Bytes(const std::vector<std::uint8_t>& bytes)
{
    return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

val Strings(const std::vector<std::string>& items)
{
    val list = val::array();
    for (const std::string& item : items) list.call<void>("push", val(item));
    return list;
}

// A failure as the command line reports it: `usage` for what it exits 2 with.
val Failure(const std::string& message, bool usage)
{
    val out = val::object();
    out.set("ok", false);
    out.set("error", message);
    out.set("kind", usage ? "usage" : "conversion");
    return out;
}

// ---- fonts handed over as bytes ----

// Each distinct font gets a folder of its own under /fonts, kept under its
// own file name: the canvas caches faces by path, and a font without a
// family name is named after its file, as with --font-file. The same bytes
// under the same name come back to the same path, so the cache serves them.
class FontFiles {
public:
    std::string Place(const std::string& bytes, const std::string& fileName)
    {
        const std::uint64_t hash = Hash(bytes);
        for (auto it = files_.begin(); it != files_.end(); ++it) {
            if (it->name == fileName && it->size == bytes.size() && it->hash == hash && Read(it->path) == bytes) {
                std::rotate(files_.begin(), it, std::next(it));
                return files_.front().path;
            }
        }
        namespace fs = std::filesystem;
        const fs::path dir = fs::path("/fonts") / std::to_string(++serial_);
        fs::create_directories(dir);
        const std::string path = (dir / SafeName(fileName)).string();
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        files_.push_front({path, fileName, bytes.size(), hash});
        // An open face keeps its own copy of the file; an old path is never
        // used again, so its file can go.
        while (files_.size() > kKept) {
            std::error_code ec;
            fs::remove_all(fs::path(files_.back().path).parent_path(), ec);
            files_.pop_back();
        }
        return path;
    }

    // The message as the command line gives it for the file in its folder:
    // "Font file 'x.ttf' ..." rather than the in-memory path.
    std::string Shown(std::string message) const
    {
        for (const Placed& f : files_) {
            const std::string name = std::filesystem::path(f.path).filename().string();
            for (std::size_t at; (at = message.find(f.path)) != std::string::npos;)
                message.replace(at, f.path.size(), name);
        }
        return message;
    }

private:
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }
    // FNV-1a: most fonts handed over differ here, without reading a file back.
    static std::uint64_t Hash(const std::string& bytes)
    {
        std::uint64_t h = 14695981039346656037ull;
        for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h;
    }
    // A browser's file name holds no '/', a script's might.
    static std::string SafeName(std::string name)
    {
        for (char& c : name)
            if (c == '/') c = '_';
        if (name.empty() || name == "." || name == "..") name = "font";
        return name;
    }

    struct Placed {
        std::string path;
        std::string name;
        std::size_t size;
        std::uint64_t hash;
    };
    static constexpr std::size_t kKept = 4;
    std::deque<Placed> files_;
    int serial_ = 0;
};

FontFiles& Fonts()
{
    static FontFiles files;
    return files;
}

// ---- settings ----

std::optional<std::string> Text(const val& options, const char* key)
{
    const val v = options[key];
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return v.as<std::string>();
}

bool Flag(const val& options, const char* key)
{
    const val v = options[key];
    return !v.isUndefined() && !v.isNull() && v.as<bool>();
}

// The settings as the command line's arguments, for its parser: whatever it
// refuses is refused here with the same words.
fc::cli::CliOptions ParseSettings(const std::string& fontPath, const val& options)
{
    std::vector<std::string> args{"--font-file", fontPath};
    const auto add = [&](const char* key, const char* option) {
        if (const auto value = Text(options, key)) {
            args.emplace_back(option);
            args.push_back(*value);
        }
    };
    add("size", "--size");
    add("style", "--style");
    add("range", "--range");
    add("codePage", "--codepage");
    add("dpi", "--dpi");
    if (Flag(options, "cdata")) args.emplace_back("--cdata");
    if (Flag(options, "fixedWidth")) args.emplace_back("--fixed-width");
    if (Flag(options, "scanX")) args.emplace_back("--scan-x");
    const std::vector<std::string_view> views(args.begin(), args.end());
    return fc::cli::ParseCommandLine(views);
}

// The table's name as a file name takes it (UTF-8).
std::string TableNameText(const fc::TableNames& names, fc::FontStyle style, int codePage)
{
    return fc::CodePageToUtf8(fc::TableName(names, style), codePage);
}

val Converted(const std::string& text, const std::string& tableName)
{
    val out = val::object();
    out.set("ok", true);
    out.set("bytes", Bytes(text));
    out.set("tableName", tableName);
    // The command line warns only of a font name drawn by a substitute,
    // which a font file never is.
    out.set("warnings", val::array());
    return out;
}

// convert(fontBytes, fileName, options): the whole table at once, as
// font-converter-cli --font-file writes it.
val Convert(const std::string& font, const std::string& fileName, const val& options)
{
    FontFiles& fonts = Fonts();
    try {
        const std::string path = fonts.Place(font, fileName);
        const fc::cli::CliOptions opt = ParseSettings(path, options);
        fc::TableNames names;
        const std::string text = fc::ConvertToText(opt.settings, opt.options, opt.rangeText, fc::OpenFont, &names);
        fc::FontStyle style = fc::FontStyle::Regular;
        fc::StyleFromName(opt.settings.StyleText, style);
        return Converted(text, TableNameText(names, style, opt.settings.CodePage));
    } catch (const fc::cli::UsageError& e) {
        return Failure(fonts.Shown(e.what()), true);
    } catch (const std::exception& e) {
        return Failure(fonts.Shown(e.what()), false);
    }
}

// ---- a conversion the page watches, glyph by glyph ----

// Keeps what the desktop program's status line would show.
class StatusView final : public fc::ConverterView {
public:
    void ShowStatus(const std::string& message) override { status = message; }
    std::string status;
};

// The desktop program's run: apply, measure, then one glyph per step with
// the enlarged grid updated; the table is written after the last one.
class Conversion {
public:
    Conversion() : conv_(&view_), run_(conv_, out_) {}

    val Begin(const std::string& font, const std::string& fileName, const val& options)
    {
        FontFiles& fonts = Fonts();
        try {
            const std::string path = fonts.Place(font, fileName);
            const fc::cli::CliOptions opt = ParseSettings(path, options);
            settings_ = opt.settings;
            conv_.Opt = opt.options;
            conv_.RangeText = opt.rangeText;
            fc::ApplyFontSettings(conv_, settings_);
            const fc::MeasureOutcome outcome = conv_.MeasureGlyphs();
            if (outcome != fc::MeasureOutcome::Fits) throw fc::Error(fc::MeasureProblem(outcome));
            out_.Clear();
            run_.Begin(settings_);
            done_ = false;
            val out = State();
            out.set("ok", true);
            return out;
        } catch (const fc::cli::UsageError& e) {
            return Failure(fonts.Shown(e.what()), true);
        } catch (const std::exception& e) {
            return Failure(fonts.Shown(e.what()), false);
        }
    }

    // Converts up to `count` glyphs; the state after the last of them.
    val Step(int count)
    {
        try {
            for (int i = 0; i < count && !done_; ++i) {
                switch (run_.Step()) {
                case fc::ConversionRun::Tick::Converted: break;
                case fc::ConversionRun::Tick::Completed: done_ = true; break;
                case fc::ConversionRun::Tick::Aborted: throw fc::Error("Conversion aborted");
                }
            }
            val out = State();
            out.set("ok", true);
            return out;
        } catch (const std::exception& e) {
            return Failure(Fonts().Shown(e.what()), false);
        }
    }

    // The enlarged grid: cols x rows marks, 0 blank, 1 ink, 2 not scanned yet.
    val Grid() const
    {
        const int cols = conv_.Preview.Cols(), rows = conv_.Preview.Rows();
        std::vector<std::uint8_t> marks(static_cast<std::size_t>(cols) * rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                marks[static_cast<std::size_t>(r) * cols + c] = static_cast<std::uint8_t>(conv_.Preview.At(c, r));
        val out = val::object();
        out.set("cols", cols);
        out.set("rows", rows);
        out.set("marks", Bytes(marks));
        return out;
    }

    val Result() const
    {
        if (!done_) return Failure("The conversion has not finished", false);
        return Converted(out_.Text(), TableNameText(run_.Names(), conv_.Font.style, settings_.CodePage));
    }

private:
    val State() const
    {
        val out = val::object();
        out.set("done", done_);
        out.set("index", conv_.CurrentIndex);
        out.set("count", static_cast<int>(conv_.Items.size()));
        const int last = conv_.CurrentIndex - 1;
        out.set("code", last >= 0 && last < static_cast<int>(conv_.Items.size())
                            ? static_cast<int>(conv_.Items[static_cast<std::size_t>(last)].Code)
                            : -1);
        out.set("status", view_.status);
        return out;
    }

    StatusView view_;
    fc::Converter conv_;
    fc::OutputText out_;
    fc::ConversionRun run_;
    fc::Settings settings_;
    bool done_ = false;
};

// ---- reading a table back ----

// check(bytes, codePage): as --check reports it. Messages quote the file's
// 8-bit text, shown in the code page.
val Check(const std::string& bytes, int codePage)
{
    const fc::DecodedTable table = fc::ReadIncludeFile(bytes);
    val problems = val::array();
    for (const fc::ReadProblem& p : table.problems) {
        val problem = val::object();
        problem.set("line", p.line);
        problem.set("kind", p.kind == fc::ReadProblem::Kind::Warning ? "warning" : "error");
        problem.set("message", fc::CodePageToUtf8(p.message, codePage));
        problems.call<void>("push", problem);
    }
    val out = val::object();
    out.set("ok", table.Valid());
    out.set("summary", table.Valid() ? fc::Summary(table) : std::string());
    out.set("problems", problems);
    out.set("glyphs", static_cast<int>(table.glyphs.size()));
    out.set("tableName", fc::CodePageToUtf8(table.name, codePage));
    return out;
}

val Image(const fc::Picture& picture)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(picture.width) * picture.height * 4);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        rgba[4 * i] = picture.pixels[i].r;
        rgba[4 * i + 1] = picture.pixels[i].g;
        rgba[4 * i + 2] = picture.pixels[i].b;
        rgba[4 * i + 3] = 255;
    }
    val out = val::object();
    out.set("width", picture.width);
    out.set("height", picture.height);
    out.set("data", Bytes(rgba));
    return out;
}

// The --preview picture of whatever the text decodes to.
val Preview(const std::string& bytes)
{
    const fc::DecodedTable table = fc::ReadIncludeFile(bytes);
    if (table.glyphs.empty()) return val::null();
    return Image(fc::DrawPreview(table));
}

// Text (UTF-8, written in the code page) as the display draws it, in a
// frame of frameWidth x frameHeight display pixels.
val DisplayText(const std::string& bytes, const std::string& text, int codePage, int magnification, int frameWidth,
                int frameHeight)
{
    const fc::DecodedTable table = fc::ReadIncludeFile(bytes);
    return Image(fc::DrawText(table, fc::Utf8ToCodePage(text, codePage), std::clamp(magnification, 1, 8),
                              std::max(frameWidth, 1), std::max(frameHeight, 1)));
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

// ---- what the page offers ----

val Defaults()
{
    const fc::cli::CliOptions opt = fc::cli::ParseCommandLine({});
    val out = val::object();
    out.set("size", opt.settings.SizeText);
    out.set("style", opt.settings.StyleText);
    out.set("range", opt.rangeText);
    out.set("codePage", opt.settings.CodePage);
    out.set("dpi", opt.settings.Dpi);
    out.set("cdata", opt.options.CdataTable == 1);
    out.set("fixedWidth", opt.options.FixedWidth == 1);
    out.set("scanX", opt.options.ScanAlongX == 1);
    out.set("minDpi", fc::cli::kMinDpi);
    out.set("maxDpi", fc::cli::kMaxDpi);
    std::vector<std::string> styles;
    for (const fc::FontStyle s : {fc::FontStyle::Regular, fc::FontStyle::Bold, fc::FontStyle::Italic,
                                  fc::FontStyle::BoldItalic})
        styles.push_back(fc::StyleName(s));
    out.set("styles", Strings(styles));
    val pages = val::array();
    for (const int cp : fc::kCodePages) pages.call<void>("push", cp);
    out.set("codePages", pages);
    out.set("sampleText", std::string(fc::kSampleText));
    out.set("version", fc::cli::VersionText());
    return out;
}

} // namespace

EMSCRIPTEN_BINDINGS(font_converter)
{
    emscripten::function("convert", &Convert);
    emscripten::function("check", &Check);
    emscripten::function("preview", &Preview);
    emscripten::function("displayText", &DisplayText);
    emscripten::function("decodeText", &DecodeText);
    emscripten::function("encodeText", &EncodeText);
    emscripten::function("defaults", &Defaults);
    emscripten::class_<Conversion>("Conversion")
        .constructor<>()
        .function("begin", &Conversion::Begin)
        .function("step", &Conversion::Step)
        .function("grid", &Conversion::Grid)
        .function("result", &Conversion::Result);
}
