// A font file that changes on disk while the process runs: the font cache
// must serve the file as it is now, and a file cut short must end in a
// clean refusal or a sound table, never in a crash.
#include "run/Run.h"

#include "tests/fuzz/IncludeTextCheck.h"
#include "tests/support/Conversions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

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
    if (!fs::exists(kDejaVuSans) || !fs::exists(kDejaVuSerif)) GTEST_SKIP() << "DejaVu Sans and Serif are not installed";
    const std::string serifText = Convert(kDejaVuSerif).text;

    struct Way {
        const char* name;
        void (*replace)(const std::string& path);
    };
    const Way ways[] = {
        {"written over in place", [](const std::string& path) { Overwrite(path, Bytes(kDejaVuSerif)); }},
        {"renamed over", [](const std::string& path) {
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
    // The font's bytes are in memory from the moment it is opened: what
    // happens to the file afterwards cannot reach a run in progress.
    for (const fc::FontOpener& opener : {fc::FontOpener(fc::OpenFont), fc::FontOpener(fc::OpenFontUncached)}) {
        const std::string path = File("running.bdf");
        Overwrite(path, Bytes(kFixture));
        const fc::ConversionRequest request = fc::test::RequestOf(fc::test::FileSettings(path, "9", "32 - 126"));
        const std::string expected = fc::Convert(request, opener).text;

        fc::ConversionRun run(fc::Measure(request, opener));
        ASSERT_EQ(run.ConvertNextGlyph(), fc::ConversionRun::Tick::Converted);
        fs::resize_file(path, Bytes(kFixture).size() / 2);
        fc::ConversionRun::Tick tick;
        while ((tick = run.ConvertNextGlyph()) == fc::ConversionRun::Tick::Converted) {}
        ASSERT_EQ(tick, fc::ConversionRun::Tick::Completed);
        EXPECT_EQ(run.Text(), expected);
    }
}

} // namespace
