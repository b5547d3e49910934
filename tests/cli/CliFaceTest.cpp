// One face of a font collection: --face by family, family and style, or
// number; the warning that a collection was converted without it; the
// refusal of a face the file lacks; and the project's face key.
#include "RunCli.h"
#include "core/font/Font.h"
#include "tests/support/Collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fc::test::RunCli;
using fc::test::TempDir;

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string kSans = kDejaVu + "DejaVuSans.ttf";
const std::string kSerif = kDejaVu + "DejaVuSerif.ttf";
const std::string kSansBold = kDejaVu + "DejaVuSans-Bold.ttf";
const std::string kFaces = "0 'DejaVu Sans Book', 1 'DejaVu Serif', 2 'DejaVu Sans Bold'";

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// DejaVu Sans, DejaVu Serif and DejaVu Sans Bold in one collection: two
// faces share a family and only their styles tell them apart.
class CliFace : public ::testing::Test {
protected:
    void SetUp() override { fc::test::WriteCollection(ttc_, {kSans, kSerif, kSansBold}); }
    fc::test::CliResult Convert(const std::vector<std::string>& more)
    {
        std::vector<std::string> args{"--font-file", ttc_, "--size", "12", "--range", "65 - 70"};
        args.insert(args.end(), more.begin(), more.end());
        return RunCli(args);
    }
    static std::string Alone(const std::string& file)
    {
        return RunCli({"--font-file", file, "--size", "12", "--range", "65 - 70"}).out;
    }

    TempDir dir_;
    const std::string ttc_ = dir_.File("dejavu.ttc");
};

TEST_F(CliFace, EachFaceWritesTheTableOfItsOwnFile)
{
    const struct {
        std::string face;
        std::string file;
    } cases[] = {{"DejaVu Serif", kSerif}, {"dejavu serif", kSerif},    {"1", kSerif}, {"DejaVu Sans Bold", kSansBold},
                 {"2", kSansBold},         {"DejaVu Sans Book", kSans}, {"0", kSans}};
    for (const auto& c : cases) {
        const fc::test::CliResult r = Convert({"--face", c.face});
        EXPECT_EQ(r.exitCode, 0) << c.face << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.face;  // a face chosen: no warning
        EXPECT_EQ(r.out, Alone(c.file)) << c.face;
    }
    EXPECT_NE(Convert({"--face", "1"}).out.find("DejaVuSerif_12"), std::string::npos);
}

TEST_F(CliFace, WithoutAFaceTheFirstIsConvertedAndEveryFaceNamedOnce)
{
    const fc::test::CliResult r = Convert({});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, Alone(kSans));
    EXPECT_EQ(Count(r.err, "holds 3 faces: " + kFaces + "; converting the first; choose one with --face"), 1U) << r.err;
    // A batch warns once too; a file of one face not at all.
    const fc::test::CliResult batch = Convert({"--size", "10,12", "--output-dir", dir_.Path()});
    EXPECT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(Count(batch.err, "holds 3 faces"), 1U) << batch.err;
    EXPECT_EQ(RunCli({"--font-file", kSans, "--size", "12", "--range", "65 - 70"}).err, "");
}

TEST_F(CliFace, AFaceTheFileLacksIsRefusedAndWritesNothing)
{
    const struct {
        std::string face;
        std::string said;
    } cases[] = {{"DejaVu Mono", "has no face 'DejaVu Mono'; its 3 faces are " + kFaces},
                 {"3", "has no face '3'; its 3 faces are " + kFaces},
                 {"DejaVu Sans", "has 2 faces named 'DejaVu Sans'"}};
    for (const auto& c : cases) {
        const std::string out = dir_.File("out.inc");
        const fc::test::CliResult r = Convert({"--face", c.face, "-o", out});
        EXPECT_EQ(r.exitCode, 1) << c.face;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_TRUE(dir_.Entries() == std::vector<std::string>{"dejavu.ttc"}) << c.face;
    }
    const fc::test::CliResult one = RunCli({"--font-file", kSans, "--face", "DejaVu Serif", "--size", "12"});
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_NE(one.err.find("its one face is 0 'DejaVu Sans'"), std::string::npos) << one.err;
    // A family is found by its name: a face without a font file is ignored,
    // said so (where the build has a font list to find families in).
    if (!fc::HasFontList()) return;
    const fc::test::CliResult family =
        RunCli({"--font", "DejaVu Sans", "--face", "DejaVu Serif", "--size", "12", "--range", "65 - 70"});
    EXPECT_NE(family.err.find("warning: Face 'DejaVu Serif' is ignored: a face is chosen from a font file only"),
              std::string::npos)
        << family.err;
}

TEST_F(CliFace, AProjectKeepsItsFaceAndStatesNoneWithout)
{
    const std::string with = dir_.File("with.fcproj"), without = dir_.File("without.fcproj");
    ASSERT_EQ(Convert({"--face", "DejaVu Serif", "--save-project", with, "-o", dir_.File("a.inc")}).exitCode, 0);
    ASSERT_EQ(Convert({"--save-project", without, "-o", dir_.File("b.inc")}).exitCode, 0);
    EXPECT_NE(fc::test::ReadFile(with).find("\nface = DejaVu Serif\n"), std::string::npos) << fc::test::ReadFile(with);
    EXPECT_EQ(fc::test::ReadFile(without).find("face"), std::string::npos) << fc::test::ReadFile(without);
    const fc::test::CliResult again = RunCli({"--project", with});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, Alone(kSerif));
}

}  // namespace
