#include "core/Range.h"

#include "core/Text.h"

namespace fc {
namespace {

bool IsBlank(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

} // namespace

std::vector<std::string> CommaTextSplit(std::string_view text)
{
    // A NUL ends the text, as it ends a C string.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);

    std::vector<std::string> tokens;
    std::size_t pos = 0;
    const std::size_t n = text.size();
    auto skipBlanks = [&] { while (pos < n && IsBlank(text[pos])) ++pos; };

    skipBlanks();
    while (pos < n) {
        std::string token;
        if (text[pos] == '"') {
            ++pos;
            bool closed = false;
            while (pos < n) {
                if (text[pos] == '"') {
                    if (pos + 1 < n && text[pos + 1] == '"') {
                        token += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    closed = true;
                    break;
                }
                token += text[pos++];
            }
            // An unclosed quote keeps the rest of the text less its last character.
            if (!closed && !token.empty()) token.pop_back();
        } else {
            while (pos < n && static_cast<unsigned char>(text[pos]) > 32 && text[pos] != ',')
                token += text[pos++];
        }
        tokens.push_back(std::move(token));

        skipBlanks();
        if (pos < n && text[pos] == ',') {
            if (pos == n - 1) tokens.emplace_back();
            ++pos;
            skipBlanks();
        }
    }
    return tokens;
}

namespace {

bool InTokens(const std::vector<std::string>& t, int code)
{
    const std::size_t n = t.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (t[i] == "-") {
            if (i > 0 && i + 1 < n) {
                auto lo = TryStrToInt(t[i - 1]);
                auto hi = TryStrToInt(t[i + 1]);
                if (!lo || !hi) lo = hi = 0;
                if (*lo <= code && code <= *hi) return true;
            }
        } else if (TryStrToInt(t[i]).value_or(0) == code) {
            return true;
        }
    }
    return false;
}

} // namespace

bool InRange(std::string_view rangeText, int code)
{
    if (Trim(rangeText).empty()) return true;
    return InTokens(CommaTextSplit(rangeText), code);
}

std::array<bool, 256> RangeCodes(std::string_view rangeText)
{
    std::array<bool, 256> codes{};
    if (Trim(rangeText).empty()) {
        codes.fill(true);
        return codes;
    }
    const std::vector<std::string> tokens = CommaTextSplit(rangeText);
    for (int code = 0; code < 256; ++code) codes[static_cast<std::size_t>(code)] = InTokens(tokens, code);
    return codes;
}

} // namespace fc
