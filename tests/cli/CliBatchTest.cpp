// Batches: several sizes and styles in one process, one file a table, each
// byte for byte what the single run writes.
#include "RunCli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fc::test {
namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kPrefix = "font-converter-cli: ";

TEST(CliBatch, EveryTableIsTheSingleRunsBytesInItsOwnFile) {
    struct Source {
        std::vector<std::string> font;
        std::string compact;  // the table name's font part
    };
    for (const Source& source : {Source{{"--font-file", kDejaVu}, "DejaVuSans"},
                                 Source{{"--font", "DejaVu Sans"}, "DejaVuSans"}}) {
        TempDir dir;
        std::vector<std::string> args = source.font;
        args.insert(args.end(), {"--range", "32 - 255", "--codepage", "1250", "--cdata"});
        std::vector<std::string> batch = args;
        batch.insert(batch.end(), {"--size", "8,12,$0E", "--style", "Regular,Bold Italic,Italic", "--output-dir",
                                   dir.Path()});
        const CliResult r = RunCli(batch);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        const std::string c = source.compact;
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{
                                     c + "BoldItalic_$0E.inc", c + "BoldItalic_12.inc", c + "BoldItalic_8.inc",
                                     c + "Italic_$0E.inc", c + "Italic_12.inc", c + "Italic_8.inc",
                                     c + "_$0E.inc", c + "_12.inc", c + "_8.inc"}));
        for (const std::string style : {"Regular", "Bold Italic", "Italic"}) {
            for (const std::string size : {"8", "12", "$0E"}) {
                std::vector<std::string> single = args;
                single.insert(single.end(), {"--size", size, "--style", style});
                const CliResult one = RunCli(single);
                ASSERT_EQ(one.exitCode, 0) << one.err;
                const std::string word = style == "Regular" ? "" : style == "Italic" ? "Italic" : "BoldItalic";
                EXPECT_EQ(ReadFile(dir.File(c + word + "_" + size + ".inc")), one.out) << style << " " << size;
            }
        }
    }
}

TEST(CliBatch, AFailingTableIsNamedAndTheOthersAreStillWritten) {
    TempDir dir;
    // 40 points is a 53-pixel em: its cell is over 50 x 50. Its old file stays.
    WriteFile(dir.File("DejaVuSansBold_40.inc"), "old");
    const CliResult r = RunCli({"--font-file", kDejaVu, "--size", "10,40,12", "--style", "Bold", "--output-dir",
                                dir.Path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kPrefix + "'" + kDejaVu + "' Bold 40: Font size is too large, maximum pixels is 50 x 50\n");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"DejaVuSansBold_10.inc", "DejaVuSansBold_12.inc",
                                                        "DejaVuSansBold_40.inc"}));
    EXPECT_EQ(ReadFile(dir.File("DejaVuSansBold_40.inc")), "old");
    const CliResult single = RunCli({"--font-file", kDejaVu, "--size", "12", "--style", "Bold"});
    EXPECT_EQ(ReadFile(dir.File("DejaVuSansBold_12.inc")), single.out);
}

// The folder is looked at once, before any table is made: a missing one is
// created when the folder it would be in exists; otherwise one message, not
// one a table.
TEST(CliBatch, TheOutputFolderIsReadiedOnceBeforeAnyTable) {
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
        const CliResult r = RunCli({"--font-file", kDejaVu, "--size", "10,12", "--range", "65 - 70", "--output-dir",
                                    dir.File(c.folder)});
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

} // namespace
} // namespace fc::test
