#include "writer/Reader.h"

#include "core/TableFormat.h"
#include "core/Range.h"
#include "core/Text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <climits>
#include <concepts>
#include <cstring>
#include <optional>

namespace fc {
namespace {

using Kind = ReadProblem::Kind;

// Widest glyph a proportional table holds: the cell and the blank column
// that follows every glyph.
constexpr int kMaxWidth = kMaxCell + 1;
constexpr int kMaxIndex = kMaxIndexOffset;
// Glyph boundaries kept: one more than decoding can reach (every glyph takes
// at least a byte of the 65535 a 16-bit offset reaches), so that the glyph
// where it stops is known; the rest are only counted.
constexpr std::size_t kMaxSpans = kMaxIndex + 2;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Whether s starts with the (lower-case) word, followed by a blank or nothing.
bool StartsWithWord(std::string_view s, std::string_view word)
{
    return s.size() >= word.size() && EqualNoCase(s.substr(0, word.size()), word) &&
           (s.size() == word.size() || IsBlank(s[word.size()]));
}

bool ContainsNoCase(std::string_view s, std::string_view what)
{
    if (what.size() > s.size()) return false;
    for (std::size_t i = 0; i + what.size() <= s.size(); ++i)
        if (EqualNoCase(s.substr(i, what.size()), what)) return true;
    return false;
}

std::string Code(int code)
{
    return code < 0 ? std::string("?") : "$" + Hex2(static_cast<std::uint32_t>(code));
}

struct Line {
    int number = 0;
    std::string_view code;  // before the comment, trimmed
    std::string_view comment;  // after the apostrophe, untrimmed; empty when none
    bool hasComment = false;
};

Line SplitLine(std::string_view raw, int number)
{
    Line line;
    line.number = number;
    const std::size_t quote = raw.find('\'');
    if (quote == std::string_view::npos) {
        line.code = TrimView(raw);
    } else {
        line.code = TrimView(raw.substr(0, quote));
        line.comment = raw.substr(quote + 1);
        line.hasComment = true;
    }
    return line;
}

// "' Code for A" gives 'A', "' Code for space" 32.
std::optional<int> GlyphCode(const Line& line)
{
    if (!line.hasComment || !line.code.empty()) return std::nullopt;
    std::string_view c = line.comment;
    while (!c.empty() && IsBlank(c.front())) c.remove_prefix(1);
    constexpr std::string_view kPrefix = "code for ";
    if (c.size() <= kPrefix.size() || !EqualNoCase(c.substr(0, kPrefix.size()), kPrefix)) return std::nullopt;
    c.remove_prefix(kPrefix.size());
    // The character itself may be a blank-like byte, so only line-end junk goes.
    while (c.size() > 1 && (c.back() == ' ' || c.back() == '\t')) c.remove_suffix(1);
    if (EqualNoCase(c, "space")) return 32;
    if (c.size() == 1) return static_cast<unsigned char>(c[0]);
    return std::nullopt;
}

// One data element and its line in four bytes: a text of short elements
// holds a great many of them.
class Element {
public:
    Element(std::uint8_t value, int line) : bits_(static_cast<std::uint32_t>(line) << 8 | value) {}
    std::uint8_t Value() const { return static_cast<std::uint8_t>(bits_ & 0xFF); }
    int Line() const { return static_cast<int>(bits_ >> 8); }

private:
    std::uint32_t bits_;  // the line (at most a 4 MB text's) above the value
};
static_assert(kMaxIncludeFileBytes < (1u << 24), "a line number fits an element's 24 bits");

struct Marker {
    std::size_t element = 0;  // index of the glyph's first element
    int code = -1;
    int line = 0;
};

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) { elements_.reserve(text.size() / 4); }  // "$XX,"

