// Hostile font names, typed with --font or carried by a font file: whatever
// the name holds, a table written with exit 0 reads back with the program's
// own --check, and its names are identifiers (ASCII letters, digits and "_",
// not starting with a digit).
#include "RunCli.h"

#include "core/font/Font.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fc::test {
namespace {

const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";
const std::string kPrefix = "font-converter-cli: ";

struct NameCase {
    std::string label;
    std::string name;  // the bytes of the name
    std::string fontPart;  // what the table's names make of it
    bool cdata = false;
    std::string bdfPart = "";  // the same from a BDF family, where FreeType reads the name otherwise
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.label;
}

bool HasControl(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

bool IsIdentifier(const std::string& name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// The table's guard and name, from its first lines.
std::pair<std::string, std::string> NamesIn(const std::string& text)
{
    std::istringstream in(text);
    std::string line, guard, table;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (guard.empty() && line.starts_with("$ifndef ") && line.ends_with("_inc_"))
            guard = line.substr(8, line.size() - 8 - 5);
        if (line.starts_with("Dim ") && line.find(" As Code = ") != std::string::npos) {
            table = line.substr(4, line.find(" As Code = ") - 4);
            break;
        }
        if (line.find(": Cdata ") != std::string::npos) {
            table = line.substr(0, line.find(": Cdata "));
            break;
        }
    }
    return {guard, table};
}

// The written table passes --check, and its names are what the font part and
// the size make.
void ExpectSoundTable(const std::string& path, const std::string& fontPart, const std::string& size)
{
    const CliResult check = RunCli({"--check", path});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.err, "");
    const auto [guard, table] = NamesIn(ReadFile(path));
    EXPECT_EQ(table, fontPart + "_" + size);
    EXPECT_EQ(guard, "_" + table);
    EXPECT_TRUE(IsIdentifier(guard)) << guard;
    EXPECT_TRUE(IsIdentifier(table)) << table;
}

class CliHostileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(CliHostileName, TypedWithFontIsRefusedOrWritesASoundTable)
{
    const NameCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> args{"--font", c.name, "--range", "65 - 67", "-o", dir.File("out.inc")};
    if (c.cdata) args.push_back("--cdata");
    const CliResult r = RunCli(args);
    if (!fc::HasFontList()) {
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.starts_with(kPrefix + fc::NoFontListMessage() + "\n")) << r.err;
        return;
    }
    if (HasControl(c.name)) {
        // Refused before anything is drawn, the name shown without its raw bytes.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.starts_with(kPrefix + "The font name '")) << r.err;
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_TRUE(first.ends_with("' holds a control character")) << first;
        EXPECT_FALSE(HasControl(first)) << first;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{});
        return;
    }
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Not installed: drawn by fontconfig's substitute, and said so.
    EXPECT_TRUE(r.err.starts_with(kPrefix + "warning: '")) << r.err;
    EXPECT_NE(r.err.find("' is not installed; drawn with "), std::string::npos) << r.err;
    ExpectSoundTable(dir.File("out.inc"), c.fontPart, "10");
}

TEST_P(CliHostileName, CarriedByABitmapFontWritesASoundTable)
{
    const NameCase& c = GetParam();
    TempDir dir;
    // The fixture with the name as its family; BDF doubles a quote in a string.
    std::string family;
    for (const char ch : c.name) family += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    std::istringstream fixture(ReadFile(kFixture));
    std::string font;
    for (std::string line; std::getline(fixture, line);)
        font += (line.starts_with("FAMILY_NAME ") ? "FAMILY_NAME \"" + family + "\"" : line) + "\n";
    ASSERT_NE(font, ReadFile(kFixture));
    WriteFile(dir.File("named.bdf"), font);

    std::vector<std::string> args{"--font-file", dir.File("named.bdf"), "--size", "9", "--range", "33, 65",
                                  "-o",          dir.File("out.inc")};
    if (c.cdata) args.push_back("--cdata");
    const CliResult r = RunCli(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ExpectSoundTable(dir.File("out.inc"), c.bdfPart.empty() ? c.fontPart : c.bdfPart, "9");
}

INSTANTIATE_TEST_SUITE_P(Names, CliHostileName,
                         ::testing::Values(NameCase{"Blanks", "  Spaced   Out  ", "SpacedOut"},
                                           NameCase{"Apostrophe", "O'Reilly Sans", "O_ReillySans"},
                                           // FreeType keeps BDF's doubled quotes in the family name.
                                           NameCase{"DoubleQuotes", "Say \"Hi\"", "Say_Hi_", false, "Say__Hi__"},
                                           NameCase{"EqualsSign", "A=B", "A_B"},
                                           NameCase{"ColonInACdataLabel", "A:B", "A_B", true},
                                           NameCase{"DirectiveLookalike", "$endif", "_endif"},
                                           NameCase{"OverlongCrLf",
                                                    "Evil\xC0\x8D\xC0\x8A"
                                                    "Name",
                                                    "Evil____Name"},
                                           NameCase{"OverlongNul", "Nul\xC0\x80", "Nul__"},
                                           NameCase{"InvalidBytes",
                                                    "Bad\xFF\xFE"
                                                    "Bytes",
                                                    "Bad__Bytes"},
                                           NameCase{"Tab", "Tab\tName", "Tab_Name"},
                                           NameCase{"Escape", "Esc\x1B[31mRed", "Esc__31mRed"},
                                           NameCase{"OnlyPunctuation", "!?.-", "____"},
                                           NameCase{"Accents",
                                                    "Caf\xC3\xA9 \xC3\x9Cn\xC3\xAF"
                                                    "code",
                                                    "Caf__n_code"},
                                           NameCase{"LeadingDigit", "3D Labels", "_3DLabels"}),
                         [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace fc::test
