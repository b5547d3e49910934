// Batches: several sizes and styles in one process, one file a table, each
// byte for byte what the single run writes. The styles are converted on
// threads side by side, so these tests carry the ctest label "batch".
#include "RunCli.h"

#include "core/font/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fc::test {
namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";
const std::string kPrefix = "font-converter-cli: ";

TEST(CliBatch, EveryTableIsTheSingleRunsBytesInItsOwnFile)
{
    struct Source {
        std::vector<std::string> font;
        std::string compact;  // the table name's font part
    };
    std::vector<Source> sources{{{"--font-file", kDejaVu}, "DejaVuSans"}};
    if (fc::HasFontList()) sources.push_back({{"--font", "DejaVu Sans"}, "DejaVuSans"});
    // Size texts and the number each names its table with.
    const std::map<std::string, std::string> sizes{{"8", "8"}, {"12", "12"}, {"$0E", "14"}};
    for (const Source& source : sources) {
        SCOPED_TRACE(source.font[1]);
        TempDir dir;
        std::vector<std::string> args = source.font;
        args.insert(args.end(), {"--range", "32 - 255", "--codepage", "1250", "--cdata"});
        std::vector<std::string> batch = args;
        batch.insert(batch.end(),
                     {"--size", "8,12,$0E", "--style", "Regular,Bold Italic,Italic", "--output-dir", dir.Path()});
        const CliResult r = RunCli(batch);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "");
        // The codes 1250 leaves undefined (and DEL) have no glyph in any of the
        // nine tables: said once, for the first table.
        const std::string missing = "6 codes of the range have no glyph in this font (127, 129, 131, 136, 144, "
                                    "152): the table holds the font's missing-glyph shape there";
        const std::string& font = source.font[1];
        EXPECT_EQ(r.err, kPrefix + "warning: '" + font + "' Regular 8: " + missing + "\n");
        const std::string c = source.compact;
        EXPECT_EQ(dir.Entries(),
                  (std::vector<std::string>{c + "BoldItalic_12.inc", c + "BoldItalic_14.inc", c + "BoldItalic_8.inc",
                                            c + "Italic_12.inc", c + "Italic_14.inc", c + "Italic_8.inc", c + "_12.inc",
                                            c + "_14.inc", c + "_8.inc"}));
        for (const std::string style : {"Regular", "Bold Italic", "Italic"}) {
            for (const auto& [size, number] : sizes) {
                std::vector<std::string> single = args;
                single.insert(single.end(), {"--size", size, "--style", style});
                const CliResult one = RunCli(single);
                ASSERT_EQ(one.exitCode, 0) << one.err;
                EXPECT_EQ(one.err, kPrefix + "warning: " + missing + "\n");
                const std::string word = style == "Regular" ? "" : style == "Italic" ? "Italic" : "BoldItalic";
                EXPECT_EQ(ReadFile(dir.File(c + word + "_" + number + ".inc")), one.out) << style << " " << size;
            }
        }
    }
}

TEST(CliBatch, AFailingTableIsNamedAndTheOthersAreStillWritten)
{
    TempDir dir;
    // 40 points is a 53-pixel em: its cell is over 50 x 50. Its old file stays.
    WriteFile(dir.File("DejaVuSansBold_40.inc"), "old");
    const CliResult r =
        RunCli({"--font-file", kDejaVu, "--size", "10,40,12", "--style", "Bold", "--output-dir", dir.Path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              kPrefix + "'" + kDejaVu +
                  "' Bold 40: Font size is too large, maximum pixels is 50 x 50: the largest size that fits is " +
                  "36 points at 96 dpi\n");
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{"DejaVuSansBold_10.inc", "DejaVuSansBold_12.inc", "DejaVuSansBold_40.inc"}));
    EXPECT_EQ(ReadFile(dir.File("DejaVuSansBold_40.inc")), "old");
    const CliResult single = RunCli({"--font-file", kDejaVu, "--size", "12", "--style", "Bold"});
    EXPECT_EQ(ReadFile(dir.File("DejaVuSansBold_12.inc")), single.out);
}

