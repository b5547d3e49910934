#include "web/SettingsObject.h"

#include "core/Converter.h"
#include "core/GlyphSources.h"
#include "core/Style.h"
#include "core/Text.h"
#include "preview/Picture.h"
#include "run/InputFile.h"
#include "run/SettingsSchema.h"
#include "writer/Reader.h"
#include "web/FontFiles.h"

#include <emscripten/bind.h>

namespace fc::web {
namespace {

// A glyph setting's font file ("129=icons.ttf:U+F240") or its picture
// ("129=battery.bmp@-2"), handed over the same way; "" for the font's own character.
std::string GlyphFile(const std::string& text)
{
    const std::optional<fc::GlyphSettingFile> glyph = fc::GlyphSettingFileOf(text);
    return glyph ? glyph->file : std::string();
}

// The font file a glyph setting draws from, for the page to ask for by its
// name: "" for a picture and for the font's own character.
std::string GlyphFontFile(const std::string& text)
{
    const std::optional<fc::GlyphSettingFile> glyph = fc::GlyphSettingFileOf(text);
    return glyph && !glyph->picture ? glyph->file : std::string();
}

// A size or style list ("8,10") is one text here, as in the desktop
// program's box: the command line's batches have no place on the page.

// settings(options): what the parser says of the boxes as they stand, for
// the page to show while a person types (a font file stands in for the font).
val CheckSettings(const val& options)
{
    const fc::ParsedSettings parsed = fc::ParseSettings(Typed("font", options));
    val out = val::object();
    out.set("ok", parsed.Ok());
    out.set("errors", Messages(parsed.errors));
    out.set("warnings", Messages(parsed.warnings));
    return out;
}

// The settings schema as the page builds its controls from it: each
// setting's page key, kind, control ids, the field its messages name, and
// the command line's option.
val SettingsSchemaValue()
{
    val list = val::array();
    for (const fc::SettingEntry& entry : fc::SettingsSchema()) {
        if (entry.pageKey.empty()) continue;
        val item = val::object();
        item.set("key", std::string(entry.pageKey));
        item.set("kind", std::string(entry.kind == fc::SettingKind::Text   ? "text"
                                     : entry.kind == fc::SettingKind::Flag ? "flag"
                                                                           : "list"));
        std::vector<std::string> controls;
        std::string_view ids = entry.pageControls;
        while (!ids.empty()) {
            const std::size_t space = ids.find(' ');
            controls.emplace_back(ids.substr(0, space));
            ids = space == std::string_view::npos ? std::string_view() : ids.substr(space + 1);
        }
        item.set("controls", Strings(controls));
        item.set("field", entry.field ? std::string(FieldName(*entry.field)) : std::string());
        item.set("option", entry.option.empty() ? std::string() : "--" + std::string(entry.option));
        list.call<void>("push", item);
    }
    return list;
}

// ---- what the page offers ----

val Defaults()
{
    val out = SettingsValue(fc::TypedSettings());
    out.set("minDpi", fc::kMinDpi);
    out.set("maxDpi", fc::kMaxDpi);
    out.set("maxDisplayFrame", fc::kMaxDisplayFrame);
    out.set("maxMagnification", fc::kMaxMagnification);
    std::vector<std::string> styles;
    for (const fc::FontStyle s : fc::kStyles) styles.push_back(fc::StyleName(s));
    out.set("styles", Strings(styles));
    val pages = val::array();
    for (const int cp : fc::kCodePages) pages.call<void>("push", cp);
    out.set("codePages", pages);
    val scripts = val::object();
    for (const int cp : fc::kCodePages) scripts.set(std::to_string(cp), std::string(fc::CodePageScript(cp)));
    out.set("codePageScripts", scripts);
    out.set("sampleText", std::string(fc::kSampleText));
    out.set("maxIncludeFileBytes", static_cast<double>(fc::kMaxIncludeFileBytes));
    out.set("version", std::string(FC_VERSION));
    return out;
}

}  // namespace

val SettingsValue(const fc::TypedSettings& typed)
{
    val out = val::object();
    for (const fc::PageValue& v : fc::PageValuesOf(typed)) {
        const std::string key(v.key);
        switch (v.kind) {
        case fc::SettingKind::Text: out.set(key, v.text); break;
        case fc::SettingKind::Flag: out.set(key, v.flag); break;
        case fc::SettingKind::List: out.set(key, Strings(v.list)); break;
        }
    }
    return out;
}

std::optional<std::string> Text(const val& options, const char* key)
{
    const val v = options[key];
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return v.as<std::string>();
}

fc::TypedSettings Typed(const std::string& fontPath, const val& options, bool placeGlyphFonts)
{
    fc::TypedSettings typed;
    typed.fontFile = fontPath;
    // Every setting the object holds, through the schema; the glyph
    // settings' font files are placed below.
    for (const fc::SettingEntry& entry : fc::SettingsSchema()) {
        if (entry.pageKey.empty()) continue;
        const val v = options[std::string(entry.pageKey)];
        if (v.isUndefined() || v.isNull()) continue;
        fc::PageValue value{entry.pageKey, entry.kind, {}, false, {}};
        switch (entry.kind) {
        case fc::SettingKind::Text: value.text = v.as<std::string>(); break;
        case fc::SettingKind::Flag: value.flag = v.as<bool>(); break;
        case fc::SettingKind::List: continue;  // the glyphs, below
        }
        fc::SetPageValue(typed, value);
    }
    // Each font file a glyph names, placed as the main font is, under its
    // own name: the table's comments and the messages name it so.
    const val glyphs = options["glyphs"];
    const val glyphFonts = options["glyphFonts"];
    if (!glyphs.isUndefined() && !glyphs.isNull()) {
        const int count = glyphs["length"].as<int>();
        for (int i = 0; i < count; ++i) {
            std::string text = glyphs[i].as<std::string>();
            const std::string file = GlyphFile(text);
            if (placeGlyphFonts && !file.empty() && !glyphFonts.isUndefined() && !glyphFonts.isNull()) {
                const val bytes = glyphFonts[file];
                if (!bytes.isUndefined() && !bytes.isNull()) {
                    const std::string placed = Fonts().Place(FontBytes(bytes, file), file);
                    const std::size_t at = text.find(file, text.find('='));
                    text.replace(at, file.size(), placed);
                }
            }
            typed.glyphs.push_back(std::move(text));
        }
    }
    // A program's characters; without a range the table holds them alone,
    // as with --range-from.
    const val program = options["program"];
    if (!program.isUndefined() && !program.isNull()) {
        typed.program = program.as<std::string>();
        if (auto v = Text(options, "programName")) typed.programName = *v;
        if (!Text(options, "range")) typed.range.clear();
    }
    return typed;
}

fc::ParsedSettings ParseOrThrow(const std::string& fontPath, const val& options)
{
    fc::ParsedSettings parsed = fc::ParseSettings(Typed(fontPath, options));
    if (!parsed.Ok()) throw Refused{std::move(parsed)};
    // A file chosen for a family the page cannot reach: named as the family.
    if (auto family = Text(options, "tableFamily")) parsed.request->tableFamily = *family;
    return parsed;
}

val RefusedFailure(const Refused& r)
{
    val out = Failure(r.parsed.FirstError(), true);
    out.set("errors", Messages(r.parsed.errors));
    return out;
}

std::vector<std::string> Texts(const std::vector<fc::SettingMessage>& messages)
{
    std::vector<std::string> out;
    for (const fc::SettingMessage& m : messages) out.push_back(m.text);
    return out;
}

std::vector<std::string> Warnings(const fc::ParsedSettings& parsed, const std::vector<std::string>& table)
{
    std::vector<std::string> all = Texts(parsed.warnings);
    all.insert(all.end(), table.begin(), table.end());
    return all;
}

val Converted(const std::string& text, const fc::TableNames& names, const std::string& fontName,
              const std::vector<std::string>& warnings)
{
    val out = val::object();
    out.set("ok", true);
    out.set("bytes", Bytes(text));
    // Letters, digits and "_" only: a file name as it stands.
    out.set("tableName", fc::TableName(names));
    out.set("fontName", fontName);
    out.set("warnings", Strings(warnings));
    return out;
}

// The same with the table's size in flash, for a page that shows it
// against a budget.
val Converted(const fc::Conversion& conversion, const std::vector<std::string>& warnings)
{
    val out = Converted(conversion.text, conversion.names, conversion.fontName, warnings);
    out.set("flashBytes", static_cast<double>(conversion.bytes));
    return out;
}

}  // namespace fc::web

EMSCRIPTEN_BINDINGS(settings)
{
    emscripten::function("settings", &fc::web::CheckSettings);
    emscripten::function("glyphFontFile", &fc::web::GlyphFontFile);
    emscripten::function("defaults", &fc::web::Defaults);
    emscripten::function("settingsSchema", &fc::web::SettingsSchemaValue);
}
