/*
 * Follows a conversion from typed settings to delivered text: a request is measured, the
 * measurement is moved into a run, the run is ticked one glyph at a time, and the finished text
 * goes to a host page or to the clipboard. The ticked run is compared with the one-call
 * conversion, and output, messages and warnings are pinned word for word. Glyphs come from two BDF
 * files under FC_TEST_FONTS, except in the test of substitute families, which asks for installed
 * fonts. Delivery runs against in-memory fakes that record what they were given.
 */
#include "run/Delivery.h"
#include "run/Run.h"

#include "core/Text.h"
#include "tests/support/Conversions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using fc::test::ConvertText;
using fc::test::FileSettings;
using fc::test::RequestOf;
using ::testing::HasSubstr;

const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";
const std::string kTall = std::string(FC_TEST_FONTS) + "/tall.bdf";

// The size is fixed at 9, so the table names expected below end in "_9". The range is passed on as
// typed text, blanks included, because blanks change how it is read.
fc::TypedSettings Fixture(const char* range, const char* style = "Regular")
{
    return FileSettings(kFixture, "9", range, style);
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search resumes one character after the start of the last match, so overlapping matches
    // count too: "aa" is found twice in "aaa".
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Turns a refusal into a string that can be compared with the expected message. Only fc::Error and
// what derives from it is caught; another exception leaves the helper and fails the test.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const fc::Error& e) {
        return e.what();
    }
    // Returned when nothing was thrown, so a call that wrongly succeeds fails the comparison and
    // shows why.
    return "(no error)";
}

