/*
 * Copies C++ results into new JavaScript values and reads lists of numbers back the other way. The
 * functions share no state, and what they return holds no view into the wasm memory. The larger
 * objects lean on the small builders: Messages on FieldName, Failure on Strings, Pixels on the
 * vector form of Bytes.
 */
#include "web/Values.h"

#include <algorithm>

namespace fc::web {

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

const char* FieldName(SettingField field)
{
    switch (field) {
    case SettingField::Font: return "font";
    case SettingField::Style: return "style";
    case SettingField::Size: return "size";
    case SettingField::Range: return "range";
    case SettingField::CodePage: return "codePage";
    case SettingField::Dpi: return "dpi";
    case SettingField::Glyphs: return "glyphs";
    case SettingField::Budget: return "budget";
    }
    // With no default in the switch, a compiler's switch warning can point out a new field that
    // has no name here; until it gets one, its name is empty.
    return "";
}

val Messages(const std::vector<SettingMessage>& messages)
{
    val list = val::array();
    for (const SettingMessage& m : messages) {
        val item = val::object();
        item.set("field", FieldName(m.field));
        item.set("message", m.text);
        list.call<void>("push", item);
    }
    return list;
}

val Failure(const std::string& message, bool usage, const std::vector<std::string>& warnings)
{
    val out = val::object();
    out.set("ok", false);
    out.set("error", message);
    out.set("kind", usage ? "usage" : "conversion");
    out.set("errors", val::array());
    out.set("warnings", Strings(warnings));
    return out;
}

std::vector<int> Codes(const val& list)
{
    std::vector<int> codes;
    // An absent list counts as an empty one; reading length from undefined or null would throw in
    // JavaScript.
    if (list.isUndefined() || list.isNull()) return codes;
    const int n = list["length"].as<int>();
    for (int i = 0; i < n; ++i) codes.push_back(list[i].as<int>());
    return codes;
}

val Pixels(const GlyphPixels& pixels, int baseline)
{
    // A negative size cast to size_t would ask for a huge buffer; clamped to 0 it gives an empty
    // one, and the loops below then write nothing. In a picture 3 wide, the pixel x = 1, y = 2
    // lands at 2 * 3 + 1 = 7.
    std::vector<std::uint8_t> ink(static_cast<std::size_t>(std::max(0, pixels.width)) * std::max(0, pixels.height));
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) ink[static_cast<std::size_t>(y) * pixels.width + x] = pixels.Ink(x, y);
    val out = val::object();
    out.set("width", pixels.width);
    out.set("height", pixels.height);
    out.set("baseline", baseline);
    out.set("ink", Bytes(ink));
    return out;
}

val CodeList(const std::vector<int>& codes)
{
    val list = val::array();
    for (const int code : codes) list.call<void>("push", code);
    return list;
}
}  // namespace fc::web
