#include "run/Run.h"

#include "core/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";
const std::string kTall = std::string(FC_TEST_FONTS) + "/tall.bdf";

fc::Settings FixtureSettings(const char* style = "Regular")
{
    fc::Settings s;
    s.FontFile = kFixture;
    s.StyleText = style;
    s.SizeText = "9";
    return s;
}

fc::Options Defaults()
{
    fc::Options o;
    o.SetDefaults();
    return o;
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(ApplyFontSettings, StyleIsExactAndTheSizeIsConvertedLast)
{
    fc::Converter conv;
    fc::Settings s = FixtureSettings("Bold Italic");
    fc::ApplyFontSettings(conv, s);
    EXPECT_EQ(conv.Font.style, fc::FontStyle::BoldItalic);
    EXPECT_EQ(conv.Font.points, 9);

    s.StyleText = "bold";
    s.SizeText = "abc";
    try {
        fc::ApplyFontSettings(conv, s);
        FAIL();
    } catch (const fc::ConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    // Name and style were applied before the size failed; the size was not.
    EXPECT_EQ(conv.Font.style, fc::FontStyle::Regular);
    EXPECT_EQ(conv.Font.points, 9);
}

TEST(ConversionRun, OneGlyphATickThenTheWholeText)
{
    fc::Converter conv;
    conv.Opt = Defaults();
    conv.RangeText = "32, 33, 65";
    const fc::Settings s = FixtureSettings();
    fc::ApplyFontSettings(conv, s);
    ASSERT_EQ(conv.MeasureGlyphs(), fc::MeasureOutcome::Fits);

    fc::OutputText out;
    fc::ConversionRun run(conv, out);
    conv.Opt.HeaderDone = 1;  // left over from an earlier run
    run.Begin(s);
    EXPECT_EQ(run.Step(), fc::ConversionRun::Tick::Converted);
    EXPECT_EQ(run.Step(), fc::ConversionRun::Tick::Converted);
    EXPECT_TRUE(out.Lines().empty());
    EXPECT_EQ(run.Step(), fc::ConversionRun::Tick::Completed);

    const std::string text = out.Text();
    EXPECT_EQ(Count(text, "$ifndef _FcFixture_9_inc_\r\n"), 1);
    EXPECT_EQ(Count(text, "Dim FcFixture_9 As Code = $08,$01,_"), 1);
    EXPECT_EQ(Count(text, "$endif  ' _FcFixture_9_inc_\r\n"), 1);
    EXPECT_THAT(text, HasSubstr("' Code for A\r\n'\r\n  $06,$FC,$12,$12,$12,$FC,$00\r\n\r\n$endif"));
    EXPECT_EQ(text, fc::ConvertToText(s, Defaults(), "32, 33, 65"));
}

TEST(ConversionRun, AStyleTextNamingNoStyleWritesNoTable)
{
    const std::string text = fc::ConvertToText(FixtureSettings("bold"), Defaults(), "65");
    EXPECT_EQ(text, "$ifndef __inc_\r\n$define __inc_\r\n\r\n$endif  ' __inc_\r\n");
}

TEST(ConversionRun, BoldWritesTheStyleWordOnce)
{
    const std::string text = fc::ConvertToText(FixtureSettings("Bold"), Defaults(), "65");
    EXPECT_EQ(Count(text, "$ifndef _FcFixtureBold_9_inc_"), 1);
    EXPECT_EQ(Count(text, "Dim FcFixtureBold_9 As Code"), 1);
    EXPECT_EQ(Count(text, "$endif"), 1);
}

TEST(ConversionRun, AbortsWhenTheCellDoesNotFit)
{
    fc::Converter conv;
    conv.Opt = Defaults();
    conv.RangeText = "73";  // 51 rows
    fc::Settings s;
    s.FontFile = kTall;
    s.SizeText = "36";
    fc::ApplyFontSettings(conv, s);
    EXPECT_EQ(conv.MeasureGlyphs(), fc::MeasureOutcome::TooLarge);
    fc::OutputText out;
    fc::ConversionRun run(conv, out);
    run.Begin(s);
    EXPECT_EQ(run.Step(), fc::ConversionRun::Tick::Aborted);
    EXPECT_EQ(conv.CurrentIndex, 0);
    EXPECT_TRUE(out.Lines().empty());

    try {
        fc::ConvertToText(s, Defaults(), "73");
        FAIL();
    } catch (const fc::Error& e) {
        EXPECT_STREQ(e.what(), "Font size is too large, maximum pixels is 50 x 50");
    }
}

TEST(ConversionRun, ATableBeyondTheSixteenBitIndexIsRefusedWhole)
{
    // Fixed width 50 x 50 over 222 codes: 351 bytes a glyph.
    fc::Settings s;
    s.FontFile = kTall;
    s.SizeText = "36";
    fc::Options fixed = Defaults();
    fixed.FixedWidth = 1;
    const std::string range = "32 - 72, 74 - 76, 78 - 255";

    fc::Converter conv;
    conv.Opt = fixed;
    conv.RangeText = range;
    fc::ApplyFontSettings(conv, s);
    ASSERT_EQ(conv.MeasureGlyphs(), fc::MeasureOutcome::Fits);
    fc::OutputText out;
    fc::ConversionRun run(conv, out);
    run.Begin(s);
    fc::ConversionRun::Tick tick = fc::ConversionRun::Tick::Converted;
    try {
        while ((tick = run.Step()) == fc::ConversionRun::Tick::Converted) {}
        FAIL() << "the table was written";
    } catch (const fc::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("glyph $DC (187 of 222) would start at byte 65730, beyond the limit of 65535"));
    }
    EXPECT_TRUE(out.Lines().empty());  // not even the header

    // Proportional widths keep the same set well inside the index.
    EXPECT_THAT(fc::ConvertToText(s, Defaults(), range), HasSubstr("Dim FcTall_36 As Code = $32,$07"));
}

TEST(ConversionRun, EmptyRangeAndInklessSetsSayWhatIsWrong)
{
    EXPECT_THROW(
        {
            try {
                fc::ConvertToText(FixtureSettings(), Defaults(), "32-126");
            } catch (const fc::Error& e) {
                EXPECT_STREQ(e.what(), "The character range selects no character");
                throw;
            }
        },
        fc::Error);
    EXPECT_THROW(fc::ConvertToText(FixtureSettings(), Defaults(), "32"), fc::Error);
}

class FakeHost : public fc::HostLink {
public:
    bool connected = false;
    std::vector<std::string> calls;
    bool IsConnected() override { return connected; }
    void SetPageNew(const std::string& name) override { calls.push_back("new:" + name); }
    void SetPageText(const std::string& text) override { calls.push_back("text:" + text); }
};

class FakeClipboard : public fc::Clipboard {
public:
    std::string text = "old";
    int codePage = 0;
    bool fail = false;
    void SetText(const std::string& t, int cp) override
    {
        if (fail) throw fc::Error("Cannot open clipboard");
        text = t;
        codePage = cp;
    }
};

TEST(Deliver, AHostGetsANewPageElseTheClipboardGetsTheText)
{
    FakeHost host;
    FakeClipboard clipboard;
    EXPECT_EQ(fc::Deliver("text\r\n", "Courier New", host, clipboard), fc::Delivered::Clipboard);
    EXPECT_EQ(clipboard.text, "text\r\n");
    EXPECT_EQ(clipboard.codePage, 1252);
    EXPECT_TRUE(host.calls.empty());
    // The clipboard reads the 8-bit text in the run's code page; the host
    // page name is the font name in that code page.
    EXPECT_EQ(fc::Deliver("\xC0\r\n", "Courier New", host, clipboard, 1251), fc::Delivered::Clipboard);
    EXPECT_EQ(clipboard.codePage, 1251);

    host.connected = true;
    clipboard.text = "old";
    EXPECT_EQ(fc::Deliver("text\r\n", "Courier New", host, clipboard), fc::Delivered::Host);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"new:CourierNewFont.inc", "text:text\r\n"}));
    host.calls.clear();
    EXPECT_EQ(fc::Deliver("x", "\u0428\u0440\u0438\u0444\u0442", host, clipboard, 1251), fc::Delivered::Host);
    EXPECT_EQ(host.calls.front(), "new:\xD8\xF0\xE8\xF4\xF2" "Font.inc");
    EXPECT_EQ(clipboard.text, "old");

    host.connected = false;
    clipboard.fail = true;
    EXPECT_THROW(fc::Deliver("x", "Arial", host, clipboard), fc::Error);
}

} // namespace
