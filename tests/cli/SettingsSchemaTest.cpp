// Every setting of the settings schema, set to a value other than its
// default, carried through each front end and back: the command line's
// arguments, a project file, the desktop program's stored settings and the
// page's settings object. And every front end that keeps a list of its own
// (the manual page, the shell completion, the page's controls, the docs)
// names every setting.
#include "cli/CliOptions.h"
#include "core/font/Font.h"
#include "run/Project.h"
#include "run/SettingsSchema.h"

#ifdef FC_WITH_DESKTOP_MODEL
#include "ui/model/MainModel.h"
#include "ui/model/StoredSettings.h"
#endif

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

const std::string kFonts = FC_TEST_FONTS;
const std::string kFont = kFonts + "/project.bdf";
const std::string kSource = FC_SOURCE_DIR;

using Setter = std::function<void(fc::TypedSettings&)>;

// A value other than the default for each setting that is not a flag (a
// flag is turned over). A setting added to the schema without a sample here
// fails EveryEntryHasAValueOtherThanItsDefault.
const std::map<std::string, Setter>& Samples()
{
    static const std::map<std::string, Setter> samples = {
        {"font", [](fc::TypedSettings& s) { s.font = "DejaVu Sans"; }},
        {"font-file", [](fc::TypedSettings& s) { s.fontFile = kFont; }},
        {"face", [](fc::TypedSettings& s) { s.face = "0"; }},
        {"style", [](fc::TypedSettings& s) { s.style = "Bold"; }},
        {"size", [](fc::TypedSettings& s) { s.size = "9"; }},
        {"range", [](fc::TypedSettings& s) { s.range = "65 - 70, 200"; }},
        {"code-page", [](fc::TypedSettings& s) { s.codePage = "1250"; }},
        {"dpi", [](fc::TypedSettings& s) { s.dpi = "72"; }},
        {"glyph",
         [](fc::TypedSettings& s) {
             s.glyphs = {"128=U+41", "129-130=" + kFonts + "/display-icons.bdf:U+E000-U+E001"};
         }},
        {"budget", [](fc::TypedSettings& s) { s.budget = "4000"; }},
    };
    return samples;
}

void SetSample(const fc::SettingEntry& entry, fc::TypedSettings& s)
{
    if (entry.kind == fc::SettingKind::Flag) {
        entry.setFlag(s, !entry.flag(fc::TypedSettings()));
        return;
    }
    const auto it = Samples().find(std::string(entry.name));
    if (it != Samples().end()) it->second(s);
}

// The settings of the font a sample is not given: the family, or the file
// and its face.
bool OtherFont(const fc::SettingEntry& entry, bool family)
{
    return family ? entry.name == "font-file" || entry.name == "face" : entry.name == "font";
}

// Every setting at its sample, the font as a file or as a family (one of
// the two: no front end takes both).
fc::TypedSettings Sampled(bool family)
{
    fc::TypedSettings s;
    for (const fc::SettingEntry& entry : fc::SettingsSchema())
        if (!OtherFont(entry, family)) SetSample(entry, s);
    return s;
}

// The settings that a front end's trip must bring back: each entry it holds
// but the font it was not given.
void ExpectCarried(const fc::TypedSettings& sent, const fc::TypedSettings& back, bool family, const char* frontEnd,
                   const std::function<bool(const fc::SettingEntry&)>& holds)
{
    for (const fc::SettingEntry& entry : fc::SettingsSchema()) {
        if (OtherFont(entry, family) || !holds(entry)) continue;
        EXPECT_TRUE(fc::SameSetting(entry, sent, back)) << frontEnd << " loses " << entry.name;
    }
}

