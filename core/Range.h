// The character range: which codes from 32 to 255 become glyphs.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

inline constexpr const char* kDefaultRangeText = "32 - 126";

// Splits a text into tokens the way the range text and the data strings are
// read: blanks and commas separate, double quotes group, an empty token is
// kept where two commas meet.
std::vector<std::string> CommaTextSplit(std::string_view text);

// Whether code belongs to the range text. An empty (or blank) text selects
// every code; "lo - hi" selects a span; a lone number selects itself; tokens
// that are not integers count as 0 and so select nothing.
bool InRange(std::string_view rangeText, int code);

// InRange for every code 0 to 255 at once: the text is tokenised one time.
std::array<bool, 256> RangeCodes(std::string_view rangeText);

// Codes in ascending order as the summary lines write them: "32-126",
// "127, 129, 141, 143-144".
std::string CodeRangesText(const std::vector<int>& codes);

// What a range text does that a person may not mean, in plain words with a
// way to write it instead: a span written without blanks ("32-126" is read
// as one number), a span from high to low, a dash of another kind, a word,
// numbers beyond 32 to 255, an empty text. Empty when the text says what it
// seems to. At most a handful: the first ones tell what is wrong.
std::vector<std::string> RangeWarnings(std::string_view rangeText);

}  // namespace fc

namespace fc {

// The codes a BASIC program prints: every character inside its string
// literals ("...", a doubled quote standing for one), in the code page.
// A file that is valid UTF-8 is read as UTF-8 and each character mapped to
// the code page; any other file is 8-bit text in the code page already.
// Comments are skipped: "'" outside a string, and REM where a statement
// starts (at the line's start, after a line number, or after ":").
// Characters below 32 select nothing. The compiler's own directives print
// nothing, so their strings are passed over too: Include's file name and
// the messages of the "$" directives ($error, $warning, $ifdef...); only
// $define is read, as the text it defines may be printed.
struct ProgramCodes {
    std::array<bool, 256> codes{};
    int literals = 0;  // string literals read
    std::vector<int> lines;  // lines (from 1) whose literals were read
    std::vector<int> directiveLines;  // lines whose strings were passed over as a directive's
    std::vector<std::string> warnings;  // characters the code page lacks, a program without strings
    // Which lines were read, in a sentence: "Read 9 string literals on lines
    // 3-5, 8; passed over the directive strings on line 1 (Include ...)."
    std::string note;
};
ProgramCodes CodesOfProgram(std::string_view source, int codePage, std::string_view name = "the program");

// Codes as a range text reads them: single codes and "lo - hi" spans with
// blanks around the dash, in ascending order ("32, 50 - 51, 176").
std::string RangeTextOf(const std::array<bool, 256>& codes);

}  // namespace fc