    DecodedTable Run();

private:
    // False when the text cannot be read as lines at all.
    bool SplitLines();
    std::size_t LineCount() const { return lineStart_.size() - 1; }
    // Line i (0-based) without its line end, cut at kMaxLineLength.
    std::string_view Raw(std::size_t i) const
    {
        const std::size_t start = lineStart_[i];
        std::string_view line = text_.substr(start, lineStart_[i + 1] - 1 - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line.substr(0, kMaxLineLength);
    }

    // Only the first kMaxReadProblems problems by line are kept. Problems
    // come out of line order, so the kept ones are sorted and cut whenever
    // twice as many have gathered; after that a problem at or past the line
    // of the last one kept can never be among the first and is only counted.
    void Problem(int line, std::string message, Kind kind = Kind::Error)
    {
        Problem(line, std::move(message), kind, following_);
    }
    void Problem(int line, std::string message, Kind kind, bool follows)
    {
        if (follows) ++table_.followers;
        if (line >= cutoff_) {
            ++table_.moreProblems;
            return;
        }
        table_.problems.push_back({kind, line, std::move(message), follows});
        if (table_.problems.size() >= 2 * kMaxReadProblems) KeepFirstProblems();
    }
    // The same, making the message only when it is kept.
    template <std::invocable Message>
    void Problem(int line, Message&& message, Kind kind = Kind::Error, std::optional<bool> follows = std::nullopt)
    {
        const bool follower = follows.value_or(following_);
        if (line >= cutoff_) {
            if (follower) ++table_.followers;
            ++table_.moreProblems;
        } else {
            Problem(line, std::string(message()), kind, follower);
        }
    }
    void KeepFirstProblems();
    DecodedTable Finish();
    int CodeOf(std::size_t glyph) const { return glyph < markers_.size() ? markers_[glyph].code : -1; }
    // The table from its first line on; returns the index of the first line after it.
    std::size_t ReadTable(std::size_t first);
    bool ReadTableHead(const Line& line, std::string_view& rest);
    void Elements(std::string_view content, int line);
    // The table's bytes, read in stages: the header and the scan (false:
    // there is none); each glyph's elements; where the index stands; whether
    // every width is equal; each glyph's width, element count and pixels;
    // the index's offsets.
    void Interpret();
    bool ReadHeader();
    void FindSpans();
    void PlaceIndex();
    void CompareWidths();
    void DecodeGlyphs();
    void CheckWidth(const DecodedGlyph& glyph);
    void DecodeGlyph(DecodedGlyph& glyph, std::size_t begin, std::size_t end, int expected);
    void CheckIndex();
    Scan ScanOf() const { return table_.rowScan ? Scan::Rows : Scan::Columns; }
    int GlyphSize(int width) const { return GlyphBytes(ScanOf(), table_.height, width); }

    std::string_view text_;
    // Where each line starts, then one past the end of the last line's LF
    // (as if there were one): four bytes a line, for a text of empty lines.
    std::vector<std::uint32_t> lineStart_;
    int cutoff_ = INT_MAX;
    DecodedTable table_;
    std::vector<Element> elements_;
    std::vector<Marker> markers_;
    bool expectElement_ = true;
    int tableLine_ = 0;
    std::optional<bool> scanFromComment_;  // true: rows
    // Where a line that holds no table data broke the table's continued
    // lines (0: nowhere), and the line whose "_" it broke.
    int breakLine_ = 0;
    int continuedLine_ = 0;
    // Problems found now follow from that break.
    bool following_ = false;
    // What the stages find: glyph boundaries (element ranges; the first
    // kMaxSpans of glyphCount_), the element after the index, whether the
    // height is one a table takes, whether every width is the first's.
    std::vector<std::pair<std::size_t, std::size_t>> spans_;
    std::size_t glyphCount_ = 0;
    std::size_t indexEnd_ = 0;
    bool heightOk_ = false;
    bool allEqual_ = true;
    std::vector<std::uint8_t> glyphBytes_;  // one glyph's, reused
    void FindCause();
};

bool Parser::SplitLines()
{
    // The text must be 8-bit: a byte order mark says it is Unicode.
    if (text_.starts_with("\xEF\xBB\xBF")) {
        Problem(1, "UTF-8 byte order mark at the start: the file must be 8-bit text");
        text_.remove_prefix(3);  // the rest may still be plain ASCII: read it
    } else if (text_.starts_with("\xFF\xFE") || text_.starts_with("\xFE\xFF")) {
        Problem(1, "UTF-16 byte order mark at the start: the file must be 8-bit text");
        return false;
    }
    const std::size_t lines = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n'));
    if (lines == 0 && text_.find('\r') != std::string_view::npos) {
        // Every line would run into the next: one message says it all.
        Problem(1, "lines end with CR alone: the file's lines must end with CR LF");
        return false;
    }
    lineStart_.reserve(lines + 2);
    int lfOnly = 0;
    for (std::size_t start = 0; start < text_.size();) {
        const void* found = std::memchr(text_.data() + start, '\n', text_.size() - start);
        const std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_.data()) : text_.size();
        lineStart_.push_back(static_cast<std::uint32_t>(start));
        const int number = static_cast<int>(lineStart_.size());
        const bool cr = end > start && text_[end - 1] == '\r';
        if (found && !cr && lfOnly == 0) lfOnly = number;
        if (const std::size_t length = end - start - (cr ? 1 : 0); length > kMaxLineLength)
            Problem(number, "the line is " + std::to_string(length) + " characters long; only its first " +
                                std::to_string(kMaxLineLength) + " are read");
        start = end + 1;
    }
    lineStart_.push_back(static_cast<std::uint32_t>(text_.ends_with('\n') ? text_.size() : text_.size() + 1));
    if (lfOnly != 0) Problem(lfOnly, "line ends with LF alone; the program writes CR LF line ends", Kind::Warning);
    return true;
}

