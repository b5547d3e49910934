/*
 * Turns the text of an include file into a DecodedTable, collecting problems as it goes instead of
 * stopping at the first. Run drives it: SplitLines notes where each line starts, a small state
 * machine checks the lines around the table, and ReadTable follows the continued lines, gathering
 * bytes in elements_ and glyph names in markers_. Only then can Interpret decode them, as it needs
 * the complete lists. Finish comes last on every path, sorting and capping the problems before it
 * looks for the one that caused others. The free functions at the end work on the finished table.
 */
#include "writer/Reader.h"

#include "writer/ReaderParser.h"

#include "core/Range.h"
#include "core/Text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace fc {
namespace reader_detail {
namespace {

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

// The first apostrophe starts the comment, so "' Code for '" still yields the comment " Code for
// '" and the code 39. The comment stays untrimmed because the character it names may itself be a
// blank, which trimming would lose.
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
    // The text must be longer than the prefix, so at least one character is left, and the loop
    // below never strips the last one: a name that is a single tab gives 9.
    if (c.size() <= kPrefix.size() || !EqualNoCase(c.substr(0, kPrefix.size()), kPrefix)) return std::nullopt;
    c.remove_prefix(kPrefix.size());
    // The character itself may be a blank-like byte, so only line-end junk goes.
    while (c.size() > 1 && (c.back() == ' ' || c.back() == '\t')) c.remove_suffix(1);
    if (EqualNoCase(c, "space")) return 32;
    // Without the cast a byte from $80 up could turn negative where char is signed, and a negative
    // code means that the glyph has none.
    if (c.size() == 1) return static_cast<unsigned char>(c[0]);
    return std::nullopt;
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
    // Looser than Elements on purpose of the question asked: "$123" or "12" counts as data here,
    // so the table goes on and Elements reports the bad element. A lone "$" falls through to the
    // digit test and fails it.
    if (word.size() > 1 && word[0] == '$')
        return std::all_of(word.begin() + 1, word.end(), [](char c) { return HexDigit(c) >= 0; });
    return !word.empty() && std::all_of(word.begin(), word.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

// Fills lineStart_ with the offset of each line and one closing entry, so that two neighbouring
// entries bracket a line and its line feed. Returns false when the text cannot be read as lines;
// the problem is then already recorded.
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
    // Room for one line per line feed, a last line without one, and the closing entry.
    lineStart_.reserve(lines + 2);
    int lfOnly = 0;
    for (std::size_t start = 0; start < text_.size();) {
        const void* found = std::memchr(text_.data() + start, '\n', text_.size() - start);
        const std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_.data()) : text_.size();
        // 32 bits are enough for an offset, because ReadIncludeFile refuses a text longer than
        // kMaxIncludeFileBytes before a parser sees it.
        lineStart_.push_back(static_cast<std::uint32_t>(start));
        const int number = static_cast<int>(lineStart_.size());
        const bool cr = end > start && text_[end - 1] == '\r';
        // Only the first such line is remembered, so one warning stands for the whole file. A last
        // line with no line end at all does not count.
        if (found && !cr && lfOnly == 0) lfOnly = number;
        if (const std::size_t length = end - start - (cr ? 1 : 0); length > kMaxLineLength)
            Problem(number, "the line is " + std::to_string(length) + " characters long; only its first " +
                                std::to_string(kMaxLineLength) + " are read");
        start = end + 1;
    }
    // The closing entry is where a further line would start. "ab\n" gives 0 and 3; "ab\ncd" gives
    // 0, 3 and 6, one past the size, as if the last line had its line feed too.
    lineStart_.push_back(static_cast<std::uint32_t>(text_.ends_with('\n') ? text_.size() : text_.size() + 1));
    if (lfOnly != 0) Problem(lfOnly, "line ends with LF alone; the program writes CR LF line ends", Kind::Warning);
    return true;
}

void Parser::KeepFirstProblems()
{
    auto& problems = table_.problems;
    // Problems are not found in line order: the LF warning comes after the whole scan, and the
    // index is checked after the glyphs. The stable sort keeps those of one line in the order they
    // were found.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const ReadProblem& a, const ReadProblem& b) { return a.line < b.line; });
    if (problems.size() <= kMaxReadProblems) return;
    // Of 130 problems, the 30 with the highest lines are dropped here and live on only in this
    // count.
    table_.moreProblems += problems.size() - kMaxReadProblems;
    problems.resize(kMaxReadProblems);
    cutoff_ = problems.back().line;
}

DecodedTable Parser::Finish()
{
    // The sort and the cut must come before FindCause, which stores a position in the problem
    // list. The table is then moved out, so a parser serves for one Run.
    KeepFirstProblems();
    FindCause();
    return std::move(table_);
}

void Parser::FindCause()
{
    // Without a break, or with nothing following from it, cause keeps its -1.
    if (breakLine_ == 0 || table_.followers == 0) return;
    auto& problems = table_.problems;
    // The line that broke the table says what it is ("unexpected line"),
    // unless it is one the file may hold (its $endif): then the "_" before it is the cause.
    for (std::size_t k = 0; k < problems.size(); ++k)
        if (problems[k].line == breakLine_ && !problems[k].follows) {
            table_.cause = static_cast<int>(k);
            return;
        }
    // ReadTable marked the dangling "_" as a follower. Here it becomes the cause, so it loses the
    // mark and leaves the count: 5 followers become 4. If it was the only one, nothing follows
    // from it and cause stays unset.
    for (std::size_t k = 0; k < problems.size(); ++k)
        if (problems[k].line == continuedLine_ && problems[k].follows) {
            problems[k].follows = false;
            --table_.followers;
            if (table_.followers > 0) table_.cause = static_cast<int>(k);
            return;
        }
}

// Tells whether the line opens a table in either form. On success, rest is what stands after the
// "=" or the "Cdata" on that line, which may already hold the first elements.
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
        // No blank is required after the word, so "Code=" passes like "Code ="; "Codes =" fails at
        // the test for "=" below.
        if (!(s.size() >= 4 && EqualNoCase(s.substr(0, 4), "code"))) return false;
        s = TrimView(s.substr(4));
        if (s.empty() || s.front() != '=') return false;
        rest = s.substr(1);
        table_.cdata = false;
        return true;
    }
    const std::size_t colon = s.find(':');
    // A colon in first place would mean a table without a name.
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