// The folder is looked at once, before any table is made: a missing one is
// created when the folder it would be in exists; otherwise one message, not
// one a table.
TEST(CliBatch, TheOutputFolderIsReadiedOnceBeforeAnyTable)
{
    struct Case {
        const char* label;
        std::string folder;  // under the test's folder
        std::string message;  // all of standard error after the prefix; empty: success
    };
    const bool root = ::geteuid() == 0;
    const Case cases[] = {
        {"missing", "new", ""},
        {"missing with its parent", "a/b", "cannot create the folder 'DIR/a/b': No such file or directory"},
        {"a file", "plain", "cannot use the folder 'DIR/plain': Not a directory"},
        // Root may write anywhere: that case needs another user.
        {"read-only", "locked", root ? "" : "cannot write into the folder 'DIR/locked': Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteFile(dir.File("plain"), "plain");
        ASSERT_EQ(::mkdir(dir.File("locked").c_str(), 0555), 0);
        const mode_t oldMask = ::umask(022);
        const CliResult r = RunCli(
            {"--font-file", kDejaVu, "--size", "10,12", "--range", "65 - 70", "--output-dir", dir.File(c.folder)});
        ::umask(oldMask);
        std::string message = c.message;
        if (const auto at = message.find("DIR"); at != std::string::npos) message.replace(at, 3, dir.Path());
        EXPECT_EQ(r.out, "");
        if (message.empty()) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.err, "");
            const std::string folder = dir.File(c.folder);
            std::vector<std::string> written;
            for (const auto& e : std::filesystem::directory_iterator(folder)) written.push_back(e.path().filename());
            std::sort(written.begin(), written.end());
            EXPECT_EQ(written, (std::vector<std::string>{"DejaVuSans_10.inc", "DejaVuSans_12.inc"}));
            struct stat st {};
            ASSERT_EQ(::stat(folder.c_str(), &st), 0);
            if (c.folder == "new") {
                EXPECT_EQ(st.st_mode & 07777, 0755u) << "0777 less the umask";
            }
        } else {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err, kPrefix + message + "\n");
            EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"locked", "plain"}));
        }
    }
}

// Each table's file is made with the mode the umask gives, whichever thread
// writes it: the tables of four styles are written side by side, and a
// process-wide umask() call on one thread would show in another's file.
TEST(CliBatch, EveryFileOfAThreadedBatchTakesTheUmasksMode)
{
    constexpr int kRuns = 20;
    struct Mask {
        mode_t umask;
        unsigned mode;
        int runs;
    };
    for (const Mask& m : {Mask{022, 0644, kRuns}, Mask{027, 0640, 3}, Mask{077, 0600, 3}}) {
        for (int run = 0; run < m.runs; ++run) {
            SCOPED_TRACE("umask 0" + std::to_string(m.umask >> 6) + std::to_string((m.umask >> 3) & 7) +
                         std::to_string(m.umask & 7) + ", run " + std::to_string(run + 1));
            TempDir dir;
            const mode_t old = ::umask(m.umask);
            const CliResult r = RunCli({"--font-file", kDejaVu, "--style", "Regular,Bold,Italic,Bold Italic", "--size",
                                        "8,9,10,11,12", "--range", "32 - 126", "--output-dir", dir.Path()});
            ::umask(old);
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const std::vector<std::string> files = dir.Entries();
            ASSERT_EQ(files.size(), 20u);
            for (const std::string& file : files) {
                struct stat st {};
                ASSERT_EQ(::stat(dir.File(file).c_str(), &st), 0) << file;
                ASSERT_EQ(st.st_mode & 07777, m.mode) << file;
            }
        }
    }
}

// A warning every table shares is said once; each table's own is said with it.
TEST(CliBatch, WarningsAreSaidOnceWithTheFirstTableTheyConcern)
{
    TempDir dir;
    const CliResult r = RunCli({"--font-file", kFixture, "--size", "9", "--style", "Regular,Bold", "--range",
                                "32-40, 32 - 40", "--output-dir", dir.Path()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, kPrefix +
                         "warning: '32-40' is read as one number and selects nothing: write '32 - 40', with "
                         "blanks around the dash\n" +
                         kPrefix + "warning: '" + kFixture +
                         "' Regular 9: 7 codes of the range have no glyph in "
                         "this font (34-40): the table holds the font's missing-glyph shape there\n");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"FcFixtureBold_9.inc", "FcFixture_9.inc"}));
}

}  // namespace
}  // namespace fc::test
