// The command line of font-converter-cli: its options read into the typed
// settings, which the one settings parser (fc::ParseSettings) validates
// exactly as it does the desktop program's boxes.
#pragma once

#include "run/Project.h"
#include "run/Settings.h"

#include <stdexcept>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

namespace fc::cli {

inline constexpr const char* kProgramName = "font-converter-cli";

// The command line itself is wrong: the process exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Action { Convert, Check, ListFonts, Help, Version };

struct CliOptions {
    Action action = Action::Convert;
    TypedSettings typed;  // as given; style and size of the first table
    // One validated request a table: each style with each size, style by style.
    std::vector<ConversionRequest> tables;
    // What the settings parser had to say of settings it took all the same.
    std::vector<std::string> warnings;
    std::string outputPath;  // empty: standard output
    std::string checkPath;  // --check: the include file to read ("-": standard input)
    std::string previewPath;  // --preview: the PNG picture to write; empty: none
    // --size and --style lists as given (one item each by default).
    std::vector<std::string> sizeTexts{"10"};
    std::vector<std::string> styleTexts{"Regular"};
    std::string outputDir;  // --output-dir: each table to DIR/<table name>.inc
    std::string projectPath;  // --project: the project converted (its settings under the options given)
    std::optional<Project> project;  // the project read, when --project is given
    std::string saveProjectPath;  // --save-project: where the settings (and the project's fixes) go
    std::string takeEditsPath;  // --take-edits: an include file whose edits become the project's fixes
    ConflictChoice conflicts = ConflictChoice::Stop;  // --keep-fixes, --drop-fixes

    // A batch writes one file a table into the output folder.
    bool IsBatch() const { return !outputDir.empty(); }
};

// Reads the arguments after the program name. Options with a value take it
// from the next argument or after "=" ("--size 12", "--size=12"); --size and
// --style take comma-separated lists. Throws UsageError for an unknown
// option, a missing value, any setting the settings parser refuses (its
// message as it stands), several tables without --output-dir, --output-dir
// with -o, or a family name in a build without a font list. With --project
// the project file is read here, its settings under the options given; a
// project file that cannot be read throws its ProjectError (not a usage
// error: the command line is sound, the file is not). --help and
// --version win over bad values, not over unknown options.
CliOptions ParseCommandLine(const std::vector<std::string_view>& args);

// The --help text.
std::string UsageText();
// The --version line.
std::string VersionText();

}  // namespace fc::cli