TEST(ConversionRun, OneGlyphATickThenTheWholeText)
{
    const fc::ConversionRequest request = RequestOf(Fixture("32, 33, 65"));
    fc::Measurement measured = fc::Measure(request);
    ASSERT_EQ(measured.set.Outcome, fc::MeasureOutcome::Fits);
    EXPECT_EQ(measured.fontName, "Fc Fixture");
    EXPECT_EQ(fc::NamesOf(measured), (fc::TableNames{"FcFixture", fc::FontStyle::Regular, 9}));

    // The run takes over the measurement, so what is needed from the local one is checked before
    // this move.
    fc::ConversionRun run(std::move(measured));
    EXPECT_EQ(run.Count(), 3);
    EXPECT_EQ(run.ConvertNextGlyph(), fc::ConversionRun::Tick::Converted);
    EXPECT_EQ(run.Progress().code, 32);
    EXPECT_EQ(run.ConvertNextGlyph(), fc::ConversionRun::Tick::Converted);
    // Two of three glyphs are done and there is still no text: it appears only with the tick that
    // completes the run.
    EXPECT_TRUE(run.Text().empty());
    EXPECT_EQ(run.ConvertNextGlyph(), fc::ConversionRun::Tick::Completed);
    // The two counters differ at the end: the current index has moved past the last glyph to 3,
    // while the progress still describes the glyph converted last, index 2 counted from 0.
    EXPECT_EQ(run.CurrentIndex(), 3);
    EXPECT_EQ(run.Progress().index, 2);
    EXPECT_EQ(run.Progress().code, 'A');

    const std::string text = run.Text();
    EXPECT_EQ(Count(text, "$ifndef _FcFixture_9_inc_\r\n"), 1);
    EXPECT_EQ(Count(text, "Dim FcFixture_9 As Code = $08,$01,_"), 1);
    EXPECT_EQ(Count(text, "$endif  ' _FcFixture_9_inc_\r\n"), 1);
    EXPECT_THAT(text, HasSubstr("' Code for A\r\n'\r\n  $06,$FC,$12,$12,$12,$FC,$00\r\n\r\n$endif"));
    // A finished run stays finished and keeps its text.
    EXPECT_EQ(run.ConvertNextGlyph(), fc::ConversionRun::Tick::Completed);
    EXPECT_EQ(run.Text(), text);

    // The whole conversion is the same run, reporting every glyph.
    std::vector<int> reported;
    // The font opener is spelt out because the progress callback comes after it in the argument
    // list.
    const fc::Conversion whole = fc::Convert(request, fc::OpenFont, [&](const fc::GlyphProgress& p) {
        EXPECT_EQ(p.count, 3);
        reported.push_back(p.index);
    });
    EXPECT_EQ(whole.text, text);
    EXPECT_EQ(reported, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(whole.names, run.Names());
    EXPECT_EQ(whole.fontName, "Fc Fixture");
}

TEST(ConversionRun, AFileStandingInForAFamilyIsNamedAfterIt)
{
    fc::ConversionRequest request = RequestOf(Fixture("65"));
    // Set on the parsed request, so the font file stays the same and only the name given to the
    // table changes.
    request.tableFamily = "Fc Elsewhere";
    const fc::Conversion conversion = fc::Convert(request);
    EXPECT_EQ(conversion.fontName, "Fc Elsewhere");
    EXPECT_EQ(Count(conversion.text, "Dim FcElsewhere_9 As Code = "), 1);
    EXPECT_EQ(Count(conversion.text, "FcFixture"), 0);
    // The glyphs are the file's own: the text is the file's table under the other name.
    request.tableFamily.clear();
    std::string own = fc::Convert(request).text;
    // Each pass replaces the first match, 9 being the length of "FcFixture". The loop ends because
    // the new name does not contain the old one.
    for (std::size_t at; (at = own.find("FcFixture")) != std::string::npos;) own.replace(at, 9, "FcElsewhere");
    EXPECT_EQ(conversion.text, own);
}

TEST(ConversionRun, TheStyleWordIsWrittenOnceWhateverTheCaseTyped)
{
    const std::string text = ConvertText(Fixture("65", "Bold"));
    EXPECT_EQ(Count(text, "$ifndef _FcFixtureBold_9_inc_"), 1);
    EXPECT_EQ(Count(text, "Dim FcFixtureBold_9 As Code"), 1);
    EXPECT_EQ(Count(text, "$endif"), 1);
    EXPECT_EQ(ConvertText(Fixture("65", "bold")), text);
    // A style no table can carry is the parser's refusal, not a header alone.
    EXPECT_EQ(ErrorOf([] { ConvertText(Fixture("65", "Bolt")); }),
              "Style 'Bolt' is not one of Regular, Bold, Italic, Bold Italic");
}

TEST(ConversionRun, AbortsWhenTheCellDoesNotFitOrThereIsNothingToConvert)
{
    struct Case {
        fc::TypedSettings typed;
        fc::MeasureOutcome outcome;
        const char* message;
    };
    // One case for each outcome that stops a run. "32-126" without blanks is read as a single
    // number and so selects nothing, whereas "32" does select a code, but the blank's glyph has no
    // ink.
    const Case cases[] = {
        {FileSettings(kTall, "36", "73"), fc::MeasureOutcome::TooLarge,  // 51 rows
         "Font size is too large, maximum pixels is 50 x 50"},
        {Fixture("32-126"), fc::MeasureOutcome::NoCharacters, "The character range selects no character"},
        {Fixture("32"), fc::MeasureOutcome::NoInk, "No character of the range has any ink in this font"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const fc::ConversionRequest request = RequestOf(c.typed);
        fc::Measurement measured = fc::Measure(request);
        EXPECT_EQ(measured.set.Outcome, c.outcome);
        EXPECT_EQ(fc::MeasureProblem(c.outcome), c.message);
        // A run may be built from a measurement that does not fit. Its first tick answers Aborted
        // without throwing and leaves index and text untouched, while Convert reports the same
        // outcome as an error.
        fc::ConversionRun run(std::move(measured));
        EXPECT_EQ(run.ConvertNextGlyph(), fc::ConversionRun::Tick::Aborted);
        EXPECT_EQ(run.CurrentIndex(), 0);
        EXPECT_TRUE(run.Text().empty());
        EXPECT_EQ(ErrorOf([&] { fc::Convert(request); }), c.message);
    }
    EXPECT_EQ(fc::MeasureProblem(fc::MeasureOutcome::Fits), "");
}

TEST(ConversionRun, ATableBeyondTheSixteenBitIndexIsRefusedWhole)
{
    // Fixed width 50 x 50 over 222 codes: 351 bytes a glyph.
    const std::string range = "32 - 72, 74 - 76, 78 - 255";
    fc::Options fixed;
    fixed.fixedWidth = true;
    fc::ConversionRun run(fc::Measure(RequestOf(FileSettings(kTall, "36", range, "Regular", fixed))));
    ASSERT_EQ(run.Measured().set.Outcome, fc::MeasureOutcome::Fits);
    try {
        // Aborted or Completed would also end this loop and reach the failure below, so only a
        // thrown error passes.
        while (run.ConvertNextGlyph() == fc::ConversionRun::Tick::Converted) {
        }
        FAIL() << "the table was written";
    } catch (const fc::Error& e) {
        // $DC is 220, with 186 selected codes before it: 186 * 351 = 65286, and two bytes for each
        // of the 222 codes add 444, which gives 65730. The glyph before it would start at 65379,
        // still inside the limit.
        EXPECT_THAT(e.what(), HasSubstr("glyph $DC (187 of 222) would start at byte 65730, beyond the limit of 65535"));
    }
    EXPECT_TRUE(run.Text().empty());  // not even the header
    // Asked again, it refuses again rather than completing without a text.
    EXPECT_THROW(run.ConvertNextGlyph(), fc::Error);

    // Proportional widths keep the same set well inside the index.
    EXPECT_THAT(ConvertText(FileSettings(kTall, "36", range)), HasSubstr("Dim FcTall_36 As Code = $32,$07"));
}

TEST(MeasureWarnings, NameTheCodesWithoutAGlyph)
{
    // The fixture has glyphs for 32, 33, 65, 87, 95, 106 and 124 only.
    const fc::Measurement m = fc::Measure(RequestOf(Fixture("32 - 40, 65 - 67")));
    // 34 to 40 are seven codes and 66 to 67 two more. The warning below counts these nine and
    // joins neighbours into spans.
    EXPECT_EQ(m.missing, (std::vector<std::uint8_t>{34, 35, 36, 37, 38, 39, 40, 66, 67}));
    EXPECT_EQ(fc::MeasureWarnings(m),
              std::vector<std::string>{"9 codes of the range have no glyph in this font (34-40, 66-67): the table "
                                       "holds the font's missing-glyph shape there"});
    const fc::Measurement one = fc::Measure(RequestOf(Fixture("33, 66")));
    EXPECT_EQ(fc::MeasureWarnings(one),
              std::vector<std::string>{"1 code of the range has no glyph in this font (66): the table holds the "
                                       "font's missing-glyph shape there"});
    const std::vector<std::string> high = fc::Convert(RequestOf(Fixture("32 - 255"))).warnings;
    // 32 to 255 are 224 codes; less the seven the fixture draws, 217 are missing.
    EXPECT_EQ(high, std::vector<std::string>{"217 codes of the range have no glyph in this font (34-64, 66-86, "
                                             "88-94, 96-105, 107-123, 125-255): the table holds the font's "
                                             "missing-glyph shape there"});
    // A long list is cut after a whole code, and says so.
    std::string every2nd = "33";
    // The even codes from 34 to 88 are 28, none with a glyph in the fixture and no two adjacent,
    // so nothing joins into a span and the list grows long. The message stops after 72, the
    // twentieth, but still counts all 28.
    for (int code = 34; code <= 88; code += 2) every2nd += ", " + std::to_string(code);
    const std::vector<std::string> cut = fc::MeasureWarnings(fc::Measure(RequestOf(Fixture(every2nd.c_str()))));
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_THAT(cut[0], ::testing::StartsWith("28 codes of the range have no glyph in this font (34, 36, 38, "));
    EXPECT_THAT(cut[0], HasSubstr(", 70, 72, ...): the table holds"));
    EXPECT_TRUE(fc::MeasureWarnings(fc::Measure(RequestOf(Fixture("33, 65")))).empty());
}

TEST(MeasureWarnings, NameTheFamilyThatStandsInForAMissingOne)
{
    if (!fc::HasFontList()) GTEST_SKIP() << "this build has no font list: no family is looked up";
    // Run.h: the warnings of a measured table include "a family drawn by a
    // substitute", so that every front end, not only the command line, tells.
    fc::TypedSettings typed;
    typed.font = "Zz No Such Font";
    typed.range = "65";
    // Which family steps in depends on the machine, so the test asks for it instead of naming one.
    const fc::ServedFont served = fc::ServedFamily(typed.font, fc::FontStyle::Regular);
    ASSERT_EQ(served.kind, fc::ServedFont::Kind::Substitute);
    const std::vector<std::string> warnings = fc::MeasureWarnings(fc::Measure(RequestOf(typed)));
    // One warning has to carry both names; the typed one in one message and the substitute in
    // another would not do.
    bool named = false;
    for (const std::string& w : warnings)
        named |= w.find("'Zz No Such Font'") != std::string::npos && w.find(served.family) != std::string::npos;
    EXPECT_TRUE(named) << "no warning names the substitute " << served.family;
    // A family of that very name draws itself: nothing to say.
    typed.font = served.family;
    EXPECT_TRUE(fc::MeasureWarnings(fc::Measure(RequestOf(typed))).empty());
}

// Logs each call with a prefix in a single list, so that the order of the calls can be checked as
// well as their arguments.
class FakeHost : public fc::HostLink {
public:
    bool connected = false;
    std::vector<std::string> calls;
    bool IsConnected() override { return connected; }
    void SetPageNew(const std::string& name) override { calls.push_back("new:" + name); }
    void SetPageText(const std::string& text) override { calls.push_back("text:" + text); }
};

// The starting text "old" shows whether SetText was reached. With fail set it throws before
// changing anything.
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
    EXPECT_EQ(fc::Deliver("text\r\n", "Courier New", host, clipboard, 1252), fc::Delivered::Clipboard);
    EXPECT_EQ(clipboard.text, "text\r\n");
    EXPECT_EQ(clipboard.codePage, 1252);
    EXPECT_TRUE(host.calls.empty());
    // The clipboard reads the 8-bit text in the run's code page.
    EXPECT_EQ(fc::Deliver("\xC0\r\n", "Courier New", host, clipboard, 1251), fc::Delivered::Clipboard);
    EXPECT_EQ(clipboard.codePage, 1251);

    host.connected = true;
    // Put back so that the last check on the text can prove that neither delivery to the host
    // touched the clipboard.
    clipboard.text = "old";
    EXPECT_EQ(fc::Deliver("text\r\n", "Courier New", host, clipboard, 1252), fc::Delivered::Host);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"new:CourierNewFont.inc", "text:text\r\n"}));
    host.calls.clear();
    // The page is named as the table is: a name outside ASCII letters and
    // digits gives "_" for each character.
    EXPECT_EQ(fc::Deliver("x", "\u0428\u0440\u0438\u0444\u0442 1", host, clipboard, 1251), fc::Delivered::Host);
    // Five Cyrillic letters give five underscores, one a character and not one a byte; the blank
    // is dropped and the digit kept.
    EXPECT_EQ(host.calls.front(), "new:_____1Font.inc");
    EXPECT_EQ(clipboard.text, "old");

    // Without a host the clipboard is the only way left, and its error has to reach the caller.
    host.connected = false;
    clipboard.fail = true;
    EXPECT_THROW(fc::Deliver("x", "Arial", host, clipboard, 1252), fc::Error);
}

}  // namespace