TEST(SettingsSchema, EveryEntryHasAValueOtherThanItsDefault)
{
    std::set<std::string_view> names;
    for (const fc::SettingEntry& entry : fc::SettingsSchema()) {
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " twice";
        fc::TypedSettings s;
        SetSample(entry, s);
        EXPECT_FALSE(fc::SameSetting(entry, s, fc::TypedSettings()))
            << entry.name << ": give it a sample value in this test";
        // What each kind needs to be read and written.
        switch (entry.kind) {
        case fc::SettingKind::Text: EXPECT_TRUE(entry.text && entry.setText) << entry.name; break;
        case fc::SettingKind::Flag: EXPECT_TRUE(entry.flag && entry.setFlag) << entry.name; break;
        case fc::SettingKind::List: EXPECT_TRUE(entry.list && entry.setList) << entry.name; break;
        }
        // Every setting is in every front end, but for what the front end
        // cannot hold: the page takes fonts as files of its own, and the
        // desktop program converts at its screen's dots per inch.
        EXPECT_FALSE(entry.option.empty()) << entry.name << " has no command-line option";
        EXPECT_FALSE(entry.help.empty()) << entry.name << " has no help text";
        EXPECT_FALSE(entry.projectKey.empty()) << entry.name << " has no project key";
        if (entry.name != "dpi") {
            EXPECT_FALSE(entry.storedKey.empty()) << entry.name << " is not stored";
        }
        if (entry.name != "font" && entry.name != "font-file") {
            EXPECT_FALSE(entry.pageKey.empty()) << entry.name << " is not on the page";
            EXPECT_FALSE(entry.pageControls.empty()) << entry.name << " has no control on the page";
        }
        if (entry.kind == fc::SettingKind::Flag) {
            // The desktop's flags are options (its menu turns them over
            // there); the table form and the scan are its radio items.
            fc::TypedSettings on;
            entry.setFlag(on, !entry.flag(on));
            EXPECT_NE(on.options, fc::TypedSettings().options) << entry.name << " is no option";
            if (entry.name != "table-form" && entry.name != "scan") {
                EXPECT_FALSE(entry.menuItem.empty()) << entry.name << " has no menu item";
            }
        }
    }
}

class SettingsRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(SettingsRoundTrip, ThroughTheCommandLine)
{
    const bool family = GetParam();
    if (family && !fc::HasFontList()) GTEST_SKIP() << "no font list in this build";
    const fc::TypedSettings sent = Sampled(family);
    const std::vector<std::string> args = fc::CommandLineOf(sent);
    const std::vector<std::string_view> views(args.begin(), args.end());
    const fc::cli::CliOptions parsed = fc::cli::ParseCommandLine(views);
    ExpectCarried(sent, parsed.typed, family, "the command line", [](const auto&) { return true; });

    // Over a project, each option given wins and the rest is the project's.
    const std::string path = testing::TempDir() + "schema-" + (family ? "family" : "file") + ".fcproj";
    fc::Project base;
    base.settings.fontFile = kFont;
    fc::SaveProject(base, path);
    std::vector<std::string_view> over = views;
    over.push_back("--project");
    over.push_back(path);
    ExpectCarried(sent, fc::cli::ParseCommandLine(over).typed, family, "the command line over a project",
                  [](const auto&) { return true; });
    std::remove(path.c_str());
}

TEST_P(SettingsRoundTrip, ThroughAProjectFile)
{
    const bool family = GetParam();
    fc::Project project;
    project.settings = Sampled(family);
    const fc::Project back = fc::ReadProject(fc::WriteProject(project, kFonts), kFonts);
    ExpectCarried(project.settings, back.settings, family, "a project",
                  [](const fc::SettingEntry& e) { return !e.projectKey.empty(); });
}

TEST_P(SettingsRoundTrip, ThroughThePagesSettingsObject)
{
    const bool family = GetParam();
    const fc::TypedSettings sent = Sampled(family);
    fc::TypedSettings back;
    for (const fc::PageValue& value : fc::PageValuesOf(sent)) EXPECT_TRUE(fc::SetPageValue(back, value)) << value.key;
    ExpectCarried(sent, back, family, "the page", [](const fc::SettingEntry& e) { return !e.pageKey.empty(); });
    EXPECT_FALSE(fc::SetPageValue(back, {"colour", fc::SettingKind::Text, "red", false, {}}));
}

