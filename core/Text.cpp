/*
 * Converts between text and numbers, and between UTF-8 and the Windows code pages. Code page text
 * passes through Unicode code points both ways: CodePageToUnicode looks a byte up in the built-in
 * tables, and UnicodeToCodePage searches by calling it for the upper codes. Malformed UTF-8 is
 * settled in DecodeUtf8, so the functions built on it see whole characters or U+FFFD. Number
 * parsing reports failure as an empty optional, which StrToInt alone turns into an exception.
 */
#include "core/Text.h"

#include <array>
#include <iterator>
#include <utility>

namespace fc {
namespace {

std::optional<std::int32_t> ParseHex(std::string_view digits)
{
    // A prefix with nothing after it, such as "$" or "0x", is not a number.
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        // Leading zeros are not counted, so "$000000001F" is still 31. A ninth significant digit
        // is refused before the shift could push the top one out.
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
    // The negative side reaches one further, so "-2147483648" parses and "2147483648" does not.
    // Testing after every digit also keeps the 64-bit value from overflowing on long input.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

// One char16_t per code is enough because the generator stops on any character above 0xFFFF.
struct CodePageTable {
    int codePage;
    std::array<char16_t, 128> high;  // 0x80-0xFF; 0 marks an undefined code
};

constexpr CodePageTable kTables[] = {
#include "CodePageTables.inc"
};
// Compares the counts only; the page numbers in the two lists have to agree as well, since
// IsCodePage looks in kTables while CodePageList prints kCodePages.
static_assert(std::size(kTables) == kCodePages.size());

// Returns null for an unknown page, which IsCodePage reports as false and CodePageToUnicode treats
// as a page with every upper code undefined.
const CodePageTable* FindTable(int codePage)
{
    for (const CodePageTable& table : kTables)
        if (table.codePage == codePage) return &table;
    return nullptr;
}

}  // namespace

// The lead byte carries the top bits and each following byte six more: U+20AC becomes E2 82 AC.
// Surrogates are not checked for here.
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

std::string GroupedNumber(std::size_t n)
{
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes wherever the digits still to come are a multiple of three: in 1718 that is
        // before the 7. The test on i keeps 718 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::optional<std::int32_t> TryStrToInt(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    const std::string_view rest = text.substr(start);
    if (rest.empty()) return std::nullopt;
    // The hex forms take no sign: "-$5" goes on to ParseDecimal and fails at the "$".
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') return ParseHex(rest.substr(1));
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) return ParseHex(rest.substr(2));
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
    // Holds the eight hex digits of a full 32-bit value, collected lowest first and then written
    // out backwards.
    char buffer[8];
    int n = 0;
    // The body runs once even for 0, which gives one digit and, with the padding below, "00".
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

// The cast matters where char is signed: bytes from 0x80 up would compare as negative and be
// trimmed as blanks.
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

bool IsCodePage(int codePage)
{
    return FindTable(codePage) != nullptr;
}

std::string_view CodePageScript(int codePage)
{
    constexpr std::pair<int, std::string_view> kScripts[] = {
        {874, "Thai"},     {1250, "Central European"}, {1251, "Cyrillic"}, {1252, "Western"}, {1253, "Greek"},
        {1254, "Turkish"}, {1255, "Hebrew"},           {1256, "Arabic"},   {1257, "Baltic"},  {1258, "Vietnamese"},
    };
    static_assert(std::size(kScripts) == kCodePages.size());
    for (const auto& [page, script] : kScripts)
        if (page == codePage) return script;
    return {};
}

std::string CodePageList()
{
    std::string list;
    for (int codePage : kCodePages) list += (list.empty() ? "" : ", ") + std::to_string(codePage);
    return list;
}

char32_t CodePageToUnicode(std::uint8_t code, int codePage)
{
    // Must come before the lookup, since the table starts at 0x80 and a lower code would index
    // before it.
    if (code < 0x80) return code;
    const CodePageTable* table = FindTable(codePage);
    const char16_t mapped = table ? table->high[code - 0x80] : 0;
    return mapped != 0 ? mapped : code;
}

std::uint8_t UnicodeToCodePage(char32_t cp, int codePage)
{
    if (cp < 0x80) return static_cast<std::uint8_t>(cp);
    // The lowest matching code wins. Because undefined codes stand for their own number, such a
    // code survives the trip to Unicode and back unless a lower code maps to the same character.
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

std::u32string DecodeUtf8(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t cp = lead;
        // Utf8Character returns 0 for ASCII, so plain bytes are taken here first. It may have
        // changed cp before failing, which is why the failure branch does not use it.
        const std::size_t length = lead < 0x80 ? 1 : Utf8Character(utf8.substr(i), cp);
        if (length == 0) {
            // The lead byte alone is dropped; what follows is read afresh.
            out += kReplacementChar;
            ++i;
            continue;
        }
        out += cp;
        i += length;
    }
    return out;
}

std::string IdentifierText(std::string_view utf8Name)
{
    std::string out;
    for (const char32_t c : DecodeUtf8(utf8Name)) {
        // Only the plain space vanishes; a tab or a no-break space becomes "_". An accented letter
        // gives one "_", a malformed sequence one for each byte.
        if (c == U' ') continue;
        const bool plain =
            (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'_';
        out += plain ? static_cast<char>(c) : '_';
    }
    // An identifier does not start with a digit: "3D Labels" gives _3DLabels.
    if (!out.empty() && out.front() >= '0' && out.front() <= '9') out.insert(out.begin(), '_');
    return out;
}

std::string Utf8ToCodePage(std::string_view utf8, int codePage)
{
    std::string out;
    out.reserve(utf8.size());
    // U+FFFD becomes "?" without a search of the upper codes, so each malformed byte leaves one
    // "?" in the output.
    for (const char32_t c : DecodeUtf8(utf8))
        out += c == kReplacementChar ? '?' : static_cast<char>(UnicodeToCodePage(c, codePage));
    return out;
}

}  // namespace fc
