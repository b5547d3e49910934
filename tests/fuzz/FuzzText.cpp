// libFuzzer target: the program's integer conversion, the range text and the
// texts that become names, on any bytes. Both readers must agree with
// themselves: the throwing and the optional conversion, the per-code and the
// all-codes range look-up, and a number written back in decimal or "$"-hex
// reads as the same number. Strict UTF-8 never makes a character below 0x80
// that is not in the bytes, and a name's identifier part holds letters,
// digits and "_" only.
#include "core/Range.h"
#include "core/Style.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::optional<std::int32_t> tried = fc::TryStrToInt(text);
    try {
        const std::int32_t value = fc::StrToInt(text);
        Require(tried && *tried == value, "StrToInt read a number TryStrToInt did not");
    } catch (const fc::ConvertError&) {
        Require(!tried, "TryStrToInt read a number StrToInt refused");
    }
    if (tried) {
        Require(fc::StrToInt(std::to_string(*tried)) == *tried, "the number in decimal reads differently");
        Require(fc::StrToInt(fc::HexText(static_cast<std::uint32_t>(*tried))) == *tried,
                "the number in $-hex reads differently");
    }

    const std::array<bool, 256> codes = fc::RangeCodes(text);
    for (int code = 0; code < 256; ++code)
        Require(codes[static_cast<std::size_t>(code)] == fc::InRange(text, code), "RangeCodes and InRange disagree");
    for (const std::string& token : fc::CommaTextSplit(text)) (void)fc::TryStrToInt(token);

    Require(fc::RangeWarnings(text).size() <= 5, "more range warnings than the handful");

    const std::u32string chars = fc::DecodeUtf8(text);
    Require(chars.size() <= text.size(), "more characters than bytes");
    for (const char32_t c : chars)
        Require(c >= 0x80 || text.find(static_cast<char>(c)) != std::string_view::npos,
                "an ASCII character that is not in the bytes");
    for (const char c : fc::IdentifierText(text))
        Require((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_',
                "an identifier character that is not a letter, a digit or _");
    if (const auto style = fc::ParseStyle(text))
        Require(fc::ParseStyle(fc::StyleName(*style)) == style, "a style that does not read back by its name");

    const std::string trimmed = fc::Trim(text);
    Require(trimmed.size() <= text.size(), "Trim made the text longer");
    (void)fc::Utf8ToCp1252(text);
    (void)fc::Cp1252ToUtf8(text);
    return 0;
}