#ifdef FC_WITH_DESKTOP_MODEL
struct MapStore : fc::ui::SettingsStore {
    std::map<std::string, std::string> values;
    std::optional<std::string> Get(const char* key) const override
    {
        const auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void Set(const char* key, const std::string& value) override { values[key] = value; }
    void Remove(const char* key) override { values.erase(key); }
};

struct NoHost : fc::HostLink {
    bool IsConnected() override { return false; }
    void SetPageNew(const std::string&) override {}
    void SetPageText(const std::string&) override {}
};

struct NoClipboard : fc::Clipboard {
    void SetText(const std::string&, int) override {}
};

// Stored as a session leaves them, restored into the window's model at the
// next start, and stored again: the same settings, the same store.
TEST_P(SettingsRoundTrip, ThroughTheDesktopsStoredSettings)
{
    const bool family = GetParam();
    const fc::TypedSettings sent = Sampled(family);
    fc::ui::StoredSettings left;
    left.fontName = family ? sent.font : "Fc Project";
    if (!family) left.fontFile = sent.fontFile;
    left.style = sent.style;
    left.size = sent.size;
    for (const fc::SettingEntry& entry : fc::SettingsSchema())
        if (!entry.storedKey.empty()) left.Take(entry, sent);
    MapStore store;
    fc::ui::SaveSettings(store, left);

    NoHost host;
    NoClipboard clipboard;
    fc::ui::MainModel model(host, clipboard);
    const fc::ui::StoredSettings loaded = fc::ui::LoadSettings(store);
    model.Restore(loaded);
    ASSERT_TRUE(loaded.fontName && loaded.style && loaded.size);
    const fc::ui::BoxTexts boxes{family ? *loaded.fontName : model.FontFileFamily(), *loaded.style, *loaded.size};
    const fc::TypedSettings back = model.Typed(boxes);
    ExpectCarried(sent, back, family, "the desktop's stored settings",
                  [](const fc::SettingEntry& e) { return !e.storedKey.empty(); });

    MapStore again;
    fc::ui::SaveSettings(again, model.ToStore(boxes));
    if (!family) store.values[fc::ui::keys::kFontName] = model.FontFileFamily();
    EXPECT_EQ(again.values, store.values);
}
#endif

INSTANTIATE_TEST_SUITE_P(FontFileOrFamily, SettingsRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Family" : "FontFile"; });

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The front ends that keep lists of their own: each names every setting.
TEST(SettingsSchema, TheManualPageTheCompletionThePageAndTheDocsNameEverySetting)
{
    const std::string manual = Slurp(kSource + "/dist/font-converter-cli.1.in");
    const std::string completion = Slurp(kSource + "/dist/font-converter-cli.bash");
    const std::string page = Slurp(kSource + "/web/site/index.html");
    const std::string docs = Slurp(kSource + "/docs/command-line.md");

    // The completion's cases: the options of each "--a | --b)" line, and what
    // the case does up to its ";;".
    std::map<std::string, std::string> caseOf;
    const std::regex label(R"(^\s*(--?[a-z][a-z-]*(\s*\|\s*--?[a-z][a-z-]*)*)\)\s*$)");
    std::istringstream lines(completion);
    std::string line;
    std::vector<std::string> open;
    std::string body;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, label)) {
            open.clear();
            body.clear();
            const std::regex option("--?[a-z][a-z-]*");
            const std::string options = m[1];
            for (auto it = std::sregex_iterator(options.begin(), options.end(), option); it != std::sregex_iterator();
                 ++it)
                open.push_back(it->str());
        } else if (!open.empty()) {
            body += line + "\n";
            if (line.find(";;") != std::string::npos) {
                for (const std::string& o : open) caseOf[o] = body;
                open.clear();
            }
        }
    }
    const auto words = completion.substr(completion.find("compgen -W '--"));

    for (const fc::SettingEntry& entry : fc::SettingsSchema()) {
        const std::string option = "--" + std::string(entry.option);
        std::string roff;
        for (const char c : option) roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manual.find(".B" + std::string(entry.kind == fc::SettingKind::Flag ? " " : "I ") + roff),
                  std::string::npos)
            << "the manual page has no entry for " << option;
        EXPECT_NE(docs.find("`" + option), std::string::npos) << "docs/command-line.md does not name " << option;
        EXPECT_TRUE(std::regex_search(words, std::regex("[\\s']" + option + "[\\s']")))
            << "the completion does not offer " << option;
        if (entry.kind != fc::SettingKind::Flag) {
            const auto it = caseOf.find(option);
            ASSERT_NE(it, caseOf.end()) << "the completion has no case for " << option << "'s value";
            const char* does = "";
            switch (entry.completion) {
            case fc::Completion::None: does = "free text"; break;
            case fc::Completion::FontFamily: does = "--list-fonts"; break;
            case fc::Completion::Style: does = "Bold Italic"; break;
            case fc::Completion::CodePage: does = "874 1250"; break;
            case fc::Completion::File: does = "compgen -f"; break;
            }
            EXPECT_NE(it->second.find(does), std::string::npos) << "the completion of " << option << "'s value";
        }
        std::string_view ids = entry.pageControls;
        while (!ids.empty()) {
            const std::size_t space = ids.find(' ');
            const std::string id(ids.substr(0, space));
            EXPECT_NE(page.find("id=\"" + id + "\""), std::string::npos) << "the page has no control " << id;
            ids = space == std::string_view::npos ? std::string_view() : ids.substr(space + 1);
        }
    }
}

}  // namespace
