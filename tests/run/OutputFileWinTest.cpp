// fc::ReplaceFile and fc::WriteAll on Windows: UTF-16 names, the input font
// known by volume and file index under any spelling, devices, folders, long
// paths, and a failed replacement that leaves the old file and no debris.
#include "run/OutputFile.h"
#include "run/Platform.h"

#include "core/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <io.h>
#include <random>
#include <sstream>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef ReplaceFile

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kText = "$ifndef _X_\r\nDim X As Code = $01,$02\r\n\n\x1a";

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a folder. FindFirstFileW with a "\\?\" name lists folders past
// MAX_PATH too, where the C runtime's directory reading (and with it
// std::filesystem's) gives up.
std::vector<std::string> Entries(const fs::path& dir)
{
    std::vector<std::string> names;
    const std::wstring pattern = LR"(\\?\)" + fs::absolute(dir).native() + L"\\*";
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot list " << Utf8(dir);
        return names;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(Utf8(fs::path(name)));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Failure(const fs::path& target, const std::string& inputFont = {})
{
    try {
        fc::ReplaceFile(Utf8(target), kText, inputFont);
    } catch (const fc::Error& e) {
        return e.what();
    }
    return "written";
}

class WinOutputTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(::testing::TempDir()) / ("fc-output-" + std::to_string(std::random_device{}()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// A new file, and an existing one replaced: the bytes exactly, no temporary
// file left beside them, whatever characters the names hold.
TEST_F(WinOutputTarget, NamesOutsideAsciiAreWrittenAndReplaced)
{
    const fs::path target = dir / fs::path(u8"Grüße-Ωμέγα-字体.inc");
    fc::ReplaceFile(Utf8(target), kText);
    EXPECT_EQ(Read(target), kText);
    fc::ReplaceFile(Utf8(target), "second");
    EXPECT_EQ(Read(target), "second");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{Utf8(target.filename())});
}

// The input font is refused under every spelling that reaches it: another
// case, backslashes or slashes, a detour through "..", a hard link.
TEST_F(WinOutputTarget, TheInputFontIsRefusedThroughAnyName)
{
    const fs::path font = dir / "Font.ttf";
    Write(font, "font bytes");
    fs::create_hard_link(font, dir / "hard.ttf");
    fs::create_directories(dir / "sub");
    const std::string slashes = [&] {
        std::string s = Utf8(font);
        std::replace(s.begin(), s.end(), '\\', '/');
        return s;
    }();
    for (const std::string& target :
         {Utf8(font), Utf8(dir / "FONT.TTF"), slashes, Utf8(dir / "sub" / ".." / "font.ttf"), Utf8(dir / "hard.ttf")}) {
        SCOPED_TRACE(target);
        EXPECT_THAT(Failure(fs::path(std::u8string(target.begin(), target.end())), Utf8(font)),
                    HasSubstr("it is the input font file"));
        EXPECT_EQ(Read(font), "font bytes");
    }
    try {
        fc::ReplaceFile(Utf8(font), kText, Utf8(dir / "hard.ttf"), "checked file");
        ADD_FAILURE() << "written";
    } catch (const fc::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("it is the checked file"));
    }
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"Font.ttf", "hard.ttf", "sub"}));
    // Another file is written as usual, with the font named.
    fc::ReplaceFile(Utf8(dir / "out.inc"), kText, Utf8(font));
    EXPECT_EQ(Read(dir / "out.inc"), kText);
}

TEST_F(WinOutputTarget, AFolderIsAnErrorAndStays)
{
    fs::create_directories(dir / "taken");
    Write(dir / "taken" / "inside", "keep");
    EXPECT_THAT(Failure(dir / "taken"), HasSubstr("it is a folder"));
    EXPECT_EQ(Read(dir / "taken" / "inside"), "keep");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"taken"});
}

// The message names the folder as it was given.
TEST_F(WinOutputTarget, AMissingFolderIsNamed)
{
    const fs::path target = dir / "missing" / "x.inc";
    EXPECT_THAT(Failure(target), HasSubstr("cannot create a file in '" + Utf8(dir / "missing") + "'"));
    EXPECT_TRUE(Entries(dir).empty());
}