// Appends one byte per element, each with its line for later messages. expectElement_ is a member
// because it carries over between continued lines: after a line ending in "$0C," the next may
// start with an element, while after "$0C" without the comma it must start with one.
void Parser::Elements(std::string_view content, int line)
{
    std::size_t i = 0;
    while (i < content.size()) {
        const char c = content[i];
        // The form the program writes, "$XX" before a comma or the end, taken at once.
        if (c == '$' && expectElement_ && i + 3 <= content.size() &&
            (i + 3 == content.size() || content[i + 3] == ',')) {
            // "$1F" gives 1 * 16 + 15 = 31. If either character is no hexadecimal digit, nothing
            // has been consumed yet and the token code below deals with it; that is also how "$A"
            // followed by two commas is read as 10.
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
            // An empty element is reported but stores no byte, unlike a malformed token below.
            if (expectElement_) Problem(line, [] { return "empty element: two commas with nothing between them"; });
            expectElement_ = true;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < content.size() && content[end] != ',' && !IsBlank(content[end])) ++end;
        const std::string_view token = content.substr(i, end - i);
        // The token has at least one character, since blanks and commas were handled above, so
        // every round of the loop moves forward.
        i = end;
        if (!expectElement_) Problem(line, [&] { return "missing comma before " + QuoteExcerpt(token); });
        expectElement_ = false;
        int value = -1;
        // At most two digits after the "$" keeps the value within 255, so the cast to a byte loses
        // nothing; "$100" is refused.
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

// Reads the table whose head is at the 0-based line first, and returns the index of the first line
// it did not use. A line that breaks the table is not used, so Run meets it again and judges it as
// ordinary code.
std::size_t Parser::ReadTable(std::size_t first)
{
    const Line head = SplitLine(Raw(first), static_cast<int>(first) + 1);
    tableLine_ = head.number;
    // The phrase in the head's comment settles the scan: "bytes per y" means columns, "maximum
    // width" means rows. With neither, ReadHeader decides from the header bytes and warns.
    if (head.hasComment) {
        if (ContainsNoCase(head.comment, "bytes per y"))
            scanFromComment_ = false;
        else if (ContainsNoCase(head.comment, "maximum width"))
            scanFromComment_ = true;
    }
    std::string_view rest;
    // Run has already accepted this line as a head, so the result needs no test; the call is
    // repeated for the data after the head.
    ReadTableHead(head, rest);
    std::size_t i = first;
    std::string_view content = TrimView(rest);
    int number = head.number;
    while (true) {
        // The comment and the outer blanks are gone by now, so "$0C, _ ' note" continues as well.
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
                // The marker holds the index of the element that comes next, where the glyph
                // begins. After two header bytes and four index bytes the first marker holds 6.
                // Two markers in a row get the same index, which makes the first a glyph without
                // data.
                if (const auto code = GlyphCode(line)) markers_.push_back({elements_.size(), *code, line.number});
                continue;
            }
            // The index stays on this line, so it becomes both the break and the place where Run
            // resumes.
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
            // Reported at the line with the dangling "_" and marked as following from the break.
            // FindCause takes the mark back if the breaking line has no problem of its own. At the
            // end of the file there is no such line, and the problem stands alone.
            Problem(continued,
                    i < LineCount() ? "the table's last line ends with the continuation '_', but line " +
                                          std::to_string(i + 1) + " holds no table data"
                                    : "the table's last line ends with the continuation '_' at the end of the file",
                    Kind::Error, i < LineCount());
            return i;
        }
    }
    // A head with no elements at all is left to ReadHeader, which reports the missing header
    // bytes.
    if (expectElement_ && !elements_.empty()) Problem(number, "the table ends with a comma");
    return i;
}