void Parser::KeepFirstProblems()
{
    auto& problems = table_.problems;
    std::stable_sort(problems.begin(), problems.end(),
                     [](const ReadProblem& a, const ReadProblem& b) { return a.line < b.line; });
    if (problems.size() <= kMaxReadProblems) return;
    table_.moreProblems += problems.size() - kMaxReadProblems;
    problems.resize(kMaxReadProblems);
    cutoff_ = problems.back().line;
}

DecodedTable Parser::Finish()
{
    KeepFirstProblems();
    FindCause();
    return std::move(table_);
}

void Parser::FindCause()
{
    if (breakLine_ == 0 || table_.followers == 0) return;
    auto& problems = table_.problems;
    // The line that broke the table says what it is ("unexpected line"),
    // unless it is one the file may hold (its $endif): then the "_" before it is the cause.
    for (std::size_t k = 0; k < problems.size(); ++k)
        if (problems[k].line == breakLine_ && !problems[k].follows) {
            table_.cause = static_cast<int>(k);
            return;
        }
    for (std::size_t k = 0; k < problems.size(); ++k)
        if (problems[k].line == continuedLine_ && problems[k].follows) {
            problems[k].follows = false;
            --table_.followers;
            if (table_.followers > 0) table_.cause = static_cast<int>(k);
            return;
        }
}

bool Parser::ReadTableHead(const Line& line, std::string_view& rest)
{
    std::string_view s = line.code;
    if (StartsWithWord(s, "dim")) {
        s = TrimView(s.substr(3));
        std::size_t n = 0;
        while (n < s.size() && !IsBlank(s[n]) && s[n] != '=') ++n;
        table_.name = std::string(s.substr(0, n));
        s = TrimView(s.substr(n));
        if (!StartsWithWord(s, "as")) return false;
        s = TrimView(s.substr(2));
        if (!(s.size() >= 4 && EqualNoCase(s.substr(0, 4), "code"))) return false;
        s = TrimView(s.substr(4));
        if (s.empty() || s.front() != '=') return false;
        rest = s.substr(1);
        table_.cdata = false;
        return true;
    }
    const std::size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view name = TrimView(s.substr(0, colon));
    std::string_view after = TrimView(s.substr(colon + 1));
    if (!(after.size() >= 5 && EqualNoCase(after.substr(0, 5), "cdata") &&
          (after.size() == 5 || IsBlank(after[5]) || after[5] == '$')))
        return false;
    table_.name = std::string(name);
    rest = after.substr(5);
    table_.cdata = true;
    return true;
}

void Parser::Elements(std::string_view content, int line)
{
    std::size_t i = 0;
    while (i < content.size()) {
        const char c = content[i];
        // The form the program writes, "$XX" before a comma or the end, taken at once.
        if (c == '$' && expectElement_ && i + 3 <= content.size() &&
            (i + 3 == content.size() || content[i + 3] == ',')) {
            const int hi = HexDigit(content[i + 1]), lo = HexDigit(content[i + 2]);
            if (hi >= 0 && lo >= 0) {
                elements_.emplace_back(static_cast<std::uint8_t>(hi * 16 + lo), line);
                expectElement_ = false;
                i += 3;
                if (i < content.size()) {
                    expectElement_ = true;
                    ++i;
                }
                continue;
            }
        }
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        if (c == ',') {
            if (expectElement_) Problem(line, [] { return "empty element: two commas with nothing between them"; });
            expectElement_ = true;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < content.size() && content[end] != ',' && !IsBlank(content[end])) ++end;
        const std::string_view token = content.substr(i, end - i);
        i = end;
        if (!expectElement_) Problem(line, [&] { return "missing comma before " + QuoteExcerpt(token); });
        expectElement_ = false;
        int value = -1;
        if (token.size() >= 2 && token.size() <= 3 && token[0] == '$') {
            value = 0;
            for (std::size_t k = 1; k < token.size() && value >= 0; ++k) {
                const int d = HexDigit(token[k]);
                value = d < 0 ? -1 : value * 16 + d;
            }
        }
        if (value < 0) {
            Problem(line, [&] { return QuoteExcerpt(token) + " is not a one-byte hexadecimal element ($00 to $FF)"; });
            value = 0;  // keeps the positions of the elements after it
        }
        elements_.emplace_back(static_cast<std::uint8_t>(value), line);
    }
}

