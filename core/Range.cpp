/*
 * Turns a range text such as "32 - 126" into the set of character codes it selects, and gathers
 * the same kind of set from the string literals of a BASIC program. A range text is cut into
 * tokens first, and both the selection and the warnings about it work on those tokens, so a change
 * in the splitting changes both. The program reader goes through the source once, line by line,
 * and words its note and warnings after the scan. A set is written back in two forms: a compact
 * one for messages and one that the range parser can read again.
 */
#include "core/Range.h"

#include "core/Text.h"

#include <algorithm>
#include <utility>
#include <optional>

namespace fc {
namespace {

// NUL is no blank here; CommaTextSplit cuts the text at the first NUL before it asks.
bool IsBlank(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

}  // namespace

// Only a blank or a comma ends an unquoted token, so "32 - 126" gives three tokens and "32-126"
// gives one. Two commas that meet leave an empty token between them: "a,,b" gives "a", "" and "b".
std::vector<std::string> CommaTextSplit(std::string_view text)
{
    // A NUL ends the text, as it ends a C string.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);

    std::vector<std::string> tokens;
    std::size_t pos = 0;
    const std::size_t n = text.size();
    auto skipBlanks = [&] {
        while (pos < n && IsBlank(text[pos])) ++pos;
    };

    skipBlanks();
    // Each pass must move pos on, or the loop never ends. A quoted token moves past its opening
    // quote; an unquoted one takes at least one character, or is empty at a comma that is stepped
    // over below. A NUL would do neither, being no blank and not above 32, which is one more
    // reason for the cut at the top.
    while (pos < n) {
        std::string token;
        if (text[pos] == '"') {
            ++pos;
            bool closed = false;
            while (pos < n) {
                if (text[pos] == '"') {
                    // Inside quotes a doubled quote stands for one and the token goes on; a single
                    // one closes it.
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
            while (pos<n&& static_cast<unsigned char>(text[pos])> 32 && text[pos] != ',') token += text[pos++];
        }
        tokens.push_back(std::move(token));

        skipBlanks();
        if (pos < n && text[pos] == ',') {
            // A comma that ends the text has an empty token after it: "a," gives "a" and "". It is
            // added here because the loop stops once pos reaches n.
            if (pos == n - 1) tokens.emplace_back();
            ++pos;
            skipBlanks();
        }
    }
    return tokens;
}

namespace {

// Each token's value, read once: a range is asked about every code.
std::vector<std::optional<std::int32_t>> TokenValues(const std::vector<std::string>& t)
{
    // Kept index for index with the tokens, since InTokens finds a dash's neighbours by position.
    // A token that is no integer has no value.
    std::vector<std::optional<std::int32_t>> values;
    values.reserve(t.size());
    for (const std::string& token : t) values.push_back(TryStrToInt(token));
    return values;
}

// A dash token selects from its left neighbour's value to its right one's, both included. The
// neighbours also count as lone numbers in their own turn, so "126 - 32" still selects 126 and 32
// although no code lies in its span.
bool InTokens(const std::vector<std::string>& t, const std::vector<std::optional<std::int32_t>>& values, int code)
{
    const std::size_t n = t.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (t[i] == "-") {
            if (i > 0 && i + 1 < n) {
                auto lo = values[i - 1];
                auto hi = values[i + 1];
                // With an end that is no integer the span becomes 0 to 0, which matches nothing
                // from 32 up. "x - 126" therefore selects 126 only through that number's own
                // token.
                if (!lo || !hi) lo = hi = 0;
                if (*lo <= code && code <= *hi) return true;
            }
        } else if (values[i].value_or(0) == code) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool InRange(std::string_view rangeText, int code)
{
    // This has to come before the split: a blank text has no tokens, and InTokens would then
    // answer false for every code.
    if (Trim(rangeText).empty()) return true;
    const std::vector<std::string> tokens = CommaTextSplit(rangeText);
    return InTokens(tokens, TokenValues(tokens), code);
}

// Asks InTokens about each code with one set of tokens and values, so the answers agree with
// InRange. Entries below 32 are filled in the same way: a word such as "abc" counts as 0 and sets
// entry 0.
std::array<bool, 256> RangeCodes(std::string_view rangeText)
{
    std::array<bool, 256> codes{};
    if (Trim(rangeText).empty()) {
        codes.fill(true);
        return codes;
    }
    const std::vector<std::string> tokens = CommaTextSplit(rangeText);
    const std::vector<std::optional<std::int32_t>> values = TokenValues(tokens);
    for (int code = 0; code < 256; ++code) codes[static_cast<std::size_t>(code)] = InTokens(tokens, values, code);
    return codes;
}

// Finds runs, i at the first code and j at the last: 127, 143, 144 gives "127, 143-144". The codes
// must ascend without repeats to be joined properly. The spans have no blanks around the dash, so
// InRange would not read them as spans. CodesOfProgram uses this for line numbers as well.
std::string CodeRangesText(const std::vector<int>& codes)
{
    std::string out;
    for (std::size_t i = 0; i < codes.size();) {
        std::size_t j = i;
        while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1) ++j;
        if (!out.empty()) out += ", ";
        out += std::to_string(codes[i]);
        if (j > i) out += "-" + std::to_string(codes[j]);
        i = j + 1;
    }
    return out;
}

namespace {

// "32-126", "$20-$7E": two numbers joined by a dash, with no blanks between.
bool JoinedSpan(std::string_view token, std::int32_t& lo, std::int32_t& hi)
{
    // Starting at 1 leaves a leading minus to its number: "-5-10" is split at its second dash,
    // into -5 and 10.
    for (std::size_t dash = 1; dash + 1 < token.size(); ++dash) {
        if (token[dash] != '-') continue;
        const auto a = TryStrToInt(token.substr(0, dash));
        const auto b = TryStrToInt(token.substr(dash + 1));
        if (a && b) {
            lo = *a;
            hi = *b;
            return true;
        }
    }
    return false;
}

// Warnings beyond this many are dropped, so the order of the two passes in RangeWarnings decides
// which are kept: those about dashes come first.
constexpr std::size_t kMaxRangeWarnings = 5;

}  // namespace

// Looks at the tokens InRange would see, in two passes: first each dash with its neighbours, then
// each other token by itself. The first pass must be complete before the second, which relies on
// inSpan.
std::vector<std::string> RangeWarnings(std::string_view rangeText)
{
    std::vector<std::string> warnings;
    if (Trim(rangeText).empty()) {
        warnings.push_back("The range is empty: it selects every code from 32 to 255");
        return warnings;
    }
    const std::vector<std::string> t = CommaTextSplit(rangeText);
    const std::size_t n = t.size();
    const auto number = [&](std::size_t i) { return i < n ? TryStrToInt(t[i]) : std::nullopt; };
    const auto quote = [](const std::string& text) { return Quoted(text, 40); };
    const auto warn = [&](std::string text) {
        if (warnings.size() < kMaxRangeWarnings) warnings.push_back(std::move(text));
    };
    // Keeps the second pass from reporting a span's end again: for "20 - 126" the reach below 32
    // is told once, with the span.
    std::vector<bool> inSpan(n, false);  // a number that is the end of a span
    for (std::size_t i = 0; i < n; ++i) {
        if (t[i] != "-") continue;
        if (i == 0 || i + 1 == n) {
            warn("The dash at the " + std::string(i == 0 ? "start" : "end") + " of the range has no number on its " +
                 (i == 0 ? "left" : "right") + ": it is ignored");
            continue;
        }
        inSpan[i - 1] = inSpan[i + 1] = true;
        const auto lo = number(i - 1), hi = number(i + 1);
        if (!lo || !hi) continue;  // the word is reported on its own
        const std::string span = t[i - 1] + " - " + t[i + 1];
        // The order of these tests matters. Once a reversed span is ruled out, the others can take
        // lo as not above hi, and a span wholly outside is caught before one that is partly so.
        // "20 - 300" comes to the last test and is told as 32 to 255.
        if (*lo > *hi)
            warn(quote(span) + " selects only " + t[i + 1] + " and " + t[i - 1] + ": write " +
                 quote(t[i + 1] + " - " + t[i - 1]) + " for the codes between");
        else if (*hi < 32 || *lo > 255)
            warn(quote(span) + " lies outside the codes 32 to 255: it selects nothing");
        else if (*lo < 32 || *hi > 255)
            warn(quote(span) + " reaches beyond the codes 32 to 255: only the codes from " +
                 std::to_string(std::max(32, *lo)) + " to " + std::to_string(std::min(255, *hi)) +
                 " in it are converted");
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (t[i] == "-") continue;
        if (const auto value = number(i)) {
            if (!inSpan[i] && (*value < 32 || *value > 255))
                warn(quote(t[i]) + " is outside the codes 32 to 255: it selects nothing");
            continue;
        }
        std::int32_t lo = 0, hi = 0;
        if (JoinedSpan(t[i], lo, hi)) {
            // Searching from 1 matches JoinedSpan, so a sign in front stays with its number.
            // "$20-$7E" is suggested as "$20 - $7E", in the notation it was written in.
            const std::size_t dash = t[i].find('-', 1);
            warn(quote(t[i]) + " is read as one number and selects nothing: write " +
                 quote(t[i].substr(0, dash) + " - " + t[i].substr(dash + 1)) + ", with blanks around the dash");
        } else if (i > 0 && i + 1 < n && number(i - 1) && number(i + 1)) {
            // For example "32 to 126": the word selects nothing, and the two numbers stand alone.
            warn(quote(t[i - 1] + " " + t[i] + " " + t[i + 1]) + " selects only " + t[i - 1] + " and " + t[i + 1] +
                 ": " + quote(t[i]) + " is not the range's dash; write " + quote(t[i - 1] + " - " + t[i + 1]));
        } else {
            warn(quote(t[i]) + " is not a number: it selects nothing");
        }
    }
    return warnings;
}

}  // namespace fc

namespace fc {
namespace {

// Valid UTF-8 decodes without a replacement character other than the ones
// the text spells out itself.
bool IsValidUtf8(std::string_view text, const std::u32string& decoded)
{
    // Counts U+FFFD as spelled in the raw bytes. One spelled out plus one undecodable byte gives
    // two in the decoded text against one here, so the text is not UTF-8. Plain ASCII gives none
    // on both sides and passes.
    std::size_t spelled = 0;
    for (std::size_t at = text.find("\xEF\xBF\xBD"); at != std::string_view::npos;
         at = text.find("\xEF\xBF\xBD", at + 3))
        ++spelled;
    return static_cast<std::size_t>(std::count(decoded.begin(), decoded.end(), kReplacementChar)) == spelled;
}

bool IsWordChar(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsSpace(char32_t c)
{
    return c == ' ' || c == '\t';
}

std::string CodePointText(char32_t c)
{
    // Pads to at least four digits, as in "U+00B0"; longer values such as "U+1F600" stay whole.
    std::string hex = Hex2(static_cast<std::uint32_t>(c));
    if (hex.size() < 4) hex = std::string(4 - hex.size(), '0') + hex;
    return "U+" + hex;
}

// The characters of the code page's codes 0x80 to 0xFF and their codes,
// sorted by character (the lowest code first where two share one).
std::vector<std::pair<char32_t, std::uint8_t>> UpperHalf(int codePage)
{
    std::vector<std::pair<char32_t, std::uint8_t>> upper;
    upper.reserve(128);
    for (int code = 0x80; code <= 0xFF; ++code)
        upper.emplace_back(CodePageToUnicode(static_cast<std::uint8_t>(code), codePage),
                           static_cast<std::uint8_t>(code));
    // Pairs sort by character and then by code; the binary search in CodesOfProgram depends on
    // this order.
    std::sort(upper.begin(), upper.end());
    return upper;
}

}  // namespace

ProgramCodes CodesOfProgram(std::string_view source, int codePage, std::string_view name)
{
    ProgramCodes out;
    // The text as characters: decoded from UTF-8 when it is UTF-8, else
    // each byte a code of the code page (kept as the code itself).
    const std::u32string decoded = DecodeUtf8(source);
    const bool utf8 = IsValidUtf8(source, decoded);
    std::u32string chars;
    if (utf8) {
        chars = decoded;
    } else {
        chars.reserve(source.size());
        // Without the unsigned cast, a byte from 0x80 up could be negative as a char and become a
        // huge char32_t instead of its code.
        for (const char c : source) chars.push_back(static_cast<unsigned char>(c));
    }
    // The characters the code page lacks: each counted once, the first few
    // kept to be named. Every character is looked at once and in constant
    // time (a mark per code point, the code page's characters sorted once),
    // so a program of many distinct characters takes no longer than any other.
    constexpr std::size_t kNamed = 8;
    std::vector<char32_t> lacking;
    std::size_t lackingCount = 0;
    std::vector<bool> seen;
    const std::vector<std::pair<char32_t, std::uint8_t>> upper = UpperHalf(codePage);
    // Marks the code of one character of a literal. Searching for the character paired with code 0
    // lands on its first entry, so the lowest of several codes is taken.
    auto take = [&](char32_t c) {
        if (c < 32) return;
        int code = -1;
        if (!utf8) {
            code = static_cast<int>(c);
        } else if (c < 0x80) {
            code = static_cast<int>(c);
        } else if (const auto found = std::lower_bound(upper.begin(), upper.end(), std::make_pair(c, std::uint8_t{0}));
                   found != upper.end() && found->first == c) {
            code = found->second;
        } else {
            // The marks, one for each code point up to 0x10FFFF, are made only when the first
            // lacking character turns up.
            if (seen.empty()) seen.resize(0x110000);
            if (c < seen.size() && !seen[c]) {
                seen[c] = true;
                // The count goes on after the list is full: with 12 lacking characters, 8 are
                // named and the message ends its list in ", ...".
                if (lackingCount++ < kNamed) lacking.push_back(c);
            }
        }
        if (code >= 32 && code <= 255) out.codes[static_cast<std::size_t>(code)] = true;
    };

    std::size_t i = 0;
    const std::size_t n = chars.size();
    int line = 0;
    while (i < n) {
        // One line; a statement starts at its beginning.
        ++line;
        // The flags start afresh on each line, so no comment, unclosed string or directive reaches
        // into the next one. Only line feeds count lines; carriage returns are skipped.
        bool statementStart = true;
        bool comment = false;
        bool directive = false;  // the statement is one of the compiler's directives
        while (i < n && chars[i] != '\n') {
            const char32_t c = chars[i];
            if (comment || c == '\r') {
                ++i;
                continue;
            }
            if (c == '"') {
                // A directive's string is still walked to its closing quote, so that a "'" or ":"
                // inside it is not taken for a comment or a new statement.
                const bool read = !directive;
                if (read) {
                    ++out.literals;
                    // Lines only go up, so comparing with the last entry is enough to keep the
                    // list ascending and without repeats, as CodeRangesText needs.
                    if (out.lines.empty() || out.lines.back() != line) out.lines.push_back(line);
                } else if (out.directiveLines.empty() || out.directiveLines.back() != line) {
                    out.directiveLines.push_back(line);
                }
                ++i;
                while (i < n && chars[i] != '\n') {
                    if (chars[i] == '"') {
                        if (i + 1 < n && chars[i + 1] == '"') {
                            if (read) take('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (chars[i] != '\r' && read) take(chars[i]);
                    ++i;
                }
                statementStart = false;
                continue;
            }
            if (c == '\'') {
                comment = true;
                continue;
            }
            if (c == ':') {
                statementStart = true;
                directive = false;
                ++i;
                continue;
            }
            if (statementStart && (c == '$' || IsWordChar(c))) {
                // The statement's first word: Include and the "$" directives
                // (but $define) name files and compiler messages, not text.
                std::size_t end = i + 1;
                while (end < n && IsWordChar(chars[end])) ++end;
                // Setting bit 0x20 lowers the letters and leaves "$" and digits as they are, so
                // "$Define" compares as "$define".
                std::string word;
                for (std::size_t k = i; k < end; ++k)
                    word += static_cast<char>(chars[k] < 0x80 ? (chars[k] | 0x20) : '?');
                // The flag stays set until a ":" or the line's end, so every string of the
                // statement is passed over. A lone "$" is no directive.
                if (word == "include" || word == "$include" || (word.size() > 1 && word[0] == '$' && word != "$define"))
                    directive = true;
            }
            if (IsSpace(c)) {
                ++i;
                continue;
            }
            if (statementStart && c >= '0' && c <= '9') {
                // A line number (or a label's digits) before the statement.
                while (i < n && chars[i] >= '0' && chars[i] <= '9') ++i;
                // statementStart stays true, so the REM in "10 REM text" is still found at a
                // statement's start.
                continue;
            }
            // The bound keeps all three reads inside the text. A word character after the third
            // letter means another word, such as "Remark"; REM as the very last thing in the text
            // still counts.
            if (statementStart && i + 3 <= n && (chars[i] | 0x20) == 'r' && (chars[i + 1] | 0x20) == 'e' &&
                (chars[i + 2] | 0x20) == 'm' && (i + 3 == n || !IsWordChar(chars[i + 3]))) {
                comment = true;
                continue;
            }
            // Any other word: the statement has begun; skip the word whole,
            // so that "PREMIUM" or "x.Rem" is no REM.
            statementStart = false;
            if (IsWordChar(c)) {
                while (i < n && (IsWordChar(chars[i]) || chars[i] == '.')) ++i;
            } else {
                ++i;
            }
        }
        if (i < n) ++i;  // the line feed
    }

    const auto linesText = [](const std::vector<int>& lines) {
        return std::string(lines.size() == 1 ? "line " : "lines ") + CodeRangesText(lines);
    };
    if (out.literals > 0)
        out.note = "Read " + std::to_string(out.literals) +
                   (out.literals == 1 ? " string literal on " : " string literals on ") + linesText(out.lines);
    if (!out.directiveLines.empty())
        out.note += std::string(out.note.empty() ? "Passed over" : "; passed over") +
                    " the strings of the compiler's directives (Include, $error...) on " +
                    linesText(out.directiveLines);
    if (!out.note.empty()) out.note += ".";
    if (out.literals == 0)
        out.warnings.push_back(std::string(name) + " has no string literal (\"...\") outside comments" +
                               (out.directiveLines.empty() ? "" : " and directives") + ": it selects no character");
    if (lackingCount > 0) {
        std::string list;
        for (std::size_t k = 0; k < lacking.size(); ++k) {
            // The character itself (UTF-8) and its code point.
            const char32_t cp = lacking[k];
            std::string utf8Char;
            AppendUtf8(utf8Char, cp);
            // Escaped as every message escapes what comes from a file: a C1
            // control or a mark that reorders the line must not reach the terminal.
            list += (k == 0 ? "" : ", ") + (QuoteExcerpt(utf8Char, 16, TextKind::Utf8) + " " + CodePointText(cp));
        }
        if (lackingCount > lacking.size()) list += ", ...";
        out.warnings.push_back(std::string(name) + " prints " + std::to_string(lackingCount) +
                               (lackingCount == 1 ? " character" : " characters") + " that code page " +
                               std::to_string(codePage) + " lacks, left out of the table: " + list);
    }
    return out;
}

// The blanks around the dash are needed for reading back, since CommaTextSplit would keep "50-51"
// as one token. With no code set the text is empty, and InRange takes an empty text to select
// every code.
std::string RangeTextOf(const std::array<bool, 256>& codes)
{
    std::string text;
    for (int code = 0; code <= 255;) {
        if (!codes[static_cast<std::size_t>(code)]) {
            ++code;
            continue;
        }
        int last = code;
        while (last < 255 && codes[static_cast<std::size_t>(last + 1)]) ++last;
        text += (text.empty() ? "" : ", ") +
                (last == code ? std::to_string(code) : std::to_string(code) + " - " + std::to_string(last));
        code = last + 1;
    }
    return text;
}

}  // namespace fc