// A device name is the device, in any folder and any case: the text goes
// into it, and no file of that name appears.
TEST_F(WinOutputTarget, TheNullDeviceIsWrittenInto)
{
    for (const std::string& target : {std::string("NUL"), std::string("nul"), Utf8(dir / "NUL")}) {
        SCOPED_TRACE(target);
        EXPECT_NO_THROW(fc::ReplaceFile(target, kText));
    }
    EXPECT_TRUE(Entries(dir).empty());
}

// Past MAX_PATH (260 characters) the name still works. (Wine has no such
// limit; Windows has, for names without the "\\?\" prefix.)
TEST_F(WinOutputTarget, ALongPathWorks)
{
    fs::path deep = dir;
    while (deep.native().size() < 300) deep /= std::wstring(40, L'd');
    ASSERT_TRUE(fs::create_directories(deep));
    const fs::path target = deep / "table.inc";
    fc::ReplaceFile(Utf8(target), kText);
    EXPECT_EQ(Read(target), kText);
    fc::ReplaceFile(Utf8(target), "again");
    EXPECT_EQ(Read(target), "again");
    EXPECT_EQ(Entries(deep), std::vector<std::string>{"table.inc"});
}

// A name of 255 characters, the most a folder allows: the temporary name is
// shortened when ".name.XXXXXX" would not fit.
TEST_F(WinOutputTarget, TheLongestNameWorks)
{
    for (const std::size_t length : {247u, 248u, 255u}) {
        const fs::path target = dir / std::wstring(length, L'n');
        fc::ReplaceFile(Utf8(target), kText);
        EXPECT_EQ(Read(target), kText);
        fs::remove(target);
        EXPECT_TRUE(Entries(dir).empty());
    }
}

// A hidden file stays hidden when its text is replaced.
TEST_F(WinOutputTarget, AReplacedFileKeepsItsHiddenAttribute)
{
    const fs::path target = dir / "hidden.inc";
    Write(target, "old");
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
    fc::ReplaceFile(Utf8(target), kText);
    EXPECT_EQ(Read(target), kText);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    fc::ReplaceFile(Utf8(dir / "plain.inc"), kText);
    EXPECT_FALSE(::GetFileAttributesW((dir / "plain.inc").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// A read-only file is replaced and stays read-only, as the POSIX build
// replaces a file of mode 0444 and keeps the mode; a failed replacement
// leaves it read-only and the temporary file gone.
TEST_F(WinOutputTarget, AReadOnlyFileIsReplacedAndStaysReadOnly)
{
    const fs::path target = dir / "fixed.inc";
    Write(target, "old");
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    fc::ReplaceFile(Utf8(target), kText);
    EXPECT_EQ(Read(target), kText);
    DWORD attributes = ::GetFileAttributesW(target.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"fixed.inc"});

    const HANDLE held =
        ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THAT(Failure(target), HasSubstr("cannot write '" + Utf8(target) + "': "));
    ::CloseHandle(held);
    EXPECT_EQ(Read(target), kText);
    attributes = ::GetFileAttributesW(target.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"fixed.inc"});
    ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);  // for the folder's removal
}

// A target another program holds open without delete sharing cannot be
// replaced: the error says so, the old text stays, the temporary file goes.
TEST_F(WinOutputTarget, AFailedReplacementLeavesTheOldFileAndNoDebris)
{
    const fs::path target = dir / "held.inc";
    Write(target, "old");
    const HANDLE held =
        ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THAT(Failure(target), HasSubstr("cannot write '" + Utf8(target) + "': "));
    ::CloseHandle(held);
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"held.inc"});
}

// WriteAll passes the bytes as they are even to a descriptor in text mode,
// which would turn "\n" into "\r\n".
TEST_F(WinOutputTarget, WriteAllIgnoresTextMode)
{
    const fs::path file = dir / "fd.inc";
    const int fd = ::_wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, 0666);
    ASSERT_GE(fd, 0);
    fc::WriteAll(fd, kText, "the file");
    ::_close(fd);
    EXPECT_EQ(Read(file), kText);
    EXPECT_THROW(fc::WriteAll(-1, kText, "nothing"), fc::Error);
}

