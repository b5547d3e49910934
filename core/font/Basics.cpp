#include "core/font/Basics.h"

namespace fc {

namespace {

void AppendEscaped(std::string& out, unsigned char byte)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += '\\';
    out += 'x';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
}

}  // namespace

std::size_t Utf8Character(std::string_view s, char32_t& cp)
{
    if (s.empty()) return 0;
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        min = 0x10000;
    } else
        return 0;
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

namespace {

bool HiddenCharacter(char32_t cp)
{
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// Appends the first `limit` characters of the text as VisibleText shows
// them; returns whether any were left over.
// On Windows the backslash separates the parts of every path a message
// shows; there it stays single in names and paths (no Windows file name
// holds a control character for an escape to be mistaken for).
#ifdef _WIN32
constexpr bool kDoubledBackslashInNames = false;
#else
constexpr bool kDoubledBackslashInNames = true;
#endif

bool AppendVisible(std::string& out, std::string_view text, std::size_t limit, TextKind kind)
{
    std::size_t at = 0;
    for (std::size_t shown = 0; at < text.size() && shown < limit; ++shown) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '\\' && (kind == TextKind::EightBit || kDoubledBackslashInNames)) {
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
                if (HiddenCharacter(cp))
                    AppendEscaped(out, static_cast<unsigned char>(text[at + k]));
                else
                    out += text[at + k];
            }
            at += length;
        }
    }
    return at < text.size();
}

}  // namespace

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

}  // namespace fc
