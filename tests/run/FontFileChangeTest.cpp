// A font file that changes on disk while the process runs: the font cache
// must serve the file as it is now, and a file cut short must end in a
// clean refusal or a sound table, never in a crash.
#include "run/Run.h"

#include "core/font/FontFiles.h"

#include "tests/fuzz/IncludeTextCheck.h"
#include "tests/support/Conversions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes over the file where it stands: the same inode, new contents.
void Overwrite(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class FontFileChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh folder of a random name (mkdtemp is POSIX's; this runs on Windows too).
        for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
            const fs::path candidate =
                fs::path(::testing::TempDir()) / ("fc-font-change-" + std::to_string(std::random_device{}()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) dir_ = candidate;
        }
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    static fc::Conversion Convert(const std::string& file, const fc::FontOpener& opener = fc::OpenFont)
    {
        return fc::Convert(fc::test::RequestOf(fc::test::FileSettings(file, "12", "32 - 126")), opener);
    }

    fs::path dir_;
};

TEST_F(FontFileChange, ARebuiltFileConvertsAsTheNewFont)
{
    if (!fs::exists(kDejaVuSans) || !fs::exists(kDejaVuSerif))
        GTEST_SKIP() << "DejaVu Sans and Serif are not installed";
    const std::string serifText = Convert(kDejaVuSerif).text;

    struct Way {
        const char* name;
        void (*replace)(const std::string& path);
    };
    const Way ways[] = {
        {"written over in place", [](const std::string& path) { Overwrite(path, Bytes(kDejaVuSerif)); }},
        {"renamed over",
         [](const std::string& path) {
             fs::copy_file(kDejaVuSerif, path + ".new", fs::copy_options::overwrite_existing);
             fs::rename(path + ".new", path);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const std::string path = File("font.ttf");
        fs::copy_file(kDejaVuSans, path, fs::copy_options::overwrite_existing);
        const fc::Conversion sans = Convert(path);
        ASSERT_EQ(sans.fontName, "DejaVu Sans");
        EXPECT_EQ(Convert(path).text, sans.text) << "the unchanged file converts the same";

        way.replace(path);
        const fc::Conversion serif = Convert(path);
        EXPECT_EQ(serif.fontName, "DejaVu Serif");
        EXPECT_NE(serif.text, sans.text);
        EXPECT_EQ(serif.text, serifText);

        // Only the time changes: read again, the same bytes give the same table.
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
        EXPECT_EQ(Convert(path).text, serifText);
    }
}

TEST_F(FontFileChange, AFileCutShortBetweenTwoTablesConvertsOrIsRefused)
{
    struct Source {
        std::string file;
        std::string size;
    };
    std::vector<Source> sources{{kFixture, "9"}};
    if (fs::exists(kDejaVuSans)) sources.push_back({kDejaVuSans, "12"});
    for (const Source& source : sources) {
        const std::string whole = Bytes(source.file);
        // Cut to nothing, inside the header, to half, and by its last byte.
        for (const std::size_t keep : {std::size_t{0}, std::size_t{12}, whole.size() / 2, whole.size() - 1}) {
            SCOPED_TRACE(source.file + " cut to " + std::to_string(keep) + " bytes");
            const std::string path = File("cut" + fs::path(source.file).extension().string());
            Overwrite(path, whole);
            const fc::TypedSettings typed = fc::test::FileSettings(path, source.size, "32 - 126");
            ASSERT_EQ(fc::test::IncludeTextProblem(fc::test::ConvertText(typed)), "");  // now in the font cache
            fs::resize_file(path, keep);
            // The cached way must see the file as a fresh read does.
            std::string outcomes[2];
            int i = 0;
            for (const fc::FontOpener& opener : {fc::FontOpener(fc::OpenFont), fc::FontOpener(fc::OpenFontUncached)}) {
                try {
                    outcomes[i] = fc::test::ConvertText(typed, opener);
                    EXPECT_EQ(fc::test::IncludeTextProblem(outcomes[i]), "");
                } catch (const fc::Error& e) {
                    outcomes[i] = std::string("refused: ") + e.what();
                    EXPECT_NE(outcomes[i].find(path), std::string::npos) << e.what();
                }
                ++i;
            }
            EXPECT_EQ(outcomes[0], outcomes[1]);
            if (keep == 0) {
                EXPECT_EQ(outcomes[0], "refused: Font file '" + path + "' could not be read as a font");
            }
        }
    }
}

TEST_F(FontFileChange, ARunStartedBeforeTheFileWasCutFinishesWithTheFontItOpened)
{
    // FreeType parses a BDF font whole when it opens it: what happens to the
    // file afterwards cannot reach a run in progress.
    for (const fc::FontOpener& opener : {fc::FontOpener(fc::OpenFont), fc::FontOpener(fc::OpenFontUncached)}) {
        const std::string path = File("running.bdf");
        Overwrite(path, Bytes(kFixture));
        const fc::ConversionRequest request = fc::test::RequestOf(fc::test::FileSettings(path, "9", "32 - 126"));
        const std::string expected = fc::Convert(request, opener).text;

        fc::ConversionRun run(fc::Measure(request, opener));
        ASSERT_EQ(run.ConvertNextGlyph(), fc::ConversionRun::Tick::Converted);
        fs::resize_file(path, Bytes(kFixture).size() / 2);
        fc::ConversionRun::Tick tick;
        while ((tick = run.ConvertNextGlyph()) == fc::ConversionRun::Tick::Converted) {
        }
        ASSERT_EQ(tick, fc::ConversionRun::Tick::Completed);
        EXPECT_EQ(run.Text(), expected);
    }
}

// An outline font is read as its glyphs are needed, through the file kept
// open. What happens to the file between two glyphs: a rename over it
// leaves the opened file to the font; a write into it or a cut fails the
// next read with an Error naming the file (where the font is read whole when
// it is opened, as on Windows, the font goes on with the bytes it has). Never
// a glyph of the new bytes beside those of the old.
TEST_F(FontFileChange, AFileChangedBetweenTwoGlyphsFailsWithItsNameOrKeepsTheFontItOpened)
{
    if (!fs::exists(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans is not installed";
    const std::string whole = Bytes(kDejaVuSans);
    // Characters whose glyphs lie far apart in the file, so that they are
    // read from it one after another.
    static constexpr char32_t spread[] = {U'A',      U'\u0416', U'\u05D0', U'\u0E3F', U'\u2200', U'\u25A0',
                                          U'\u2603', U'\uFB01', U'\u03A9', U'\u1E9E', U'\u2190', U'\u0634'};
    // Each character under a code of its own: a font keeps its glyphs by code.
    const auto Char = [](std::size_t i) { return fc::FontChar{static_cast<std::uint8_t>(128 + i), spread[i]}; };
    fc::FontRequest request;
    request.points = 24;
    // The advances of the unchanged font, from a copy nothing touches.
    request.file = File("reference.ttf");
    Overwrite(request.file, whole);
    std::vector<int> expected;
    {
        const auto reference = fc::OpenFontUncached(request);
        for (std::size_t i = 0; i < std::size(spread); ++i) expected.push_back(reference->Extent(Char(i)).width);
    }

    struct Way {
        const char* name;
        bool fails;  // where fonts are read as needed
        void (*change)(const std::string& path, const std::string& whole);
    };
    const Way ways[] = {
        {"cut to half", true,
         [](const std::string& path, const std::string& w) { fs::resize_file(path, w.size() / 2); }},
        {"written over in place with other bytes of the same size", true,
         [](const std::string& path, const std::string& w) {
             std::string other = w;
             for (std::size_t i = 1024; i < other.size(); i += 7) other[i] = static_cast<char>(other[i] ^ 0x5A);
             Overwrite(path, other);
             fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(3));
         }},
        {"renamed over by another font", false,
         [](const std::string& path, const std::string&) {
             fs::copy_file(kDejaVuSerif, path + ".new", fs::copy_options::overwrite_existing);
             fs::rename(path + ".new", path);
         }},
    };
    for (const Way& way : ways) {
        if (!way.fails && !fs::exists(kDejaVuSerif)) continue;
        for (const fc::FontOpener& opener : {fc::FontOpener(fc::OpenFont), fc::FontOpener(fc::OpenFontUncached)}) {
            SCOPED_TRACE(way.name);
            request.file = File("changing.ttf");
            Overwrite(request.file, whole);
            const auto font = opener(request);
            ASSERT_EQ(font->Extent(Char(0)).width, expected[0]);
            way.change(request.file, whole);
            std::string failure;
            for (std::size_t i = 1; i < std::size(spread); ++i) {
                try {
                    EXPECT_EQ(font->Extent(Char(i)).width, expected[i]) << "character " << i;
                    fc::GlyphBitmap bitmap;
                    bitmap.SetSize(64, 64);
                    font->Draw(bitmap, 0, 0, Char(i));
                    EXPECT_TRUE(failure.empty()) << "a read failed once, the font must not go on: " << failure;
                } catch (const fc::Error& e) {
                    failure = e.what();
                    EXPECT_NE(failure.find("'" + request.file + "'"), std::string::npos) << failure;
                }
            }
#ifndef _WIN32
            if (way.fails) {
                EXPECT_FALSE(failure.empty()) << "the change went unseen";
            } else {
                EXPECT_EQ(failure, "");
            }
#endif
            if (!failure.empty()) {
                EXPECT_TRUE(failure.find("cut short") != std::string::npos ||
                            failure.find("changed while") != std::string::npos)
                    << failure;
            }
        }
        // The cache gives the file as it is now, not the font that failed.
        const fc::TypedSettings typed = fc::test::FileSettings(request.file, "12", "32 - 126");
        std::string cached, fresh;
        try {
            cached = fc::test::ConvertText(typed, fc::OpenFont);
        } catch (const fc::Error& e) {
            cached = e.what();
        }
        try {
            fresh = fc::test::ConvertText(typed, fc::OpenFontUncached);
        } catch (const fc::Error& e) {
            fresh = e.what();
        }
        EXPECT_EQ(cached, fresh);
    }
}

// A font file written into after a run measured its glyphs: the run's last
// step looks at the file once more, and the table is refused with the
// file's name, since which glyphs were read before the write is not known.
// A file read whole, as on Windows, is looked at under its name: the same.
TEST_F(FontFileChange, AFileWrittenIntoAfterTheGlyphsWereReadFailsTheRunAtItsEnd)
{
    if (!fs::exists(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans is not installed";
    const std::string whole = Bytes(kDejaVuSans);
    for (const fc::FontOpener& opener : {fc::FontOpener(fc::OpenFont), fc::FontOpener(fc::OpenFontUncached)}) {
        const std::string path = File("written-after.ttf");
        Overwrite(path, whole);
        const fc::ConversionRequest request = fc::test::RequestOf(fc::test::FileSettings(path, "12", "32 - 126"));
        EXPECT_NE(fc::Convert(request, opener).text, "");  // the font in the cache, for OpenFont
        fc::ConversionRun run(fc::Measure(request, opener));
        ASSERT_EQ(run.ConvertNextGlyph(), fc::ConversionRun::Tick::Converted);
        std::string other = whole;
        other[other.size() - 1] = static_cast<char>(other.back() ^ 1);  // a byte no glyph of the range reads
        Overwrite(path, other);
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(7));
        try {
            while (run.ConvertNextGlyph() == fc::ConversionRun::Tick::Converted) {
            }
            ADD_FAILURE() << "the run completed over a file written into";
        } catch (const fc::Error& e) {
            EXPECT_EQ(std::string(e.what()), "Font file '" + path + "' changed while it was being read; convert again");
        }
    }
}

// A file cut short while a conversion is reading it, at whatever moment:
// before FreeType reads a glyph (the file is looked at first), in the middle
// of a read (the read comes back short, and the face fails), while a file
// read whole is read (as on Windows: the stamp after the read tells), or
// after the last glyph. The run ends with the whole table of the font or
// with an Error naming the file, never with a crash or a table of some
// glyphs missing.
TEST_F(FontFileChange, AFileCutWhileARunReadsItEndsInTheWholeTableOrItsName)
{
    if (!fs::exists(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans is not installed";
    const std::string whole = Bytes(kDejaVuSans);
    const std::string path = File("cut-while-read.ttf");
    Overwrite(path, whole);
    const fc::ConversionRequest request = fc::test::RequestOf(fc::test::FileSettings(path, "24", "32 - 255"));
    const std::string expected = fc::Convert(request, fc::OpenFontUncached).text;
    int failed = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        Overwrite(path, whole);
        std::string outcome;
        std::thread run([&] {
            try {
                outcome = fc::Convert(request, fc::OpenFontUncached).text;
            } catch (const fc::Error& e) {
                outcome = std::string("refused: ") + e.what();
            }
        });
        // A different moment each round, from before the face is open to
        // after the run is done.
        std::this_thread::sleep_for(std::chrono::microseconds(150 * round));
        fs::resize_file(path, whole.size() / 3);
        run.join();
        if (outcome.rfind("refused: ", 0) == 0) {
            ++failed;
            EXPECT_NE(outcome.find("'" + path + "'"), std::string::npos) << outcome;
        } else {
            EXPECT_EQ(outcome, expected);
        }
    }
    // The early rounds cut the file before the run is far.
    EXPECT_GT(failed, 0);
}

// A font file rewritten in place (cat > font.ttf) or cut short in the
// middle of one of FreeType's reads, at a chosen moment: the very first read
// (inside the opening of the face), the first read of the first glyph (the
// call where a face on a mapping followed bytes it had checked once, into
// a crash), and a later one. FreeType keeps what it read in memory of its
// own, so what it checked stays what it follows: the run ends with an Error
// naming the file, never a crash and never a table. Windows reads a font
// file whole before FreeType sees it: there the one moment is that read,
// and the stamp taken after it tells.
TEST_F(FontFileChange, AFileRewrittenDuringAReadEndsInItsNameNeverACrash)
{
    if (!fs::exists(kDejaVuSans) || !fs::exists(kDejaVuSerif))
        GTEST_SKIP() << "DejaVu Sans and Serif are not installed";
    const std::string whole = Bytes(kDejaVuSans);
    const std::string other = Bytes(kDejaVuSerif);
    struct Moment {
        const char* name;
        bool afterOpen;  // counted from the end of the font's opening, else from its start
        int read;  // which read rewrites the file, from 1
    };
    struct Change {
        const char* name;
        void (*apply)(const std::string& path, const std::string& whole, const std::string& other);
    };
    const Moment moments[] = {{"the first read", false, 1},
                              {"the first read of a glyph", true, 1},
                              {"the fifth read of the glyphs", true, 5}};
    const Change changes[] = {
        {"rewritten with another font",
         [](const std::string& path, const std::string&, const std::string& o) { Overwrite(path, o); }},
        {"cut to a third", [](const std::string& path, const std::string& w,
                              const std::string&) { fs::resize_file(path, w.size() / 3); }},
    };
    const std::string path = File("rewritten.ttf");
    for (const Moment& moment : moments) {
#ifdef _WIN32
        if (moment.afterOpen || moment.read != 1) continue;  // read whole as it is opened: no later reads
#endif
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(moment.name) + ", " + change.name);
            Overwrite(path, whole);
            std::atomic<bool> armed{!moment.afterOpen};
            std::atomic<int> reads{0};
            std::atomic<bool> changed{false};
            fc::detail::SetFontReadHookForTests([&](const std::string& read) {
                if (read != path || !armed.load() || ++reads != moment.read || changed.exchange(true)) return;
                change.apply(path, whole, other);
            });
            const fc::FontOpener opener = [&](const fc::FontRequest& request) {
                auto font = fc::OpenFontUncached(request);
                armed = true;
                return font;
            };
            std::string outcome;
            try {
                outcome = Convert(path, opener).text;
            } catch (const fc::Error& e) {
                outcome = std::string("refused: ") + e.what();
            }
            fc::detail::SetFontReadHookForTests(nullptr);
            ASSERT_TRUE(changed.load()) << "the file was never read at that moment";
            EXPECT_TRUE(outcome.find("refused: Font file '" + path + "' changed while it was being read") == 0 ||
                        outcome.find("refused: Font file '" + path + "' was cut short while it was being read") == 0)
                << outcome.substr(0, 300);
        }
    }
}

}  // namespace
