// libFuzzer target for the program scanner (--range-from, From a Program):
// any bytes as a BASIC source, in a code page the first byte picks. The
// scanner selects only codes 32 to 255, its codes written as a range text
// read back as the same codes, and its warnings are safe for a terminal: no
// control character, C1 control or mark that reorders a line, raw.
#include "core/Range.h"
#include "core/Text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// Whether a message holds a byte below 0x20, DEL, a C1 control (U+0080 to
// U+009F) or a mark that reorders a line, unescaped.
bool HasRawControl(std::string_view message)
{
    const std::u32string chars = fc::DecodeUtf8(message);
    for (const char32_t c : chars)
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x200E || c == 0x200F ||
            (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x061C)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const int codePage = fc::kCodePages[data[0] % fc::kCodePages.size()];
    const std::string_view source(reinterpret_cast<const char*>(data) + 1, size - 1);
    const fc::ProgramCodes program = fc::CodesOfProgram(source, codePage, "fuzz.bas");
    for (int code = 0; code < 32; ++code) Require(!program.codes[static_cast<std::size_t>(code)], "a code below 32");
    const std::string range = fc::RangeTextOf(program.codes);
    if (!range.empty()) Require(fc::RangeCodes(range) == program.codes, "the codes as a range read back otherwise");
    Require(program.warnings.size() <= 2, "more warnings than the two kinds");
    for (const std::string& warning : program.warnings)
        Require(!HasRawControl(warning), "a warning with a raw control character");
    return 0;
}