DecodedTable Parser::Run()
{
    // Each state names the part expected next, and the state only moves forward. When a part is
    // missing, the problem is reported once and the state jumps ahead, so the lines after it are
    // judged as if the part had been there.
    enum class State { Ifndef, Define, Table, Endif, After };
    State state = State::Ifndef;
    std::string defineName, gotoTarget, label, endifComment;
    int gotoLine = 0, labelLine = 0, endifLine = 0;
    bool sawTable = false;
    if (!SplitLines()) return Finish();
    // The step is left out of the loop head because ReadTable returns the next line to read
    // itself.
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
            // The guard's name is taken from $define instead, so the checks of $endif, Goto and
            // label still have something to compare with.
            table_.guard = std::string(TrimView(code.substr(7)));
            Problem(line.number, "no $ifndef line before $define: the guard is missing");
            state = State::Table;
        } else if (StartsWithWord(code, "goto") && !sawTable) {
            // Only noted here: whether it is needed, and which name it should carry, depends on
            // the table and the guard, so it is checked after the loop.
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
            // The colon is dropped so that the label compares directly with the Goto's target.
            label = std::string(code.substr(0, code.size() - 1));
            labelLine = line.number;
        } else if (StartsWithWord(code, "$endif") && state == State::Endif) {
            endifLine = line.number;
            // The guard's name is looked for in the comment, as in "$endif ' _Arial_10_inc_".
            endifComment = std::string(TrimView(line.comment));
            state = State::After;
        } else {
            // Data after the break was cut off by it and follows from it; stray data in a table
            // without a break is a problem of its own.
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
    // Line numbers start at 1, even for a text without lines.
    const int lastLine = std::max(1, static_cast<int>(LineCount()));
    if (!sawTable) {
        // If not even a guard line was recognised, the message points at the top; otherwise at the
        // end, up to which a table was looked for.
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
    // A Code table with neither Goto nor label skips these checks; with either of them it is held
    // to the same rules as a Cdata table.
    if (table_.cdata || !gotoTarget.empty() || !label.empty()) {
        // A Cdata table sits in the program's path: the Goto must jump over it to the label after it.
        std::string base = table_.guard;
        // "_Arial_10_inc_" is cut to "_Arial_10", so the expected target is "Over__Arial_10", with
        // both underscores.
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
    // Runs even when the guard or the label is wrong, so the glyphs are still decoded. It may set
    // following_ for a broken table, which is cleared afterwards.
    Interpret();
    following_ = false;
    return Finish();
}

}  // namespace reader_detail

using reader_detail::Parser;

bool DecodedTable::Valid() const
{
    // The kinds of dropped problems are no longer known, so a table with dropped problems is not
    // valid. Warnings alone leave it valid.
    return moreProblems == 0 && std::none_of(problems.begin(), problems.end(),
                                             [](const ReadProblem& p) { return p.kind == ReadProblem::Kind::Error; });
}

// With duplicate codes the first glyph wins; -1 finds the first glyph that has no code.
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
    // The result holds its own strings, so the text need only live until this returns.
    return Parser(text).Run();
}

std::vector<ReadProblem> ReadingOrder(const DecodedTable& table)
{
    // Without a usable cause the problems are already in reading order, by line.
    if (table.cause < 0 || static_cast<std::size_t>(table.cause) >= table.problems.size()) return table.problems;
    std::vector<ReadProblem> out;
    out.reserve(table.problems.size());
    out.push_back(table.problems[static_cast<std::size_t>(table.cause)]);
    // Added to the copy only, so the table keeps its message. The number includes followers that
    // were counted but not kept.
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
        // One glyph without a code is enough to make the summary say "codes unknown", as a range
        // built from the rest would look complete.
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

}  // namespace fc
