#include "core/Text.h"

#include <array>
#include <iterator>

namespace fc {
namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits)
{
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        if (significant > 0 || d != 0) {
            if (++significant > 8) return std::nullopt;
        }
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseDecimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

struct CodePageTable {
    int codePage;
    std::array<char16_t, 128> high;  // 0x80-0xFF; 0 marks an undefined code
};

constexpr CodePageTable kTables[] = {
#include "CodePageTables.inc"
};
static_assert(std::size(kTables) == kCodePages.size());

const CodePageTable* FindTable(int codePage)
{
    for (const CodePageTable& table : kTables)
        if (table.codePage == codePage) return &table;
    return nullptr;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    const std::string_view rest = text.substr(start);
    if (rest.empty()) return std::nullopt;
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') return ParseHex(rest.substr(1));
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        return ParseHex(rest.substr(2));
    return ParseDecimal(rest);
}

std::int32_t StrToInt(std::string_view text)
{
    if (const auto value = TryStrToInt(text)) return *value;
    throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::string Hex2(std::uint32_t v)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char buffer[8];
    int n = 0;
    do {
        buffer[n++] = kDigits[v & 0xF];
        v >>= 4;
    } while (v != 0);
    std::string out;
    if (n < 2) out += '0';
    while (n > 0) out += buffer[--n];
    return out;
}

std::string HexText(std::uint32_t v)
{
    std::string out;
    AppendHexText(out, v);
    return out;
}


std::string_view TrimView(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
    return text;
}

std::string Trim(std::string_view text)
{
    return std::string(TrimView(text));
}

namespace {

void AppendEscaped(std::string& out, unsigned char byte)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += '\\';
    out += 'x';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
}

// The length of the well-formed UTF-8 character at the start of `s` and its
// code point, or 0 when the first byte does not start one.
std::size_t Utf8Character(std::string_view s, char32_t& cp)
{
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; cp = lead & 0x1F; min = 0x80; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; cp = lead & 0x0F; min = 0x800; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; cp = lead & 0x07; min = 0x10000; }
    else return 0;
    if (s.size() < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[k]);
        if ((next & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are not characters.
    if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return length;
}

bool HiddenCharacter(char32_t cp)
{
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// Appends the first `limit` characters of the text as VisibleText shows
// them; returns whether any were left over.
bool AppendVisible(std::string& out, std::string_view text, std::size_t limit, TextKind kind)
{
    std::size_t at = 0;
    for (std::size_t shown = 0; at < text.size() && shown < limit; ++shown) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '\\') {
            out += "\\\\";
            ++at;
        } else if (byte < 0x20 || byte == 0x7F || (kind == TextKind::EightBit && byte >= 0x80 && byte <= 0x9F)) {
            AppendEscaped(out, byte);
            ++at;
        } else if (byte < 0x80 || kind == TextKind::EightBit) {
            out += static_cast<char>(byte);
            ++at;
        } else {
            char32_t cp = 0;
            const std::size_t length = Utf8Character(text.substr(at), cp);
            if (length == 0) {
                AppendEscaped(out, byte);
                ++at;
                continue;
            }
            for (std::size_t k = 0; k < length; ++k) {
                if (HiddenCharacter(cp)) AppendEscaped(out, static_cast<unsigned char>(text[at + k]));
                else out += text[at + k];
            }
            at += length;
        }
    }
    return at < text.size();
}

} // namespace

std::string VisibleText(std::string_view text, std::size_t limit, TextKind kind)
{
    std::string out;
    if (AppendVisible(out, text, limit, kind)) out += "...";
    return out;
}

std::string QuoteExcerpt(std::string_view text, std::size_t limit, TextKind kind)
{
    std::string out = "'";
    const bool cut = AppendVisible(out, text, limit, kind);
    out += cut ? "'..." : "'";
    return out;
}

bool IsCodePage(int codePage)
{
    return FindTable(codePage) != nullptr;
}

std::string CodePageList()
{
    std::string list;
    for (int codePage : kCodePages) list += (list.empty() ? "" : ", ") + std::to_string(codePage);
    return list;
}

char32_t CodePageToUnicode(std::uint8_t code, int codePage)
{
    if (code < 0x80) return code;
    const CodePageTable* table = FindTable(codePage);
    const char16_t mapped = table ? table->high[code - 0x80] : 0;
    return mapped != 0 ? mapped : code;
}

std::uint8_t UnicodeToCodePage(char32_t cp, int codePage)
{
    if (cp < 0x80) return static_cast<std::uint8_t>(cp);
    for (int code = 0x80; code <= 0xFF; ++code)
        if (CodePageToUnicode(static_cast<std::uint8_t>(code), codePage) == cp) return static_cast<std::uint8_t>(code);
    return '?';
}

std::string CodePageToUtf8(std::string_view bytes, int codePage)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) AppendUtf8(out, CodePageToUnicode(static_cast<std::uint8_t>(c), codePage));
    return out;
}

std::string Utf8ToCodePage(std::string_view utf8, int codePage)

{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t cp = lead;
        if (lead >= 0xF0 && lead < 0xF8) { extra = 3; cp = lead & 0x07; }
        else if (lead >= 0xE0) { extra = 2; cp = lead & 0x0F; }
        else if (lead >= 0xC0) { extra = 1; cp = lead & 0x1F; }
        else if (lead >= 0x80) { out += '?'; ++i; continue; }  // stray continuation byte
        bool ok = i + static_cast<std::size_t>(extra) < utf8.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (next & 0x3F);
        }
        if (!ok) { out += '?'; ++i; continue; }
        out += static_cast<char>(UnicodeToCodePage(cp, codePage));
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace fc
