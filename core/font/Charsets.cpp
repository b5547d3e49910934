/*
 * Finds the Unicode table of an 8-bit charset, by X11 name or Windows number, and turns such a
 * table round to get from a character back to its byte. Both lists are built on the first look-up
 * and never change afterwards, so the table pointers handed out stay valid until the program's
 * static objects are destroyed. CharsetBytes copies what it needs and keeps no pointer to its
 * table.
 */
#include "core/font/Charsets.h"

#include "core/font/Basics.h"

#include <algorithm>
#include <vector>

namespace fc::detail {

namespace {

#include "core/font/CharsetTables.inc"

// Taking the array by reference to exactly 256 elements makes a table of another length fail to
// compile.
CharsetTable Widen(const std::uint16_t (&chars)[256])
{
    CharsetTable t{};
    for (std::size_t i = 0; i < 256; ++i) t[i] = chars[i];
    return t;
}

struct X11Entry {
    const char* registry;
    const char* encoding;
    CharsetTable table;
};

const std::vector<X11Entry>& X11Tables()
{
#define X(r, e, c) X11Entry{r, e, Widen(k_##c)},
    static const std::vector<X11Entry> tables = {FC_X11_CHARSETS};
#undef X
    return tables;
}

struct WindowsEntry {
    int charset;
    CharsetTable table;
};

const std::vector<WindowsEntry>& WindowsTables()
{
#define W(n, c) WindowsEntry{n, Widen(k_##c)},
    static const std::vector<WindowsEntry> tables = {FC_WINDOWS_CHARSETS};
#undef W
    return tables;
}

bool ContainsNoCase(std::string_view text, std::string_view part)
{
    if (part.size() > text.size()) return false;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (EqualNoCase(text.substr(i, part.size()), part)) return true;
    return false;
}

}  // namespace

const CharsetTable* X11Charset(std::string_view registry, std::string_view encoding)
{
    for (const X11Entry& e : X11Tables())
        if (EqualNoCase(registry, e.registry) && EqualNoCase(encoding, e.encoding)) return &e.table;
    return nullptr;
}

bool IsFontSpecificCharset(std::string_view registry, std::string_view encoding)
{
    // Adobe-FontSpecific, Misc-FontSpecific, FontSpecific-0, and the
    // cursor and glyph fonts of Sun's OpenLook (SunOLcursor-1, SunOLglyph-1).
    return ContainsNoCase(registry, "FontSpecific") || ContainsNoCase(encoding, "FontSpecific") ||
           (registry.size() >= 5 && EqualNoCase(registry.substr(0, 5), "SunOL"));
}

const CharsetTable* WindowsCharset(int charset)
{
    for (const WindowsEntry& e : WindowsTables())
        if (e.charset == charset) return &e.table;
    return nullptr;
}

CharsetBytes::CharsetBytes(const CharsetTable& table)
{
    // The first byte of a character wins where a charset has it twice.
    for (int b = 255; b >= 0; --b) {
        const char32_t c = table[static_cast<std::size_t>(b)];
        // A 0 marks a byte without a character, except at byte 0, where it is U+0000 itself.
        if (c == 0 && b != 0) continue;
        sorted_[static_cast<std::size_t>(count_++)] = {c, static_cast<std::uint8_t>(b)};
    }
    // Equal characters end up in ascending byte order: if bytes 0x20 and 0xA0 both stand for
    // U+0020, ByteOf finds 0x20.
    std::stable_sort(sorted_.begin(), sorted_.begin() + count_, [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    });
}

int CharsetBytes::ByteOf(char32_t c) const
{
    // The search must stop at count_: the unused tail holds zeros, which would break the ascending
    // order lower_bound relies on.
    const auto end = sorted_.begin() + count_;
    const auto it = std::lower_bound(sorted_.begin(), end, c, [](const auto& e, char32_t v) { return e.first < v; });
    return it != end && it->first == c ? it->second : -1;
}

}  // namespace fc::detail
