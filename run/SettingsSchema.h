// Every setting of a table once: its name, kind and default, and what each
// front end calls it: the command line's option, help text and completion,
// the project file's key, the desktop program's stored-settings key and
// menu item, and the web page's key and controls. The command line's option
// table and help, the project file's keys, the desktop's stored settings and
// on/off menu items, and the page's settings object and control lists are
// all made from this list, so a new setting is one entry here (and its
// conversion code); a test carries every entry through every front end.
#pragma once

#include "run/Settings.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

enum class SettingKind {
    Text,  // a text as a box holds it
    Flag,  // on or off (a choice of two: the other than the default is "on")
    List,  // texts, one a line (repeatable on the command line and in a project)
};

// How the shell completes a command-line option's value.
enum class Completion { None, FontFamily, Style, CodePage, File };

// A setting's default is the typed settings' own (TypedSettings{}), read
// through the entry's accessors.
struct SettingEntry {
    std::string_view name{};  // the setting's own name ("tabular-digits")
    SettingKind kind = SettingKind::Text;
    std::optional<SettingField> field{};  // the box the settings parser's messages about it name

    // ---- the command line ----
    std::string_view option{};  // the long option without "--"; empty: no option
    std::string_view valueName{};  // what the option's value is called in the help ("N")
    // The --help text: its first line beside the option, the others below
    // it. "{dpi}" and "{code-pages}" stand for the ranges the parser takes.
    std::string_view help{};
    Completion completion = Completion::None;
    bool batch = false;  // a comma-separated list makes one table each

    // ---- the project file ----
    std::string_view projectKey{};  // empty: not kept in a project
    std::string_view projectOff = "no", projectOn = "yes";  // a flag's two words
    // Whether a project states a flag that is off. A flag added after
    // projects were being kept is stated only when on, so that a project
    // that does not use it reads in the versions before it.
    bool projectWhenOff = true;

    // ---- the desktop program ----
    std::string_view storedKey{};  // the key a session's settings keep it under; empty: not kept
    // A flag's check item in the Options menu ("&Tabular Digits"); empty: the
    // window shows the setting some other way.
    std::string_view menuItem{};

    // ---- the web page ----
    std::string_view pageKey{};  // its key in the module's settings object; empty: not on the page
    // The page's controls, by id, space separated: a text box; a check box;
    // or a flag's two radio buttons, the default's first.
    std::string_view pageControls{};

    // ---- the typed settings ----
    std::string (*text)(const TypedSettings&) = nullptr;  // Text
    void (*setText)(TypedSettings&, std::string) = nullptr;
    bool (*flag)(const TypedSettings&) = nullptr;  // Flag
    void (*setFlag)(TypedSettings&, bool) = nullptr;
    std::vector<std::string> (*list)(const TypedSettings&) = nullptr;  // List
    void (*setList)(TypedSettings&, std::vector<std::string>) = nullptr;
};

// Every setting, in the order a project file writes them.
std::span<const SettingEntry> SettingsSchema();
// The entry of a name, or nullptr.
const SettingEntry* FindSetting(std::string_view name);
// The entry of a command-line option (without "--"), or nullptr.
const SettingEntry* FindSettingOption(std::string_view option);

// The setting's value in `from` put into `to`, nothing else changed.
void CopySetting(const SettingEntry& entry, TypedSettings& to, const TypedSettings& from);
// Whether `a` and `b` hold the same value of the setting.
bool SameSetting(const SettingEntry& entry, const TypedSettings& a, const TypedSettings& b);

// The entry's --help lines, the option and its value name beside the first.
std::string SettingHelp(const SettingEntry& entry);
// The command-line arguments that give these settings: every text, each list
// item, and each flag that is on (a family name only without a font file).
std::vector<std::string> CommandLineOf(const TypedSettings& settings);

// A setting as the page's settings object holds it: a text, a flag or a
// list of texts under its page key.
struct PageValue {
    std::string_view key;
    SettingKind kind = SettingKind::Text;
    std::string text;
    bool flag = false;
    std::vector<std::string> list;
};
// The page's object of these settings: every entry with a page key.
std::vector<PageValue> PageValuesOf(const TypedSettings& settings);
// Puts a value of the page's object into the settings; false for a key no
// entry has.
bool SetPageValue(TypedSettings& settings, const PageValue& value);

}  // namespace fc