// A batch's folder: an existing one is used as it is and left as it was, a
// missing one is made when the folder it would be in exists; a file, or a
// folder under a missing one, is one message naming the folder as given.
TEST_F(WinOutputTarget, TheBatchFolderIsReadiedOnce)
{
    const std::string existing = Utf8(dir / "existing");
    fs::create_directories(dir / "existing");
    fc::PrepareOutputFolder(existing);
    EXPECT_TRUE(Entries(dir / "existing").empty());  // nothing left of the check

    const fs::path made = dir / fs::path(u8"Ordner-字体");
    fc::PrepareOutputFolder(Utf8(made));
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_TRUE(Entries(made).empty());

    Write(dir / "plain", "text");
    struct Case {
        std::string folder;
        std::string message;
    };
    const std::string plain = Utf8(dir / "plain"), nested = Utf8(dir / "a" / "b");
    for (const Case& c : {Case{plain, "cannot use the folder " + fc::QuotePath(plain) + ": not a folder"},
                          Case{nested, "cannot create the folder " + fc::QuotePath(nested) + ": "}}) {
        SCOPED_TRACE(c.folder);
        try {
            fc::PrepareOutputFolder(c.folder);
            ADD_FAILURE() << "readied";
        } catch (const fc::Error& e) {
            EXPECT_THAT(e.what(), ::testing::StartsWith(c.message));
        }
    }
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{Utf8(made.filename()), "existing", "plain"}));  // sorted by byte
}

// Paths in messages keep their backslashes single, as Windows writes them;
// what cannot be in a name is still escaped.
TEST(WinQuotePath, BackslashesStaySingle)
{
    EXPECT_EQ(fc::QuotePath(R"(C:\Fonts\out.inc)"), R"('C:\Fonts\out.inc')");
    EXPECT_EQ(fc::VisiblePath(R"(out\a.inc)"), R"(out\a.inc)");
    EXPECT_EQ(fc::QuotePath("a\\x\x1b.inc"), R"('a\x\x1B.inc')");
}

// Standard input read from a file: that file is the checked file, under any
// name, and is not written over; standard input that is no file guards nothing.
TEST_F(WinOutputTarget, StandardInputsFileIsNotWrittenOver)
{
    const fs::path checked = dir / "checked.inc";
    Write(checked, "old");
    const HANDLE saved = ::GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE file =
        ::CreateFileW(checked.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::SetStdHandle(STD_INPUT_HANDLE, file));
    const fc::SourceFile source = fc::SourceFile::StandardInput("checked file");
    std::string message;
    try {
        fc::ReplaceFile(Utf8(dir / "CHECKED.INC"), kText, source);
    } catch (const fc::Error& e) {
        message = e.what();
    }
    ::SetStdHandle(STD_INPUT_HANDLE, saved);
    ::CloseHandle(file);
    EXPECT_EQ(message,
              "cannot write " + fc::QuotePath(Utf8(dir / "CHECKED.INC")) + ": it is the checked file (standard input)");
    EXPECT_EQ(Read(checked), "old");

    const HANDLE none =
        ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(none, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::SetStdHandle(STD_INPUT_HANDLE, none));
    const fc::SourceFile nothing = fc::SourceFile::StandardInput("checked file");
    ::SetStdHandle(STD_INPUT_HANDLE, saved);
    ::CloseHandle(none);
    fc::ReplaceFile(Utf8(checked), kText, nothing);
    EXPECT_EQ(Read(checked), kText);
}

// Standard streams start in text mode; afterwards they are binary.
TEST(WinStdio, SetBinaryStdioLeavesTheStandardStreamsBinary)
{
    fc::SetBinaryStdio();
    for (FILE* stream : {stdin, stdout, stderr}) EXPECT_EQ(::_setmode(::_fileno(stream), _O_BINARY), _O_BINARY);
}

}  // namespace