// Continued lines hold data; a line that does not is where a dangling "_" ran into.
bool LooksLikeData(std::string_view code)
{
    if (code.empty()) return false;
    if (code.front() == ',') return true;
    // The first word must be a number: "$0C" is data, "$endif" is not.
    std::size_t end = 0;
    while (end < code.size() && code[end] != ',' && code[end] != '_' && !IsBlank(code[end])) ++end;
    const std::string_view word = code.substr(0, end);
    if (word.size() > 1 && word[0] == '$')
        return std::all_of(word.begin() + 1, word.end(), [](char c) { return HexDigit(c) >= 0; });
    return !word.empty() && std::all_of(word.begin(), word.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

std::size_t Parser::ReadTable(std::size_t first)
{
    const Line head = SplitLine(Raw(first), static_cast<int>(first) + 1);
    tableLine_ = head.number;
    if (head.hasComment) {
        if (ContainsNoCase(head.comment, "bytes per y"))
            scanFromComment_ = false;
        else if (ContainsNoCase(head.comment, "maximum width"))
            scanFromComment_ = true;
    }
    std::string_view rest;
    ReadTableHead(head, rest);
    std::size_t i = first;
    std::string_view content = TrimView(rest);
    int number = head.number;
    while (true) {
        bool more = !content.empty() && content.back() == '_';
        if (more) content.remove_suffix(1);
        Elements(content, number);
        ++i;
        if (!more) break;
        // Find the line the "_" continues onto: comment lines and blank lines
        // between are the compiler's to skip, and they carry the glyph names.
        const int continued = number;
        bool found = false;
        for (; i < LineCount(); ++i) {
            const Line line = SplitLine(Raw(i), static_cast<int>(i) + 1);
            if (line.code.empty()) {
                if (const auto code = GlyphCode(line)) markers_.push_back({elements_.size(), *code, line.number});
                continue;
            }
            if (!LooksLikeData(line.code)) break;
            content = line.code;
            number = line.number;
            found = true;
            break;
        }
        if (!found) {
            // A line inside the table's data that holds none: what comes after follows from it.
            if (i < LineCount()) {
                breakLine_ = static_cast<int>(i) + 1;
                continuedLine_ = continued;
            }
            Problem(continued,
                    i < LineCount() ? "the table's last line ends with the continuation '_', but line " +
                                          std::to_string(i + 1) + " holds no table data"
                                    : "the table's last line ends with the continuation '_' at the end of the file",
                    Kind::Error, i < LineCount());
            return i;
        }
    }
    if (expectElement_ && !elements_.empty()) Problem(number, "the table ends with a comma");
    return i;
}

DecodedTable Parser::Run()
{
    enum class State { Ifndef, Define, Table, Endif, After };
    State state = State::Ifndef;
    std::string defineName, gotoTarget, label, endifComment;
    int gotoLine = 0, labelLine = 0, endifLine = 0;
    bool sawTable = false;
    if (!SplitLines()) return Finish();
    for (std::size_t i = 0; i < LineCount();) {
        const Line line = SplitLine(Raw(i), static_cast<int>(i) + 1);
        if (line.code.empty()) {
            ++i;
            continue;
        }
        const std::string_view code = line.code;
        std::string_view rest;
        if (StartsWithWord(code, "$ifndef") && state == State::Ifndef) {
            table_.guard = std::string(TrimView(code.substr(7)));
            state = State::Define;
        } else if (StartsWithWord(code, "$define") && state == State::Define) {
            defineName = std::string(TrimView(code.substr(7)));
            if (defineName != table_.guard)
                Problem(line.number, "$define names " + QuoteExcerpt(defineName) + " but $ifndef names " +
                                         QuoteExcerpt(table_.guard));
            state = State::Table;
        } else if (StartsWithWord(code, "$define") && state == State::Ifndef) {
            table_.guard = std::string(TrimView(code.substr(7)));
            Problem(line.number, "no $ifndef line before $define: the guard is missing");
            state = State::Table;
        } else if (StartsWithWord(code, "goto") && !sawTable) {
            gotoTarget = std::string(TrimView(code.substr(4)));
            gotoLine = line.number;
        } else if (!sawTable && ReadTableHead(line, rest)) {
            if (state == State::Ifndef)
                Problem(line.number, "the file does not start with the guard line $ifndef");
            else if (state == State::Define)
                Problem(line.number, "the guard's $define line is missing");
            sawTable = true;
            state = State::Endif;
            i = ReadTable(i);
            continue;
        } else if (sawTable && state == State::Endif && code.back() == ':' &&
                   code.find_first_of(" \t") == std::string_view::npos) {
            label = std::string(code.substr(0, code.size() - 1));
            labelLine = line.number;
        } else if (StartsWithWord(code, "$endif") && state == State::Endif) {
            endifLine = line.number;
            endifComment = std::string(TrimView(line.comment));
            state = State::After;
        } else {
            const bool data = LooksLikeData(code);
            Problem(
                line.number,
                [&] {
                    return data ? "table data outside the table (the line before lacks the continuation '_'?)"
                                : "unexpected line: " + QuoteExcerpt(code);
                },
                Kind::Error, data && breakLine_ != 0 && line.number > breakLine_);
        }
        ++i;
    }
    const int lastLine = std::max(1, static_cast<int>(LineCount()));
    if (!sawTable) {
        Problem(state == State::Ifndef ? 1 : lastLine,
                "no font table (\"Dim Name As Code =\" or \"Name: Cdata\") found");
        return Finish();
    }
    const std::string guard = QuoteExcerpt(table_.guard);
    if (state == State::Endif)
        Problem(lastLine, "no $endif closes the guard " + guard);
    else if (endifComment != table_.guard)
        Problem(endifLine, "the $endif line closes " +
                               (endifComment.empty() ? std::string("nothing") : QuoteExcerpt(endifComment)) +
                               " but the guard is " + guard);
    if (table_.cdata || !gotoTarget.empty() || !label.empty()) {
        // A Cdata table sits in the program's path: the Goto must jump over it to the label after it.
        std::string base = table_.guard;
        if (base.size() > 5 && base.ends_with("_inc_")) base.resize(base.size() - 5);
        const std::string expected = "Over_" + base;
        if (gotoTarget.empty())
            Problem(tableLine_, "no " + QuoteExcerpt("Goto " + expected) + " line before the Cdata table");
        else if (gotoTarget != expected)
            Problem(gotoLine, QuoteExcerpt("Goto " + gotoTarget) + " does not match the guard; expected " +
                                  QuoteExcerpt("Goto " + expected));
        if (label.empty())
            Problem(endifLine ? endifLine : lastLine,
                    "no label " + QuoteExcerpt(expected + ":") + " after the Cdata table");
        else if (!gotoTarget.empty() && label != gotoTarget)
            Problem(labelLine,
                    "label " + QuoteExcerpt(label + ":") + " is not the Goto's target " + QuoteExcerpt(gotoTarget));
    }
    Interpret();
    following_ = false;
    return Finish();
}

// The glyph's pixels from its bytes after its width (the format's decoder),
// and a problem for the first bits it leaves out: bits past the table's
// height or the glyph's width, and ink outside the cell.
void Parser::DecodeGlyph(DecodedGlyph& g, std::size_t begin, std::size_t end, int expected)
{
    const int h = table_.height;
    const int w = std::max(0, g.width);
    // Missing bytes read as blank, extra ones are not read.
    const std::size_t first = begin + 1;
    const std::size_t last = std::min(end, begin + static_cast<std::size_t>(std::max(1, expected)));
    std::vector<std::uint8_t>& bytes = glyphBytes_;
    bytes.clear();
    for (std::size_t at = first; at < last; ++at) bytes.push_back(elements_[at].Value());
    static_cast<GlyphPixels&>(g) = DecodeGlyphBytes(bytes, w, h, ScanOf());

    const int cellLimit = table_.rowScan ? std::min(table_.second, kMaxCell) : kMaxCell;
    bool padding = false, outside = false;
    const auto lineOf = [&](std::size_t k) { return elements_[first + k].Line(); };
    if (!table_.rowScan) {
        const int bands = (h + 7) / 8;
        std::size_t k = 0;
        for (int x = 0; x < w && k < bytes.size(); ++x)
            for (int b = 0; b < bands && k < bytes.size(); ++b, ++k) {
                const unsigned v = bytes[k];
                if (v == 0) continue;
                if (x >= cellLimit && !outside) {
                    outside = true;
                    Problem(lineOf(k), "glyph " + Code(g.code) + " has ink in column " + std::to_string(x) +
                                           ", outside the 50-pixel cell");
                }
                const int rows = std::min(8, h - b * 8);
                if ((v >> rows) != 0 && !padding) {
                    padding = true;
                    Problem(lineOf(k), "glyph " + Code(g.code) + ": column " + std::to_string(x) +
                                           " has bits set below the table's height of " + std::to_string(h));
                }
            }
    } else {
        const int perRow = RowBytes(w);
        std::size_t k = 0;
        for (int y = 0; y < h && k < bytes.size(); ++y)
            for (int j = 0; j < perRow && k < bytes.size(); ++j, ++k) {
                unsigned v = bytes[k];
                if (v == 0) continue;
                const int cols = std::min(8, w - j * 8);
                const unsigned inside = 0xFFu << (8 - cols) & 0xFFu;
                if ((v & ~inside) != 0 && !padding) {
                    padding = true;
                    Problem(lineOf(k), "glyph " + Code(g.code) + ": row " + std::to_string(y) +
                                           " has bits set beyond the glyph's width of " + std::to_string(w));
                }
                v &= inside;
                if (v != 0 && j * 8 + 7 - std::countr_zero(v) >= cellLimit && !outside) {
                    outside = true;
                    int x = std::max(cellLimit, j * 8);
                    while (!(v >> (7 - (x - j * 8)) & 1)) ++x;
                    Problem(lineOf(k), "glyph " + Code(g.code) + " has ink in column " + std::to_string(x) +
                                           ", beyond the maximum width " + std::to_string(table_.second));
                }
            }
    }
}

void Parser::Interpret()
{
    if (!ReadHeader()) return;
    // The header stands on its own; the index and the glyphs of a table cut
    // short by a break are wrong because of it.
    following_ = breakLine_ != 0;
    FindSpans();
    PlaceIndex();
    CompareWidths();
    DecodeGlyphs();
    CheckIndex();
}

bool Parser::ReadHeader()
{
    if (elements_.size() < 2) {
        Problem(tableLine_, "the table lacks its two header bytes (height and second size byte)");
        return false;
    }
    table_.height = elements_[0].Value();
    table_.second = elements_[1].Value();
    const int h = table_.height;
    if (h < 1 || h > kMaxCell)
        Problem(tableLine_, "the height " + std::to_string(h) + " is outside 1 to " + std::to_string(kMaxCell));
    const int bands = ColumnBands(h);

    // The scan is named in the first line's comment; without it, the header decides.
    if (scanFromComment_) {
        table_.rowScan = *scanFromComment_;
    } else {
        table_.rowScan = ScanOfHeader(h, table_.second) == Scan::Rows;
        Problem(tableLine_,
                std::string("the first line's comment does not name the scan; read as ") +
                    (table_.rowScan ? "row scan" : "column scan"),
                Kind::Warning);
    }
    if (!table_.rowScan && table_.second != SecondHeaderByte(Scan::Columns, h, 0))
        Problem(tableLine_, "the second header byte is " + std::to_string(table_.second) + "; a height of " +
                                std::to_string(h) + " needs " + std::to_string(bands) + " byte" +
                                (bands == 1 ? "" : "s") + " per column");
    if (table_.rowScan && (table_.second < 1 || table_.second > kMaxCell))
        Problem(tableLine_,
                "the maximum width " + std::to_string(table_.second) + " is outside 1 to " + std::to_string(kMaxCell));
    heightOk_ = h >= 1 && h <= kMaxCell;
    return true;
}

void Parser::FindSpans()
{
    // Glyph boundaries: the comments that name the glyphs, or else each
    // glyph's own width and the height.
    // Only the first kMaxSpans are kept: no 16-bit index can have an entry
    // for more (the first glyph's offset, twice the count, would not fit),
    // and the index check stops at the first entry past its reach.
    auto addSpan = [&](std::size_t begin, std::size_t end) {
        ++glyphCount_;
        if (spans_.size() < kMaxSpans) spans_.emplace_back(begin, end);
    };
    if (!markers_.empty()) {
        indexEnd_ = markers_.front().element;
        for (std::size_t k = 0; k < markers_.size(); ++k)
            addSpan(markers_[k].element, k + 1 < markers_.size() ? markers_[k + 1].element : elements_.size());
        return;
    }
    Problem(tableLine_, "no glyph carries its \"' Code for\" comment: the codes are unknown", Kind::Warning);
    if (elements_.size() < 4) return;
    const std::size_t count = (elements_[2].Value() + 256u * elements_[3].Value()) / 2;
    indexEnd_ = std::min(elements_.size(), 2 + 2 * count);
    for (std::size_t at = indexEnd_; at < elements_.size() && heightOk_;) {
        const std::size_t size = static_cast<std::size_t>(GlyphSize(elements_[at].Value()));
        addSpan(at, std::min(elements_.size(), at + size));
        at += size;
    }
}

void Parser::PlaceIndex()
{
    table_.tableLine = tableLine_;
    table_.dataBytes = elements_.size();
    if (indexEnd_ > 2) {
        table_.indexFirstLine = elements_[2].Line();
        table_.indexLastLine = elements_[indexEnd_ - 1].Line();
    }
    table_.ownLayout = elements_[1].Line() == tableLine_ && indexEnd_ > 2 && indexEnd_ < elements_.size() &&
                       table_.indexFirstLine > tableLine_ && elements_[indexEnd_].Line() > table_.indexLastLine;
}

void Parser::CompareWidths()
{
    // Widths: equal everywhere in a fixed-width table, where they may reach
    // the widest advance; a proportional glyph stays within the cell and its blank column.
    allEqual_ = true;
    for (const auto& span : spans_)
        if (span.first < span.second && elements_[span.first].Value() != elements_[spans_.front().first].Value())
            allEqual_ = false;
    table_.fixedWidth = allEqual_ && spans_.size() > 1;
}

void Parser::CheckWidth(const DecodedGlyph& g)
{
    if (g.width < 1)
        Problem(g.line, "glyph " + Code(g.code) + " has the width 0");
    else if (g.width > kMaxWidth && !allEqual_)
        Problem(g.line, "glyph " + Code(g.code) + " is " + std::to_string(g.width) +
                            " pixels wide; a proportional glyph is at most " + std::to_string(kMaxWidth));
    else if (table_.rowScan && !allEqual_ && table_.second >= 1 && g.width > table_.second + 1)
        Problem(g.line, "glyph " + Code(g.code) + " is " + std::to_string(g.width) +
                            " pixels wide, more than the maximum width " + std::to_string(table_.second) +
                            " and its blank column");
}

void Parser::DecodeGlyphs()
{
    // The bytes the glyphs decoded so far take by their widths. A glyph
    // whose data would start past what a 16-bit offset reaches cannot be in
    // a valid table, so decoding stops there: a glyph's pixels are at most
    // eight for each of its bytes, whatever the text claims.
    const int h = table_.height;
    std::int64_t declared = 0;
    for (std::size_t k = 0; k < spans_.size(); ++k) {
        DecodedGlyph g;
        g.code = CodeOf(k);
        const auto [begin, end] = spans_[k];
        const int count = static_cast<int>(end - begin);
        const int line = count == 0 ? (markers_.empty() ? tableLine_ : markers_[k].line) : elements_[begin].Line();
        if (declared > kMaxIndex) {
            const std::size_t rest = glyphCount_ - k - 1;
            Problem(line, "glyph " + Code(g.code) +
                              (rest == 0 ? std::string(" is") : " and the " + std::to_string(rest) + " after it are") +
                              " not decoded: the glyphs before it take " + std::to_string(declared) +
                              " bytes, more than a 16-bit index reaches");
            break;
        }
        if (count == 0) {
            Problem(line, "glyph " + Code(g.code) + " has no data");
            g.line = line;
            g.height = heightOk_ ? h : 0;
            table_.glyphs.push_back(std::move(g));
            ++declared;
            continue;
        }
        g.line = line;
        g.lastLine = elements_[end - 1].Line();
        g.elements = count;
        g.width = elements_[begin].Value();
        CheckWidth(g);
        if (!heightOk_) {
            table_.glyphs.push_back(std::move(g));
            ++declared;
            continue;
        }
        const int expected = GlyphSize(g.width);
        declared += expected;
        if (count != expected)
            Problem(g.line, "glyph " + Code(g.code) + " has " + std::to_string(count) + " elements; width " +
                                std::to_string(g.width) + " and height " + std::to_string(h) + " need " +
                                std::to_string(expected));
        DecodeGlyph(g, begin, end, expected);
        table_.glyphs.push_back(std::move(g));
    }
}

void Parser::CheckIndex()
{
    // The index: two bytes per glyph, each the running sum of the sizes before it.
    const std::size_t indexBytes = indexEnd_ >= 2 ? indexEnd_ - 2 : 0;
    const int indexLine = indexEnd_ > 2 ? elements_[2].Line() : tableLine_;
    if (indexBytes % 2 != 0) {
        Problem(indexLine, "the index has an odd number of bytes (" + std::to_string(indexBytes) + ")");
        return;
    }
    const std::size_t entries = indexBytes / 2;
    if (entries != glyphCount_) {
        Problem(indexLine, "the index has " + std::to_string(entries) + " entr" + (entries == 1 ? "y" : "ies") +
                               " for " + std::to_string(glyphCount_) + " glyph" + (glyphCount_ == 1 ? "" : "s"));
        return;
    }
    std::int64_t offset = 2 * static_cast<std::int64_t>(entries);
    for (std::size_t k = 0; k < entries; ++k) {
        const Element& lo = elements_[2 + 2 * k];
        const Element& hi = elements_[3 + 2 * k];
        const int held = lo.Value() + 256 * hi.Value();
        auto which = [&] { return "index entry " + std::to_string(k + 1) + " (glyph " + Code(CodeOf(k)) + ")"; };
        // Past kMaxSpans the offset is always beyond reach: every entry is two bytes.
        if (offset > kMaxIndex || k >= spans_.size()) {
            Problem(lo.Line(), which() + " would have to hold the offset " + std::to_string(offset) +
                                   ", beyond the 16-bit index's " + std::to_string(kMaxIndex));
            return;
        }
        if (held != offset) {
            Problem(lo.Line(), which() + " holds the offset " + std::to_string(held) + "; " +
                                   (k == 0 ? "the first glyph starts at twice the glyph count, "
                                           : "the glyphs before it end at ") +
                                   std::to_string(offset));
            return;  // every later entry is off by the same amount
        }
        offset += spans_[k].second - spans_[k].first;
    }
}

}  // namespace

bool DecodedTable::Valid() const
{
    return moreProblems == 0 && std::none_of(problems.begin(), problems.end(),
                                             [](const ReadProblem& p) { return p.kind == ReadProblem::Kind::Error; });
}

int DecodedTable::Find(int code) const
{
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].code == code) return static_cast<int>(i);
    return -1;
}

DecodedTable ReadIncludeFile(std::string_view text)
{
    if (text.size() > kMaxIncludeFileBytes) {
        DecodedTable table;
        table.problems.push_back({ReadProblem::Kind::Error, 1,
                                  "the text is " + std::to_string(text.size()) + " bytes long, more than the " +
                                      std::to_string(kMaxIncludeFileBytes) +
                                      " (4 MB) an include file may hold; it is not read"});
        return table;
    }
    return Parser(text).Run();
}

std::vector<ReadProblem> ReadingOrder(const DecodedTable& table)
{
    if (table.cause < 0 || static_cast<std::size_t>(table.cause) >= table.problems.size()) return table.problems;
    std::vector<ReadProblem> out;
    out.reserve(table.problems.size());
    out.push_back(table.problems[static_cast<std::size_t>(table.cause)]);
    out.front().message += " (and " + GroupedNumber(table.followers) +
                           (table.followers == 1 ? " problem that follows" : " problems that follow") + " from it)";
    for (std::size_t k = 0; k < table.problems.size(); ++k)
        if (k != static_cast<std::size_t>(table.cause)) out.push_back(table.problems[k]);
    return out;
}

std::string Summary(const DecodedTable& table)
{
    std::vector<int> codes;
    bool unknown = false;
    for (const auto& g : table.glyphs) {
        if (g.code < 0)
            unknown = true;
        else
            codes.push_back(g.code);
    }
    std::string s = std::to_string(table.glyphs.size()) + (table.glyphs.size() == 1 ? " glyph" : " glyphs");
    s += unknown || codes.empty() ? ", codes unknown" : ", codes " + CodeRangesText(codes);
    s += ", height " + std::to_string(table.height);
    s += table.rowScan ? ", row scan" : ", column scan";
    s += table.cdata ? ", Cdata table" : ", Code table";
    s += ", " + GroupedNumber(table.dataBytes) + (table.dataBytes == 1 ? " byte" : " bytes");
    return s;
}

std::string GroupedNumber(std::size_t n)
{
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace fc
